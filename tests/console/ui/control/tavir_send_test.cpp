// `tavir --send` as a user runs it: the real binary, against a console window in this process and
// against a whole console started as its own process.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QTest>

#include "console/core/control/instance_control.h"
#include "console/ui/control/control_server.h"
#include "tests/console/ui/support/main_window_fixture.h"

namespace tavir {
namespace {

constexpr int kProcessWaitMs = 30000;

struct SendResult {
  int exitCode = -1;
  QString output;
};

// Runs `tavir --send <word> [extra...]` in `folder`, serving this thread's event loop while it waits.
SendResult Send(const std::filesystem::path& folder, const QString& word, const QStringList& extra = {},
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setWorkingDirectory(QString::fromStdString(folder.string()));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(TAVIR_BINARY), QStringList{QStringLiteral("--send"), word} + extra);
  EXPECT_TRUE(process.waitForStarted(kProcessWaitMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, kProcessWaitMs));
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

class SendToWindowTest : public testing::MainWindowFixture {
 protected:
  std::unique_ptr<ControlServer> server;

  void SetUp() override {
    MainWindowFixture::SetUp();
    const auto socket = ControlSocketPath(folder.path(), 1);
    ASSERT_TRUE(socket.has_value());
    server = std::make_unique<ControlServer>(
        *socket, [this](const std::string& word) { return window->ExternalCommand(word); });
    std::string error;
    ASSERT_TRUE(server->Listen(error)) << error;
  }
  void TearDown() override {
    server.reset();
    MainWindowFixture::TearDown();
  }
};

TEST_F(SendToWindowTest, PlayPauseAndStopReachThePlayback) {
  console().editor().InsertScene();
  console().editor().InsertScene();
  ASSERT_TRUE(console().modes().IsStopped());

  SendResult play = Send(folder.path(), QStringLiteral("play"));
  EXPECT_EQ(play.exitCode, 0);
  EXPECT_EQ(play.output, QStringLiteral("ok"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return console().modes().IsPlaying(); }, testing::kWaitMs));

  EXPECT_EQ(Send(folder.path(), QStringLiteral("pause")).exitCode, 0);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !console().modes().IsPlaying() && !console().modes().IsStopped(); }, testing::kWaitMs))
      << "paused";

  EXPECT_EQ(Send(folder.path(), QStringLiteral("stop")).exitCode, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return console().modes().IsStopped(); }, testing::kWaitMs));

  const SendResult unknown = Send(folder.path(), QStringLiteral("dance"));
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_TRUE(unknown.output.startsWith(QStringLiteral("error:")));
  EXPECT_TRUE(console().modes().IsStopped());
}

TEST(TavirSend, NoConsoleRunningFails) {
  testing::TempDir folder;
  const SendResult result = Send(folder.path(), QStringLiteral("play"));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(result.output.startsWith(QStringLiteral("error: no console answers")));
}

// A whole console in its own process (offscreen, no interface box): it answers `--send`, and
// A console process with its own runtime folder (so that only the consoles of the test count as
// running), its own user data folder and a simulated box folder; ended with SIGTERM, the way a
// logout ends it.
class ConsoleProcess {
 public:
  ConsoleProcess() {
    ::chmod(runtime.path().c_str(), 0700);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VXUSBDMX_SIM_DIR"), QString::fromStdString(boxes.path().string()));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.path().string()));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data.path().string()));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
  }
  ~ConsoleProcess() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(kProcessWaitMs);
    }
  }
  // Starts `tavir args...` in `startIn` and waits for the control socket of `workingFolder`.
  bool Start(const std::filesystem::path& startIn, const QStringList& args,
             const std::filesystem::path& workingFolder) {
    process.setWorkingDirectory(QString::fromStdString(startIn.string()));
    process.start(QStringLiteral(TAVIR_BINARY), args);
    if (!process.waitForStarted(kProcessWaitMs)) return false;
    const std::string socket = SocketOf(workingFolder);
    return QTest::qWaitFor([&] { return std::filesystem::exists(socket); }, kProcessWaitMs);
  }
  std::string SocketOf(const std::filesystem::path& workingFolder) const {
    return (runtimePath / ControlSocketPath(workingFolder, 1)->filename()).string();
  }
  // Runs among `other`'s consoles: the same runtime folder.
  void ShareRuntimeOf(const ConsoleProcess& other) {
    runtimePath = other.runtimePath;
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtimePath.string()));
    process.setProcessEnvironment(environment);
  }
  bool Terminate() {
    process.terminate();
    return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, kProcessWaitMs) &&
           process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  }

  testing::TempDir boxes;
  testing::TempDir runtime;
  testing::TempDir data;
  std::filesystem::path runtimePath = runtime.path();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  QProcess process;
};

