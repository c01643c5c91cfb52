// The scene grid's mouse: whole-row selection on the scene numbers, whole-column selection on the
// channel headers, the realignment with the faders and the context menus.

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>

#include "console/ui/main/scene_grid_view.h"

namespace tavir {
namespace {

// Shift-extension and the context menus accept only a selection of the matching kind: rows for the
// scene-number column, columns for the channel headers.
bool IsRowSelection(SelectionKind kind) { return kind == SelectionKind::OneRow || kind == SelectionKind::SeveralRows; }
bool IsColumnSelection(SelectionKind kind) {
  return kind == SelectionKind::OneColumn || kind == SelectionKind::SeveralColumns;
}

}  // namespace

// Selects model rows from anchorRow to endRow across the channel columns only. Both rows are
// clamped into the table and either may be the larger: anchor 7 with end 3 selects rows 3 to 7,
// and row 7 becomes current.
void SceneGridView::SelectRows(int anchorRow, int endRow) {
  const int last = model_->rowCount() - 1;
  anchorRow = std::clamp(anchorRow, 0, last);
  endRow = std::clamp(endRow, 0, last);
  const QItemSelection rows(model_->index(std::min(anchorRow, endRow), kFirstChannelColumn),
                            model_->index(std::max(anchorRow, endRow), kLastChannelColumn));
  // keepChannels_ stops scrollTo, which runs when the current index changes, from paging the
  // channel columns to reveal the first channel column.
  keepChannels_ = true;
  // The current cell is the anchor, so the editor learns which row was selected first.
  selectionModel()->setCurrentIndex(model_->index(anchorRow, kFirstChannelColumn), QItemSelectionModel::NoUpdate);
  // The selectionChanged handler, ReportSelection, runs during this call and already finds the
  // anchor as current; the flag stays set until both calls are done.
  selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
  keepChannels_ = false;
}

// Works like SelectRows, but spans every model row from anchorColumn to endColumn. The columns are
// not clamped, so callers must pass channel columns.
void SceneGridView::SelectColumns(int anchorColumn, int endColumn) {
  const QItemSelection columns(model_->index(0, std::min(anchorColumn, endColumn)),
                               model_->index(model_->rowCount() - 1, std::max(anchorColumn, endColumn)));
  keepChannels_ = true;
  selectionModel()->setCurrentIndex(model_->index(0, anchorColumn), QItemSelectionModel::NoUpdate);
  selectionModel()->select(columns, QItemSelectionModel::ClearAndSelect);
  keepChannels_ = false;
}

void SceneGridView::ReportSelection() {
  const QModelIndex current = selectionModel()->currentIndex();
  const QItemSelection selection = selectionModel()->selection();
  if (!current.isValid() || selection.isEmpty()) return;
  const QItemSelectionRange& range = selection.first();
  // The end cell is the corner of the range opposite the anchor.
  const int endRow = current.row() == range.top() ? range.bottom() : range.top();
  const int endColumn = current.column() == range.left() ? range.right() : range.left();
  // Example: current cell (5, 10) in a range covering rows 2 to 5 and columns 10 to 12 gives an
  // end of (2, 12). The editor then receives {6, 10, 3, 12}, with rows moved into grid numbering.
  console_.editor().SetSelection({current.row() + 1, current.column(), endRow + 1, endColumn});
}

void SceneGridView::mousePressEvent(QMouseEvent* event) {
  // A right press never changes the selection: the menu of the release acts on it.
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index.isValid() && index.column() == kSceneNumberColumn) {
    setFocus(Qt::MouseFocusReason);
    const ProgramEditor& editor = console_.editor();
    // Shift extends only a row selection the editor already holds. Its anchor is a grid row, so
    // subtracting one turns it back into a model row.
    const bool extend = (event->modifiers() & Qt::ShiftModifier) && IsRowSelection(editor.selectionKind());
    dragAnchor_ = extend ? editor.selection().row - 1 : index.row();
    drag_ = Drag::Rows;
    SelectRows(dragAnchor_, index.row());
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
}

void SceneGridView::mouseMoveEvent(QMouseEvent* event) {
  if (drag_ != Drag::Rows) {
    QTableView::mouseMoveEvent(event);
    return;
  }
  const int y = event->position().toPoint().y();
  int row = rowAt(y);
  // rowAt returns -1 off the rows. A pointer above the viewport drags to row 0, and one below it
  // drags to the last row.
  if (row < 0) row = y < 0 ? 0 : model_->rowCount() - 1;
  SelectRows(dragAnchor_, row);
  event->accept();
}

void SceneGridView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    const QModelIndex index = indexAt(pos);
    // Over the cells only the scene numbers of scene rows offer a menu.
    if (index.isValid() && index.column() == kSceneNumberColumn && index.row() < console_.editor().sceneCount()) {
      ShowContextMenu(kSceneNumberColumn, event->globalPosition().toPoint());
    }
    event->accept();
    return;
  }
  // The base class gets the release only when no row drag of this view is running, because it
  // never saw that drag's press.
  if (drag_ == Drag::None) QTableView::mouseReleaseEvent(event);
  drag_ = Drag::None;
  // Only a left release reports the selection. A left release over the fixed columns also realigns
  // the channel columns with the faders' first channel.
  if (event->button() != Qt::LeftButton) return;
  ReportSelection();
  const int column = columnAt(pos.x());
  if (column >= 0 && column < kFixedColumns) RealignWithFaders();
}

void SceneGridView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // In grid edit mode the double click goes to the table and its edit trigger. Otherwise it
  // recalls the grid row under the pointer, and a double click off the cells does nothing.
  if (console_.modes().gridEditMode.load()) {
    QTableView::mouseDoubleClickEvent(event);
    return;
  }
  if (index.isValid()) console_.engine().RecallRow(index.row() + 1);
}

