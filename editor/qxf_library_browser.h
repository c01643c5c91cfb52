#pragma once

#include <QDialog>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/qxf_catalog.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavir {

// "QLC+灯库浏览": the definitions of a folder as manufacturers with their models, one entry per
// mode ("model (mode)"), narrowed by a search box. Choosing an entry and "导入" (or a double
// click) takes that model.
class QxfLibraryBrowser : public QDialog {
  Q_OBJECT

 public:
  struct Choice {
    std::filesystem::path definition;
    std::string mode;
  };

  QxfLibraryBrowser(const std::filesystem::path& folder, QWidget* parent = nullptr);

  std::optional<Choice> Chosen() const { return chosen_; }
  std::filesystem::path Folder() const { return folder_; }

  QLineEdit* FolderEdit() const { return folderEdit_; }
  QLineEdit* SearchEdit() const { return searchEdit_; }
  QTreeWidget* Tree() const { return tree_; }
  QPushButton* ImportButton() const { return importButton_; }

 private:
  void Scan();
  void Filter();
  void CurrentChanged();
  void Import();
  // The catalog entry and mode an item stands for; nothing for a manufacturer.
  std::optional<Choice> ChoiceOf(const QTreeWidgetItem* item) const;

  std::filesystem::path folder_;
  std::vector<QxfCatalogEntry> catalog_;
  QLineEdit* folderEdit_ = nullptr;
  QLineEdit* searchEdit_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QPushButton* importButton_ = nullptr;
  std::optional<Choice> chosen_;
};

}  // namespace tavir
