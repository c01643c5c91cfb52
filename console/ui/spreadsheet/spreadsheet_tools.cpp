#include "console/ui/spreadsheet/spreadsheet_tools.h"

#include <QTimer>
#include <QWidget>

#include "console/ui/spreadsheet/edit_table_grid_dialog.h"
#include "ui_common/qt_text.h"

namespace tavir {
namespace {

// A read shorter than this shows no dialog; a longer one blocks the window behind it.
constexpr int kProgressDelayMs = 300;
constexpr int kProgressPollMs = 50;

}  // namespace

SpreadsheetTools::SpreadsheetTools(Console& console, OperatorPort& port, QWidget* window)
    : QObject(window),
      window_(window),
      import_(console.show(), console.editor(), console.modes(), port),
      export_(console.show(), console.editor(), console.modes(), port),
      batchEdit_(console.editor(), console.modes(), port) {
  import_.SetListener(this);
  progressPoll_ = new QTimer(this);
  progressPoll_->setInterval(kProgressPollMs);
  connect(progressPoll_, &QTimer::timeout, this, &SpreadsheetTools::ShowReadProgress);
}

// The job cancels and waits for its read; the window deletes the dialog.
SpreadsheetTools::~SpreadsheetTools() = default;

void SpreadsheetTools::ImportWorkbook() {
  if (job_) return;
  const std::optional<std::filesystem::path> path = import_.ChooseWorkbook();
  if (!path) return;
  progress_ = new QProgressDialog(QStringLiteral("正在读取Excel文件……"), QStringLiteral("取消"), 0,
                                  ReadProgress::kWhole, window_);
  progress_->setWindowTitle(QStringLiteral("导入Excel场景文件"));
  progress_->setWindowModality(Qt::WindowModal);
  progress_->setMinimumDuration(kProgressDelayMs);
  progress_->setAutoClose(false);
  progress_->setAutoReset(false);
  connect(progress_, &QProgressDialog::canceled, this, [this] {
    if (job_) job_->progress().Cancel();
  });
  job_ = std::make_unique<SheetReadJob>(import_.workbookOpener(), *path, import_.ReadLimits(), [this] {
    QMetaObject::invokeMethod(this, &SpreadsheetTools::ReadFinished, Qt::QueuedConnection);
  });
  progress_->setValue(0);  // starts the dialog's delay
  progressPoll_->start();
}

void SpreadsheetTools::ExportWorkbook() {
  if (job_) return;
  export_.ExportCommand();
}

void SpreadsheetTools::ShowReadProgress() {
  if (job_ && progress_ && !job_->progress().cancelled()) progress_->setValue(job_->progress().done());
}

void SpreadsheetTools::ReadFinished() {
  if (!job_ || !job_->finished()) return;
  progressPoll_->stop();
  Result<SheetTexts> sheet = job_->TakeResult();
  job_.reset();
  if (progress_) {
    // This may run inside the dialog's own setValue, which lets events through.
    progress_->hide();
    progress_->deleteLater();
    progress_ = nullptr;
  }
  import_.FinishImport(std::move(sheet));
  emit importFinished();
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