// SIGTERM ends it the way the file menu's exit does, leaving the exit-time scene file behind.
TEST(TavirProcess, AnswersSendAndShutsDownOnSigterm) {
  testing::TempDir folder;
  ConsoleProcess console;
  ASSERT_TRUE(console.Start(folder.path(),
                            {QStringLiteral("--folder"), QString::fromStdString(folder.path().string())},
                            folder.path()))
      << "the console offers its control socket";

  for (const char* word : {"play", "pause", "stop"}) {
    const SendResult result = Send(folder.path(), QString::fromLatin1(word), {}, console.environment);
    EXPECT_EQ(result.exitCode, 0) << word;
    EXPECT_EQ(result.output, QStringLiteral("ok")) << word;
  }
  EXPECT_EQ(Send(folder.path(), QStringLiteral("dance"), {}, console.environment).exitCode, 1);
  EXPECT_EQ(console.process.state(), QProcess::Running);

  EXPECT_TRUE(console.Terminate());
  EXPECT_TRUE(std::filesystem::exists(folder / "TR-Chases" / "Scene_ChVal.dmx")) << "the shutdown ran";
}

// Started where there is no Setting.ini (as from the desktop menu), the console works in the
// user's own folder, prepared with the demo program; a word sent from anywhere reaches the only
// console running, and --folder names one when several run.
TEST(TavirProcess, FromTheDesktopItWorksInTheUsersFolderAndIsReachedFromAnywhere) {
  testing::TempDir elsewhere;
  ConsoleProcess console;
  const std::filesystem::path userFolder = console.data.path() / "tavir";
  ASSERT_TRUE(console.Start(elsewhere.path(), {}, userFolder));
  EXPECT_TRUE(std::filesystem::exists(userFolder / "TR-Chases" / "demo.shw"))
      << "the demo program came along";
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "Setting.ini")) << "the start folder is left alone";

  testing::TempDir other;
  EXPECT_EQ(Send(other.path(), QStringLiteral("play"), {}, console.environment).output, QStringLiteral("ok"));

  testing::TempDir secondFolder;
  ConsoleProcess second;
  second.ShareRuntimeOf(console);
  ASSERT_TRUE(second.Start(other.path(),
                           {QStringLiteral("--folder"), QString::fromStdString(secondFolder.path().string())},
                           secondFolder.path()));
  EXPECT_EQ(Send(other.path(), QStringLiteral("stop"), {}, console.environment).exitCode, 1)
      << "with two running and no folder named, the current folder's console is meant: there is none";
  EXPECT_EQ(Send(other.path(), QStringLiteral("stop"),
                 {QStringLiteral("--folder"), QString::fromStdString(secondFolder.path().string())},
                 console.environment)
                .output,
            QStringLiteral("ok"));
  EXPECT_TRUE(second.Terminate());
  EXPECT_TRUE(console.Terminate());
  EXPECT_TRUE(std::filesystem::exists(userFolder / "TR-Chases" / "Scene_ChVal.dmx"));
}

}  // namespace
}  // namespace tavir
