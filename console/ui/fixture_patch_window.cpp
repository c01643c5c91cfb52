/*
 * Shows the library's fixture models beside a table of the patch's slots and turns button clicks
 * into FixturePatch calls. The table model reads every cell from patch.listRow when asked, so
 * after any change the window only has to signal that all rows changed. Adding goes through an
 * AddFixtureWindow created on first use; its addRequested comes back here to add fixtures of the
 * model chosen in the library. Remove, address change and close act on the table selection or on
 * the last chosen row, and each one emits patchChanged. Closing runs patch.LabelPass before
 * hiding.
 */
#include "console/ui/fixture_patch_window.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "console/ui/add_fixture_window.h"

namespace tavir {

// The patched-fixture list: one row per slot, read straight from the patch.
class PatchListModel : public QAbstractTableModel {
 public:
  explicit PatchListModel(const FixturePatch& patch, QObject* parent)
      : QAbstractTableModel(parent), patch_(patch) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    // The table always has kPatchSlots rows, used or not. A valid parent means a child index,
    // which has no rows in this flat table.
    return parent.isValid() ? 0 : static_cast<int>(kPatchSlots);
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    // Every cell's text is drawn red, whatever its column.
    if (role == Qt::ForegroundRole) return QColor(200, 0, 0);
    if (role != Qt::DisplayRole) return {};
    // The row is read from the patch on every paint, so the model keeps no copy of the patch's
    // rows.
    const PatchListRow& row = patch_.listRow(static_cast<std::size_t>(index.row()));
    switch (index.column()) {
      case 0:
        return QString::fromStdString(row.address);
      case 1:
        return QString::fromStdString(row.fixture);
      default:
        return QString();  // "厂家" stays empty
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kTitles[] = {"DMX地址", "灯具", "厂家"};
    // Sections outside 0..2 get no title.
    return section >= 0 && section < 3 ? QString::fromUtf8(kTitles[section]) : QVariant();
  }

  // Every row may have changed; the selection stays.
  void RowsChanged() { emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1)); }

 private:
  const FixturePatch& patch_;
};

namespace {

// Upper bound for the typed address; higher values are reset by the address field's edit handler.
constexpr int kMaxTypedAddress = 512;

QPushButton* Button(const char* text) {
  auto* button = new QPushButton(QString::fromUtf8(text));
  // With auto-default off, Enter in the address field does not press whichever button happens to
  // be the default.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

FixturePatchWindow::FixturePatchWindow(FixturePatch& patch, QWidget* parent)
    : QDialog(parent), patch_(patch) {
  setWindowTitle(QStringLiteral("添加/移除灯具"));
  setModal(false);

  library_ = new QTreeWidget;
  library_->setHeaderHidden(true);
  library_->setRootIsDecorated(false);
  library_->setMinimumWidth(180);

  model_ = new PatchListModel(patch_, this);
  list_ = new QTableView;
  list_->setModel(model_);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setShowGrid(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->verticalHeader()->hide();
  list_->verticalHeader()->setDefaultSectionSize(20);
  list_->setColumnWidth(0, 70);
  list_->setColumnWidth(1, 170);
  list_->setColumnWidth(2, 70);
  list_->setMinimumWidth(330);

  address_ = new QLineEdit(QStringLiteral("1"));
  address_->setMaximumWidth(60);

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("灯库灯具：")), 0, 0);
  layout->addWidget(new QLabel(QStringLiteral("已添加的灯具：")), 0, 2);
  layout->addWidget(library_, 1, 0);
  auto* middle = new QVBoxLayout;
  auto* add = Button("添加--->");
  auto* remove = Button("<---移除");
  middle->addStretch(1);
  middle->addWidget(add);
  middle->addWidget(remove);
  middle->addStretch(1);
  layout->addLayout(middle, 1, 1);
  layout->addWidget(list_, 1, 2);
  auto* refresh = Button("刷新列表");
  layout->addWidget(refresh, 2, 0);
  auto* addressRow = new QHBoxLayout;
  addressRow->addWidget(new QLabel(QStringLiteral("修改灯DMX地址：")));
  addressRow->addWidget(address_);
  auto* change = Button("更改");
  addressRow->addWidget(change);
  addressRow->addStretch(1);
  auto* close = Button("关闭");
  addressRow->addWidget(close);
  layout->addLayout(addressRow, 2, 2);
  resize(640, 480);

  connect(refresh, &QPushButton::clicked, this, &FixturePatchWindow::ListLibrary);
  connect(add, &QPushButton::clicked, this, &FixturePatchWindow::OnAdd);
  connect(remove, &QPushButton::clicked, this, &FixturePatchWindow::OnRemove);
  connect(change, &QPushButton::clicked, this, &FixturePatchWindow::OnChangeAddress);
  connect(close, &QPushButton::clicked, this, &FixturePatchWindow::OnClose);
  connect(address_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // The number is cut to 16 bits before the check, so -1 becomes 65535 and is reset. Non-numbers
    // read 0 and are reset to "1" as well.
    const int value = static_cast<std::uint16_t>(NumberFieldValue(text));
    if (value == 0 || value > kMaxTypedAddress) address_->setText(QStringLiteral("1"));
  });
  // currentRowChanged covers keyboard moves. clicked covers a click on the row that is already
  // current, which does not change the current row.
  connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { OnRowChosen(current.row()); });
  connect(list_, &QTableView::clicked, this, [this](const QModelIndex& index) { OnRowChosen(index.row()); });

  ListLibrary();
}

