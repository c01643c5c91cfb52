#include "editor/fixwright_dlg.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/about_dialog.h"
#include "editor/channel_page.h"
#include "editor/editor_texts.h"
#include "editor/fixture_page.h"
#include "editor/qxf_catalog.h"
#include "editor/qxf_library_browser.h"
#include "editor/qxf_mode_dialog.h"
#include "ui_common/qt_operator_port.h"
#include "ui_common/qt_text.h"

namespace tavir {
namespace {

constexpr int kFixturePageIndex = 0;
constexpr int kChannelPageIndex = 1;

}  // namespace

CFixwrightDlg::CFixwrightDlg(std::filesystem::path workingFolder, OperatorPort* port, QWidget* parent)
    : QDialog(parent), runDialog_([](QDialog& dialog) { dialog.exec(); }), qxfFolder_(DefaultQxfFolder()) {
  setObjectName(QStringLiteral("fixwrightWindow"));
  setWindowTitle(QtText(kEditorCaption));
  setWindowIcon(FixwrightIcon());
  // A plain window with minimise, not a dialog with a help button.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  if (port == nullptr) {
    ownPort_ = std::make_unique<QtOperatorPort>(this);
    port = ownPort_.get();
  }
  editor_ = std::make_unique<FixtureEditor>(std::move(workingFolder), *port);

  tabs_ = new QTabWidget;
  tabs_->setObjectName(QStringLiteral("tabs"));
  fixturePage_ = new CDialog_CHCONFIG(*editor_);
  channelPage_ = new CDialog_CHName(*editor_);
  tabs_->addTab(fixturePage_, QtText(kFixturePageTitle));
  tabs_->addTab(channelPage_, QtText(kChannelPageTitle));
  tabs_->setCurrentIndex(kFixturePageIndex);
  connect(tabs_, &QTabWidget::currentChanged, this, &CFixwrightDlg::TabChanged);

  // There is no system menu to extend here: the About entry sits in the tab bar's corner and in
  // the window's context menu.
  aboutAction_ = new QAction(QtText(kAboutMenuText), this);
  aboutAction_->setObjectName(QStringLiteral("aboutAction"));
  connect(aboutAction_, &QAction::triggered, this, &CFixwrightDlg::ShowAbout);
  addAction(aboutAction_);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* aboutButton = new QToolButton;
  aboutButton->setObjectName(QStringLiteral("aboutButton"));
  aboutButton->setDefaultAction(aboutAction_);
  aboutButton->setAutoRaise(true);
  tabs_->setCornerWidget(aboutButton, Qt::TopRightCorner);

  // The import commands live in a file menu of their own; the library's own file commands stay the
  // page's buttons.
  menuBar_ = new QMenuBar;
  menuBar_->setObjectName(QStringLiteral("menuBar"));
  QMenu* fileMenu = menuBar_->addMenu(QtText(kFileMenuText));
  fileMenu->setObjectName(QStringLiteral("fileMenu"));
  importQxfAction_ = fileMenu->addAction(QtText(kImportQxfMenuText), this, &CFixwrightDlg::ImportQxf);
  importQxfAction_->setObjectName(QStringLiteral("importQxfAction"));
  browseQxfAction_ = fileMenu->addAction(QtText(kBrowseQxfMenuText), this, &CFixwrightDlg::BrowseQxfLibrary);
  browseQxfAction_->setObjectName(QStringLiteral("browseQxfAction"));

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menuBar_);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(tabs_);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

CFixwrightDlg::~CFixwrightDlg() {
  // The pages talk to the editor until they are gone (an open description edit commits when it
  // is destroyed), so they go before the editor does.
  delete tabs_;
}

void CFixwrightDlg::TabChanged(int index) {
  if (index == kFixturePageIndex) {
    fixturePage_->Refresh();
    return;
  }
  if (index != kChannelPageIndex) return;
  editor_->ShowChannelPage();
  // With no count the list keeps what it showed before.
  if (editor_->Record().channelCount != 0) channelPage_->Rebuild();
}

void CFixwrightDlg::ShowAbout() {
  AboutDialog about(this);
  runDialog_(about);
}

void CFixwrightDlg::ImportQxf() {
  const std::optional<QxfImport> imported = editor_->ChooseQxfDefinition(qxfFolder_);
  if (!imported) return;
  QxfModeDialog dialog(*imported, this);
  runDialog_(dialog);
  if (dialog.result() != QDialog::Accepted || !dialog.ChosenMode()) return;
  ShowImportedModel(*imported, imported->modes[*dialog.ChosenMode()]);
}

void CFixwrightDlg::BrowseQxfLibrary() {
  QxfLibraryBrowser browser(qxfFolder_, this);
  runDialog_(browser);
  qxfFolder_ = browser.Folder();
  const std::optional<QxfLibraryBrowser::Choice> chosen = browser.Chosen();
  if (browser.result() != QDialog::Accepted || !chosen) return;
  // Read again: the file may have changed since the folder was listed.
  const std::optional<QxfImport> imported = editor_->ReadQxfDefinition(chosen->definition);
  if (!imported) return;
  for (const QxfImportedMode& mode : imported->modes) {
    if (mode.modeName == chosen->mode && mode.model) {
      ShowImportedModel(*imported, mode);
      return;
    }
  }
}

void CFixwrightDlg::ShowImportedModel(const QxfImport& imported, const QxfImportedMode& mode) {
  editor_->ImportModel(imported, mode);
  if (tabs_->currentIndex() == kFixturePageIndex) {
    fixturePage_->Refresh();
  } else {
    tabs_->setCurrentIndex(kFixturePageIndex);
  }
}

void CFixwrightDlg::OpenLibraryFile(const std::filesystem::path& path) {
  editor_->OpenLibraryFile(path);
  fixturePage_->Refresh();
}

}  // namespace tavir
