/*
 * Runs a SimNetBox on one thread that listens on two UDP sockets at the TAVIR-Net port, one opened
 * with address 0 and one with options.address. Replies always leave through the second. Stop sets
 * the flag and joins; it may be called again, since the join and the fclose are both guarded.
 */
#include "sim/net_box_server.h"

#include <poll.h>

namespace tavir::sim {
namespace {

// The poll timeout, which bounds how long Stop waits for the loop to notice the flag.
constexpr int kStopCheckMs = 100;

Result<std::unique_ptr<UdpSocket>> OpenShared(std::uint32_t address) {
  return UdpSocket::Open({address, tavirnet::kPort, true, true, 1 << 20});
}

}  // namespace

Result<std::unique_ptr<NetBoxServer>> NetBoxServer::Start(const NetBoxOptions& options) {
  auto any = OpenShared(0);
  if (!any) return any.error();
  auto own = OpenShared(options.address);
  // If this fails, the first socket is released by its unique_ptr.
  if (!own) return own.error();
  std::FILE* dump = nullptr;
  if (!options.dumpPath.empty()) {
    dump = std::fopen(options.dumpPath.c_str(), "a");
    if (dump == nullptr) return Error{"cannot open the dump file " + options.dumpPath.string()};
  }
  std::unique_ptr<NetBoxServer> server(
      new NetBoxServer(std::move(any).value(), std::move(own).value(), dump));
  server->thread_ = std::thread([s = server.get()] { s->Loop(); });
  return server;
}

NetBoxServer::NetBoxServer(std::unique_ptr<UdpSocket> anyAddress, std::unique_ptr<UdpSocket> ownAddress,
                           std::FILE* dump)
    : anyAddress_(std::move(anyAddress)), ownAddress_(std::move(ownAddress)), dump_(dump) {}

NetBoxServer::~NetBoxServer() {
  Stop();
}

void NetBoxServer::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (dump_ != nullptr) {
    std::fclose(dump_);
    dump_ = nullptr;
  }
}

void NetBoxServer::Loop() {
  while (!stop_.load()) {
    pollfd both[] = {{anyAddress_->Descriptor(), POLLIN, 0}, {ownAddress_->Descriptor(), POLLIN, 0}};
    // On timeout or error the flag is checked again; after any wake both sockets are served,
    // whichever one fired.
    if (::poll(both, 2, kStopCheckMs) <= 0) continue;
    Serve(*anyAddress_);
    Serve(*ownAddress_);
  }
}

void NetBoxServer::Serve(UdpSocket& socket) {
  socket.Drain([&](const Datagram& datagram) {
    const SimNetBox::Taken taken = box_.Take(datagram.bytes);
    // The reply goes to the sender's address but always at the TAVIR-Net port, not the sender's
    // port.
    if (taken.reply) ownAddress_->SendTo({datagram.from.address, tavirnet::kPort}, *taken.reply);
    if (taken.dmxAddress && dump_ != nullptr) {
      const auto& levels = datagram.bytes.subspan(tavirnet::kDmxHeaderSize, tavirnet::kDmxChannels);
      // One line per DMX packet: net, SubUni, then every level in decimal, e.g. "0 1 255 0 ...".
      std::fprintf(dump_, "%u %u", static_cast<unsigned>(*taken.dmxAddress >> 8),
                   static_cast<unsigned>(*taken.dmxAddress & 0xFF));
      for (std::uint8_t level : levels) std::fprintf(dump_, " %u", static_cast<unsigned>(level));
      std::fputc('\n', dump_);
      std::fflush(dump_);
    }
  });
}

}  // namespace tavir::sim
