#pragma once

#include <QObject>

#include "console/core/console.h"

class QWidget;

namespace tavir {

class SceneDownloadDialog;

// The interface box's dialogs opened from the main window: scene download (made once, it lives as
// long as the window), the device clock and the wireless set-up.
class BoxDialogs : public QObject {
  Q_OBJECT

 public:
  BoxDialogs(Console& console, QWidget* owner);

  // "下载场景" of the main window.
  void DownloadScene();

  SceneDownloadDialog* sceneDownloadDialog() const { return sceneDownload_; }

 private:
  Console& console_;
  QWidget* owner_;
  SceneDownloadDialog* sceneDownload_ = nullptr;
};

}  // namespace tavir