FixturePatchWindow::~FixturePatchWindow() = default;

// Only buttons whose window is this dialog match, so buttons inside the add window, a separate
// window that is still a child, are never returned.
QPushButton* FixturePatchWindow::button(const QString& text) const {
  for (auto* candidate : findChildren<QPushButton*>()) {
    if (candidate->text() == text && candidate->window() == this) return candidate;
  }
  return nullptr;
}

void FixturePatchWindow::ListLibrary() {
  library_->clear();
  for (const std::string& model : patch_.ListLibraryModels()) {
    library_->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromStdString(model)}));
  }
}

QString FixturePatchWindow::ChosenModel() const {
  const QList<QTreeWidgetItem*> chosen = library_->selectedItems();
  // Only the first selected item counts. With nothing chosen the empty string is passed on, and
  // CanAdd decides what it means.
  return chosen.isEmpty() ? QString() : chosen.front()->text(0);
}

void FixturePatchWindow::ShowWindow() {
  // The patch's list is refilled before the rows are redrawn, so the table shows the patch's
  // current state.
  patch_.RefillList();
  ShowListRows();
  show();
  raise();
  activateWindow();
}

void FixturePatchWindow::ShowListRows() {
  model_->RowsChanged();
}

void FixturePatchWindow::OnAdd() {
  // The add window is created once and reused; its fields are refilled from the patch every time
  // it opens.
  if (!patch_.CanAdd(ChosenModel().toStdString())) return;
  if (addWindow_ == nullptr) {
    addWindow_ = new AddFixtureWindow(patch_, this);
    connect(addWindow_, &AddFixtureWindow::addRequested, this, &FixturePatchWindow::OnAddFixtures);
  }
  addWindow_->ShowSettings();
  addWindow_->show();
  addWindow_->raise();
}

void FixturePatchWindow::OnAddFixtures() {
  const std::string model = ChosenModel().toStdString();
  // The library choice may have been cleared while the add window was open.
  if (!patch_.CanAdd(model)) return;
  patch_.AddFixtures(model);
  ShowListRows();
  addWindow_->hide();
  emit patchChanged();
}

void FixturePatchWindow::OnRemove() {
  std::vector<int> rows;
  // selectedRows comes in selection order, so the rows are sorted ascending before Remove.
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  patch_.Remove(rows);
  ShowListRows();
  emit patchChanged();
}

void FixturePatchWindow::OnChangeAddress() {
  // The address applies to selectionMark_, the last row chosen by click or current-row change, not
  // to the whole selection.
  patch_.ChangeAddress(selectionMark_, NumberFieldValue(address_->text()));
  ShowListRows();
  emit patchChanged();
}

void FixturePatchWindow::OnRowChosen(int row) {
  if (row < 0 || row >= static_cast<int>(kPatchSlots)) return;
  selectionMark_ = row;
  const PatchedFixture& fixture = patch_.slot(static_cast<std::size_t>(row));
  // An unused slot leaves the address field as it was.
  if (fixture.used) address_->setText(QString::number(fixture.startAddress));
}

void FixturePatchWindow::OnClose() {
  patch_.LabelPass();
  emit patchChanged();
  hide();
}

// Escape and the title-bar close both reach reject, which routes them through OnClose so LabelPass
// and patchChanged run as for the close button.
void FixturePatchWindow::reject() {
  OnClose();
}

}  // namespace tavir
