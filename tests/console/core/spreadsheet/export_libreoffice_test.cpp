// The export through a real spreadsheet program: LibreOffice opens both exported workbooks and saves
// them again in its own way (its own shared strings, styles and number records), and the import
// still reads back the same program. One conversion of both files, as LibreOffice starts slowly.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/core/spreadsheet/spreadsheet_export.h"
#include "tests/console/core/spreadsheet/export_round_trip.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

// LibreOffice's first start builds its profile, which takes a while on a loaded machine.
constexpr int kConversionTimeoutSeconds = 240;

std::string Quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

TEST(ExportThroughLibreOffice, WorkbooksSavedAgainByLibreOfficeImportTheSameProgram) {
  ASSERT_EQ(std::system("command -v soffice > /dev/null 2>&1"), 0)
      << "soffice is missing: this test needs LibreOffice Calc (the package libreoffice-calc-nogui, "
         "listed in scripts/install-deps)";
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "exported");
  const std::vector<SceneStep> program = testing::RoundTripProgram(40);
  ASSERT_TRUE(ExportSceneWorkbooks(dir / "exported" / "show.xlsx", program, true).ok());

  // A profile of its own, so the test neither needs nor touches a user's LibreOffice settings and
  // never meets a running instance.
  const std::string command = "timeout -k 10 " + std::to_string(kConversionTimeoutSeconds) +
                              " soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                              " --headless --norestore --convert-to xlsx --outdir " +
                              Quoted(dir / "resaved") + " " + Quoted(dir / "exported" / "show.xlsx") + " " +
                              Quoted(dir / "exported" / "show_U2.xlsx") + " > " +
                              Quoted(dir / "soffice.log") + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "soffice failed or timed out (status " << status << "):\n"
      << testing::ReadText(dir / "soffice.log");
  for (const char* name : {"show.xlsx", "show_U2.xlsx"}) {
    ASSERT_TRUE(std::filesystem::exists(dir / "resaved" / name)) << name << "\n"
                                                                 << testing::ReadText(dir / "soffice.log");
    EXPECT_NE(testing::ReadBytes(dir / "resaved" / name), testing::ReadBytes(dir / "exported" / name))
        << name << " was not saved again";
  }

  const testing::ImportedProgram imported =
      testing::ImportWorkbooks({dir / "resaved" / "show.xlsx", dir / "resaved" / "show_U2.xlsx"}, 1000);
  EXPECT_EQ(imported.messages, std::vector<std::string>{});
  testing::ExpectSameScenes(program, imported.steps, true);
}

}  // namespace
}  // namespace tavir
