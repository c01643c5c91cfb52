#include "console/core/control/instance_control.h"

#include <gtest/gtest.h>

#include "common/profile_file.h"
#include "tests/support/scripted_operator.h"
#include "tests/support/temp_dir.h"

namespace tavir {
namespace {

using testing::TempDir;

TEST(InstanceControl, TheFirstConsoleIsNumberOneAndResetsTheCounter) {
  TempDir folder;
  testing::WriteText(folder / "APPTime.ini", "[APP]\nNUM=3\n");
  testing::ScriptedOperator port;
  InstanceLock lock;
  EXPECT_EQ(ClaimInstance(folder.path(), port, lock), 1);
  EXPECT_EQ(ProfileFile(folder / "APPTime.ini").ReadString("APP", "NUM", ""), "1");
  EXPECT_TRUE(port.Events().empty());
}

TEST(InstanceControl, FurtherConsolesAskAndCountUpToFour) {
  TempDir folder;
  testing::ScriptedOperator port;
  InstanceLock first;
  ASSERT_EQ(ClaimInstance(folder.path(), port, first), 1);

  port.QueueAsk(true);
  InstanceLock second;
  EXPECT_EQ(ClaimInstance(folder.path(), port, second), 2);
  EXPECT_EQ(port.Questions(), std::vector<std::string>{"灯光控制程序已运行。你要接多个USB-DMX512控制盒吗?"});

  port.QueueAsk(false);
  InstanceLock declined;
  EXPECT_EQ(ClaimInstance(folder.path(), port, declined), std::nullopt) << "No ends the program";

  // Copies 2 and 3 came and went; the counter is not reset by them, so the next gets 4, then none.
  ASSERT_TRUE(ProfileFile(folder / "APPTime.ini").WriteString("APP", "NUM", "3").ok());
  port.QueueAsk(true);
  InstanceLock fourth;
  EXPECT_EQ(ClaimInstance(folder.path(), port, fourth), 4);
  port.QueueAsk(true);
  InstanceLock fifth;
  EXPECT_EQ(ClaimInstance(folder.path(), port, fifth), std::nullopt);
  EXPECT_EQ(port.LastMessage().text, "最多只能接4个盒子!如需要更多请联系我们！");
}

TEST(InstanceControl, TheLockGoesWithTheLastConsole) {
  TempDir folder;
  testing::ScriptedOperator port;
  {
    InstanceLock first;
    ASSERT_EQ(ClaimInstance(folder.path(), port, first), 1);
    port.QueueAsk(true);
    InstanceLock second;
    ASSERT_EQ(ClaimInstance(folder.path(), port, second), 2);
  }
  InstanceLock again;
  EXPECT_EQ(ClaimInstance(folder.path(), port, again), 1) << "no console runs any more";
}

TEST(InstanceControl, ControlSocketsDifferByFolderAndInstance) {
  TempDir a;
  TempDir b;
  auto a1 = ControlSocketPath(a.path(), 1);
  ASSERT_TRUE(a1.has_value());
  EXPECT_NE(*a1, *ControlSocketPath(a.path(), 2));
  EXPECT_NE(*a1, *ControlSocketPath(b.path(), 1));
  EXPECT_EQ(*a1, *ControlSocketPath(a.path(), 1));
  EXPECT_LT(a1->string().size(), 100u) << "fits a Unix socket address";
}

}  // namespace
}  // namespace tavir
