#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "common/result.h"
#include "console/core/spreadsheet/read_progress.h"
#include "console/core/spreadsheet/sheet_texts.h"
#include "console/core/spreadsheet/workbook.h"

namespace tavir {

using WorkbookOpener = std::function<Result<std::unique_ptr<Workbook>>(const std::filesystem::path&)>;

// Reads the first sheet of a workbook on a thread of its own, so a large or hostile file never
// holds up the window: the owner watches `progress()`, may cancel it, and takes the result once
// `done` (called on the reading thread) has told it so. Destroying the job cancels it and waits.
class SheetReadJob {
 public:
  SheetReadJob(WorkbookOpener opener, std::filesystem::path path, SheetLimits limits,
               std::function<void()> done);
  ~SheetReadJob();
  SheetReadJob(const SheetReadJob&) = delete;
  SheetReadJob& operator=(const SheetReadJob&) = delete;

  ReadProgress& progress() { return progress_; }
  bool finished() const { return finished_.load(); }
  // Waits for the read and hands over what it gave.
  Result<SheetTexts> TakeResult();

 private:
  ReadProgress progress_;
  std::optional<Result<SheetTexts>> result_;
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

// The read itself, on the calling thread.
Result<SheetTexts> ReadFirstSheet(const WorkbookOpener& opener, const std::filesystem::path& path,
                                  const SheetLimits& limits, ReadProgress& progress);

}  // namespace tavir
