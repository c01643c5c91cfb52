#include "console/core/network/net_transport.h"

#include <algorithm>

namespace tavir {

bool ReceiveFilter::Takes(const Datagram& datagram) const {
  if (adapterInterface == 0 || datagram.arrivedOn != adapterInterface) return false;
  return datagram.from.port != kNetSourcePort ||
         std::find(ownAddresses.begin(), ownAddresses.end(), datagram.from.address) == ownAddresses.end();
}

std::size_t FilteredSocket::Drain(const Handler& handle) {
  return socket_->Drain([&](const Datagram& datagram) {
    if (filter_.Takes(datagram)) handle(datagram);
  });
}

}  // namespace tavir
