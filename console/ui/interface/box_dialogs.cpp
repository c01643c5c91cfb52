#include "console/ui/interface/box_dialogs.h"

#include <QWidget>

#include "console/ui/interface/device_clock_dialog.h"
#include "console/ui/interface/scene_download_dialog.h"
#include "console/ui/interface/wireless_dialog.h"

namespace tavir {

BoxDialogs::BoxDialogs(Console& console, QWidget* owner)
    : QObject(owner), console_(console), owner_(owner) {}

void BoxDialogs::DownloadScene() {
  SceneDownload& download = console_.boxServices().sceneDownload();
  download.DownloadSceneCommand([&] {
    // Made on first use, then kept with the window.
    if (sceneDownload_ == nullptr) sceneDownload_ = new SceneDownloadDialog(download, owner_);
    sceneDownload_->ShowOpened();
  });
}

void BoxDialogs::DeviceClock() {
  tavir::DeviceClock& clock = console_.boxServices().deviceClock();
  clock.DeviceClockCommand([&] {
    DeviceClockDialog dialog(clock, owner_);
    dialog.exec();
  });
}

void BoxDialogs::Wireless() {
  WirelessConfig& wireless = console_.boxServices().wireless();
  wireless.WirelessCommand([&] {
    WirelessDialog dialog(wireless, owner_);
    dialog.exec();
  });
}

}  // namespace tavir
