#include "console/ui/interface/box_dialogs.h"

#include <QWidget>

#include "console/ui/interface/scene_download_dialog.h"

namespace tavir {

BoxDialogs::BoxDialogs(Console& console, QWidget* owner)
    : QObject(owner), console_(console), owner_(owner), sceneDownload_(new SceneDownloadDialog(console.boxServices().sceneDownload(), owner)) {}

void BoxDialogs::DownloadScene() {
  console_.boxServices().sceneDownload().DownloadSceneCommand([this] { sceneDownload_->ShowOpened(); });
}

}  // namespace tavir
