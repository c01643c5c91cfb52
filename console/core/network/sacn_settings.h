#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/profile_file.h"
#include "common/result.h"
#include "console/core/network/sacn_packets.h"

namespace tavir {

// Section and keys of the sACN settings in "Setting.ini".
inline constexpr char kSacnSection[] = "SACN";
inline constexpr char kSacnCidKey[] = "CID";
inline constexpr char kSacnSourceNameKey[] = "SOURCE_NAME";
inline constexpr char kSacnPriorityKey[] = "PRIORITY";
inline constexpr char kSacnFirstUniverseKey[] = "UNIVERSE1";
inline constexpr char kSacnSecondUniverseKey[] = "UNIVERSE2";
inline constexpr char kSacnSendKey[] = "SEND_EN";
inline constexpr char kSacnReceiveKey[] = "RECV_EN";
inline constexpr char kSacnMulticastKey[] = "MULTICAST_EN";
inline constexpr char kSacnDestinationKey[] = "TO_IPADDR";
inline constexpr char kSacnTtlKey[] = "TTL";
inline constexpr char kSacnPreviewKey[] = "PREVIEW_EN";

inline constexpr char kSacnDefaultSourceName[] = "TAVIR";
inline constexpr std::uint16_t kSacnDefaultFirstUniverse = 1;
inline constexpr std::uint16_t kSacnDefaultSecondUniverse = 2;
// Multicast stays on the local network unless the operator raises it for a routed one.
inline constexpr int kSacnDefaultTtl = 1;
inline constexpr int kSacnHighestTtl = 255;

// The console as a sACN source and receiver. A plain value: the engine takes a copy when the
// settings change.
struct SacnSettings {
  sacn::Cid cid;
  std::string sourceName = kSacnDefaultSourceName;
  std::uint8_t priority = sacn::kDefaultPriority;
  // sACN universes of console universes 0 and 1.
  std::uint16_t firstUniverse = kSacnDefaultFirstUniverse;
  std::uint16_t secondUniverse = kSacnDefaultSecondUniverse;
  bool send = false;
  bool receive = false;
  // Multicast to each universe's group, or unicast to `destination`.
  bool multicast = true;
  std::uint32_t destination = 0;  // host order; 0 when none is set
  int ttl = kSacnDefaultTtl;
  // Take preview packets (meant for visualisers) like live ones.
  bool acceptPreview = false;
};

// Reads section "SACN": values out of range fall back to their defaults and a long source name is
// cut to what a packet holds. A missing or malformed CID is replaced by `newCid()`, which is stored
// at once when sending is on, so a sending console keeps one CID; the result is that write's.
Status LoadSacnSettings(ProfileFile& file, SacnSettings& settings,
                        const std::function<sacn::Cid()>& newCid = sacn::NewRandomCid);
// Writes every key of section "SACN".
Status SaveSacnSettings(const SacnSettings& settings, ProfileFile& file);

}  // namespace tavir
