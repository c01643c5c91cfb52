#include "console/ui/spreadsheet/spreadsheet_tools.h"

#include <QWidget>

#include "console/ui/spreadsheet/edit_table_grid_dialog.h"
#include "ui_common/qt_text.h"

namespace tavir {

SpreadsheetTools::SpreadsheetTools(Console& console, OperatorPort& port, QWidget* window)
    : QObject(window),
      window_(window),
      import_(console.show(), console.editor(), console.modes(), port),
      batchEdit_(console.editor(), console.modes(), port) {
  import_.SetListener(this);
}

SpreadsheetTools::~SpreadsheetTools() = default;

void SpreadsheetTools::ImportWorkbook() {
  import_.ImportCommand();
}

void SpreadsheetTools::EditList() {
  if (dialog_ != nullptr || !batchEdit_.MayOpen()) return;
  EditTableGridDialog dialog(batchEdit_, window_);
  dialog_ = &dialog;
  dialog.exec();
  dialog_ = nullptr;
}

void SpreadsheetTools::WorkbookChosen(const std::filesystem::path& path) {
  emit workbookChosen(QtText(path.string()));
}

void SpreadsheetTools::SheetImported() {
  emit sheetImported();
}

}  // namespace tavir
