#include "console/core/network/net_settings.h"

#include <algorithm>

namespace tavir {
namespace {

constexpr std::uint8_t kNetHighBit = 0x80;

// The adapter whose display text is the stored one, else the first with an address.
int ChooseAdapter(const std::vector<NetAdapter>& adapters, const std::string& stored) {
  const auto byText = std::find_if(adapters.begin(), adapters.end(),
                                   [&](const NetAdapter& a) { return a.displayText == stored; });
  if (byText != adapters.end()) return static_cast<int>(byText - adapters.begin());
  const auto withAddress =
      std::find_if(adapters.begin(), adapters.end(), [](const NetAdapter& a) { return a.address != 0; });
  if (withAddress != adapters.end()) return static_cast<int>(withAddress - adapters.begin());
  return -1;
}

std::uint8_t BelowOrZero(int value, int limit) {
  const auto byte = static_cast<std::uint8_t>(value);
  return byte < limit ? byte : 0;
}

}  // namespace

int SendIntervalOrDefault(int ms) {
  return ms >= kLowestSendInterval && ms <= kHighestSendInterval ? ms : kDefaultSendInterval;
}

NetAdapter NetSettings::SelectedAdapter() const {
  const int index = selectedAdapter.load();
  if (index < 0 || static_cast<std::size_t>(index) >= adapterList.size()) return {};
  return adapterList[static_cast<std::size_t>(index)];
}

void LoadNetSettings(const ProfileFile& file, std::vector<NetAdapter> adapters, NetSettings& settings) {
  auto flag = [&](const char* key) { return file.ReadInt(kNetSection, key, 0) != 0; };
  settings.enabled = flag(kNetEnabledKey);
  settings.sendArtNet = flag(kSendArtNetKey);
  settings.receiveArtNet = flag(kReceiveArtNetKey);
  if (adapters.size() > kMaxAdapters) adapters.resize(kMaxAdapters);
  settings.selectedAdapter = ChooseAdapter(adapters, file.ReadString(kNetSection, kAdapterKey, ""));
  settings.adapterList = std::move(adapters);
  // Without a usable address the DMX goes to the chosen adapter's own broadcast address.
  settings.destination = ParseDottedAddress(file.ReadString(kNetSection, kDestinationKey, ""))
                             .value_or(settings.SelectedAdapter().broadcast);
  const auto net = static_cast<std::uint8_t>(file.ReadInt(kNetSection, kNetKey, 0));
  settings.net = (net & kNetHighBit) != 0 ? 0 : net;
  settings.subNet = BelowOrZero(file.ReadInt(kNetSection, kSubNetKey, 0), kHighestSubNetOrUniverse + 1);
  settings.universe = BelowOrZero(file.ReadInt(kNetSection, kUniverseKey, 0), kHighestSubNetOrUniverse + 1);
  settings.sendInterval =
      SendIntervalOrDefault(file.ReadInt(kNetSection, kSendIntervalKey, kDefaultSendInterval));
}

Status SaveNetSettings(const NetSettings& settings, ProfileFile& file) {
  const std::pair<const char*, std::string> values[] = {
      {kNetEnabledKey, std::to_string(settings.enabled.load() ? 1 : 0)},
      {kSendArtNetKey, std::to_string(settings.sendArtNet.load() ? 1 : 0)},
      {kReceiveArtNetKey, std::to_string(settings.receiveArtNet.load() ? 1 : 0)},
      {kAdapterKey, settings.SelectedAdapter().displayText},
      {kDestinationKey, DottedAddress(settings.destination.load())},
      {kNetKey, std::to_string(settings.net.load())},
      {kSubNetKey, std::to_string(settings.subNet.load())},
      {kUniverseKey, std::to_string(settings.universe.load())},
      {kSendIntervalKey, std::to_string(settings.sendInterval.load())},
  };
  for (const auto& [key, value] : values) {
    if (Status written = file.WriteString(kNetSection, key, value); !written) return written;
  }
  return Status::Ok();
}

}  // namespace tavir
