#pragma once

#include <QObject>
#include <memory>

#include "console/core/console.h"
#include "console/core/spreadsheet/batch_scene_edit.h"
#include "console/core/spreadsheet/spreadsheet_import.h"

class QWidget;

namespace tavir {

class EditTableGridDialog;

// The main window's spreadsheet tools: "导入Excel场景文件..." and the batch edit behind "编辑列表"
// and the grid's "编辑第N通道". The window follows the import through the signals.
class SpreadsheetTools : public QObject, private SpreadsheetImportListener {
  Q_OBJECT

 public:
  SpreadsheetTools(Console& console, OperatorPort& port, QWidget* window);
  ~SpreadsheetTools() override;

  SpreadsheetImport& importer() { return import_; }
  // The batch edit dialog while it is open, else null.
  EditTableGridDialog* openDialog() const { return dialog_; }

 public slots:
  void ImportWorkbook();
  // Opens the batch edit, modal, unless the console plays.
  void EditList();

 signals:
  void workbookChosen(const QString& path);
  void sheetImported();

 private:
  void WorkbookChosen(const std::filesystem::path& path) override;
  void SheetImported() override;

  QWidget* window_;
  SpreadsheetImport import_;
  BatchSceneEdit batchEdit_;
  EditTableGridDialog* dialog_ = nullptr;
};

}  // namespace tavir
