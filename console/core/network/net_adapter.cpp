#include "console/core/network/net_adapter.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace tavir {

std::string DottedAddress(std::uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xFF) + "." +
         std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::optional<std::uint32_t> ParseDottedAddress(const std::string& text) {
  in_addr parsed{};
  if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return std::nullopt;
  return ntohl(parsed.s_addr);
}

NetAdapter MakeAdapter(std::uint32_t address, std::uint32_t netmask, const std::string& name) {
  return NetAdapter{address, address | ~netmask, name, "[" + DottedAddress(address) + "]" + name};
}

std::vector<LocalIpv4Address> ListLocalIpv4Addresses() {
  std::vector<LocalIpv4Address> addresses;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return addresses;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    const auto* mask = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask);
    // A labelled address ("eth0:1") belongs to the interface before the colon.
    const std::string name = entry->ifa_name;
    const std::string interface = name.substr(0, name.find(':'));
    addresses.push_back(LocalIpv4Address{
        ntohl(address->sin_addr.s_addr), mask != nullptr ? ntohl(mask->sin_addr.s_addr) : 0xFFFFFFFFu, name,
        ::if_nametoindex(interface.c_str()), (entry->ifa_flags & IFF_LOOPBACK) != 0,
        (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_RUNNING) != 0});
  }
  ::freeifaddrs(list);
  return addresses;
}

std::vector<NetAdapter> AdaptersAmong(const std::vector<LocalIpv4Address>& addresses) {
  std::vector<NetAdapter> adapters;
  for (const LocalIpv4Address& a : addresses) {
    if (a.loopback || !a.up) continue;
    if (adapters.size() == kMaxAdapters) break;
    adapters.push_back(MakeAdapter(a.address, a.netmask, a.name));
  }
  return adapters;
}

std::vector<NetAdapter> ListIpv4Adapters() {
  return AdaptersAmong(ListLocalIpv4Addresses());
}

}  // namespace tavir
