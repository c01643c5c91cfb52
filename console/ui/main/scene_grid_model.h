#pragma once

#include <QAbstractTableModel>

#include "console/core/show/program_editor.h"

namespace tavir {

// The scene grid as a Qt table: model row r is grid row r + 1 (grid row 0 is the horizontal
// header), columns are the grid's 516 columns. Cells are read from the program editor on demand;
// no item object exists per cell.
class SceneGridModel : public QAbstractTableModel, public GridListener {
  Q_OBJECT

 public:
  explicit SceneGridModel(ProgramEditor& editor, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // Grid row of a model row and back.
  static int GridRow(const QModelIndex& index) { return index.row() + 1; }

  // GridListener
  void GridRebuilt() override;
  void GridRowsChanged(int firstRow, int lastRow) override;
  void GridScrolledTo(int topRow) override;
  void GridUniverseChanged(int universe) override;
  void CommitRequested() override;

 signals:
  void scrollToGridRow(int row);
  void universeChanged(int universe);
  void commitRequested();

 private:
  ProgramEditor& editor_;
};

}  // namespace tavir
