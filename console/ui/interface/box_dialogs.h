#pragma once

#include <QObject>

#include "console/core/console.h"

class QWidget;

namespace tavir {

class SceneDownloadDialog;

// The interface box's dialogs opened from the main window: scene download (made on first use, it
// then lives as long as the window), the device clock and the wireless set-up.
class BoxDialogs : public QObject {
  Q_OBJECT

 public:
  BoxDialogs(Console& console, QWidget* owner);

  // "下载场景" of the main window.
  void DownloadScene();
  // "设备时钟RTC" of the settings menu.
  void DeviceClock();
  // "无线设置" of the main window.
  void Wireless();

  // Null until first opened.
  SceneDownloadDialog* sceneDownloadDialog() const { return sceneDownload_; }

 private:
  Console& console_;
  QWidget* owner_;
  SceneDownloadDialog* sceneDownload_ = nullptr;
};

}  // namespace tavir
