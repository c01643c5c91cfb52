#include "console/core/interface/wireless_config.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string_view>
#include <thread>

#include "console/core/interface/box_dialog_gate.h"
#include "console/core/interface/box_hard_commands.h"

namespace tavir {
namespace {

constexpr std::string_view kWirelessModels[] = {"Vx-USBDMX-2.4G"};
constexpr BoxDialogChecks kEntryChecks{"未找到无线USB-DMX512 !", kWirelessModels, "这型号不支持无线DMX512!",
                                       "确定要 设置无线参数吗 ?"};
constexpr const char* kReadOk = "读取无线参数成功!";
constexpr const char* kRadioFault = "无线有故障！";
constexpr const char* kNoBox = "未找到USB-DMX512 !";
constexpr const char* kInfoCaption = "信息提示";
constexpr const char* kAskWriteAll = "确定要设置 全部-->无线参数吗 ？";
constexpr const char* kPasswordTooShort = "不够10位密码，请输入10位密码！";
constexpr const char* kPasswordsDiffer = "2次输入的密码不一致！";
constexpr const char* kRememberPassword = "请记住配对密码:";
constexpr const char* kPasswordRead = "读取密码成功！当前密码为:";
constexpr const char* kFactoryPasswordRead = "读取密码成功！当前密码为:出厂特定密码！";
constexpr const char* kAskFactoryReset = "确定要恢复出厂设置吗 ？";
constexpr std::size_t kPasswordDigits = 10;
// The box answers a query within a few hundred milliseconds.
constexpr std::uint32_t kReplyWaitMs = 400;
constexpr int kOpeningTicks = 2;

// What the box is set to by "恢复出厂设置"; the dialog shows it without reading it back.
WirelessSettings FactorySettings(const PairingPassword& password) {
  WirelessSettings factory;
  factory.manualChannel = 1;
  factory.password = password;
  return factory;
}

}  // namespace

WirelessConfig::WirelessConfig(InterfaceStatus& status, ConsoleModes& modes, DmxDevice& device, OperatorPort& port,
                               Sleep sleep)
    : status_(status), modes_(modes), device_(device), port_(port), sleep_(std::move(sleep)) {
  if (!sleep_) sleep_ = [](std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

void WirelessConfig::WirelessCommand(const std::function<void()>& showDialog) {
  BoxDialogGate(status_, modes_, device_, port_).Open(kEntryChecks, [&] {
    Open();
    showDialog();
  });
}

void WirelessConfig::Send(int code, int param, const std::uint8_t* payload, std::size_t size) {
  std::array<std::uint8_t, kHardCommandBufferSize> buffer{};
  std::copy_n(payload, size, buffer.begin());
  device_.HardCommand(buffer.data(), param, code);
}

void WirelessConfig::Open() {
  settings_ = WirelessSettings{};
  openingTicks_ = 0;
  Send(hard_command::kWirelessQuery);
}

bool WirelessConfig::OpeningTick() {
  ++openingTicks_;
  if (openingTicks_ < kOpeningTicks) {
    // A query is not retried by the link: ask a second time.
    Send(hard_command::kWirelessQuery);
    return true;
  }
  ReadAndShow();
  return false;
}

void WirelessConfig::Closed() { Send(hard_command::kLeaveCommandMode); }

std::optional<WirelessReading> WirelessConfig::Fetch() {
  std::array<std::uint8_t, kHardCommandBufferSize> buffer{};
  if (device_.HardCommand(buffer.data(), 0, hard_command::kWirelessFetch) != hard_command::kReplyPresent) {
    return std::nullopt;
  }
  return ParseWirelessReply(std::span(buffer).first(kWirelessReplyBytes));
}

void WirelessConfig::ReadAndShow() {
  const auto reading = Fetch();
  if (!reading) return;
  settings_ = reading->settings;
  port_.Message(reading->radioWorking ? kReadOk : kRadioFault, "");
}

void WirelessConfig::QueryAndWait() {
  Send(hard_command::kWirelessQuery);
  sleep_(kReplyWaitMs);
}

void WirelessConfig::SetRadio(bool on) {
  settings_.radioOn = on ? 1 : 0;
  Send(on ? hard_command::kWirelessOn : hard_command::kWirelessOff);
}

void WirelessConfig::SetManualChannel(bool manual) {
  settings_.manualChannel = manual ? 1 : 0;
  Send(manual ? hard_command::kWirelessManual : hard_command::kWirelessHopping);
}

void WirelessConfig::SelectDeviceId(int index) {
  if (index >= 0 && index <= kHighestDeviceId) settings_.deviceId = static_cast<std::uint8_t>(index);
}

void WirelessConfig::SelectChannel(int index) {
  if (index >= 0 && index <= kHighestChannel) settings_.channel = static_cast<std::uint8_t>(index);
}

void WirelessConfig::SelectRate(int index) {
  if (index >= 0 && index <= kHighestRate) settings_.rate = static_cast<std::uint8_t>(index);
}

void WirelessConfig::SelectPower(int index) {
  if (index >= 0 && index <= kHighestPower) settings_.power = static_cast<std::uint8_t>(index);
}

void WirelessConfig::SendDeviceId() { Send(hard_command::kWirelessDeviceId, settings_.deviceId); }
void WirelessConfig::SendChannel() { Send(hard_command::kWirelessChannel, settings_.channel); }
void WirelessConfig::SendRate() { Send(hard_command::kWirelessRate, settings_.rate); }
void WirelessConfig::SendPower() { Send(hard_command::kWirelessPower, settings_.power); }
void WirelessConfig::UpdateChannel() { Send(hard_command::kWirelessUpdateChannel); }

void WirelessConfig::ReadCommand() {
  QueryAndWait();
  ReadAndShow();
}

void WirelessConfig::WriteAllCommand(const std::string& passwordText) {
  if (!status_.usbConnected.load()) {
    port_.Message(kNoBox, kInfoCaption);
    return;
  }
  if (!port_.Ask(kAskWriteAll, "")) return;
  WirelessSettings sent = settings_;
  sent.password = PasswordBytes(passwordText);
  const auto block = AllParametersBlock(sent);
  Send(hard_command::kWirelessWriteAll, 0, block.data(), block.size());
}

void WirelessConfig::SetPasswordCommand(const std::string& passwordText, const std::string& repeatText) {
  if (passwordText.size() < kPasswordDigits) {
    port_.Message(kPasswordTooShort, "");
    return;
  }
  if (passwordText != repeatText) {
    port_.Message(kPasswordsDiffer, "");
    return;
  }
  const PairingPassword password = PasswordBytes(passwordText);
  port_.Message(kRememberPassword + passwordText, "");
  Send(hard_command::kWirelessPassword, 0, password.data(), password.size());
}

void WirelessConfig::ReadPasswordCommand() {
  QueryAndWait();
  const auto reading = Fetch();
  if (!reading) return;
  settings_.password = reading->settings.password;
  const std::string text = PasswordText(settings_.password);
  // Compared as values: the text drops the leading zero of the factory password's "04" pair.
  if (settings_.password == PasswordBytes(kFactoryPairingPassword)) {
    port_.Message(kFactoryPasswordRead, "");
  } else {
    port_.Message(kPasswordRead + text, "");
  }
}

void WirelessConfig::FactoryResetCommand() {
  if (!port_.Ask(kAskFactoryReset, "")) return;
  Send(hard_command::kWirelessFactory);
  settings_ = FactorySettings(settings_.password);
}

}  // namespace tavir
