#include "console/ui/main/scene_grid_view.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace tavir {
namespace {

// Column widths of the console's grid, given in twips (1/1440 inch) and shown at 96 dots per inch.
int Pixels(int twips) { return twips * 96 / 1440; }

// The in-place editor: right-aligned, digits only, three characters.
class CellEditorDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* editor = new QLineEdit(parent);
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    editor->setMaxLength(3);
    editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), editor));
    return editor;
  }
};

}  // namespace

SceneGridView::SceneGridView(Console& console, QWidget* parent)
    : QTableView(parent), console_(console), model_(new SceneGridModel(console.editor(), this)) {
  setModel(model_);
  setItemDelegate(new CellEditorDelegate(this));
  verticalHeader()->hide();
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->setDefaultSectionSize(20);
  // The console's widths (600, 900 and 400 twips at 96 dpi), widened where today's fonts need it to
  // show a time point or a three-digit level whole.
  const QFontMetrics metrics(font());
  setColumnWidth(kSceneNumberColumn, std::max(Pixels(600), metrics.horizontalAdvance(QStringLiteral("3000")) + 10));
  setColumnWidth(kHoldColumn, Pixels(900));
  setColumnWidth(kFadeColumn, Pixels(900));
  setColumnWidth(kTimePointColumn, std::max(Pixels(900), metrics.horizontalAdvance(QStringLiteral("00:00.00")) + 12));
  const int channelWidth = std::max(Pixels(400), metrics.horizontalAdvance(QStringLiteral("255")) + 10);
  for (int c = kFirstChannelColumn; c < kGridColumns; ++c) setColumnWidth(c, channelWidth);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);

  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &SceneGridView::OnHeaderClicked);
  connect(this, &QTableView::pressed, this, &SceneGridView::OnCellPressed);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ReportSelection(); });
  connect(model_, &SceneGridModel::scrollToGridRow, this, [this](int row) {
    verticalScrollBar()->setValue(std::max(row - 1, 0));
  });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    // Keep the editor's selection visible after rows were inserted or removed.
    const GridSelection& s = console_.editor().selection();
    const QModelIndex anchor = model_->index(s.row - 1, s.col);
    const QModelIndex end = model_->index(s.rowSel - 1, s.colSel);
    const QSignalBlocker block(selectionModel());
    selectionModel()->setCurrentIndex(anchor, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(anchor, end), QItemSelectionModel::ClearAndSelect);
  });
}

void SceneGridView::OnCellPressed(const QModelIndex& index) {
  if (index.column() != kSceneNumberColumn) return;
  // A scene number stands for its whole row of channels.
  const QModelIndex first = model_->index(index.row(), kFirstChannelColumn);
  const QModelIndex last = model_->index(index.row(), kLastChannelColumn);
  selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
  selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
}

void SceneGridView::OnHeaderClicked(int column) {
  if (column < kFirstChannelColumn) return;
  const QModelIndex first = model_->index(0, column);
  const QModelIndex last = model_->index(model_->rowCount() - 1, column);
  selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
  selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
}

void SceneGridView::ReportSelection() {
  const QModelIndex current = selectionModel()->currentIndex();
  const QItemSelection selection = selectionModel()->selection();
  if (!current.isValid() || selection.isEmpty()) return;
  const QItemSelectionRange& range = selection.first();
  // The end cell is the corner of the range opposite the anchor.
  const int endRow = current.row() == range.top() ? range.bottom() : range.top();
  const int endColumn = current.column() == range.left() ? range.right() : range.left();
  console_.editor().SetSelection({current.row() + 1, current.column(), endRow + 1, endColumn});
}

void SceneGridView::AlignWithFaders(int firstChannel) {
  horizontalScrollBar()->setValue(firstChannel);
}

void SceneGridView::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  ReportSelection();
}

void SceneGridView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (console_.modes().gridEditMode.load()) {
    QTableView::mouseDoubleClickEvent(event);
    return;
  }
  if (index.isValid()) console_.engine().RecallRow(index.row() + 1);
}

QStringList SceneGridView::ContextMenuTexts(int column) const {
  const ProgramEditor& editor = console_.editor();
  if (console_.modes().IsPlaying()) return {};
  const SelectionKind kind = editor.selectionKind();
  QStringList texts;
  if (column == kSceneNumberColumn && (kind == SelectionKind::OneRow || kind == SelectionKind::SeveralRows)) {
    const GridSelection& s = editor.selection();
    texts << (kind == SelectionKind::OneRow ? QStringLiteral("复制1行场景")
                                            : QStringLiteral("复制%1行场景").arg(s.LastRow() - s.FirstRow() + 1));
    if (kind == SelectionKind::OneRow) {
      texts << QString() << QStringLiteral("这前 粘贴插入%1场景").arg(editor.rowClipboard().rowCount);
    }
    if (console_.modes().IsStopped()) texts << QString() << QStringLiteral("从选中行步-->播放");
  } else if (column >= kFirstChannelColumn && (kind == SelectionKind::OneColumn || kind == SelectionKind::SeveralColumns)) {
    const GridSelection& s = editor.selection();
    texts << QStringLiteral("复制%1列通道").arg(s.LastColumn() - s.FirstColumn() + 1);
    if (editor.columnClipboard().columnCount > 0) {
      texts << QString() << QStringLiteral("粘贴替换%1通道").arg(editor.columnClipboard().columnCount);
    }
    if (kind == SelectionKind::OneColumn) texts << QStringLiteral("编辑第%1通道").arg(s.col - 3);
  }
  return texts;
}

void SceneGridView::contextMenuEvent(QContextMenuEvent* event) {
  const int column = columnAt(event->pos().x());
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
      action->setEnabled(editor.rowClipboard().rowCount > 0);
      connect(action, &QAction::triggered, this, [&editor] { editor.PasteRowsBefore(); });
    } else if (text.startsWith(QStringLiteral("从选中行"))) {
      connect(action, &QAction::triggered, this, [this] { console_.engine().PlayFromSelectedRow(); });
    } else if (text.endsWith(QStringLiteral("列通道"))) {
      connect(action, &QAction::triggered, this, [&editor] { editor.CopyColumns(); });
    } else if (text.startsWith(QStringLiteral("粘贴替换"))) {
      connect(action, &QAction::triggered, this, [&editor] { editor.PasteColumns(); });
    } else {
      action->setEnabled(false);  // the batch edit of a channel comes with the spreadsheet tools
    }
  }
  menu.exec(event->globalPos());
}

void SceneGridView::wheelEvent(QWheelEvent* event) {
  QScrollBar* bar = verticalScrollBar();
  const int step = event->angleDelta().y() < 0 ? 3 : -3;
  bar->setValue(std::clamp(bar->value() + step, 0, bar->maximum()));
  event->accept();
}

}  // namespace tavir
