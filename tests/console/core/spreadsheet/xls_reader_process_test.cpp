// The console's side of the ".xls" reader program: what it makes of the reader's output, and of
// readers that crash, hang, exit with an error or write garbage (fake readers written as scripts).
// Every run leaves no child behind.

#include "console/core/spreadsheet/xls_reader_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <thread>

#include "console/core/spreadsheet/workbook_errors.h"
#include "console/core/spreadsheet/xls_reader_output.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path kFixtures = TAVIR_SPREADSHEET_FIXTURES;
constexpr SheetLimits kLimits{10, 8};

bool NoChildLeft() {
  errno = 0;
  return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST(XlsReaderOutput, TakesTheUsedRangeAndTheCells) {
  const std::string output = std::string("TAVIR-XLS-CELLS 2\n") + "12 9\n" + "1 1 6\n场号\n" +
                             "2 8 5\na\nb c\n" + "10 2 0\n\n" + "UNREADABLE 3 2\n" + "END\n";
  Result<SheetTexts> sheet = ParseXlsReaderOutput(output, kLimits);
  ASSERT_TRUE(sheet.ok()) << sheet.error().message;
  EXPECT_EQ(sheet.value().usedRows(), 12);
  EXPECT_EQ(sheet.value().usedColumns(), 9);
  EXPECT_EQ(sheet.value().Text(1, 1), "场号");
  EXPECT_EQ(sheet.value().Text(2, 8), "a\nb c");
  EXPECT_EQ(sheet.value().Text(10, 2), "");
  EXPECT_EQ(sheet.value().Text(2, 7), "");
  ASSERT_EQ(sheet.value().unreadableCells().size(), 1u);
  EXPECT_EQ(sheet.value().unreadableCells()[0].row, 3);
  EXPECT_EQ(sheet.value().unreadableCells()[0].column, 2);
}

TEST(XlsReaderOutput, RefusesAnythingOutOfForm) {
  const std::string head = "TAVIR-XLS-CELLS 2\n3 3\n";
  const std::vector<std::string> outputs{
      "",
      "TAVIR-XLS-CELLS 1\n3 3\nEND\n",  // the reader of an older console
      "TAVIR-XLS-CELLS 2\n3\nEND\n",
      "TAVIR-XLS-CELLS 2\n3 3 3\nEND\n",
      "TAVIR-XLS-CELLS 2\n-3 3\nEND\n",
      "TAVIR-XLS-CELLS 2\n03 3\nEND\n",
      "TAVIR-XLS-CELLS 2\n3  3\nEND\n",
      "TAVIR-XLS-CELLS 2\n99999999999999999999 3\nEND\n",
      "TAVIR-XLS-CELLS 2\n2000000 3\nEND\n",
      head,                                          // no end
      head + "END\nmore",                            // something after the end
      head + "END",                                  // the end line not ended
      head + "1 1 5\nabc\nEND\n",                    // fewer bytes than announced
      head + "1 1 2\nabc\nEND\n",                    // more bytes than announced
      head + "1 1 99999999\nabc\nEND\n",             // longer than any cell
      head + "0 1 1\na\nEND\n",                      // row 0
      head + "1 0 1\na\nEND\n",                      // column 0
      head + "4 1 1\na\nEND\n",                      // beyond the used range
      head + "1 4 1\na\nEND\n",                      // beyond the used range
      "TAVIR-XLS-CELLS 2\n30 30\n11 1 1\na\nEND\n",  // beyond the limits
      head + "1 1\na\nEND\n",
      head + "1 1 1 1\na\nEND\n",
      head + "x 1 1\na\nEND\n",
      head + "UNREADABLE 0 1\nEND\n",
      head + "UNREADABLE 4 1\nEND\n",  // beyond the used range
      head + "UNREADABLE 1\nEND\n",
      head + "UNREADABLE 1 1 1\nEND\n",
      head + "UNREADABLE  1 1\nEND\n",
  };
  for (const std::string& output : outputs) {
    Result<SheetTexts> sheet = ParseXlsReaderOutput(output, kLimits);
    ASSERT_FALSE(sheet.ok()) << output;
    EXPECT_EQ(sheet.error().message, kWorkbookReaderGarbled) << output;
  }
}

// A reader program made of a shell script, as a stand-in for one that misbehaves.
std::filesystem::path FakeReader(const testing::TempDir& dir, const std::string& name,
                                 const std::string& body) {
  const std::filesystem::path path = dir.path() / name;
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ::chmod(path.c_str(), 0755);
  return path;
}

TEST(XlsReaderProcess, AMisbehavingReaderIsARefusalAndLeavesNoChild) {
  testing::TempDir dir;
  struct Case {
    std::string name;
    std::string body;
    const char* reason;
    std::chrono::milliseconds timeout = 10s;
  };
  const std::vector<Case> cases{
      {"killed", "kill -KILL $$", kWorkbookReaderCrashed},
      {"aborted", "printf 'TAVIR-XLS-CELLS 2\\n1 1\\n'; kill -ABRT $$", kWorkbookReaderCrashed},
      {"failed", "exit 1", kWorkbookReaderCrashed},
      {"damaged", "exit 3", kWorkbookDamaged},
      {"no_sheet", "exit 4", kWorkbookNoSheet},
      {"garbage", "echo 'this is no sheet'", kWorkbookReaderGarbled},
      {"cut", "printf 'TAVIR-XLS-CELLS 2\\n2 2\\n1 1 9\\nab'", kWorkbookReaderGarbled},
      {"endless", "exec yes TAVIR-XLS-CELLS", kWorkbookReaderGarbled},
      {"hangs", "sleep 60", kWorkbookReaderTimedOut, 300ms},
      {"hangs_after_closing", "exec >&-; sleep 60", kWorkbookReaderTimedOut, 300ms},
  };
  for (const Case& c : cases) {
    const XlsReaderRun run{FakeReader(dir, c.name, c.body), kFixtures / "scenes.xls", c.timeout};
    Result<SheetTexts> sheet = ReadSheetWithXlsReader(run, kLimits);
    ASSERT_FALSE(sheet.ok()) << c.name;
    EXPECT_EQ(sheet.error().message, c.reason) << c.name;
    EXPECT_TRUE(NoChildLeft()) << c.name;
  }
  Result<SheetTexts> missing =
      ReadSheetWithXlsReader({dir.path() / "absent", kFixtures / "scenes.xls"}, kLimits);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, kWorkbookReaderMissing);
  EXPECT_TRUE(NoChildLeft());
}

