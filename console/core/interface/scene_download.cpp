#include "console/core/interface/scene_download.h"

#include <algorithm>
#include <cstdio>

#include "console/core/interface/box_dialog_gate.h"
#include "console/core/interface/box_hard_commands.h"

namespace tavir {
namespace {

constexpr const char* kNoBoxOnMainWindow = "未找到USB-NET-DMX512 !";
constexpr const char* kNoBox = "未找到USB-DMX512 !";
constexpr const char* kAskDownload = "是否要下载当前场景到USB-DMX512 ？";
constexpr const char* kDownloaded = "下载完成! USB-DMX512会重启 !";
constexpr int kOpeningTenths = 10;

// The values of the hold list in tenths: 0.1 ... 0.9 s, 1 ... 10 s, 20 ... 100 s.
std::vector<int> HoldTenths() {
  std::vector<int> tenths;
  for (int t = 1; t <= 9; ++t) tenths.push_back(t);
  for (int s = 1; s <= 10; ++s) tenths.push_back(s * 10);
  for (int s = 20; s <= 100; s += 10) tenths.push_back(s * 10);
  return tenths;
}

std::vector<int> FadeTenths() {
  std::vector<int> tenths{0};
  for (int t : HoldTenths()) tenths.push_back(t);
  return tenths;
}

// Below one second "%4.1f", from one second "%d" (and the fade list's "0").
std::string ItemText(int tenths) {
  char text[16];
  if (tenths != 0 && tenths < 10) {
    std::snprintf(text, sizeof text, "%4.1f", tenths / 10.0);
  } else {
    std::snprintf(text, sizeof text, "%d", tenths / 10);
  }
  return text;
}

std::vector<std::string> Texts(const std::vector<int>& tenths) {
  std::vector<std::string> texts;
  for (int t : tenths) texts.push_back(ItemText(t));
  return texts;
}

const std::vector<int>& HoldValues() {
  static const std::vector<int> values = HoldTenths();
  return values;
}

const std::vector<int>& FadeValues() {
  static const std::vector<int> values = FadeTenths();
  return values;
}

std::uint8_t HighByte(int value) { return static_cast<std::uint8_t>((value >> 8) & 0xFF); }
std::uint8_t LowByte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

}  // namespace

const std::vector<std::string>& SceneDownload::HoldItems() {
  static const std::vector<std::string> items = Texts(HoldValues());
  return items;
}

const std::vector<std::string>& SceneDownload::FadeItems() {
  static const std::vector<std::string> items = Texts(FadeValues());
  return items;
}

void SceneDownload::DownloadSceneCommand(const std::function<void()>& showDialog) {
  if (!status_.usbConnected.load()) {
    port_.Message(kNoBoxOnMainWindow, kBoxMessageCaption);
    return;
  }
  if (modes_.inputMode.load()) return;
  Open();
  showDialog();
}

void SceneDownload::Open() {
  mode_ = StoredSceneMode::Loop;
  holdTenths_ = kOpeningTenths;
  fadeTenths_ = kOpeningTenths;
}

void SceneDownload::SelectHoldItem(int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < HoldValues().size()) holdTenths_ = HoldValues()[index];
}

void SceneDownload::SelectFadeItem(int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < FadeValues().size()) fadeTenths_ = FadeValues()[index];
}

SceneDownload::CommandBuffer SceneDownload::Buffer() const {
  return {static_cast<std::uint8_t>(mode_), HighByte(fadeTenths_), LowByte(fadeTenths_), HighByte(holdTenths_),
          LowByte(holdTenths_)};
}

void SceneDownload::DownloadCommand() {
  if (!status_.usbConnected.load()) {
    port_.Message(kNoBox, kBoxMessageCaption);
    return;
  }
  if (!port_.Ask(kAskDownload, "")) return;
  std::array<std::uint8_t, kHardCommandBufferSize> buffer{};
  const CommandBuffer command = Buffer();
  std::copy(command.begin(), command.end(), buffer.begin());
  // Outside command mode: the driver sends the save report, pauses and resumes streaming itself.
  device_.HardCommand(buffer.data(), 0, hard_command::kSaveScene);
  port_.Message(kDownloaded, kBoxMessageCaption);
}

}  // namespace tavir
