#pragma once

#include <string>
#include <utility>

#include "console/core/network/net_settings.h"
#include "console/core/network/udp_net_transport.h"
#include "tests/console/core/network/net_namespaces.h"

namespace tavir::testing {

// Opens the engine's real UDP sockets inside a network namespace.
class NamespacedTransport : public NetTransport {
 public:
  explicit NamespacedTransport(std::string name) : name_(std::move(name)) {}
  std::vector<NetAdapter> Adapters() override {
    std::vector<NetAdapter> adapters;
    NetNamespaces::RunIn(name_, [&] { adapters = real_.Adapters(); });
    return adapters;
  }
  NetSockets Open(const NetAdapter& adapter) override {
    NetSockets sockets;
    NetNamespaces::RunIn(name_, [&] { sockets = real_.Open(adapter); });
    return sockets;
  }

 private:
  std::string name_;
  UdpNetTransport real_;
};

// Network settings for an engine in namespace A: switched on, on its adapter there, sending to B.
inline void OnNamespaceA(NetSettings& settings, const NetNamespaces& spaces, int subnet) {
  settings.adapterList = {
      MakeAdapter(NetNamespaces::AddressA(subnet), NetNamespaces::kNetmask, spaces.vethA())};
  settings.selectedAdapter = 0;
  settings.destination = NetNamespaces::AddressB(subnet);
  settings.enabled = true;
}

}  // namespace tavir::testing
