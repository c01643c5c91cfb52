#include "console/core/control/instance_control.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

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

// A listening Unix socket at `path`, as a running console holds one; closed with the object.
class ListeningSocket {
 public:
  explicit ListeningSocket(const std::filesystem::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    listening_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(fd_, 4) == 0;
  }
  ~ListeningSocket() { ::close(fd_); }
  bool listening() const { return listening_; }

 private:
  int fd_;
  bool listening_ = false;
};

TEST(InstanceControl, RunningConsolesAreTheSocketsThatAnswer) {
  TempDir runtime;
  ::chmod(runtime.path().c_str(), 0700);
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string savedText = saved ? saved : "";
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  TempDir showA;
  TempDir showB;
  {
    ListeningSocket a1(*ControlSocketPath(showA.path(), 1));
    ListeningSocket b2(*ControlSocketPath(showB.path(), 2));
    ASSERT_TRUE(a1.listening() && b2.listening());
    {
      // A console that ended without removing its socket, and a file that is no console's.
      ListeningSocket ended(*ControlSocketPath(showB.path(), 1));
    }
    std::ofstream(runtime / "notes.txt") << "x";
    const auto all = RunningConsoleSockets(std::nullopt);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(std::find(all.begin(), all.end(), *ControlSocketPath(showA.path(), 1)), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), *ControlSocketPath(showB.path(), 2)), all.end());
    EXPECT_EQ(RunningConsoleSockets(2),
              (std::vector<std::filesystem::path>{*ControlSocketPath(showB.path(), 2)}));
    EXPECT_TRUE(RunningConsoleSockets(3).empty());
  }
  EXPECT_TRUE(RunningConsoleSockets(std::nullopt).empty()) << "none answers once they have closed";
  if (saved) {
    ::setenv("XDG_RUNTIME_DIR", savedText.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
}

}  // namespace
}  // namespace tavir
