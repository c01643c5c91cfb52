#pragma once

#include "console/core/network/net_transport.h"

namespace tavir {

// The engine's real sockets: a sender bound to the chosen adapter's address and port 5464 (all
// packets leave from there, broadcasts and multicast by that adapter), and receivers on every local
// address for Art-Net (6454), TAVIR-Net (6858) and sACN (5568, which joins its groups on the
// adapter), shared with other programs; their filter takes only what
// arrived on the adapter's interface and was not sent from this machine's port 5464. Nothing
// needs administrator rights.
class UdpNetTransport final : public NetTransport {
 public:
  // A few MiB, so a busy network does not overflow the socket between two receive steps.
  static constexpr int kReceiveBuffer = 8 * 1024 * 1024;

  std::vector<NetAdapter> Adapters() override { return ListIpv4Adapters(); }
  NetSockets Open(const NetAdapter& adapter) override;
};

}  // namespace tavir
