#pragma once

#include <QTableView>

#include "console/core/console.h"
#include "console/ui/main/scene_grid_model.h"

namespace tavir {

// The scene grid: a table over the program editor. Columns 0-3 (scene number, hold, fade, time
// point) stay in place; the channel columns page by hiding the channels left of the first shown
// one, and the horizontal scroll bar stands for that first channel. Clicking scene numbers selects
// whole rows, clicking channel headers whole columns (shift-click and drag extend); the selection
// is reported to the editor as an anchor and an end cell. Double-click recalls a scene, or edits a
// cell while grid editing is on; a right release offers the copy and paste menus.
class SceneGridView : public QTableView {
  Q_OBJECT

 public:
  SceneGridView(Console& console, QWidget* parent = nullptr);

  SceneGridModel* gridModel() const { return model_; }
  // Shows channel `firstChannel` + 1 as the first channel column.
  void AlignWithFaders(int firstChannel);
  // 0-based channel of the first channel column shown.
  int firstShownChannel() const { return firstChannel_; }
  // The texts of the context menu offered for the current selection at grid column `column`
  // (separators as empty texts); empty when no menu opens.
  QStringList ContextMenuTexts(int column) const;
  // A wheel turn anywhere over the window: three rows per notch, towards the operator goes down.
  void ScrollByWheel(int angleDeltaY);
  bool IsEditingCell() const { return state() == EditingState; }

 signals:
  // "编辑第N通道" from a channel column's menu: the batch edit of the scene list.
  void batchEditRequested();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

 private:
  enum class Drag { None, Rows, Columns };

  bool HeaderMouseEvent(QMouseEvent* event);
  void SelectRows(int anchorRow, int endRow);
  void SelectColumns(int anchorColumn, int endColumn);
  void ReportSelection();
  void RealignWithFaders();
  void SetFirstChannel(int firstChannel);
  void RevealChannel(int channel);
  int VisibleChannelCount() const;
  int LastFirstChannel() const;
  void ShowContextMenu(int column, const QPoint& globalPos);

  Console& console_;
  SceneGridModel* model_;
  int firstChannel_ = 0;
  int channelWidth_ = 0;
  Drag drag_ = Drag::None;
  int dragAnchor_ = 0;
  // Set while a row selection moves the current cell to channel 1: that must not page the grid.
  bool keepChannels_ = false;
};

}  // namespace tavir
