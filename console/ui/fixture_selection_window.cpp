#include "console/ui/fixture_selection_window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <initializer_list>
#include <utility>

namespace tavir {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

FixtureSelectionWindow::FixtureSelectionWindow(FixtureSelection& selection, FixtureControl& control,
                                               OperatorPort& port, QWidget* parent)
    : QDialog(parent), selection_(selection), control_(control), port_(port) {
  setWindowTitle(QStringLiteral("选择灯具控制"));
  setObjectName(QStringLiteral("FixtureSelectionWindow"));
  setModal(false);
  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(255, 240, 230));
  setPalette(background);
  setAutoFillBackground(true);

  auto* layout = new QHBoxLayout(this);
  tree_ = new QTreeWidget;
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(false);
  tree_->setMinimumSize(300, 380);
  layout->addWidget(tree_, 1);
  connect(tree_, &QTreeWidget::itemChanged, this, &FixtureSelectionWindow::OnItemChanged);
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnItemClicked(item); });

  auto* side = new QVBoxLayout;
  const std::initializer_list<std::pair<const char*, std::function<void()>>> buttons = {
      {"全部灯", [this] { selection_.SelectAll(); }},
      {"奇数灯", [this] { selection_.SelectOdd(); }},
      {"偶数灯", [this] { selection_.SelectEven(); }},
      {"同类灯", [this] { selection_.SelectSameModel(port_); }},
      {"全不选", [this] { selection_.SelectNone(); }},
  };
  for (const auto& [text, action] : buttons) {
    auto* button = new QPushButton(QString::fromUtf8(text));
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, [this, action] {
      action();
      ShowChecks();
    });
    side->addWidget(button);
  }
  side->addStretch(1);
  currentName_ = new QLineEdit;
  currentName_->setReadOnly(true);
  side->addWidget(currentName_);
  layout->addLayout(side);

  Rebuild();
}

QPushButton* FixtureSelectionWindow::button(const QString& text) const {
  for (QPushButton* b : findChildren<QPushButton*>()) {
    if (b->text() == text) return b;
  }
  return nullptr;
}

void FixtureSelectionWindow::Rebuild() {
  selection_.Rebuild();
  ShowEntries();
}

void FixtureSelectionWindow::ShowEntries() {
  showing_ = true;
  shownGeneration_ = selection_.generation();
  tree_->clear();
  for (std::size_t k = 0; k < selection_.count(); ++k) {
    auto* item = new QTreeWidgetItem(tree_, QStringList{Q(selection_.ItemText(k))});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, selection_.entry(k).selected ? Qt::Checked : Qt::Unchecked);
    item->setData(0, Qt::UserRole, selection_.entry(k).slot);
  }
  showing_ = false;
}

void FixtureSelectionWindow::ShowChecks() {
  showing_ = true;
  for (int k = 0; k < tree_->topLevelItemCount(); ++k) {
    const bool on = static_cast<std::size_t>(k) < selection_.count() &&
                    selection_.entry(static_cast<std::size_t>(k)).selected;
    tree_->topLevelItem(k)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
  }
  showing_ = false;
}

void FixtureSelectionWindow::showEvent(QShowEvent* event) {
  // Fixtures added or a venue read while the window was hidden rebuilt the selection.
  ShowEntries();
  QDialog::showEvent(event);
}

bool FixtureSelectionWindow::event(QEvent* event) {
  // Fixtures added, a venue read or a patch reset while the window is up: the list follows as soon
  // as the operator comes back to it.
  const QEvent::Type type = event->type();
  if ((type == QEvent::WindowActivate || type == QEvent::Enter) &&
      shownGeneration_ != selection_.generation()) {
    ShowEntries();
  }
  return QDialog::event(event);
}

void FixtureSelectionWindow::OnItemChanged(QTreeWidgetItem* item, int column) {
  if (showing_ || column != 0) return;
  if (shownGeneration_ != selection_.generation()) return ShowEntries();
  const int k = tree_->indexOfTopLevelItem(item);
  if (k < 0) return;
  selection_.SetSelected(static_cast<std::size_t>(k), item->checkState(0) == Qt::Checked);
}

void FixtureSelectionWindow::OnItemClicked(QTreeWidgetItem* item) {
  // An item of an outdated list names no entry any more.
  if (shownGeneration_ != selection_.generation()) return ShowEntries();
  const int k = tree_->indexOfTopLevelItem(item);
  if (k < 0) return;
  // The box's new state has already reached the selection through itemChanged.
  const std::size_t index = static_cast<std::size_t>(k);
  const bool checked = item->checkState(0) == Qt::Checked;
  const FixtureClick click = control_.ClickFixture(index, true, checked);
  currentName_->setText(Q(selection_.currentName()));
  emit fixtureClicked(click);
}

}  // namespace tavir
