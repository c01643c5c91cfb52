#include "console/core/network/sacn_merge.h"

#include <algorithm>

namespace tavir {

bool SacnSequenceIsStale(std::uint8_t last, std::uint8_t next) {
  const auto difference = static_cast<std::int8_t>(static_cast<std::uint8_t>(next - last));
  return difference <= 0 && difference > -kSacnSequenceWindow;
}

void PacketRate::Count(std::uint64_t nowMs) {
  if (!started_ || nowMs - windowStartMs_ >= 2 * kWindowMs) {
    previous_ = 0;  // nothing came in the window just before this one
    windowStartMs_ = nowMs;
    current_ = 0;
    started_ = true;
  } else if (nowMs - windowStartMs_ >= kWindowMs) {
    previous_ = current_;
    current_ = 0;
    windowStartMs_ += kWindowMs;
  }
  ++current_;
}

unsigned PacketRate::PerSecond(std::uint64_t nowMs) const {
  if (!started_) return 0;
  const std::uint64_t age = nowMs - windowStartMs_;
  if (age >= 2 * kWindowMs) return 0;
  return age >= kWindowMs ? current_ : previous_;
}

SacnMergeOutcome SacnUniverseMerge::Take(const sacn::DataView& packet, std::uint32_t fromAddress,
                                         std::uint64_t nowMs) {
  auto source = std::find_if(sources_.begin(), sources_.end(),
                             [&](const SacnMergeSource& s) { return s.cid == packet.cid; });
  if (source != sources_.end() && SacnSequenceIsStale(source->lastSequence, packet.sequence)) {
    return SacnMergeOutcome::kStale;
  }
  if (packet.terminated()) {
    if (source != sources_.end()) {
      sources_.erase(source);
      Remerge();
    }
    return SacnMergeOutcome::kEnded;
  }
  if (source == sources_.end()) {
    if (sources_.size() >= kSacnMaxSourcesPerUniverse) return SacnMergeOutcome::kTooManySources;
    sources_.reserve(kSacnMaxSourcesPerUniverse);
    source = sources_.insert(sources_.end(), SacnMergeSource{});
    source->cid = packet.cid;
  }
  source->address = fromAddress;
  source->name.assign(packet.sourceName);
  source->priority = packet.priority;
  source->lastSequence = packet.sequence;
  source->lastPacketMs = nowMs;
  source->rate.Count(nowMs);
  if (packet.startCode != sacn::kNullStartCode) return SacnMergeOutcome::kKept;
  // Slots a short packet leaves out are 0.
  const auto tail = std::copy(packet.levels.begin(), packet.levels.end(), source->levels.begin());
  std::fill(tail, source->levels.end(), std::uint8_t{0});
  source->hasLevels = true;
  Remerge();
  return SacnMergeOutcome::kMerged;
}

bool SacnUniverseMerge::Expire(std::uint64_t nowMs) {
  const auto gone = std::erase_if(
      sources_, [&](const SacnMergeSource& s) { return nowMs - s.lastPacketMs > kSacnDataLossTimeoutMs; });
  if (gone > 0) Remerge();
  return gone > 0;
}

std::optional<std::span<const std::uint8_t, sacn::kDmxChannels>> SacnUniverseMerge::Levels() const {
  if (!anyLevels_) return std::nullopt;
  return std::span<const std::uint8_t, sacn::kDmxChannels>(merged_);
}

void SacnUniverseMerge::Remerge() {
  int top = -1;
  for (const SacnMergeSource& s : sources_) {
    if (s.hasLevels) top = std::max<int>(top, s.priority);
  }
  anyLevels_ = top >= 0;
  merged_.fill(0);
  for (const SacnMergeSource& s : sources_) {
    if (!s.hasLevels || s.priority != top) continue;
    for (std::size_t channel = 0; channel < merged_.size(); ++channel) {
      merged_[channel] = std::max(merged_[channel], s.levels[channel]);
    }
  }
}

}  // namespace tavir