bool SceneGridView::eventFilter(QObject* watched, QEvent* event) {
  // Header presses, moves and releases go to HeaderMouseEvent, and double clicks are swallowed.
  // Returning true keeps the header from handling them itself.
  if (watched == horizontalHeader()->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease:
        return HeaderMouseEvent(static_cast<QMouseEvent*>(event));
      case QEvent::MouseButtonDblClick:
        return true;
      default:
        break;
    }
  }
  return QTableView::eventFilter(watched, event);
}

bool SceneGridView::HeaderMouseEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const int column = horizontalHeader()->logicalIndexAt(pos.x());
  const ProgramEditor& editor = console_.editor();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (event->button() != Qt::LeftButton || column < kFirstChannelColumn) return true;
      setFocus(Qt::MouseFocusReason);
      // With Shift held and a column selection already present, the drag keeps the editor's anchor
      // column; model and grid columns are numbered alike.
      dragAnchor_ = (event->modifiers() & Qt::ShiftModifier) && IsColumnSelection(editor.selectionKind())
                        ? editor.selection().col
                        : column;
      drag_ = Drag::Columns;
      SelectColumns(dragAnchor_, column);
      return true;
    case QEvent::MouseMove:
      if (drag_ == Drag::Columns && column >= kFirstChannelColumn) SelectColumns(dragAnchor_, column);
      return true;
    case QEvent::MouseButtonRelease:
      if (event->button() == Qt::RightButton) {
        if (column == kSceneNumberColumn || column >= kFirstChannelColumn) {
          ShowContextMenu(column, event->globalPosition().toPoint());
        }
        return true;
      }
      if (event->button() != Qt::LeftButton) return true;
      drag_ = Drag::None;
      ReportSelection();
      if (column >= 0 && column < kFixedColumns) RealignWithFaders();
      return true;
    default:
      return false;
  }
}

// Returns the menu texts for a right click on the given column, or nothing while playing, in which
// case no menu opens. An empty string marks a separator. The row copy text counts the selected
// rows: rows 3 to 7 give 5. The paste-before entry shows the row clipboard's count even when it is
// 0. Play-from-row is offered only when stopped.
QStringList SceneGridView::ContextMenuTexts(int column) const {
  const ProgramEditor& editor = console_.editor();
  if (console_.modes().IsPlaying()) return {};
  const SelectionKind kind = editor.selectionKind();
  QStringList texts;
  if (column == kSceneNumberColumn && IsRowSelection(kind)) {
    const GridSelection& s = editor.selection();
    texts << (kind == SelectionKind::OneRow ? QStringLiteral("复制1行场景")
                                            : QStringLiteral("复制%1行场景").arg(s.LastRow() - s.FirstRow() + 1));
    if (kind == SelectionKind::OneRow) {
      texts << QString() << QStringLiteral("这前 粘贴插入%1场景").arg(editor.rowClipboard().rowCount);
    }
    if (console_.modes().IsStopped()) texts << QString() << QStringLiteral("从选中行步-->播放");
  } else if (column >= kFirstChannelColumn && IsColumnSelection(kind)) {
    const GridSelection& s = editor.selection();
    texts << QStringLiteral("复制%1列通道").arg(s.LastColumn() - s.FirstColumn() + 1);
    if (editor.columnClipboard().columnCount > 0) {
      texts << QString() << QStringLiteral("粘贴替换%1通道").arg(editor.columnClipboard().columnCount);
    }
    if (kind == SelectionKind::OneColumn) texts << QStringLiteral("编辑第%1通道").arg(s.col - 3);
  }
  return texts;
}

// Each action is wired by matching the start or end of its text, so any wording change in
// ContextMenuTexts must be made here too. A text that matches no test still shows but does
// nothing.
void SceneGridView::ShowContextMenu(int column, const QPoint& globalPos) {
  const QStringList texts = ContextMenuTexts(column);
  if (texts.isEmpty()) return;
  QMenu menu(this);
  ProgramEditor& editor = console_.editor();
  for (const QString& text : texts) {
    if (text.isEmpty()) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(text);
    if (text.startsWith(QStringLiteral("复制")) && text.endsWith(QStringLiteral("场景"))) {
      connect(action, &QAction::triggered, this, [&editor] { editor.CopyRows(); });
    } else if (text.startsWith(QStringLiteral("这前"))) {
      // The paste-before entry stays in the menu but is disabled while the row clipboard is empty.
      action->setEnabled(editor.rowClipboard().rowCount > 0);
      connect(action, &QAction::triggered, this, [&editor] { editor.PasteRowsBefore(); });
    } else if (text.startsWith(QStringLiteral("从选中行"))) {
      connect(action, &QAction::triggered, this, [this] { console_.engine().PlayFromSelectedRow(); });
    } else if (text.endsWith(QStringLiteral("列通道"))) {
      connect(action, &QAction::triggered, this, [&editor] { editor.CopyColumns(); });
    } else if (text.startsWith(QStringLiteral("粘贴替换"))) {
      connect(action, &QAction::triggered, this, [&editor] { editor.PasteColumns(); });
    } else if (text.startsWith(QStringLiteral("编辑第"))) {
      // The menu's event loop ends before the dialog's begins.
      connect(action, &QAction::triggered, this, &SceneGridView::batchEditRequested, Qt::QueuedConnection);
    }
  }
  // exec blocks until the menu closes, and the menu is destroyed when ShowContextMenu returns.
  menu.exec(globalPos);
}

}  // namespace tavir
