// "tavir-file export": a program file written as workbooks, read back through the console's import,
// and the refusals of the command line.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/file_io.h"
#include "console/core/show/program_codec.h"
#include "tests/console/core/spreadsheet/export_round_trip.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

int RunTool(const std::string& arguments, const std::filesystem::path& output) {
  const std::string command =
      std::string("'") + TAVIR_FILE_TOOL + "' " + arguments + " > '" + output.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

TEST(TavirFileExport, WritesBothUniversesAsTheImportReadsThem) {
  testing::TempDir dir;
  const std::vector<SceneStep> program = testing::RoundTripProgram(25);
  ASSERT_TRUE(WriteFileAtomically(dir / "show.shw", EncodeProgram(program, 2)).ok());
  ASSERT_EQ(RunTool("export " + Quoted(dir / "show.shw") + " " + Quoted(dir / "out.xlsx"), dir / "log"), 0)
      << testing::ReadText(dir / "log");
  const testing::ImportedProgram imported =
      testing::ImportWorkbooks({dir / "out.xlsx", dir / "out_U2.xlsx"}, 1000);
  EXPECT_EQ(imported.messages, std::vector<std::string>{});
  testing::ExpectSameScenes(program, imported.steps, true);
}

TEST(TavirFileExport, AOneUniverseProgramGivesOneWorkbook) {
  testing::TempDir dir;
  std::vector<SceneStep> program = testing::RoundTripProgram(3);
  for (SceneStep& step : program) step.levels[1].fill(0);
  ASSERT_TRUE(WriteFileAtomically(dir / "show.shw", EncodeProgram(program, 1)).ok());
  ASSERT_EQ(RunTool("export " + Quoted(dir / "show.shw") + " " + Quoted(dir / "out.xlsx"), dir / "log"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "out_U2.xlsx"));
  testing::ExpectSameScenes(program, testing::ImportWorkbooks({dir / "out.xlsx"}, 1000).steps, false);
}

TEST(TavirFileExport, RefusesWhatItCannotExport) {
  testing::TempDir dir;
  ASSERT_TRUE(WriteFileAtomically(dir / "show.shw", EncodeProgram(testing::RoundTripProgram(1), 1)).ok());
  ASSERT_TRUE(WriteFileAtomically(dir / "empty.shw", EncodeProgram({}, 1)).ok());
  ASSERT_TRUE(WriteFileAtomically(dir / "junk.shw", std::string_view("not a program")).ok());
  const struct {
    std::string arguments;
    int exitCode;
    const char* says;
  } cases[] = {
      {"export " + Quoted(dir / "show.shw"), 2, "export needs a program and an output file"},
      {"export " + Quoted(dir / "show.shw") + " " + Quoted(dir / "out.xls"), 2, "must be a .xlsx file"},
      {"export " + Quoted(dir / "missing.shw") + " " + Quoted(dir / "out.xlsx"), 1, "missing.shw"},
      {"export " + Quoted(dir / "junk.shw") + " " + Quoted(dir / "out.xlsx"), 1, "not a program file"},
      {"export " + Quoted(dir / "empty.shw") + " " + Quoted(dir / "out.xlsx"), 1, "no scenes to export"},
      {"export " + Quoted(dir / "show.shw") + " " + Quoted(dir / "no" / "out.xlsx"), 1,
       "cannot create a file in"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunTool(c.arguments, dir / "log"), c.exitCode) << c.arguments;
    EXPECT_NE(testing::ReadText(dir / "log").find(c.says), std::string::npos)
        << c.arguments << ": " << testing::ReadText(dir / "log");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out.xlsx"));
}

}  // namespace
}  // namespace tavir
