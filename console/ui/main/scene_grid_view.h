#pragma once

#include <QTableView>

#include "console/core/console.h"
#include "console/ui/main/scene_grid_model.h"

namespace tavir {

// The scene grid: a table over the program editor. Clicking a scene number selects the whole scene
// row, clicking a channel header the whole column; the selection is reported to the editor as an
// anchor and an end cell. Double-click recalls a scene, or edits a cell while grid editing is on;
// the right button offers the copy and paste menus.
class SceneGridView : public QTableView {
  Q_OBJECT

 public:
  SceneGridView(Console& console, QWidget* parent = nullptr);

  SceneGridModel* gridModel() const { return model_; }
  // Scrolls so that the first visible channel column is `firstChannel` + 1.
  void AlignWithFaders(int firstChannel);
  // The texts of the context menu offered for the current selection at grid column `column`
  // (separators as empty texts); empty when no menu opens.
  QStringList ContextMenuTexts(int column) const;

 signals:
  void editOptionRefused();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void ReportSelection();
  void OnHeaderClicked(int column);
  void OnCellPressed(const QModelIndex& index);

  Console& console_;
  SceneGridModel* model_;
};

}  // namespace tavir
