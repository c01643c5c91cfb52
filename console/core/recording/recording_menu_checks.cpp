#include "console/core/recording/recording_menu_checks.h"

#include <algorithm>
#include <cctype>

namespace tavir {
namespace {

constexpr std::string_view kModelsWithoutRecordings[] = {"Vx-USBDMX-mini", "Vx-USBDMX-A"};
// The console reads at most this many characters of the model name.
constexpr std::size_t kModelNameLength = 14;

constexpr const char* kNoDevice = "未找到USB-DMX512或Art-Net网络设备 !";
constexpr const char* kModelWithoutRecordings = "这USB-DMX512盒子型号，不支持录播(*.drd)文件!";
constexpr const char* kStopPlayerFirst = "请先停止 播放录制程序!";
constexpr const char* kStopRecorderFirst = "请先停止 录制程序!";
constexpr const char* kOutputModeFirst = "请先先设置为输出OUT模式!";
constexpr const char* kStopProgramFirst = "请先停止播放*.shw程序!";

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Only a USB box with no network device beside it is judged by its model.
bool UsbBoxWithoutRecordings(const RecordingMenuState& state) {
  return state.usbConnected && !state.artNetConnected && IsModelWithoutRecordings(state.boxModel);
}

}  // namespace

bool IsModelWithoutRecordings(std::string_view model) {
  const std::string_view name = model.substr(0, std::min(model.size(), kModelNameLength));
  return std::any_of(std::begin(kModelsWithoutRecordings), std::end(kModelsWithoutRecordings),
                     [&](std::string_view without) { return EqualNoCase(name, without); });
}

std::optional<std::string> RecorderMenuRefusal(const RecordingMenuState& state, const RecPlayClock& clock) {
  if (clock.PlayerActive()) return kStopPlayerFirst;
  if (UsbBoxWithoutRecordings(state)) return kModelWithoutRecordings;
  return std::nullopt;
}

std::optional<std::string> PlayerMenuRefusal(const RecordingMenuState& state, const RecPlayClock& clock) {
  if (!state.usbConnected && !state.artNetConnected) return kNoDevice;
  if (UsbBoxWithoutRecordings(state)) return kModelWithoutRecordings;
  if (clock.RecorderActive()) return kStopRecorderFirst;
  if (state.inputMode) return kOutputModeFirst;
  if (state.consolePlay != PlayState::Stopped) return kStopProgramFirst;
  return std::nullopt;
}

}  // namespace tavir
