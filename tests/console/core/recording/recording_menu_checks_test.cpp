// The refusals of the two "录制/播放" menu entries, in their order.

#include "console/core/recording/recording_menu_checks.h"

#include <gtest/gtest.h>

#include "tests/console/core/support/manual_clock.h"

namespace tavir {
namespace {

TEST(RecordingMenuChecks, RefusalsInTheirOrder) {
  enum class ClockUse { kIdle, kRecording, kPlaying };
  struct Case {
    const char* what;
    RecordingMenuState state;
    ClockUse clock;
    const char* recorder;  // null: opens
    const char* player;
  };
  auto box = [] {
    RecordingMenuState s;
    s.usbConnected = true;
    s.boxModel = "HALDOR-1024T";
    return s;
  }();
  auto with = [&](auto change) {
    RecordingMenuState s = box;
    change(s);
    return s;
  };
  RecordingMenuState networkOnly;
  networkOnly.artNetConnected = true;
  const char* kModel = "这USB-DMX512盒子型号，不支持录播(*.drd)文件!";
  const Case cases[] = {
      {"a box, nothing running", box, ClockUse::kIdle, nullptr, nullptr},
      {"no device", RecordingMenuState{}, ClockUse::kIdle, nullptr, "未找到USB-DMX512或Art-Net网络设备 !"},
      {"a network device only", networkOnly, ClockUse::kIdle, nullptr, nullptr},
      {"mini box", with([](auto& s) { s.boxModel = "vx-usbdmx-MINI"; }), ClockUse::kIdle, kModel, kModel},
      {"A box", with([](auto& s) { s.boxModel = "Vx-USBDMX-A"; }), ClockUse::kIdle, kModel, kModel},
      {"a longer name is cut to 14 characters", with([](auto& s) { s.boxModel = "Vx-USBDMX-mini2"; }),
       ClockUse::kIdle, kModel, kModel},
      {"AB box is another model", with([](auto& s) { s.boxModel = "Vx-USBDMX-AB"; }), ClockUse::kIdle,
       nullptr, nullptr},
      {"mini box beside a network device", with([](auto& s) {
         s.boxModel = "Vx-USBDMX-mini";
         s.artNetConnected = true;
       }),
       ClockUse::kIdle, nullptr, nullptr},
      {"player running", box, ClockUse::kPlaying, "请先停止 播放录制程序!", nullptr},
      {"player running and mini box", with([](auto& s) { s.boxModel = "Vx-USBDMX-mini"; }),
       ClockUse::kPlaying, "请先停止 播放录制程序!", kModel},
      {"recorder running", box, ClockUse::kRecording, nullptr, "请先停止 录制程序!"},
      {"recorder running in input mode", with([](auto& s) { s.inputMode = true; }), ClockUse::kRecording,
       nullptr, "请先停止 录制程序!"},
      {"input mode", with([](auto& s) { s.inputMode = true; }), ClockUse::kIdle, nullptr,
       "请先先设置为输出OUT模式!"},
      {"input mode while a program plays", with([](auto& s) {
         s.inputMode = true;
         s.consolePlay = PlayState::Playing;
       }),
       ClockUse::kIdle, nullptr, "请先先设置为输出OUT模式!"},
      {"program paused", with([](auto& s) { s.consolePlay = PlayState::Paused; }), ClockUse::kIdle, nullptr,
       "请先停止播放*.shw程序!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ManualClock timer;
    RecPlayClock clock(timer);
    if (c.clock != ClockUse::kIdle) {
      ASSERT_TRUE(clock.Run(
          c.clock == ClockUse::kRecording ? RecPlayDirection::kRecording : RecPlayDirection::kPlaying, 25));
    }
    EXPECT_EQ(RecorderMenuRefusal(c.state, clock).value_or("opens"), c.recorder ? c.recorder : "opens");
    EXPECT_EQ(PlayerMenuRefusal(c.state, clock).value_or("opens"), c.player ? c.player : "opens");
  }
}

TEST(RecordingMenuChecks, APausedPlayerStillHoldsTheClock) {
  testing::ManualClock timer;
  RecPlayClock clock(timer);
  ASSERT_TRUE(clock.Run(RecPlayDirection::kPlaying, 25));
  clock.Pause();
  EXPECT_TRUE(clock.PlayerActive());
  EXPECT_EQ(RecorderMenuRefusal(RecordingMenuState{}, clock).value_or("opens"), "请先停止 播放录制程序!");
  clock.Stop();
  EXPECT_FALSE(clock.PlayerActive());
  EXPECT_FALSE(RecorderMenuRefusal(RecordingMenuState{}, clock).has_value());
}

}  // namespace
}  // namespace tavir
