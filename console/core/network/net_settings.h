#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "common/profile_file.h"
#include "common/result.h"
#include "console/core/network/net_adapter.h"

namespace tavir {

// Section and keys of the network settings in "Setting.ini".
inline constexpr char kNetSection[] = "IPNET";
inline constexpr char kNetEnabledKey[] = "NET_EN";
inline constexpr char kSendArtNetKey[] = "USBLinkSend_EN";
inline constexpr char kReceiveArtNetKey[] = "LOCKRECARTNET_EN";
inline constexpr char kAdapterKey[] = "SEL_NETCARD";
inline constexpr char kDestinationKey[] = "TO_IPADDR";
inline constexpr char kNetKey[] = "NET";
inline constexpr char kSubNetKey[] = "SUBNET";
inline constexpr char kUniverseKey[] = "UNIVERSE";
inline constexpr char kSendIntervalKey[] = "SEND_FRQ";

inline constexpr int kLowestSendInterval = 20;
inline constexpr int kHighestSendInterval = 500;
inline constexpr int kDefaultSendInterval = 25;
inline constexpr int kHighestNet = 127;
inline constexpr int kHighestSubNetOrUniverse = 15;

// The sending interval rule: 20..500 ms, anything else becomes 25.
int SendIntervalOrDefault(int ms);

// The network settings. The window's thread changes the switches and the Art-Net address while the
// network engine reads them, so each is one atomic value; the adapter list is filled once at start,
// before the engine runs, and never changes.
struct NetSettings {
  std::atomic<bool> enabled{false};
  std::atomic<bool> sendArtNet{false};
  std::atomic<bool> receiveArtNet{false};
  // Index into adapterList; -1 when the system has no IPv4 adapter.
  std::atomic<int> selectedAdapter{-1};
  // Host order.
  std::atomic<std::uint32_t> destination{0};
  std::atomic<std::uint8_t> net{0};
  std::atomic<std::uint8_t> subNet{0};
  std::atomic<std::uint8_t> universe{0};
  std::atomic<int> sendInterval{kDefaultSendInterval};
  std::vector<NetAdapter> adapterList;

  // The chosen adapter, or an empty one (address 0) when there is none.
  NetAdapter SelectedAdapter() const;
};

// Reads section "IPNET" with its load rules into `settings`, over the adapters the system has now.
void LoadNetSettings(const ProfileFile& file, std::vector<NetAdapter> adapters, NetSettings& settings);
// Writes every key of section "IPNET".
Status SaveNetSettings(const NetSettings& settings, ProfileFile& file);

}  // namespace tavir
