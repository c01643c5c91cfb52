#include "console/core/network/udp_socket.h"

#include <gtest/gtest.h>
#include <net/if.h>

#include <vector>

#include "console/core/network/udp_net_transport.h"

namespace tavir {
namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

std::unique_ptr<UdpSocket> OpenOnLoopback() {
  auto opened = UdpSocket::Open({kLoopback, 0, false, false, 1 << 20});
  EXPECT_TRUE(opened) << (opened ? "" : opened.error().message);
  return opened ? std::move(opened).value() : nullptr;
}

TEST(UdpSocket, DrainReadsEveryWaitingDatagramWithItsSource) {
  auto receiver = OpenOnLoopback();
  auto sender = OpenOnLoopback();
  ASSERT_TRUE(receiver && sender);
  const NetEndpoint to{kLoopback, receiver->LocalPort()};
  constexpr int kCount = 150;  // more than one batch
  for (int i = 0; i < kCount; ++i) {
    const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(1 + i), static_cast<std::uint8_t>(i));
    sender->SendTo(to, bytes);
  }
  ASSERT_TRUE(receiver->WaitReadable(1000));
  std::vector<std::vector<std::uint8_t>> got;
  while (got.size() < kCount && receiver->WaitReadable(1000)) {
    receiver->Drain([&](const Datagram& d) {
      EXPECT_EQ(d.from, (NetEndpoint{kLoopback, sender->LocalPort()}));
      got.emplace_back(d.bytes.begin(), d.bytes.end());
    });
  }
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(got[static_cast<std::size_t>(i)].size(), static_cast<std::size_t>(1 + i));
    EXPECT_EQ(got[static_cast<std::size_t>(i)].front(), static_cast<std::uint8_t>(i));
  }
  EXPECT_EQ(receiver->Drain([](const Datagram&) {}), 0u) << "nothing left, and no blocking";
}

TEST(UdpSocket, DatagramSaysWhichInterfaceItArrivedOn) {
  auto receiver = OpenOnLoopback();
  auto sender = OpenOnLoopback();
  ASSERT_TRUE(receiver && sender);
  sender->SendTo({kLoopback, receiver->LocalPort()}, std::vector<std::uint8_t>{1});
  ASSERT_TRUE(receiver->WaitReadable(1000));
  unsigned arrivedOn = 0;
  receiver->Drain([&](const Datagram& d) { arrivedOn = d.arrivedOn; });
  EXPECT_EQ(arrivedOn, ::if_nametoindex("lo"));
}

TEST(UdpSocket, OversizedDatagramIsCutToTheBuffer) {
  auto receiver = OpenOnLoopback();
  auto sender = OpenOnLoopback();
  ASSERT_TRUE(receiver && sender);
  sender->SendTo({kLoopback, receiver->LocalPort()}, std::vector<std::uint8_t>(9000, 1));
  ASSERT_TRUE(receiver->WaitReadable(1000));
  std::size_t size = 0;
  receiver->Drain([&](const Datagram& d) { size = d.bytes.size(); });
  EXPECT_EQ(size, 2048u);
}

TEST(UdpSocket, PortInUseWithoutSharingNamesThePortAndTheReason) {
  auto first = UdpSocket::Open({kLoopback, 0, false, false, 0});
  ASSERT_TRUE(first);
  const std::uint16_t port = first.value()->LocalPort();
  auto second = UdpSocket::Open({kLoopback, port, false, false, 0});
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message,
            "UDP端口" + std::to_string(port) + "无法打开（bind: Address already in use）！");
}

TEST(UdpSocket, SharedPortsCanBeBoundTwice) {
  auto first = UdpSocket::Open({kLoopback, 0, true, false, 0});
  ASSERT_TRUE(first);
  auto second = UdpSocket::Open({kLoopback, first.value()->LocalPort(), true, false, 0});
  EXPECT_TRUE(second) << "another Art-Net program may share the port";
}

}  // namespace
}  // namespace tavir
