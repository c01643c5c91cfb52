#include "common/file_io.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::TempDir;

TEST(ReadFileBytes, ReadsAWholeFileAndRefusesLargeOnes) {
  TempDir dir;
  testing::WriteText(dir / "a.bin", "hello");
  auto ok = ReadFileBytes(dir / "a.bin", 5);
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok.value().size(), 5u);
  EXPECT_FALSE(ReadFileBytes(dir / "a.bin", 4).ok());
  EXPECT_FALSE(ReadFileBytes(dir / "missing.bin", 100).ok());
  EXPECT_FALSE(ReadFileBytes(dir.path(), 100).ok()) << "a folder is not a file";
}

TEST(ReadCappedFile, TellsMissingAndTooLargeFilesApart) {
  TempDir dir;
  testing::WriteText(dir / "a.bin", "hello");
  using Outcome = CappedFile::Outcome;
  struct Case {
    const char* what;
    std::filesystem::path path;
    std::size_t cap;
    Outcome outcome;
  };
  const Case cases[] = {
      {"a file within the cap", dir / "a.bin", 5, Outcome::kRead},
      {"one byte over the cap", dir / "a.bin", 4, Outcome::kTooLarge},
      {"no such file", dir / "missing.bin", 100, Outcome::kMissing},
      {"a file in place of a folder", dir / "a.bin" / "b.bin", 100, Outcome::kMissing},
      {"a folder", dir.path(), 100, Outcome::kUnreadable},
  };
  for (const Case& c : cases) {
    const CappedFile file = ReadCappedFile(c.path, c.cap);
    EXPECT_EQ(file.outcome, c.outcome) << c.what;
    if (c.outcome == Outcome::kRead) {
      EXPECT_EQ(std::string(file.bytes.begin(), file.bytes.end()), "hello");
    } else {
      EXPECT_TRUE(file.bytes.empty()) << c.what;
      EXPECT_NE(file.reason.find(c.path.string()), std::string::npos) << c.what << ": " << file.reason;
    }
  }
}

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNoTemporaryBehind) {
  TempDir dir;
  testing::WriteText(dir / "show.shw", "old contents");
  ASSERT_TRUE(WriteFileAtomically(dir / "show.shw", std::string_view("new")).ok());
  EXPECT_EQ(testing::ReadText(dir / "show.shw"), "new");
  int files = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(WriteFileAtomically, AMissingFolderIsReported) {
  TempDir dir;
  Status status = WriteFileAtomically(dir / "no-such-folder" / "x.shw", std::string_view("data"));
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message().find("no-such-folder"), std::string::npos);
}

TEST(WriteFileAtomically, AFailedReplaceKeepsTheTargetAndRemovesTheTemporaryFile) {
  TempDir dir;
  // A non-empty folder cannot be replaced by a file, whoever runs the test (root included).
  std::filesystem::create_directory(dir / "show.shw");
  testing::WriteText(dir / "show.shw" / "inside", "kept");
  Status status = WriteFileAtomically(dir / "show.shw", std::string_view("new"));
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(testing::ReadText(dir / "show.shw" / "inside"), "kept");
  int entries = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1) << "the temporary file must be gone";
}

}  // namespace
}  // namespace tavir
