#include "console/core/interface/scene_download.h"

#include <gtest/gtest.h>

#include "tests/console/core/interface/box_rig.h"

namespace tavir {
namespace {

using testing::BoxRig;
using Bytes = std::vector<std::uint8_t>;

struct DownloadRig : BoxRig {
  SceneDownload download{status, modes, device, port};
};

TEST(SceneDownload, ListsHold28AndFade29ItemsWithTheirFormats) {
  const auto& hold = SceneDownload::HoldItems();
  const auto& fade = SceneDownload::FadeItems();
  ASSERT_EQ(hold.size(), 28u);
  ASSERT_EQ(fade.size(), 29u);
  EXPECT_EQ(hold[0], " 0.1");
  EXPECT_EQ(hold[8], " 0.9");
  EXPECT_EQ(hold[SceneDownload::kOpeningHoldItem], "1");
  EXPECT_EQ(hold[18], "10");
  EXPECT_EQ(hold[19], "20");
  EXPECT_EQ(hold[27], "100");
  EXPECT_EQ(fade[0], "0");
  EXPECT_EQ(fade[SceneDownload::kOpeningFadeItem], "1");
  EXPECT_TRUE(std::equal(hold.begin(), hold.end(), fade.begin() + 1)) << "the fade list is 0 and the hold list";
}

TEST(SceneDownload, BuffersCarryModeThenFadeAndHoldHighByteFirst) {
  struct Case {
    StoredSceneMode mode;
    int holdItem;
    int fadeItem;
    Bytes buffer;
  };
  const Case cases[] = {
      {StoredSceneMode::Loop, 2, 0, {2, 0, 0, 0, 3}},        // hold 0.3 s, fade 0
      {StoredSceneMode::Loop, 27, 1, {2, 0, 1, 3, 232}},     // hold 100 s = 1000 tenths
      {StoredSceneMode::Static, 9, 10, {0, 0, 10, 0, 10}},   // the opening one second
      {StoredSceneMode::FadeIn, 19, 28, {1, 3, 232, 0, 200}},
  };
  for (const Case& c : cases) {
    DownloadRig rig;
    rig.download.Open();
    rig.download.SetMode(c.mode);
    rig.download.SelectHoldItem(c.holdItem);
    rig.download.SelectFadeItem(c.fadeItem);
    const auto buffer = rig.download.Buffer();
    EXPECT_EQ(Bytes(buffer.begin(), buffer.end()), c.buffer) << "hold item " << c.holdItem;

    rig.port.QueueAsk(true);
    rig.download.DownloadCommand();
    EXPECT_EQ(rig.device.CommandCodes(), (std::vector<int>{6})) << "outside command mode";
    EXPECT_EQ(rig.Payloads(6, 5), (std::vector<Bytes>{c.buffer}));
    EXPECT_EQ(rig.port.Questions(), (std::vector<std::string>{"是否要下载当前场景到USB-DMX512 ？"}));
    EXPECT_EQ(rig.port.LastMessage().text, "下载完成! USB-DMX512会重启 !");
    EXPECT_EQ(rig.port.LastMessage().caption, "TAVIR");
  }
}

TEST(SceneDownload, ItemsOutsideTheListsChangeNothing) {
  DownloadRig rig;
  rig.download.Open();
  rig.download.SelectHoldItem(28);
  rig.download.SelectFadeItem(-1);
  EXPECT_EQ(rig.download.holdTenths(), 10);
  EXPECT_EQ(rig.download.fadeTenths(), 10);
}

TEST(SceneDownload, NoAnswerOrNoBoxSendsNothing) {
  DownloadRig rig;
  rig.port.QueueAsk(false);
  rig.download.DownloadCommand();
  EXPECT_TRUE(rig.device.Commands().empty());
  EXPECT_TRUE(rig.port.Messages().empty());

  rig.Unplug();
  rig.download.DownloadCommand();
  EXPECT_EQ(rig.port.Messages(), (std::vector<std::string>{"未找到USB-DMX512 !"}));
  EXPECT_EQ(rig.port.LastMessage().caption, "TAVIR");
  EXPECT_TRUE(rig.device.Commands().empty());
}

TEST(SceneDownload, TheMainWindowButtonRefusesWithoutABoxAndIsSilentInInputMode) {
  DownloadRig rig;
  int shown = 0;
  rig.Unplug();
  rig.download.DownloadSceneCommand([&] { ++shown; });
  EXPECT_EQ(rig.port.Messages(), (std::vector<std::string>{"未找到USB-NET-DMX512 !"}));
  EXPECT_EQ(rig.port.LastMessage().caption, "TAVIR");

  DownloadRig input;
  input.modes.inputMode = true;
  input.download.DownloadSceneCommand([&] { ++shown; });
  EXPECT_TRUE(input.port.Events().empty());
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(input.device.Commands().empty());
}

TEST(SceneDownload, ReopeningStartsFromTheLoopModeAndOneSecond) {
  DownloadRig rig;
  rig.download.DownloadSceneCommand([&] {
    rig.download.SetMode(StoredSceneMode::Static);
    rig.download.SelectHoldItem(27);
    rig.download.SelectFadeItem(0);
  });
  EXPECT_EQ(rig.download.mode(), StoredSceneMode::Static);
  StoredSceneMode modeWhenShown = StoredSceneMode::Static;
  rig.download.DownloadSceneCommand([&] {
    modeWhenShown = rig.download.mode();
    rig.port.QueueAsk(true);
    rig.download.DownloadCommand();
  });
  EXPECT_EQ(modeWhenShown, StoredSceneMode::Loop);
  EXPECT_EQ(rig.Payloads(6, 5), (std::vector<Bytes>{{2, 0, 10, 0, 10}}));
}

}  // namespace
}  // namespace tavir
