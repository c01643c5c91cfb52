#pragma once

#include <QObject>
#include <QString>
#include <filesystem>

#include "common/operator_port.h"
#include "console/core/console.h"

namespace tavir {

class FaderPanel;
class FixturePatchWindow;

inline constexpr const char* kLibraryEditorProgram = "fixwright";
inline constexpr const char* kLibraryEditorFailedText = "无法启动灯库软件：";  // before the program's path

// Starts the library editor from `programFolder` (the folder of the console's own binary) with
// `workingFolder` as its current folder, so both programs use the same "TR-Fixture" folder. Tells
// the operator (caption "TAVIR") when it cannot be started. True when it started.
bool StartLibraryEditor(const QString& programFolder, const std::filesystem::path& workingFolder,
                        OperatorPort& port);

// The console window's fixture and venue commands: the venue items of the File menu, the
// add/remove window and the library editor. Keeps the fader desk's labels, icons and colour marks
// in step with the patch.
class FixtureMenus : public QObject {
  Q_OBJECT

 public:
  // `window` parents the add/remove window; `programFolder` is where the editor program lives.
  FixtureMenus(Console& console, FaderPanel& faders, OperatorPort& port, QWidget* window,
               QString programFolder);

  void NewVenue();
  void OpenVenue();
  void SaveVenue();
  // "添加/移除灯具": makes the window on first use, then refills and shows it.
  void ShowPatchWindow();
  void OpenLibraryEditor();

  // Null until first shown.
  FixturePatchWindow* patchWindow() const { return patchWindow_; }

 private:
  void ShowPatchOnDesk();

  Console& console_;
  FaderPanel& faders_;
  OperatorPort& port_;
  QWidget* window_;
  QString programFolder_;
  FixturePatchWindow* patchWindow_ = nullptr;
};

}  // namespace tavir
