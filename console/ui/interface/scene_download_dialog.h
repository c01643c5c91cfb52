#pragma once

#include <QDialog>
#include <array>

#include "console/core/interface/scene_download.h"

class QComboBox;
class QPushButton;
class QRadioButton;

namespace tavir {

// "下载场景": the change-mode radios, the hold and fade lists and the download button, over
// SceneDownload. Made once with the main window and shown modally each time.
class SceneDownloadDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SceneDownloadDialog(SceneDownload& download, QWidget* parent = nullptr);

  // Shows the selection SceneDownload::Open set, then runs modally.
  void ShowOpened();

  QRadioButton* modeRadio(StoredSceneMode mode) const { return modes_[static_cast<std::size_t>(mode)]; }
  QComboBox* holdList() const { return hold_; }
  QComboBox* fadeList() const { return fade_; }
  QPushButton* downloadButton() const { return downloadButton_; }

 private:
  SceneDownload& download_;
  std::array<QRadioButton*, 3> modes_{};
  QComboBox* hold_ = nullptr;
  QComboBox* fade_ = nullptr;
  QPushButton* downloadButton_ = nullptr;
};

}  // namespace tavir
