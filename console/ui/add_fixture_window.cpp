/*
 * Builds the add-fixture dialog: three number fields, two of them with arrow buttons, an
 * auto-group check box and an add button, all wired straight to FixturePatch. Each typed edit or
 * arrow click hands a number to a patch setter or stepper, then shows the value the patch returns,
 * so every field ends up holding what the patch kept. A change of universe also rewrites the start
 * field with the patch's next free address in that universe. The add button only emits
 * addRequested; this dialog adds nothing itself.
 */
#include "console/ui/add_fixture_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavir {
namespace {

// The two 18x12 arrows stack beside a line edit. NoFocus keeps a click on an arrow from taking
// focus.
QToolButton* ArrowButton(Qt::ArrowType arrow) {
  auto* button = new QToolButton;
  button->setArrowType(arrow);
  button->setFixedSize(18, 12);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// A field with its up/down arrows beside it.
QWidget* WithArrows(QLineEdit* field, QToolButton* up, QToolButton* down) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  row->addWidget(field);
  auto* arrows = new QVBoxLayout;
  arrows->setSpacing(0);
  arrows->addWidget(up);
  arrows->addWidget(down);
  row->addLayout(arrows);
  return box;
}

// Shows `value` unless the field already reads it, so the operator's own text stays while it is valid.
void ShowValue(QLineEdit* field, int value) {
  // The field is rewritten when the number differs, or when the text carries spaces or leading
  // zeros: " 5" and "05" both become "5", while "5" is left alone. setText does not emit
  // textEdited, so the rewrite cannot re-enter the typed handlers.
  if (NumberFieldValue(field->text()) != value || field->text().trimmed() != QString::number(value)) {
    field->setText(QString::number(value));
  }
}

}  // namespace

// " 12 " reads 12, while "", "abc" and "1.5" all read 0.
int NumberFieldValue(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : 0;
}

AddFixtureWindow::AddFixtureWindow(FixturePatch& patch, QWidget* parent) : QDialog(parent), patch_(patch) {
  setWindowTitle(QStringLiteral("添加灯具"));
  setModal(false);
  count_ = new QLineEdit;
  universe_ = new QLineEdit;
  start_ = new QLineEdit;
  for (QLineEdit* field : {count_, universe_, start_}) field->setMaximumWidth(70);
  countUp_ = ArrowButton(Qt::UpArrow);
  countDown_ = ArrowButton(Qt::DownArrow);
  universeUp_ = ArrowButton(Qt::UpArrow);
  universeDown_ = ArrowButton(Qt::DownArrow);
  autoGroup_ = new QCheckBox(QStringLiteral("自动创建群组"));
  add_ = new QPushButton(QStringLiteral("添加"));

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("添加灯具数量：")), 0, 0);
  layout->addWidget(WithArrows(count_, countUp_, countDown_), 0, 1);
  layout->addWidget(new QLabel(QStringLiteral("DMX域：")), 1, 0);
  layout->addWidget(WithArrows(universe_, universeUp_, universeDown_), 1, 1);
  layout->addWidget(new QLabel(QStringLiteral("开始DMX地址：")), 2, 0);
  layout->addWidget(start_, 2, 1);
  layout->addWidget(autoGroup_, 3, 0, 1, 2);
  layout->addWidget(add_, 4, 0, 1, 2);

  connect(count_, &QLineEdit::textEdited, this, &AddFixtureWindow::OnCountTyped);
  connect(start_, &QLineEdit::textEdited, this, &AddFixtureWindow::OnStartTyped);
  connect(universe_, &QLineEdit::textEdited, this, &AddFixtureWindow::OnUniverseTyped);
  // StepAddCount returns the count the patch kept after the step, and ShowValue puts that count in
  // the field.
  connect(countUp_, &QToolButton::clicked, this, [this] { ShowValue(count_, patch_.StepAddCount(true)); });
  connect(countDown_, &QToolButton::clicked, this, [this] { ShowValue(count_, patch_.StepAddCount(false)); });
  // StepAddUniverse returns nothing, so ShowUniverse reads the universe back and refreshes the
  // start address with it.
  connect(universeUp_, &QToolButton::clicked, this, [this] {
    patch_.StepAddUniverse(true);
    ShowUniverse();
  });
  connect(universeDown_, &QToolButton::clicked, this, [this] {
    patch_.StepAddUniverse(false);
    ShowUniverse();
  });
  connect(autoGroup_, &QCheckBox::toggled, this, [this](bool on) { patch_.SetAutoCreateGroup(on); });
  connect(add_, &QPushButton::clicked, this, &AddFixtureWindow::addRequested);
  ShowSettings();
}

void AddFixtureWindow::ShowSettings() {
  count_->setText(QString::number(patch_.addCount()));
  ShowUniverse();
  // The blocker keeps the check box's toggled signal from calling SetAutoCreateGroup with the
  // value just read from the patch.
  const QSignalBlocker block(autoGroup_);
  autoGroup_->setChecked(patch_.autoCreateGroup());
}

void AddFixtureWindow::ShowUniverse() {
  // The universe is shown one-based: addUniverse() 0 shows as "1".
  universe_->setText(QString::number(patch_.addUniverse() + 1));
  start_->setText(QString::number(patch_.nextAddress(patch_.addUniverse())));
}

void AddFixtureWindow::OnCountTyped(const QString& text) {
  ShowValue(count_, patch_.SetAddCount(NumberFieldValue(text)));
}

void AddFixtureWindow::OnStartTyped(const QString& text) {
  ShowValue(start_, patch_.SetStartAddress(NumberFieldValue(text)));
}

void AddFixtureWindow::OnUniverseTyped(const QString& text) {
  // The start field follows the universe the patch now holds, whatever was typed.
  ShowValue(universe_, patch_.SetAddUniverse(NumberFieldValue(text)));
  start_->setText(QString::number(patch_.nextAddress(patch_.addUniverse())));
}

}  // namespace tavir
