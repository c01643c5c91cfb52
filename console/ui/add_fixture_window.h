#pragma once

#include <QDialog>

#include "console/core/fixture_patch.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tavir {

// The add fixture window ("添加灯具"): how many fixtures, which universe and which start address the
// next add uses. Every field edits the patch's add settings at once and shows the value the patch
// kept; "添加" is carried out by the add/remove window, which knows the chosen model.
class AddFixtureWindow : public QDialog {
  Q_OBJECT

 public:
  AddFixtureWindow(FixturePatch& patch, QWidget* parent);

  // Puts the patch's add settings into the fields.
  void ShowSettings();

  QLineEdit* countField() const { return count_; }
  QLineEdit* universeField() const { return universe_; }
  QLineEdit* startField() const { return start_; }
  QToolButton* countUp() const { return countUp_; }
  QToolButton* countDown() const { return countDown_; }
  QToolButton* universeUp() const { return universeUp_; }
  QToolButton* universeDown() const { return universeDown_; }
  QCheckBox* autoCreateGroup() const { return autoGroup_; }
  QPushButton* addButton() const { return add_; }

 signals:
  void addRequested();

 private:
  void OnCountTyped(const QString& text);
  void OnStartTyped(const QString& text);
  void OnUniverseTyped(const QString& text);
  void ShowUniverse();

  FixturePatch& patch_;
  QLineEdit* count_ = nullptr;
  QLineEdit* universe_ = nullptr;
  QLineEdit* start_ = nullptr;
  QToolButton* countUp_ = nullptr;
  QToolButton* countDown_ = nullptr;
  QToolButton* universeUp_ = nullptr;
  QToolButton* universeDown_ = nullptr;
  QCheckBox* autoGroup_ = nullptr;
  QPushButton* add_ = nullptr;
};

// The value of a number field as the window reads it: 0 when the text is not a whole number.
int NumberFieldValue(const QString& text);

}  // namespace tavir
