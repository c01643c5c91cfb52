#include "console/core/interface/box_dialog_gate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "console/core/interface/box_identity_strings.h"

namespace tavir {
namespace {

constexpr const char* kNeedsOutputMode = "请先设置为：DMX-->OUT模式 !";

}  // namespace

bool BoxDialogGate::Open(const BoxDialogChecks& checks, const std::function<void()>& showDialog) {
  if (!status_.usbConnected.load()) {
    port_.Message(std::string(checks.noBox), kBoxMessageCaption);
    return false;
  }
  const std::string product = ReadIdentityString(device_, hard_command::kProductString);
  const bool supported = std::any_of(checks.models.begin(), checks.models.end(),
                                     [&](std::string_view model) { return StartsWithNoCase(product, model); });
  if (!supported) {
    port_.Message(std::string(checks.unsupported), kBoxMessageCaption);
    return false;
  }
  if (!port_.Ask(std::string(checks.question), "")) return false;
  if (modes_.inputMode.load()) {
    port_.Message(kNeedsOutputMode, kBoxMessageCaption);
    return false;
  }
  std::array<std::uint8_t, kHardCommandBufferSize> buffer{};
  device_.HardCommand(buffer.data(), 0, hard_command::kEnterCommandMode);
  showDialog();
  device_.HardCommand(buffer.data(), 0, hard_command::kLeaveCommandMode);
  return true;
}

}  // namespace tavir
