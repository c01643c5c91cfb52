#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavir {

// One IPv4 address of a network adapter, as the settings dialog lists it. Addresses are in host
// byte order.
struct NetAdapter {
  std::uint32_t address = 0;
  // Where this adapter's broadcasts go: its directed broadcast address, so they leave by this
  // adapter and not by the default route.
  std::uint32_t broadcast = 0;
  std::string name;
  // "[" + address + "]" + adapter name; "SEL_NETCARD" stores it.
  std::string displayText;
};

inline constexpr std::size_t kMaxAdapters = 10;

// "a.b.c.d" of a host-order address.
std::string DottedAddress(std::uint32_t address);
// A host-order address from "a.b.c.d"; nothing for anything else.
std::optional<std::uint32_t> ParseDottedAddress(const std::string& text);

NetAdapter MakeAdapter(std::uint32_t address, std::uint32_t netmask, const std::string& name);

// One IPv4 address of this machine, whatever the state of its interface.
struct LocalIpv4Address {
  std::uint32_t address = 0;
  std::uint32_t netmask = 0;
  std::string name;
  unsigned interfaceIndex = 0;  // 0 when the system does not know the interface
  bool loopback = false;
  // Switched on and connected: only then does anything leave or arrive by it.
  bool up = false;
};

// Every IPv4 address of this machine in the system's order, loopback and down interfaces included.
std::vector<LocalIpv4Address> ListLocalIpv4Addresses();
// The network adapters among `addresses`: neither loopback nor down, at most kMaxAdapters.
std::vector<NetAdapter> AdaptersAmong(const std::vector<LocalIpv4Address>& addresses);
// The adapters the console offers: AdaptersAmong the system's addresses now.
std::vector<NetAdapter> ListIpv4Adapters();

}  // namespace tavir
