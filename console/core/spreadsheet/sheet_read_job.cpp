#include "console/core/spreadsheet/sheet_read_job.h"

#include "console/core/spreadsheet/workbook_errors.h"

namespace tavir {

Result<SheetTexts> ReadFirstSheet(const WorkbookOpener& opener, const std::filesystem::path& path,
                                  const SheetLimits& limits, ReadProgress& progress) {
  Result<std::unique_ptr<Workbook>> workbook = opener(path);
  if (!workbook) return workbook.error();
  if (progress.cancelled()) return Error{kWorkbookReadCancelled};
  return workbook.value()->FirstSheet(limits, progress);
}

SheetReadJob::SheetReadJob(WorkbookOpener opener, std::filesystem::path path, SheetLimits limits,
                           std::function<void()> done) {
  thread_ =
      std::thread([this, opener = std::move(opener), path = std::move(path), limits, done = std::move(done)] {
        result_.emplace(ReadFirstSheet(opener, path, limits, progress_));
        finished_.store(true);
        if (done) done();
      });
}

SheetReadJob::~SheetReadJob() {
  progress_.Cancel();
  if (thread_.joinable()) thread_.join();
}

Result<SheetTexts> SheetReadJob::TakeResult() {
  if (thread_.joinable()) thread_.join();
  if (!result_) return Error{kWorkbookReadCancelled};
  Result<SheetTexts> result = std::move(*result_);
  result_.reset();
  return result;
}

}  // namespace tavir
