// Remote actions in the real window: posted from another thread over HTTP, run on the window's
// thread, shown as if the operator had done them, and never a dialog on the console's screen.

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <chrono>
#include <future>

#include "tests/console/core/support/program_bytes.h"
#include "tests/console/ui/support/main_window_fixture.h"
#include "tests/support/http_client.h"

namespace tavir {
namespace {

using namespace std::chrono_literals;
using testing::HttpResponse;

class MainWindowRemoteTest : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    testing::WriteSteppedProgram(folder / "TR-Chases" / "show.shw", 3, 100);
    RemoteSettings settings;
    settings.http = true;
    settings.httpPort = 0;
    ASSERT_TRUE(window->ApplyRemoteSettings(settings).ok());
    ASSERT_TRUE(window->remoteService().httpRunning());
  }
  void TearDown() override {
    EXPECT_TRUE(port.Events().empty()) << "a remote action opened a window: " << port.Events().front().text;
    MainWindowFixture::TearDown();
  }

  // A phone's request, sent from a thread of its own while the window goes on with its events.
  HttpResponse FromPhone(const std::string& path, const std::string& body = "") {
    const std::uint16_t serverPort = window->remoteService().httpPort();
    auto reply = std::async(std::launch::async, [=] { return testing::Post(serverPort, path, body); });
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return reply.wait_for(0s) == std::future_status::ready; }, testing::kWaitMs));
    QCoreApplication::processEvents();
    return reply.get();
  }

  QLabel* LabelWithText(const QString& text) const {
    for (auto* label : window->findChildren<QLabel*>()) {
      if (label->text() == text) return label;
    }
    return nullptr;
  }
};

TEST_F(MainWindowRemoteTest, TheDeskFollowsTheLevelsARemoteClientSets) {
  ASSERT_EQ(FromPhone("/api/v1/channel", R"({"universe":1,"channel":40,"level":200})").status, 200);
  EXPECT_EQ(Output(0, 39), 200);
  EXPECT_EQ(faders().channelScroller()->value(), 33) << "the desk pages to the channel as the operator would";
  EXPECT_EQ(faders().levelLabel(7)->text(), QStringLiteral("200"));
  EXPECT_EQ(faders().fader(7)->value(), 255 - 200);

  ASSERT_EQ(FromPhone("/api/v1/master", R"({"level":128})").status, 200);
  EXPECT_EQ(faders().masterFader()->value(), 255 - 128);
  EXPECT_NE(LabelWithText(QStringLiteral("128")), nullptr);

  ASSERT_EQ(FromPhone("/api/v1/blackout", R"({"on":true})").status, 200);
  EXPECT_NE(ButtonWithText(QStringLiteral("恢复")), nullptr);
}

TEST_F(MainWindowRemoteTest, TheWindowShowsAPlayStartedRemotelyAndRefusalsStayOffItsScreen) {
  QLabel* counter = LabelWithText(QStringLiteral("0 /0"));
  ASSERT_NE(counter, nullptr);
  ASSERT_EQ(FromPhone("/api/v1/open-program", R"({"name":"show.shw"})").status, 200);
  ASSERT_EQ(FromPhone("/api/v1/play").status, 200);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return counter->text().endsWith(QStringLiteral("/3")); }, testing::kWaitMs))
      << counter->text().toStdString();
  EXPECT_FALSE(ButtonWithText(QStringLiteral("播放场景"))->isEnabled());

  const HttpResponse refused = FromPhone("/api/v1/open-program", R"({"name":"show.shw"})");
  EXPECT_EQ(refused.status, 409);
  EXPECT_NE(refused.body.find("请先停止播放！"), std::string::npos) << refused.body;

  ASSERT_EQ(FromPhone("/api/v1/stop").status, 200);
  EXPECT_TRUE(ButtonWithText(QStringLiteral("播放场景"))->isEnabled());
}

// While the operator has a dialog open, a remote action waits; one the window could not take in time
// is answered "busy" and withdrawn, so it never lands on the show later, after the dialog closed.
TEST_F(MainWindowRemoteTest, AnActionHeldUpByAnOperatorDialogIsWithdrawnNotRunLate) {
  HttpResponse held;
  WithDialogOf<QDialog>(QStringLiteral("sACN设置"), [&](QDialog&) {
    held = FromPhone("/api/v1/channel", R"({"universe":1,"channel":40,"level":200})");
  });
  EXPECT_EQ(held.status, 503) << held.body;
  EXPECT_NE(held.body.find("did not take the action in time"), std::string::npos) << held.body;
  EXPECT_EQ(Output(0, 39), 0) << "the action ran under the operator's dialog";

  // The window's queue is in order: had the first action stayed in it, it would run before this one.
  ASSERT_EQ(FromPhone("/api/v1/channel", R"({"universe":1,"channel":41,"level":100})").status, 200);
  EXPECT_EQ(Output(0, 40), 100);
  EXPECT_EQ(Output(0, 39), 0) << "the withdrawn action ran after the dialog closed";
}

TEST_F(MainWindowRemoteTest, NewSettingsStopAndMoveTheServer) {
  RemoteSettings off;
  ASSERT_TRUE(window->ApplyRemoteSettings(off).ok());
  EXPECT_FALSE(window->remoteService().httpRunning());
  EXPECT_EQ(LoadRemoteSettings(console().settings()), off) << "the settings are stored";
}

}  // namespace
}  // namespace tavir
