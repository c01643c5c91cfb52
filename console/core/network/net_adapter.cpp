#include "console/core/network/net_adapter.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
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

std::vector<NetAdapter> ListIpv4Adapters() {
  std::vector<NetAdapter> adapters;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return adapters;
  for (const ifaddrs* entry = list; entry != nullptr && adapters.size() < kMaxAdapters;
       entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    const auto* mask = reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask);
    const std::uint32_t netmask = mask != nullptr ? ntohl(mask->sin_addr.s_addr) : 0xFFFFFFFFu;
    adapters.push_back(MakeAdapter(ntohl(address->sin_addr.s_addr), netmask, entry->ifa_name));
  }
  ::freeifaddrs(list);
  return adapters;
}

}  // namespace tavir
