#include "editor/qxf_library_browser.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "editor/editor_texts.h"
#include "ui_common/qt_text.h"

namespace tavir {
namespace {

// Where an entry item keeps its catalog position and mode position.
constexpr int kEntryRole = Qt::UserRole;
constexpr int kModeRole = Qt::UserRole + 1;

}  // namespace

QxfLibraryBrowser::QxfLibraryBrowser(const std::filesystem::path& folder, QWidget* parent)
    : QDialog(parent), folder_(folder) {
  setObjectName(QStringLiteral("qxfLibraryBrowser"));
  setWindowTitle(QtText(kBrowserCaption));

  folderEdit_ = new QLineEdit(QtText(folder.string()));
  folderEdit_->setObjectName(QStringLiteral("folderEdit"));
  searchEdit_ = new QLineEdit;
  searchEdit_->setObjectName(QStringLiteral("searchEdit"));
  searchEdit_->setClearButtonEnabled(true);
  connect(folderEdit_, &QLineEdit::returnPressed, this, [this] {
    folder_ = std::filesystem::path(Utf8Text(folderEdit_->text()));
    Scan();
  });
  connect(searchEdit_, &QLineEdit::textChanged, this, &QxfLibraryBrowser::Filter);

  tree_ = new QTreeWidget;
  tree_->setObjectName(QStringLiteral("catalogTree"));
  tree_->setHeaderLabel(QtText(kBrowserTreeHeader));
  connect(tree_, &QTreeWidget::currentItemChanged, this, &QxfLibraryBrowser::CurrentChanged);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (ChoiceOf(item)) Import();
  });

  importButton_ = new QPushButton(QtText(kImportButtonText));
  importButton_->setObjectName(QStringLiteral("importButton"));
  auto* closeButton = new QPushButton(QtText(kCloseButtonText));
  closeButton->setObjectName(QStringLiteral("closeButton"));
  connect(importButton_, &QPushButton::clicked, this, &QxfLibraryBrowser::Import);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* fields = new QFormLayout;
  fields->addRow(QtText(kBrowserFolderLabel), folderEdit_);
  fields->addRow(QtText(kBrowserSearchLabel), searchEdit_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(importButton_);
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(tree_, 1);
  layout->addLayout(buttons);
  resize(520, 560);
  Scan();
}

void QxfLibraryBrowser::Scan() {
  catalog_ = folder_.empty() ? std::vector<QxfCatalogEntry>{} : ScanQxfCatalog(folder_);
  tree_->clear();
  QTreeWidgetItem* manufacturer = nullptr;
  for (std::size_t e = 0; e < catalog_.size(); ++e) {
    const QxfCatalogEntry& entry = catalog_[e];
    if (manufacturer == nullptr || manufacturer->text(0) != QtText(entry.manufacturer)) {
      manufacturer = new QTreeWidgetItem(tree_, {QtText(entry.manufacturer)});
      manufacturer->setFlags(Qt::ItemIsEnabled);
    }
    for (std::size_t m = 0; m < entry.modes.size(); ++m) {
      const QxfCatalogMode& mode = entry.modes[m];
      auto* item = new QTreeWidgetItem(manufacturer, {QtText(entry.model + " (" + mode.name + ")")});
      item->setData(0, kEntryRole, static_cast<qulonglong>(e));
      item->setData(0, kModeRole, static_cast<qulonglong>(m));
      // A mode of more channels than a model holds is shown, but cannot be chosen.
      if (!mode.importable) item->setFlags(Qt::NoItemFlags);
    }
  }
  Filter();
}

void QxfLibraryBrowser::Filter() {
  const std::string search = Utf8Text(searchEdit_->text());
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* manufacturer = tree_->topLevelItem(i);
    bool anyShown = false;
    for (int j = 0; j < manufacturer->childCount(); ++j) {
      QTreeWidgetItem* item = manufacturer->child(j);
      const QxfCatalogEntry& entry = catalog_[item->data(0, kEntryRole).toULongLong()];
      const bool shown = QxfModeMatches(entry, entry.modes[item->data(0, kModeRole).toULongLong()], search);
      item->setHidden(!shown);
      anyShown = anyShown || shown;
    }
    manufacturer->setHidden(!anyShown);
    // A search opens what it found, so the model is one click away.
    manufacturer->setExpanded(anyShown && !search.empty());
  }
  CurrentChanged();
}

std::optional<QxfLibraryBrowser::Choice> QxfLibraryBrowser::ChoiceOf(const QTreeWidgetItem* item) const {
  if (item == nullptr || item->parent() == nullptr || item->isHidden()) return std::nullopt;
  const QxfCatalogEntry& entry = catalog_[item->data(0, kEntryRole).toULongLong()];
  const QxfCatalogMode& mode = entry.modes[item->data(0, kModeRole).toULongLong()];
  if (!mode.importable) return std::nullopt;
  return Choice{entry.path, mode.name};
}

void QxfLibraryBrowser::CurrentChanged() {
  importButton_->setEnabled(ChoiceOf(tree_->currentItem()).has_value());
}

void QxfLibraryBrowser::Import() {
  chosen_ = ChoiceOf(tree_->currentItem());
  if (chosen_) accept();
}

}  // namespace tavir
