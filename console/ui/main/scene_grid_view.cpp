#include "console/ui/main/scene_grid_view.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <algorithm>

namespace tavir {
namespace {

// Column widths of the console's grid, given in twips (1/1440 inch) and shown at 96 dots per inch.
int Pixels(int twips) { return twips * 96 / 1440; }

constexpr int kWheelRows = 3;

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
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->setDefaultSectionSize(20);
  // The console's widths (600, 900 and 400 twips at 96 dpi), widened where today's fonts need it to
  // show a time point or a three-digit level whole.
  const QFontMetrics metrics(font());
  setColumnWidth(kSceneNumberColumn, std::max(Pixels(600), metrics.horizontalAdvance(QStringLiteral("3000")) + 10));
  setColumnWidth(kHoldColumn, Pixels(900));
  setColumnWidth(kFadeColumn, Pixels(900));
  setColumnWidth(kTimePointColumn, std::max(Pixels(900), metrics.horizontalAdvance(QStringLiteral("00:00.00")) + 12));
  channelWidth_ = std::max(Pixels(400), metrics.horizontalAdvance(QStringLiteral("255")) + 10);
  for (int c = kFirstChannelColumn; c < kGridColumns; ++c) setColumnWidth(c, channelWidth_);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  // Right presses and releases reach the mouse handlers, which open the menus on release.
  setContextMenuPolicy(Qt::PreventContextMenu);
  horizontalHeader()->setContextMenuPolicy(Qt::PreventContextMenu);
  horizontalHeader()->viewport()->installEventFilter(this);

  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &SceneGridView::SetFirstChannel);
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

void SceneGridView::AlignWithFaders(int firstChannel) { SetFirstChannel(firstChannel); }

void SceneGridView::RealignWithFaders() { SetFirstChannel(console_.show().firstChannel); }

int SceneGridView::VisibleChannelCount() const {
  int fixedWidth = 0;
  for (int c = 0; c < kFixedColumns; ++c) fixedWidth += columnWidth(c);
  return std::max((viewport()->width() - fixedWidth) / std::max(channelWidth_, 1), 1);
}

int SceneGridView::LastFirstChannel() const {
  // Every first channel the faders can show stays reachable, even where fewer columns than a page fit.
  return std::max(static_cast<int>(kChannelsPerUniverse) - VisibleChannelCount(), FaderBank::kLastFirstChannel);
}

void SceneGridView::SetFirstChannel(int firstChannel) {
  firstChannel = std::clamp(firstChannel, 0, LastFirstChannel());
  if (firstChannel != firstChannel_) {
    // Only the columns between the old and the new first channel change.
    const bool hide = firstChannel > firstChannel_;
    for (int channel = std::min(firstChannel, firstChannel_); channel < std::max(firstChannel, firstChannel_); ++channel) {
      setColumnHidden(kFirstChannelColumn + channel, hide);
    }
    firstChannel_ = firstChannel;
  }
  const QSignalBlocker block(horizontalScrollBar());
  horizontalScrollBar()->setValue(firstChannel_);
}

void SceneGridView::RevealChannel(int channel) {
  if (channel < firstChannel_) {
    SetFirstChannel(channel);
  } else if (channel >= firstChannel_ + VisibleChannelCount()) {
    SetFirstChannel(channel - VisibleChannelCount() + 1);
  }
}

void SceneGridView::updateGeometries() {
  QScrollBar* bar = horizontalScrollBar();
  const QSignalBlocker block(bar);
  // At position 0 the table leaves its header unscrolled; the hidden columns do the paging.
  bar->setValue(0);
  QTableView::updateGeometries();
  bar->setRange(0, LastFirstChannel());
  bar->setPageStep(VisibleChannelCount());
  bar->setSingleStep(1);
  bar->setValue(firstChannel_);
}

void SceneGridView::scrollContentsBy(int, int dy) {
  // Horizontal moves of the scroll bar page the channel columns instead of shifting the contents.
  QTableView::scrollContentsBy(0, dy);
}

void SceneGridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  if (!keepChannels_ && index.column() >= kFirstChannelColumn) RevealChannel(index.column() - kFirstChannelColumn);
  // The table scrolls rows only: its horizontal position stays the channel position.
  QScrollBar* bar = horizontalScrollBar();
  const QSignalBlocker block(bar);
  QTableView::scrollTo(model_->index(index.row(), kSceneNumberColumn), hint);
  bar->setValue(firstChannel_);
}

QModelIndex SceneGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  const QModelIndex current = currentIndex();
  // Left of the first channel shown lies the channel before it, hidden but not gone.
  if (cursorAction == MoveLeft && current.isValid() && current.column() > kFirstChannelColumn) {
    return model_->index(current.row(), current.column() - 1);
  }
  return QTableView::moveCursor(cursorAction, modifiers);
}

void SceneGridView::ScrollByWheel(int angleDeltaY) {
  if (angleDeltaY == 0) return;
  QScrollBar* bar = verticalScrollBar();
  const int step = angleDeltaY < 0 ? kWheelRows : -kWheelRows;
  bar->setValue(std::clamp(bar->value() + step, 0, bar->maximum()));
}

void SceneGridView::wheelEvent(QWheelEvent* event) {
  ScrollByWheel(event->angleDelta().y());
  event->accept();
}

}  // namespace tavir
