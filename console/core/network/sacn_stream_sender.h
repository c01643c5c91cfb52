#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "console/core/network/sacn_packets.h"

namespace tavir {

// While the levels stand still, a stream sends this many identical packets at the normal pace
// before it drops to keep-alives.
inline constexpr int kSacnIdenticalPacketsBeforeKeepAlive = 3;
// Keep-alive interval: the low end of the standard's 800-1000 ms, so a receiver's 2.5 s data-loss
// timeout still holds when two keep-alives in a row are lost.
inline constexpr std::uint32_t kSacnKeepAliveMs = 800;
// A stream ends with this many packets flagged "stream terminated", so one lost packet does not
// leave receivers waiting for the timeout.
inline constexpr int kSacnTerminationPackets = 3;

// One universe's sACN stream as a decision: asked each pass with the time and the levels, it says
// whether a packet is due and builds it with the stream's next sequence number. It paces changing
// levels at the send interval, repeats still levels three times and then sends a keep-alive every
// 800 ms, and after Terminate() sends the last levels three times flagged as terminated: the first on
// the next poll, the others one per interval. It keeps no clock of its own: `nowMs` is any monotonic
// millisecond count.
class SacnStreamSender {
 public:
  SacnStreamSender(std::uint16_t universe, std::uint32_t sendIntervalMs);

  std::optional<sacn::DataPacket> Poll(std::uint64_t nowMs, const sacn::SourceIdentity& source,
                                       std::span<const std::uint8_t, sacn::kDmxChannels> levels);
  // Starts the end of the stream; a stream that never sent ends at once.
  void Terminate();
  // Terminated and every termination packet sent: Poll returns nothing any more.
  bool Finished() const { return terminating_ && terminationsLeft_ == 0; }
  std::uint16_t universe() const { return universe_; }

 private:
  sacn::DataPacket Build(std::uint64_t nowMs, const sacn::SourceIdentity& source, bool terminated);

  std::uint16_t universe_;
  std::uint32_t sendIntervalMs_;
  std::uint8_t nextSequence_ = 0;
  bool sentAny_ = false;
  std::uint64_t lastSendMs_ = 0;
  std::array<std::uint8_t, sacn::kDmxChannels> lastLevels_{};
  // Packets sent in a row with lastLevels_, the first one (the change) included.
  int identicalSent_ = 0;
  bool terminating_ = false;
  int terminationsLeft_ = 0;
};

}  // namespace tavir
