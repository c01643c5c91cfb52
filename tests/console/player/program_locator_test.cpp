/*
 * Checks that ProgramLocator finds a program file in a folder by the number its name starts with,
 * and that All lists the numbers it found. The scene flag chooses the kind: true takes .shw files,
 * in either letter case, and false takes .drd files.
 */
#include "console/player/program_locator.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

TEST(ProgramLocator, FindsAProgramByTheNumberItsNameStartsWith) {
  testing::TempDir folder;
  for (const char* name :
       {"007 Window.shw", "7.shw", "012.SHW", "12-b.drd", "abc.shw", "3.txt", "1000.shw", "04x.shw"}) {
    // Each file gets one byte so that it exists as a regular file under that name.
    std::ofstream(folder / name) << "x";
  }
  std::filesystem::create_directory(folder / "5.shw");  // a folder is no program
  ProgramLocator programs(folder.path());
  struct Case {
    int number;
    bool scene;
    const char* expected;  // nullptr: none
  };
  // Leading zeros are read ("007" gives 7), and text may follow the number ("04x"). A folder named
  // like a program, a .txt file and number 0 find nothing, and 7 has no .drd file.
  const Case cases[] = {{7, true, "007 Window.shw"}, {12, true, "012.SHW"}, {12, false, "12-b.drd"},
                        {4, true, "04x.shw"},        {5, true, nullptr},    {3, true, nullptr},
                        {0, true, nullptr},          {7, false, nullptr}};
  for (const Case& c : cases) {
    const auto found = programs.Find(c.number, c.scene);
    if (c.expected == nullptr) {
      EXPECT_FALSE(found) << c.number;
    } else {
      ASSERT_TRUE(found) << c.number;
      EXPECT_EQ(found->filename().string(), c.expected);
    }
  }
  std::vector<int> numbers;
  for (const auto& program : programs.All(true)) numbers.push_back(program.number);
  // All(true) comes back in ascending order and without 1000.shw or abc.shw, so neither counts as
  // a program here.
  EXPECT_EQ(numbers, (std::vector<int>{4, 7, 12}));
}

}  // namespace
}  // namespace tavir
