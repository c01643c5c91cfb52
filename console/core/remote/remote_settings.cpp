#include "console/core/remote/remote_settings.h"

#include <sstream>

namespace tavir {
namespace {

std::uint16_t PortOrDefault(int stored, std::uint16_t fallback) {
  return stored > 0 && stored <= 65535 ? static_cast<std::uint16_t>(stored) : fallback;
}

std::vector<std::uint32_t> ParseSenders(const std::string& text) {
  std::vector<std::uint32_t> senders;
  std::istringstream list(text);
  std::string item;
  while (std::getline(list, item, ',')) {
    const auto first = item.find_first_not_of(' ');
    const auto last = item.find_last_not_of(' ');
    if (first == std::string::npos) continue;
    if (auto address = ParseDottedAddress(item.substr(first, last - first + 1))) senders.push_back(*address);
  }
  return senders;
}

std::string SendersText(const std::vector<std::uint32_t>& senders) {
  std::string text;
  for (std::uint32_t address : senders) {
    if (!text.empty()) text += ',';
    text += DottedAddress(address);
  }
  return text;
}

}  // namespace

RemoteSettings LoadRemoteSettings(const ProfileFile& file) {
  RemoteSettings settings;
  settings.http = file.ReadInt(kRemoteSection, kRemoteHttpKey, 0) != 0;
  settings.httpPort =
      PortOrDefault(file.ReadInt(kRemoteSection, kRemoteHttpPortKey, 0), kRemoteDefaultHttpPort);
  settings.osc = file.ReadInt(kRemoteSection, kRemoteOscKey, 0) != 0;
  settings.oscPort = PortOrDefault(file.ReadInt(kRemoteSection, kRemoteOscPortKey, 0), kRemoteDefaultOscPort);
  settings.allowNetwork = file.ReadInt(kRemoteSection, kRemoteAllowNetworkKey, 0) != 0;
  settings.oscSenders = ParseSenders(file.ReadString(kRemoteSection, kRemoteOscSendersKey, ""));
  settings.faderLevels = file.ReadInt(kRemoteSection, kRemoteFaderLevelsKey, 0) != 0;
  return settings;
}

Status SaveRemoteSettings(const RemoteSettings& settings, ProfileFile& file) {
  const std::pair<const char*, std::string> values[] = {
      {kRemoteHttpKey, settings.http ? "1" : "0"},
      {kRemoteHttpPortKey, std::to_string(settings.httpPort)},
      {kRemoteOscKey, settings.osc ? "1" : "0"},
      {kRemoteOscPortKey, std::to_string(settings.oscPort)},
      {kRemoteAllowNetworkKey, settings.allowNetwork ? "1" : "0"},
      {kRemoteOscSendersKey, SendersText(settings.oscSenders)},
      {kRemoteFaderLevelsKey, settings.faderLevels ? "1" : "0"}};
  for (const auto& [key, value] : values) {
    if (Status written = file.WriteString(kRemoteSection, key, value); !written) return written;
  }
  return Status::Ok();
}

}  // namespace tavir
