#pragma once

#include <QDialog>
#include <cstdint>

#include "common/operator_port.h"
#include "console/core/fixture_control.h"
#include "console/core/fixture_selection.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavir {

// "选择灯具控制": the patched fixtures as a tree with check boxes, the selection buttons and the
// model name of the fixture last clicked. A view over FixtureSelection; created once, then shown
// and hidden.
class FixtureSelectionWindow : public QDialog {
  Q_OBJECT

 public:
  FixtureSelectionWindow(FixtureSelection& selection, FixtureControl& control, OperatorPort& port,
                         QWidget* parent = nullptr);

  // Lists the patched fixtures anew: nothing checked, nothing selected.
  void Rebuild();
  // Shows the entries as the selection holds them (it is rebuilt when fixtures are added or a
  // venue is read).
  void ShowEntries();

  QTreeWidget* tree() const { return tree_; }
  QLineEdit* currentName() const { return currentName_; }
  QPushButton* button(const QString& text) const;

 signals:
  // A fixture was clicked: which windows it wants and where the faders should look.
  void fixtureClicked(const tavir::FixtureClick& click);

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void ShowChecks();
  void OnItemChanged(QTreeWidgetItem* item, int column);
  void OnItemClicked(QTreeWidgetItem* item);

  FixtureSelection& selection_;
  FixtureControl& control_;
  OperatorPort& port_;
  QTreeWidget* tree_ = nullptr;
  QLineEdit* currentName_ = nullptr;
  bool showing_ = false;
  std::uint64_t shownGeneration_ = 0;
};

}  // namespace tavir
