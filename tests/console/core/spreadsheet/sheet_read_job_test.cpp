// Reading a workbook on a thread of its own: the result handed over, the progress reported, and a
// cancel (or the job's end) that stops a read however long it would take.

#include "console/core/spreadsheet/sheet_read_job.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "console/core/spreadsheet/workbook_errors.h"
#include "tests/console/core/spreadsheet/workbook_files.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

// Tells a waiting test that the job has finished.
class Signal {
 public:
  void Raise() {
    std::lock_guard lock(mutex_);
    raised_ = true;
    changed_.notify_all();
  }
  bool WaitFor(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return raised_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

// A workbook whose read never ends by itself: it reports half of it and waits to be cancelled.
class EndlessWorkbook : public Workbook {
 public:
  Result<SheetTexts> FirstSheet(const SheetLimits& /*limits*/, ReadProgress& progress) override {
    progress.Report(ReadProgress::kWhole / 2);
    while (!progress.cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Error{kWorkbookReadCancelled};
  }
};

Result<std::unique_ptr<Workbook>> OpenEndless(const std::filesystem::path&) {
  return std::unique_ptr<Workbook>(new EndlessWorkbook);
}

TEST(SheetReadJob, ReadsOnItsThreadAndHandsTheSheetOver) {
  testing::TempDir dir;
  const std::filesystem::path path = dir.path() / "book.xlsx";
  testing::WriteXlsx(path, {{std::string("场号"), 1.5}, {2.0, 3.0}});
  Signal done;
  SheetReadJob job(OpenWorkbook, path, SheetLimits{10, 10}, [&done] { done.Raise(); });
  ASSERT_TRUE(done.WaitFor(std::chrono::seconds(30)));
  EXPECT_TRUE(job.finished());
  EXPECT_EQ(job.progress().done(), ReadProgress::kWhole);
  Result<SheetTexts> sheet = job.TakeResult();
  ASSERT_TRUE(sheet.ok()) << sheet.error().message;
  EXPECT_EQ(sheet.value().Text(1, 1), "场号");
  EXPECT_EQ(sheet.value().Text(1, 2), "1.5");
}

TEST(SheetReadJob, ACancelStopsARunningRead) {
  Signal done;
  SheetReadJob job(OpenEndless, "endless.xlsx", SheetLimits{10, 10}, [&done] { done.Raise(); });
  while (job.progress().done() == 0) std::this_thread::yield();
  EXPECT_EQ(job.progress().done(), ReadProgress::kWhole / 2);
  EXPECT_FALSE(job.finished());
  job.progress().Cancel();
  ASSERT_TRUE(done.WaitFor(std::chrono::seconds(30)));
  Result<SheetTexts> sheet = job.TakeResult();
  ASSERT_FALSE(sheet.ok());
  EXPECT_EQ(sheet.error().message, kWorkbookReadCancelled);
}

TEST(SheetReadJob, EndingTheJobCancelsItsRead) {
  bool told = false;
  {
    SheetReadJob job(OpenEndless, "endless.xlsx", SheetLimits{10, 10}, [&told] { told = true; });
    while (job.progress().done() == 0) std::this_thread::yield();
  }
  EXPECT_TRUE(told);
}

}  // namespace
}  // namespace tavir
