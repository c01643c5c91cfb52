#include "console/core/network/sacn_stream_sender.h"

#include <algorithm>

namespace tavir {

SacnStreamSender::SacnStreamSender(std::uint16_t universe, std::uint32_t sendIntervalMs)
    : universe_(universe), sendIntervalMs_(sendIntervalMs) {}

std::optional<sacn::DataPacket> SacnStreamSender::Poll(
    std::uint64_t nowMs, const sacn::SourceIdentity& source,
    std::span<const std::uint8_t, sacn::kDmxChannels> levels) {
  const std::uint64_t sinceLast = nowMs - lastSendMs_;
  if (terminating_) {
    if (terminationsLeft_ == 0) return std::nullopt;
    // The first termination packet leaves at once, the others at the normal pace.
    const bool first = terminationsLeft_ == kSacnTerminationPackets;
    if (!first && sinceLast < sendIntervalMs_) return std::nullopt;
    --terminationsLeft_;
    return Build(nowMs, source, true);
  }
  if (sentAny_ && sinceLast < sendIntervalMs_) return std::nullopt;
  const bool changed = !sentAny_ || !std::equal(levels.begin(), levels.end(), lastLevels_.begin());
  if (changed) {
    std::copy(levels.begin(), levels.end(), lastLevels_.begin());
    identicalSent_ = 0;
  } else if (identicalSent_ >= kSacnIdenticalPacketsBeforeKeepAlive && sinceLast < kSacnKeepAliveMs) {
    return std::nullopt;
  }
  ++identicalSent_;
  return Build(nowMs, source, false);
}

void SacnStreamSender::Terminate() {
  if (terminating_) return;
  terminating_ = true;
  terminationsLeft_ = sentAny_ ? kSacnTerminationPackets : 0;
}

sacn::DataPacket SacnStreamSender::Build(std::uint64_t nowMs, const sacn::SourceIdentity& source,
                                         bool terminated) {
  sentAny_ = true;
  lastSendMs_ = nowMs;
  sacn::DataFields fields;
  fields.universe = universe_;
  fields.sequence = nextSequence_++;
  fields.terminated = terminated;
  return sacn::BuildDataPacket(source, fields, lastLevels_);
}

}  // namespace tavir
