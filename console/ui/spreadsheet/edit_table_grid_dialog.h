#pragma once

#include <QDialog>

#include "console/core/spreadsheet/batch_scene_edit.h"

class QLineEdit;
class QPushButton;

namespace tavir {

// "批量编辑 场景列表": one channel set to one level over a range of scenes. Each field is corrected
// when it loses the focus; "修改 列通道" writes the grid cells and asks for their commit, and so
// does closing the dialog.
class EditTableGridDialog : public QDialog {
  Q_OBJECT

 public:
  EditTableGridDialog(BatchSceneEdit& edit, QWidget* parent = nullptr);

  QLineEdit* channelEdit() const { return channel_; }
  QLineEdit* levelEdit() const { return level_; }
  QLineEdit* startSceneEdit() const { return startScene_; }
  QLineEdit* endSceneEdit() const { return endScene_; }
  QPushButton* applyButton() const { return apply_; }

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* NumberEdit(int digits, int value);
  void Correct(QLineEdit* field);
  BatchEditFields Fields() const;

  BatchSceneEdit& edit_;
  QLineEdit* channel_ = nullptr;
  QLineEdit* level_ = nullptr;
  QLineEdit* startScene_ = nullptr;
  QLineEdit* endScene_ = nullptr;
  QPushButton* apply_ = nullptr;
};

}  // namespace tavir
