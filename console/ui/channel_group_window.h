/*
 * Declares the group window: arrays of widget pointers that BuildGrid and BuildControls fill in
 * and that the dialog owns through Qt parenting, plus accessors that hand those widgets out. The
 * private Show methods redraw the widgets from ChannelGroups, and OnSlider turns slider actions
 * into groups calls.
 */
#pragma once

#include <QDialog>
#include <array>

#include "console/core/channel_groups.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace tavir {

// "通道集控": 512 channel ticks with column, row and selection toggles, the level slider over the
// universe on display, and the ".sub" file and binding buttons. A view over ChannelGroups; created
// once, then shown and hidden.
class ChannelGroupWindow : public QDialog {
  Q_OBJECT

 public:
  // parent defaults to null, which makes the dialog a top-level window.
  ChannelGroupWindow(ChannelGroups& groups, QWidget* parent = nullptr);

  // channel must be below kChannelsPerUniverse, and column and row below their array sizes;
  // operator[] does not check the index.
  QCheckBox* channelBox(int channel) const { return boxes_[static_cast<std::size_t>(channel)]; }
  QPushButton* columnButton(int column) const { return columns_[static_cast<std::size_t>(column)]; }
  QPushButton* rowButton(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  QPushButton* allButton() const { return all_; }
  QPushButton* oddEvenButton() const { return oddEven_; }
  QPushButton* intervalButton() const { return interval_; }
  QLineEdit* stepField() const { return step_; }
  QLineEdit* fromField() const { return from_; }
  QLineEdit* toField() const { return to_; }
  QScrollBar* levelSlider() const { return slider_; }
  QLabel* levelText() const { return levelText_; }
  QPushButton* saveButton() const { return save_; }
  // group indexes both button arrays the same way and must be below kGroupBindings.
  QPushButton* groupButton(std::size_t group) const { return groupButtons_[group]; }
  QPushButton* bindButton(std::size_t group) const { return bindButtons_[group]; }

 private:
  void BuildGrid();
  void BuildControls();
  void ShowTicks();
  void ShowLevel();
  void ShowBindings();
  void OnSlider(int action);

  ChannelGroups& groups_;
  // One box per channel, indexed from 0, so boxes_[0] is the box labelled "001".
  std::array<QCheckBox*, kChannelsPerUniverse> boxes_{};
  std::array<QPushButton*, kGroupColumns> columns_{};
  std::array<QPushButton*, kGroupRows> rows_{};
  QPushButton* all_ = nullptr;
  QPushButton* oddEven_ = nullptr;
  QPushButton* interval_ = nullptr;
  QLineEdit* step_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QScrollBar* slider_ = nullptr;
  QLabel* levelText_ = nullptr;
  QPushButton* save_ = nullptr;
  // groupButtons_[i] and bindButtons_[i] both act on binding i; the bind button changes what the
  // group button's caption shows.
  std::array<QPushButton*, kGroupBindings> groupButtons_{};
  std::array<QPushButton*, kGroupBindings> bindButtons_{};
};

}  // namespace tavir
