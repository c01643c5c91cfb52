/*
 * Passes the venue commands to the console, creates the patch window on first use and starts the
 * library editor as a separate process. Whenever the venue's labels change or the patch window
 * reports a change, ShowPatchOnDesk redraws the fader desk's texts and faders and refills an open
 * patch window.
 */
#include "console/ui/main/fixture_menus.h"

#include <QDir>
#include <QProcess>

#include "console/ui/main/fader_panel.h"
#include "console/ui/fixtures/fixture_patch_window.h"

namespace tavir {

bool StartLibraryEditor(const QString& programFolder, const std::filesystem::path& workingFolder,
                        OperatorPort& port) {
  const QString program = QDir(programFolder).filePath(QLatin1String(kLibraryEditorProgram));
  // startDetached leaves the editor running on its own; only a failed start reaches the message,
  // which ends with the program's path in native separators.
  if (QProcess::startDetached(program, {}, QString::fromStdString(workingFolder.string()))) return true;
  port.Message(std::string(kLibraryEditorFailedText) + QDir::toNativeSeparators(program).toStdString(),
               "TAVIR");
  return false;
}

FixtureMenus::FixtureMenus(Console& console, FaderPanel& faders, OperatorPort& port, QWidget* window,
                           QString programFolder)
    : QObject(window),
      console_(console),
      faders_(faders),
      port_(port),
      window_(window),
      programFolder_(std::move(programFolder)) {
  // The venue hooks capture this object, which the window parents, to redraw the desk and to hide
  // a patch window once one exists.
  console_.venues().SetLabelsChangedHook([this] { ShowPatchOnDesk(); });
  console_.venues().SetHidePatchWindowHook([this] {
    if (patchWindow_ != nullptr) patchWindow_->hide();
  });
}

void FixtureMenus::NewVenue() {
  console_.venues().NewVenueCommand();
}
void FixtureMenus::OpenVenue() {
  console_.venues().OpenVenueCommand();
}
void FixtureMenus::SaveVenue() {
  console_.venues().SaveVenueCommand();
}

void FixtureMenus::ShowPatchWindow() {
  // Created once, parented to the console window and connected once; later calls only show it
  // again.
  if (patchWindow_ == nullptr) {
    patchWindow_ = new FixturePatchWindow(console_.patch(), window_);
    connect(patchWindow_, &FixturePatchWindow::patchChanged, this, &FixtureMenus::ShowPatchOnDesk);
  }
  patchWindow_->ShowWindow();
}

void FixtureMenus::OpenLibraryEditor() {
  StartLibraryEditor(programFolder_, console_.programFolder(), port_);
}

void FixtureMenus::ShowPatchOnDesk() {
  faders_.ShowChannelTexts();
  faders_.ShowFaders();
  // A new or opened venue replaces the list rows under an open window.
  if (patchWindow_ != nullptr) patchWindow_->ShowListRows();
}

}  // namespace tavir
