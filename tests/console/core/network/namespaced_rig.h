#pragma once

#include <chrono>
#include <thread>

#include "console/core/network/net_engine.h"
#include "console/core/playback/periodic_clock.h"
#include "tests/console/core/network/namespaced_transport.h"
#include "tests/console/core/support/engine_rig.h"

namespace tavir::testing {

// The console's network engine on its own thread and real sockets in namespace A, on the adapter
// there, with the playback rig's show and status; what it passes to the USB box goes to the rig's
// recording box unless another is given.
struct NamespacedEngineRig : EngineRig {
  NetNamespaces spaces;
  NetSettings settings;
  NamespacedTransport transport{spaces.nameA()};
  WakeablePacer pacer;
  DmxDevice& box;
  NetEngine net{settings, NetEngineLinks{*show, modes, status, box, engine}, transport, pacer};

  explicit NamespacedEngineRig(int subnet, DmxDevice* otherBox = nullptr)
      : spaces(subnet), box(otherBox != nullptr ? *otherBox : device) {
    OnNamespaceA(settings, spaces, subnet);
    status.knownModel = false;
    net.SetEvents(&events);
  }
  ~NamespacedEngineRig() { net.Stop(); }

  // One output level, read under the show's lock as the engine writes it.
  std::uint8_t Output(std::size_t universe, std::size_t channel) {
    std::lock_guard lock(show->outputMutex);
    return show->outputUniverses()[universe][channel];
  }
};

// Waits, up to a bound that only a hang reaches, until `done` holds.
template <typename Fn>
bool Eventually(Fn done, int seconds = 20) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace tavir::testing
