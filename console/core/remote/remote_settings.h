#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/profile_file.h"
#include "common/result.h"
#include "console/core/network/net_adapter.h"

namespace tavir {

// Section and keys of remote control in "Setting.ini". The access key is not among them: it is a
// secret and lives in a file of its own that only the user can read.
inline constexpr char kRemoteSection[] = "REMOTE";
inline constexpr char kRemoteHttpKey[] = "HTTP_EN";
inline constexpr char kRemoteHttpPortKey[] = "HTTP_PORT";
inline constexpr char kRemoteOscKey[] = "OSC_EN";
inline constexpr char kRemoteOscPortKey[] = "OSC_PORT";
inline constexpr char kRemoteAllowNetworkKey[] = "ALLOW_LAN";
inline constexpr char kRemoteOscSendersKey[] = "OSC_ALLOWED";
inline constexpr char kRemoteFaderLevelsKey[] = "SEND_LEVELS";

inline constexpr std::uint16_t kRemoteDefaultHttpPort = 8090;
inline constexpr std::uint16_t kRemoteDefaultOscPort = 9000;

// Remote control is off until the operator switches it on, and then listens on loopback only
// unless the local network is allowed.
struct RemoteSettings {
  bool http = false;
  std::uint16_t httpPort = kRemoteDefaultHttpPort;
  bool osc = false;
  std::uint16_t oscPort = kRemoteDefaultOscPort;
  bool allowNetwork = false;
  // IPv4 senders (host order) OSC takes from the network when allowNetwork is on; loopback is
  // always taken.
  std::vector<std::uint32_t> oscSenders;
  // Push the levels of the faders on display to WebSocket and OSC clients.
  bool faderLevels = false;

  bool operator==(const RemoteSettings&) const = default;
};

// Reads section "REMOTE": a port out of 1..65535 takes its default; senders that are not dotted
// IPv4 addresses are left out.
RemoteSettings LoadRemoteSettings(const ProfileFile& file);
Status SaveRemoteSettings(const RemoteSettings& settings, ProfileFile& file);

}  // namespace tavir
