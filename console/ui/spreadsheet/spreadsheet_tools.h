#pragma once

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <memory>

#include "console/core/console.h"
#include "console/core/spreadsheet/batch_scene_edit.h"
#include "console/core/spreadsheet/sheet_read_job.h"
#include "console/core/spreadsheet/spreadsheet_export.h"
#include "console/core/spreadsheet/spreadsheet_import.h"

class QTimer;
class QWidget;

namespace tavir {

class EditTableGridDialog;

// The main window's spreadsheet tools: "导入Excel场景文件...", "导出Excel场景文件..." and the batch
// edit behind "编辑列表" and the grid's "编辑第N通道". The import reads its workbook on a thread of its own
// behind a progress dialog that can cancel it, and fills the program back on the window's thread. The window
// follows the import through the signals.
class SpreadsheetTools : public QObject, private SpreadsheetImportListener {
  Q_OBJECT

 public:
  SpreadsheetTools(Console& console, OperatorPort& port, QWidget* window);
  ~SpreadsheetTools() override;

  SpreadsheetImport& importer() { return import_; }
  // The batch edit dialog while it is open, else null.
  EditTableGridDialog* openDialog() const { return dialog_; }
  // True from the choice of a workbook until its import has ended.
  bool importRunning() const { return job_ != nullptr; }
  // The read's progress dialog while the read runs (shown once it takes a moment), else null.
  QProgressDialog* progressDialog() const { return progress_; }

 public slots:
  void ImportWorkbook();
  // Writes the program as workbooks; not while an import is still reading.
  void ExportWorkbook();
  // Opens the batch edit, modal, unless the console plays.
  void EditList();

 signals:
  void workbookChosen(const QString& path);
  void sheetImported();
  // The import ended: imported, refused or cancelled.
  void importFinished();

 private:
  void WorkbookChosen(const std::filesystem::path& path) override;
  void SheetImported() override;
  void ShowReadProgress();
  void ReadFinished();

  QWidget* window_;
  SpreadsheetImport import_;
  SpreadsheetExport export_;
  BatchSceneEdit batchEdit_;
  EditTableGridDialog* dialog_ = nullptr;
  std::unique_ptr<SheetReadJob> job_;
  QPointer<QProgressDialog> progress_;
  QTimer* progressPoll_;
};

}  // namespace tavir