TEST(XlsReaderProcess, ACancelledReadEndsTheReaderLongBeforeItsTimeOut) {
  testing::TempDir dir;
  for (const char* body : {"sleep 60", "exec >&-; sleep 60"}) {
    ReadProgress progress;
    XlsReaderRun run{FakeReader(dir, "hangs", body), kFixtures / "scenes.xls", 60s};
    run.progress = &progress;
    std::thread canceller([&progress] {
      std::this_thread::sleep_for(20ms);
      progress.Cancel();
    });
    Result<SheetTexts> sheet = ReadSheetWithXlsReader(run, kLimits);
    canceller.join();
    ASSERT_FALSE(sheet.ok()) << body;
    EXPECT_EQ(sheet.error().message, kWorkbookReadCancelled) << body;
    EXPECT_TRUE(NoChildLeft()) << body;
  }
}

TEST(XlsReaderProcess, TheReaderGetsTheLimitsAndTheWorkbookAsArguments) {
  testing::TempDir dir;
  // Echoes its arguments back as cells of a sheet as large as the limits.
  const std::string body =
      "printf 'TAVIR-XLS-CELLS 2\\n%s %s\\n' \"$1\" \"$2\"\n"
      "printf '1 1 %s\\n%s\\n' ${#1} \"$1\"\n"
      "printf '1 2 %s\\n%s\\n' ${#2} \"$2\"\n"
      "printf '1 3 %s\\n%s\\n' ${#3} \"$3\"\n"
      "read line && echo 'stdin was not empty' >&2 && exit 1\n"
      "echo END";
  const std::filesystem::path workbook = dir.path() / "a workbook; $(rm -rf x).xls";
  const XlsReaderRun run{FakeReader(dir, "echo", body), workbook, 5s};
  Result<SheetTexts> sheet = ReadSheetWithXlsReader(run, kLimits);
  ASSERT_TRUE(sheet.ok()) << sheet.error().message;
  EXPECT_EQ(sheet.value().usedRows(), 10);
  EXPECT_EQ(sheet.value().usedColumns(), 8);
  EXPECT_EQ(sheet.value().Text(1, 1), "10");
  EXPECT_EQ(sheet.value().Text(1, 2), "8");
  EXPECT_EQ(sheet.value().Text(1, 3), workbook.string());
  EXPECT_TRUE(NoChildLeft());
}

TEST(XlsReaderProcess, TheReaderIsFoundBesideTheProgramThenInLibexec) {
  testing::TempDir dir;
  const std::filesystem::path programs = dir.path() / "usr" / "bin";
  const std::filesystem::path libexec = dir.path() / "usr" / "libexec" / "tavir";
  std::filesystem::create_directories(programs);
  std::filesystem::create_directories(libexec);
  const std::filesystem::path elsewhere = FindXlsReaderFor(programs);
  EXPECT_EQ(elsewhere.filename(), "tavir-xls-reader");
  EXPECT_EQ(elsewhere.parent_path().filename(), "tavir");
  EXPECT_NE(elsewhere.parent_path(), libexec);

  const std::filesystem::path installed = FakeReader(dir, "usr/libexec/tavir/tavir-xls-reader", "exit 0");
  EXPECT_EQ(std::filesystem::weakly_canonical(FindXlsReaderFor(programs)),
            std::filesystem::weakly_canonical(installed));
  const std::filesystem::path beside = FakeReader(dir, "usr/bin/tavir-xls-reader", "exit 0");
  EXPECT_EQ(FindXlsReaderFor(programs), beside);
}

}  // namespace
}  // namespace tavir
