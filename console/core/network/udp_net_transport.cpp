#include "console/core/network/udp_net_transport.h"

#include "console/core/network/art_net_packets.h"
#include "console/core/network/sacn_packets.h"
#include "console/core/network/tavir_net_packets.h"
#include "console/core/network/udp_socket.h"

namespace tavir {

NetSockets UdpNetTransport::Open(const NetAdapter& adapter) {
  NetSockets sockets;
  auto keep = [&](Result<std::unique_ptr<UdpSocket>> opened, std::unique_ptr<NetSocket>& slot) {
    if (opened) {
      slot = std::move(opened).value();
    } else if (sockets.error.empty()) {
      sockets.error = opened.error().message;
    }
  };
  keep(UdpSocket::Open({adapter.address, kNetSourcePort, true, true, 0}), sockets.sender);
  keep(UdpSocket::Open({0, artnet::kPort, true, false, kReceiveBuffer}), sockets.artNet);
  keep(UdpSocket::Open({0, tavirnet::kPort, true, false, 0}), sockets.tavirNet);
  if (auto sacn = UdpSocket::Open({0, sacn::kPort, true, false, kReceiveBuffer})) {
    sockets.sacn = std::move(sacn).value();
  } else {
    sockets.sacnError = sacn.error().message;
  }
  for (const LocalIpv4Address& local : ListLocalIpv4Addresses()) {
    if (local.address == adapter.address) sockets.filter.adapterInterface = local.interfaceIndex;
    sockets.filter.ownAddresses.push_back(local.address);
  }
  return sockets;
}

}  // namespace tavir
