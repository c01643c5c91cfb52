#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <array>
#include <memory>

#include "console/core/showlist/show_list.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTableView;
class QTimer;

namespace tavir {

// The show list's grid: the row number and the five texts of each of the 20 rows, read from the
// show list; columns 1 and 3 in alternating pinks.
class ShowListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kColumns = 6;

  explicit ShowListModel(const ShowList& list, QObject* parent = nullptr)
      : QAbstractTableModel(parent), list_(list) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Every cell may have changed.
  void Refresh();

 private:
  const ShowList& list_;
};

// "音乐灯光程序播控": the show list's dialog, a view over the console's ShowList. Created once at
// start-up, shown from the main window, hidden when closed. Its player plays the songs unless the
// caller brings one (tests).
class CDialogMusicLightCtr : public QDialog, private ShowListView {
  Q_OBJECT

 public:
  CDialogMusicLightCtr(ShowList& list, QWidget* parent, SongPlayer* player = nullptr);
  ~CDialogMusicLightCtr() override;

  static constexpr int kTickMs = 50;

  ShowList& showList() { return list_; }
  SongPlayer& songPlayer() { return *player_; }
  QTableView* grid() const { return grid_; }
  ShowListModel* model() const { return model_; }
  QComboBox* programBox() const { return programBox_; }
  QComboBox* songBox() const { return songBox_; }
  QSlider* songSlider() const { return songSlider_; }
  QSlider* volumeSlider() const { return volumeSlider_; }
  QLabel* positionLabel() const { return position_; }
  QLabel* stepLabel() const { return step_; }
  QLabel* clockLabel() const { return clock_; }
  QCheckBox* doubleClickBox() const { return doubleClick_; }
  // The button or menu item with `text`; null when there is none.
  QPushButton* Button(const QString& text) const;
  QAction* MenuItem(const QString& text) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowListRowsChanged() override;
  void ShowListDisplayChanged() override;
  void BuildMenus();
  QWidget* BuildListButtons();
  QWidget* BuildProgramControls();
  QWidget* BuildSongControls();
  QPushButton* AddButton(const QString& text, void (ShowList::*command)());
  // The grid's row `row` (1-based) selected whole.
  void SelectGridRow(int row);

  ShowList& list_;
  std::unique_ptr<SongPlayer> ownPlayer_;
  SongPlayer* player_ = nullptr;
  ShowListModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  QComboBox* programBox_ = nullptr;
  QComboBox* songBox_ = nullptr;
  QSlider* songSlider_ = nullptr;
  QSlider* volumeSlider_ = nullptr;
  QLabel* position_ = nullptr;
  QLabel* step_ = nullptr;
  QLabel* clock_ = nullptr;
  QCheckBox* doubleClick_ = nullptr;
  QPushButton* playProgram_ = nullptr;
  QPushButton* pauseProgram_ = nullptr;
  QPushButton* stopProgram_ = nullptr;
  QPushButton* playMusic_ = nullptr;
  QPushButton* pauseMusic_ = nullptr;
  QPushButton* stopMusic_ = nullptr;
  std::array<QPushButton*, 4> listEditing_{};
  std::array<QAction*, 3> syncItems_{};
  std::array<QAction*, 4> programItems_{};
  std::array<QAction*, 4> musicItems_{};
  QTimer* timer_ = nullptr;
  // While the dialog shows the list's state, its own signals are not the operator's choices.
  bool showing_ = false;
};

}  // namespace tavir
