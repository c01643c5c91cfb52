#pragma once

#include <string>
#include <vector>

#include "console/core/network/net_engine.h"
#include "tests/console/core/network/fake_net_transport.h"
#include "tests/console/core/network/kept_show.h"

namespace tavir::testing {

// Addresses the engine is configured with. Its sockets here are fakes (FakeNetTransport): nothing is
// sent or received outside this process, whatever the addresses.
inline constexpr std::uint32_t kAdapterAddress = 0x0A000001;  // 10.0.0.1/24
inline constexpr std::uint32_t kAdapterBroadcast = 0x0A0000FF;
inline constexpr std::uint32_t kDestination = 0x0A000063;  // 10.0.0.99

// The engine on fake sockets and the playback rig's hand-driven clock; the test thread runs the
// engine's steps.
struct NetRig : KeptShowRig {
  NetSettings settings;
  FakeNetTransport transport;
  NetEngine net{settings, NetEngineLinks{*show, modes, status, device, engine}, transport, clock};
  std::vector<std::string> failures;

  NetRig() {
    settings.adapterList = {MakeAdapter(kAdapterAddress, 0xFFFFFF00, "veth0")};
    settings.selectedAdapter = 0;
    settings.destination = kDestination;
    settings.enabled = true;
    transport.timeSource = [this] { return clock.now(); };
    net.SetClock([this] { return clock.now(); });
    net.SetEvents(&events);
    net.SetOpenFailedHook([this](const std::string& text) { failures.push_back(text); });
    status.knownModel = false;
    show->universeCount = 2;
  }

  void Open() {
    ASSERT_TRUE(net.WaitUntilEnabled());
    net.OpenAndAnnounce();
  }
  void Passes(int count) {
    for (int i = 0; i < count; ++i) net.Pass();
  }
  void RunUntil(std::uint64_t ms) {
    while (clock.now() < ms) net.Pass();
  }
  void FillOutput(std::size_t universe, std::uint8_t level) { show->outputUniverses()[universe].fill(level); }
  // A USB box in output mode, sending or receiving Art-Net.
  void UsbOutput(bool send, bool receive) {
    status.usbConnected = true;
    settings.sendArtNet = send;
    settings.receiveArtNet = receive;
  }
};

}  // namespace tavir::testing
