#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "console/core/network/net_engine_links.h"
#include "console/core/network/net_transport.h"
#include "console/core/network/received_levels.h"
#include "console/core/network/sacn_receiver.h"
#include "console/core/network/sacn_sender.h"
#include "console/core/network/sacn_settings.h"

namespace tavir {

// The console's sACN on the net engine's sockets, one step per engine pass: sends output universes
// 0 and 1 as the chosen sACN universes (to their multicast groups or to the unicast destination),
// and takes the chosen universes from the sACN socket into output universes 0 and 1 the way
// received Art-Net goes. New settings take effect on the next step: a stream whose settings changed
// ends with its termination packets before the new one starts, so receivers never see two streams
// of one CID on a universe; the groups are left and joined again.
class SacnLink {
 public:
  explicit SacnLink(NetEngineLinks links) : links_(links), received_(links) {}

  void SetEvents(ConsoleEvents* events) { received_.SetEvents(events); }
  // The sockets of this run: packets leave by `sender`, arrive on `receiver`, and groups are joined
  // on the adapter with address `adapterAddress`.
  void Attach(NetSocket& sender, NetSocket& receiver, std::uint32_t adapterAddress);
  void Configure(const SacnSettings& settings) { settings_ = settings; }
  // One pass at `nowMs`; `active` false (the network switched off, the engine stopping) ends the
  // streams and leaves the groups.
  void Step(std::uint64_t nowMs, bool active, std::uint32_t sendIntervalMs);
  // A stream is running or still sending its termination packets.
  bool Sending() const { return sending_.has_value(); }
  // Sending or receiving: the engine then steps often.
  bool Active() const { return sending_.has_value() || receiving_.has_value(); }

  // For the settings dialog; any thread.
  std::vector<SacnSourceInfo> Sources() const;
  SacnReceiveCounters Counters() const;

 private:
  struct Outgoing {
    SacnSender sender;
    SacnSettings settings;
    std::uint32_t sendIntervalMs;
  };

  void SendStep(std::uint64_t nowMs, bool active, std::uint32_t sendIntervalMs);
  void ReceiveStep(std::uint64_t nowMs, bool active);
  void StartReceiving();
  void StopReceiving();
  void Emit(const SacnSettings& settings, std::uint16_t universe, std::span<const std::uint8_t> packet);
  void Publish(std::uint64_t nowMs, bool now);

  NetEngineLinks links_;
  ReceivedLevels received_;
  NetSocket* sender_ = nullptr;
  NetSocket* receiver_ = nullptr;
  std::uint32_t adapterAddress_ = 0;
  SacnSettings settings_;
  std::optional<Outgoing> sending_;
  std::array<SacnSender::Levels, kSceneUniverses> levels_{};
  // The receiver and the settings it was made for.
  std::optional<SacnReceiver> receiving_;
  SacnSettings receivingWith_;
  std::vector<std::uint32_t> joined_;
  std::optional<std::uint64_t> lastPublishMs_;
  mutable std::mutex publishedMutex_;
  std::vector<SacnSourceInfo> sources_;
  SacnReceiveCounters counters_;
};

}  // namespace tavir
