/*
 * Presents the program editor's scene grid to a Qt table view. Cell texts, header texts and
 * editability are read from the editor each time the view asks. At construction the model
 * registers itself as the editor's listener. The editor's notices then come back as a model reset,
 * dataChanged ranges, or signals that the view turns into scrolling, universe and commit handling.
 */
#include "console/ui/main/scene_grid_model.h"

#include <QBrush>
#include <QColor>

namespace tavir {

SceneGridModel::SceneGridModel(ProgramEditor& editor, QObject* parent) : QAbstractTableModel(parent), editor_(editor) {
  editor_.SetListener(this);
}

int SceneGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : editor_.RowCount() - 1;
}

int SceneGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kGridColumns; }

QVariant SceneGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return QString::fromStdString(editor_.CellText(GridRow(index), index.column()));
    case Qt::TextAlignmentRole:
      return index.column() >= kFirstChannelColumn ? Qt::AlignCenter : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      // The fixed columns read like a header, as in the console's grid.
      if (index.column() < kFixedColumns) return QBrush(QColor(230, 230, 230));
      return {};
    default:
      return {};
  }
}

QVariant SceneGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  return QString::fromStdString(editor_.CellText(kHeaderRow, section));
}

Qt::ItemFlags SceneGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editor_.IsCellEditable(GridRow(index), index.column())) result |= Qt::ItemIsEditable;
  return result;
}

bool SceneGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !editor_.IsCellEditable(GridRow(index), index.column())) return false;
  editor_.SetChannelCellText(GridRow(index), index.column(), CorrectedCellEntry(value.toString().toStdString()));
  return true;
}

void SceneGridModel::GridRebuilt() {
  // An empty reset pair makes attached views drop their cached rows and selection and ask for the
  // row count again.
  beginResetModel();
  endResetModel();
}

void SceneGridModel::GridRowsChanged(int firstRow, int lastRow) {
  // Grid rows map to model rows minus one, with both ends clamped to the table. Example: grid rows
  // 1 to 3 become model rows 0 to 2. A notice for the header row alone (0, 0) gives first 0 and
  // last -1, so nothing is emitted.
  const int first = std::max(firstRow - 1, 0);
  const int last = std::min(lastRow - 1, rowCount() - 1);
  if (first > last) return;
  emit dataChanged(index(first, 0), index(last, kGridColumns - 1), {Qt::DisplayRole});
}

void SceneGridModel::GridScrolledTo(int topRow) { emit scrollToGridRow(topRow); }

void SceneGridModel::GridUniverseChanged(int universe) { emit universeChanged(universe); }

void SceneGridModel::CommitRequested() { emit commitRequested(); }

}  // namespace tavir
