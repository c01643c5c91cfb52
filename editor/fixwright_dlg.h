#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>

#include "editor/fixture_editor.h"

class QAction;
class QMenuBar;
class QTabWidget;

namespace tavir {

class CDialog_CHCONFIG;
class CDialog_CHName;
class QtOperatorPort;

// The main window "Fixwright V1.2": a tab control with the fixture page and the channel page, and
// the About box. It owns the one document (FixtureEditor).
class CFixwrightDlg : public QDialog {
  Q_OBJECT

 public:
  // Runs a modal dialog of the window's own (the About box). Tests replace it so no dialog waits.
  using DialogRunner = std::function<void(QDialog&)>;

  // `port` answers the editor's messages, questions and file dialogs; without one the window uses
  // real dialogs.
  explicit CFixwrightDlg(std::filesystem::path workingFolder, OperatorPort* port = nullptr,
                         QWidget* parent = nullptr);
  ~CFixwrightDlg() override;

  FixtureEditor& Editor() { return *editor_; }
  QTabWidget* Tabs() const { return tabs_; }
  CDialog_CHCONFIG* FixturePage() const { return fixturePage_; }
  CDialog_CHName* ChannelPage() const { return channelPage_; }
  QAction* AboutAction() const { return aboutAction_; }
  QMenuBar* MenuBar() const { return menuBar_; }
  QAction* ImportQxfAction() const { return importQxfAction_; }
  QAction* BrowseQxfAction() const { return browseQxfAction_; }
  void SetDialogRunner(DialogRunner runner) { runDialog_ = std::move(runner); }

  void ShowAbout();
  // "导入QLC+灯具": a definition file, then one of its modes, becomes the document.
  void ImportQxf();
  // "QLC+灯库浏览": a model chosen from a folder of definitions becomes the document.
  void BrowseQxfLibrary();
  // Where both start: QLC+'s own folder when it is installed. The browser remembers a folder the
  // operator typed.
  const std::filesystem::path& QxfFolder() const { return qxfFolder_; }
  void SetQxfFolder(std::filesystem::path folder) { qxfFolder_ = std::move(folder); }
  // Opens a fixture library given on the command line and shows it.
  void OpenLibraryFile(const std::filesystem::path& path);

 private:
  void TabChanged(int index);
  void ShowImportedModel(const QxfImport& imported, const QxfImportedMode& mode);

  std::unique_ptr<QtOperatorPort> ownPort_;
  std::unique_ptr<FixtureEditor> editor_;
  QTabWidget* tabs_ = nullptr;
  CDialog_CHCONFIG* fixturePage_ = nullptr;
  CDialog_CHName* channelPage_ = nullptr;
  QAction* aboutAction_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QAction* importQxfAction_ = nullptr;
  QAction* browseQxfAction_ = nullptr;
  DialogRunner runDialog_;
  std::filesystem::path qxfFolder_;
};

}  // namespace tavir
