#pragma once

#include <string>
#include <utility>

#include "console/core/network/udp_net_transport.h"
#include "tests/console/core/network/net_namespaces.h"

namespace tavir::testing {

// Opens the engine's real UDP sockets inside a network namespace.
class NamespacedTransport : public NetTransport {
 public:
  explicit NamespacedTransport(std::string name) : name_(std::move(name)) {}
  NetSockets Open(const NetAdapter& adapter) override {
    NetSockets sockets;
    NetNamespaces::RunIn(name_, [&] { sockets = real_.Open(adapter); });
    return sockets;
  }

 private:
  std::string name_;
  UdpNetTransport real_;
};

}  // namespace tavir::testing
