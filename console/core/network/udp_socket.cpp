#include "console/core/network/udp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tavir {
namespace {

sockaddr_in ToSockaddr(NetEndpoint endpoint) {
  sockaddr_in out{};
  out.sin_family = AF_INET;
  out.sin_addr.s_addr = htonl(endpoint.address);
  out.sin_port = htons(endpoint.port);
  return out;
}

Error PortError(std::uint16_t port, const char* step, int error) {
  return Error{"UDP端口" + std::to_string(port) + "无法打开（" + step + ": " + std::strerror(error) + "）！"};
}

void SetFlag(int fd, int level, int option) {
  const int on = 1;
  (void)::setsockopt(fd, level, option, &on, sizeof on);
}

// Room for the IP_PKTINFO message of one datagram.
struct ArrivalControl {
  alignas(cmsghdr) unsigned char bytes[CMSG_SPACE(sizeof(in_pktinfo))];
};

unsigned ArrivalInterface(msghdr& message) {
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO) continue;
    in_pktinfo info{};
    std::memcpy(&info, CMSG_DATA(c), sizeof info);
    return static_cast<unsigned>(info.ipi_ifindex);
  }
  return 0;
}

}  // namespace

Result<std::unique_ptr<UdpSocket>> UdpSocket::Open(const UdpBinding& binding) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return PortError(binding.port, "socket", errno);
  std::unique_ptr<UdpSocket> socket(new UdpSocket(fd));
  if (binding.shareAddress) SetFlag(fd, SOL_SOCKET, SO_REUSEADDR);
  if (binding.broadcast) SetFlag(fd, SOL_SOCKET, SO_BROADCAST);
  // Each datagram then says which interface it arrived on.
  SetFlag(fd, IPPROTO_IP, IP_PKTINFO);
  if (binding.receiveBuffer > 0) {
    // The forced form passes the system's cap when the process may; the plain one otherwise.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &binding.receiveBuffer, sizeof binding.receiveBuffer) !=
        0) {
      (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &binding.receiveBuffer, sizeof binding.receiveBuffer);
    }
  }
  if (binding.address != 0) {
    // Multicast would otherwise leave by the default route, whatever adapter the socket is bound to.
    in_addr out{htonl(binding.address)};
    (void)::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out);
  }
  const sockaddr_in local = ToSockaddr({binding.address, binding.port});
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    return PortError(binding.port, "bind", errno);
  }
  return socket;
}

UdpSocket::UdpSocket(int fd) : fd_(fd), buffers_(kBatch * kDatagramCapacity) {}

UdpSocket::~UdpSocket() {
  ::close(fd_);
}

void UdpSocket::SendTo(NetEndpoint to, std::span<const std::uint8_t> bytes) {
  const sockaddr_in target = ToSockaddr(to);
  (void)::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target),
                 sizeof target);
}

std::size_t UdpSocket::Drain(const Handler& handle) {
  std::array<mmsghdr, kBatch> messages{};
  std::array<iovec, kBatch> vectors{};
  std::array<sockaddr_in, kBatch> sources{};
  std::array<ArrivalControl, kBatch> controls{};
  std::size_t total = 0;
  for (;;) {
    for (std::size_t i = 0; i < kBatch; ++i) {
      vectors[i] = iovec{buffers_.data() + i * kDatagramCapacity, kDatagramCapacity};
      messages[i].msg_hdr = msghdr{};
      messages[i].msg_hdr.msg_iov = &vectors[i];
      messages[i].msg_hdr.msg_iovlen = 1;
      messages[i].msg_hdr.msg_name = &sources[i];
      messages[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
      messages[i].msg_hdr.msg_control = controls[i].bytes;
      messages[i].msg_hdr.msg_controllen = sizeof controls[i].bytes;
    }
    const int got = ::recvmmsg(fd_, messages.data(), kBatch, MSG_DONTWAIT, nullptr);
    if (got <= 0) return total;
    for (int i = 0; i < got; ++i) {
      const auto index = static_cast<std::size_t>(i);
      const std::size_t length = std::min<std::size_t>(messages[index].msg_len, kDatagramCapacity);
      const NetEndpoint from{ntohl(sources[index].sin_addr.s_addr), ntohs(sources[index].sin_port)};
      handle(Datagram{from,
                      std::span<const std::uint8_t>(buffers_.data() + index * kDatagramCapacity, length),
                      ArrivalInterface(messages[index].msg_hdr)});
    }
    total += static_cast<std::size_t>(got);
    if (static_cast<std::size_t>(got) < kBatch) return total;
  }
}

namespace {

ip_mreqn Membership(std::uint32_t group, std::uint32_t adapterAddress) {
  ip_mreqn request{};
  request.imr_multiaddr.s_addr = htonl(group);
  request.imr_address.s_addr = htonl(adapterAddress);
  return request;
}

}  // namespace

bool UdpSocket::JoinGroup(std::uint32_t group, std::uint32_t adapterAddress) {
  const ip_mreqn request = Membership(group, adapterAddress);
  return ::setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0;
}

void UdpSocket::LeaveGroup(std::uint32_t group, std::uint32_t adapterAddress) {
  const ip_mreqn request = Membership(group, adapterAddress);
  (void)::setsockopt(fd_, IPPROTO_IP, IP_DROP_MEMBERSHIP, &request, sizeof request);
}

void UdpSocket::SetMulticastTtl(int ttl) {
  (void)::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
}

bool UdpSocket::WaitReadable(int ms) const {
  pollfd entry{fd_, POLLIN, 0};
  return ::poll(&entry, 1, ms) > 0 && (entry.revents & POLLIN) != 0;
}

std::uint16_t UdpSocket::LocalPort() const {
  sockaddr_in local{};
  socklen_t size = sizeof local;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
  return ntohs(local.sin_port);
}

int UdpSocket::ReceiveBufferSize() const {
  int size = 0;
  socklen_t length = sizeof size;
  (void)::getsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, &length);
  return size;
}

}  // namespace tavir
