#pragma once

#include <QDialog>

#include "console/core/fixture_patch.h"

class QLineEdit;
class QPushButton;
class QTableView;
class QTreeWidget;

namespace tavir {

class AddFixtureWindow;
class PatchListModel;

// The add/remove window ("添加/移除灯具"): the library models, the 1024 rows of the patch, the add,
// remove and address commands. A thin view over the console's FixturePatch; every message comes
// from the patch through the operator port. Made once, then hidden and shown.
class FixturePatchWindow : public QDialog {
  Q_OBJECT

 public:
  // Lists the library folder (making it when missing).
  FixturePatchWindow(FixturePatch& patch, QWidget* parent);
  ~FixturePatchWindow() override;

  // Refills the list from the patch and shows the window.
  void ShowWindow();
  // Shows the list rows as the patch holds them now (after a change made elsewhere).
  void ShowListRows();

  QTreeWidget* libraryTree() const { return library_; }
  QTableView* patchList() const { return list_; }
  QLineEdit* addressField() const { return address_; }
  QPushButton* button(const QString& text) const;
  // Null until "添加--->" first opened it.
  AddFixtureWindow* addWindow() const { return addWindow_; }

 signals:
  // Labels, icons or colour marks of channels may have changed: the fader desk redraws them.
  void patchChanged();

 protected:
  // Escape and the title bar's close button end the window the way "关闭" does, so no label pass
  // is lost.
  void reject() override;

 private:
  void ListLibrary();
  QString ChosenModel() const;
  void OnAdd();
  void OnAddFixtures();
  void OnRemove();
  void OnChangeAddress();
  void OnClose();
  void OnRowChosen(int row);

  FixturePatch& patch_;
  PatchListModel* model_ = nullptr;
  QTreeWidget* library_ = nullptr;
  QTableView* list_ = nullptr;
  QLineEdit* address_ = nullptr;
  AddFixtureWindow* addWindow_ = nullptr;
  // The row last selected in the list: the fixture "更改" moves.
  int selectionMark_ = -1;
};

}  // namespace tavir
