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
// The IPv4 addresses of the system's adapters in the system's order, at most kMaxAdapters.
std::vector<NetAdapter> ListIpv4Adapters();

}  // namespace tavir
