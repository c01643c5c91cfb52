#include "console/core/network/sacn_settings.h"

#include <charconv>
#include <optional>
#include <utility>

#include "console/core/network/net_adapter.h"

namespace tavir {
namespace {

// The whole value as a decimal number: "x" or "12x" are not numbers here, so they fall back to the
// default instead of reading as 0 or 12.
std::optional<int> WholeNumber(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

template <typename T>
T InRangeOr(std::optional<int> value, int lowest, int highest, T fallback) {
  return value && *value >= lowest && *value <= highest ? static_cast<T>(*value) : fallback;
}

std::string Flag(bool on) {
  return on ? "1" : "0";
}

}  // namespace

Status LoadSacnSettings(ProfileFile& file, SacnSettings& settings, const std::function<sacn::Cid()>& newCid) {
  auto number = [&](const char* key) { return WholeNumber(file.ReadString(kSacnSection, key, "")); };
  auto flag = [&](const char* key, bool fallback) { return InRangeOr(number(key), 0, 1, fallback); };
  const std::string name{sacn::CutSourceName(file.ReadString(kSacnSection, kSacnSourceNameKey, ""))};
  settings.sourceName = name.empty() ? kSacnDefaultSourceName : name;
  settings.priority =
      InRangeOr<std::uint8_t>(number(kSacnPriorityKey), 0, sacn::kHighestPriority, sacn::kDefaultPriority);
  settings.firstUniverse = InRangeOr(number(kSacnFirstUniverseKey), sacn::kLowestUniverse,
                                     sacn::kHighestUniverse, kSacnDefaultFirstUniverse);
  settings.secondUniverse = InRangeOr(number(kSacnSecondUniverseKey), sacn::kLowestUniverse,
                                      sacn::kHighestUniverse, kSacnDefaultSecondUniverse);
  settings.send = flag(kSacnSendKey, false);
  settings.receive = flag(kSacnReceiveKey, false);
  settings.multicast = flag(kSacnMulticastKey, true);
  settings.destination =
      ParseDottedAddress(file.ReadString(kSacnSection, kSacnDestinationKey, "")).value_or(0);
  settings.ttl = InRangeOr(number(kSacnTtlKey), 1, kSacnHighestTtl, kSacnDefaultTtl);
  settings.acceptPreview = flag(kSacnPreviewKey, false);
  if (const auto stored = sacn::ParseCid(file.ReadString(kSacnSection, kSacnCidKey, ""))) {
    settings.cid = *stored;
    return Status::Ok();
  }
  settings.cid = newCid();
  // Starting the console writes no setting: the CID is stored once the console sends sACN, and
  // kept from then on (saving the sACN settings stores it too).
  if (!settings.send) return Status::Ok();
  return file.WriteString(kSacnSection, kSacnCidKey, sacn::CidText(settings.cid));
}

Status SaveSacnSettings(const SacnSettings& settings, ProfileFile& file) {
  const std::pair<const char*, std::string> values[] = {
      {kSacnCidKey, sacn::CidText(settings.cid)},
      {kSacnSourceNameKey, settings.sourceName},
      {kSacnPriorityKey, std::to_string(settings.priority)},
      {kSacnFirstUniverseKey, std::to_string(settings.firstUniverse)},
      {kSacnSecondUniverseKey, std::to_string(settings.secondUniverse)},
      {kSacnSendKey, Flag(settings.send)},
      {kSacnReceiveKey, Flag(settings.receive)},
      {kSacnMulticastKey, Flag(settings.multicast)},
      {kSacnDestinationKey, settings.destination != 0 ? DottedAddress(settings.destination) : ""},
      {kSacnTtlKey, std::to_string(settings.ttl)},
      {kSacnPreviewKey, Flag(settings.acceptPreview)},
  };
  for (const auto& [key, value] : values) {
    if (Status written = file.WriteString(kSacnSection, key, value); !written) return written;
  }
  return Status::Ok();
}

}  // namespace tavir
