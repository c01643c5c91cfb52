// `tavir --send` as a user runs it: the real binary, against a console window in this process and
// against a whole console started as its own process.

#include <gtest/gtest.h>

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

// Runs `tavir --send <word>` in `folder`, serving this thread's event loop while it waits.
SendResult Send(const std::filesystem::path& folder, const QString& word) {
  QProcess process;
  process.setWorkingDirectory(QString::fromStdString(folder.string()));
  process.start(QStringLiteral(TAVIR_BINARY), {QStringLiteral("--send"), word});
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
// SIGTERM ends it the way the file menu's exit does, leaving the exit-time scene file behind.
TEST(TavirProcess, AnswersSendAndShutsDownOnSigterm) {
  testing::TempDir folder;
  testing::TempDir boxes;
  const auto socket = ControlSocketPath(folder.path(), 1);
  ASSERT_TRUE(socket.has_value());

  QProcess console;
  console.setWorkingDirectory(QString::fromStdString(folder.path().string()));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("VXUSBDMX_SIM_DIR"), QString::fromStdString(boxes.path().string()));
  console.setProcessEnvironment(environment);
  console.setProcessChannelMode(QProcess::ForwardedChannels);
  console.start(QStringLiteral(TAVIR_BINARY), {});
  ASSERT_TRUE(console.waitForStarted(kProcessWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(*socket); }, kProcessWaitMs))
      << "the console offers its control socket";

  for (const char* word : {"play", "pause", "stop"}) {
    const SendResult result = Send(folder.path(), QString::fromLatin1(word));
    EXPECT_EQ(result.exitCode, 0) << word;
    EXPECT_EQ(result.output, QStringLiteral("ok")) << word;
  }
  EXPECT_EQ(Send(folder.path(), QStringLiteral("dance")).exitCode, 1);
  EXPECT_EQ(console.state(), QProcess::Running);

  console.terminate();
  ASSERT_TRUE(QTest::qWaitFor([&] { return console.state() == QProcess::NotRunning; }, kProcessWaitMs));
  EXPECT_EQ(console.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(console.exitCode(), 0);
  EXPECT_TRUE(std::filesystem::exists(folder / "TR-Chases" / "Scene_ChVal.dmx")) << "the shutdown ran";
}

}  // namespace
}  // namespace tavir
