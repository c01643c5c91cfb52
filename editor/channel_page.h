#pragma once

#include <QWidget>
#include <optional>

#include "editor/fixture_editor.h"

class QCheckBox;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavir {

// The page "通道描述": the description list (one row per channel: icon, description, channel
// number; descriptions editable in place) and the icon chooser that sets the selected channel's
// icon. A view over FixtureEditor.
class CDialog_CHName : public QWidget {
  Q_OBJECT

 public:
  CDialog_CHName(FixtureEditor& editor, QWidget* parent = nullptr);

  // The page is being shown: the list is rebuilt from the record (rows deleted and inserted again,
  // so no row stays selected).
  void Rebuild();
  // Shows the editor's rows again, keeping the selection.
  void Refresh();

  QTreeWidget* IconChooser() const { return iconChooser_; }
  QTableWidget* DescriptionList() const { return descriptionList_; }
  QCheckBox* DescribeWithIconCheck() const { return describeCheck_; }

 private:
  std::optional<std::size_t> SelectedRow() const;
  void IconClicked(QTreeWidgetItem* item);
  void DescriptionChanged(QTableWidgetItem* item);

  FixtureEditor& editor_;
  QTreeWidget* iconChooser_ = nullptr;
  QTableWidget* descriptionList_ = nullptr;
  QCheckBox* describeCheck_ = nullptr;
};

}  // namespace tavir
