#include "console/core/network/sacn_receiver.h"

#include <algorithm>

namespace tavir {

SacnReceiver::SacnReceiver(std::vector<std::uint16_t> universes, bool acceptPreview)
    : universes_(std::move(universes)), merges_(universes_.size()), acceptPreview_(acceptPreview) {}

SacnReceiveResult SacnReceiver::Take(std::span<const std::uint8_t> datagram, std::uint32_t fromAddress,
                                     std::uint64_t nowMs) {
  const sacn::ParsedPacket parsed = sacn::ParsePacket(datagram);
  if (const auto* data = std::get_if<sacn::DataView>(&parsed)) return TakeData(*data, fromAddress, nowMs);
  if (std::holds_alternative<sacn::PacketError>(parsed)) {
    ++counters_.malformed;
    return {SacnReceiveOutcome::kMalformed, std::nullopt};
  }
  return {SacnReceiveOutcome::kDiscovery, std::nullopt};
}

SacnReceiveResult SacnReceiver::TakeData(const sacn::DataView& packet, std::uint32_t fromAddress,
                                         std::uint64_t nowMs) {
  const auto watched = std::find(universes_.begin(), universes_.end(), packet.universe);
  if (watched == universes_.end()) {
    ++counters_.otherUniverse;
    return {SacnReceiveOutcome::kOtherUniverse, std::nullopt};
  }
  const auto index = static_cast<std::size_t>(watched - universes_.begin());
  if (packet.preview() && !acceptPreview_) {
    ++counters_.preview;
    return {SacnReceiveOutcome::kPreview, index};
  }
  switch (merges_[index].Take(packet, fromAddress, nowMs)) {
    case SacnMergeOutcome::kMerged:
      ++counters_.merged;
      return {SacnReceiveOutcome::kMerged, index};
    case SacnMergeOutcome::kKept:
      return {SacnReceiveOutcome::kKept, index};
    case SacnMergeOutcome::kStale:
      ++counters_.stale;
      return {SacnReceiveOutcome::kStale, index};
    case SacnMergeOutcome::kEnded:
      return {SacnReceiveOutcome::kEnded, index};
    case SacnMergeOutcome::kTooManySources:
      ++counters_.tooManySources;
      return {SacnReceiveOutcome::kTooManySources, index};
  }
  return {SacnReceiveOutcome::kMalformed, index};
}

bool SacnReceiver::Expire(std::uint64_t nowMs) {
  bool any = false;
  for (SacnUniverseMerge& merge : merges_) any = merge.Expire(nowMs) || any;
  return any;
}

std::optional<std::span<const std::uint8_t, sacn::kDmxChannels>> SacnReceiver::Levels(
    std::size_t index) const {
  if (index >= merges_.size()) return std::nullopt;
  return merges_[index].Levels();
}

std::vector<SacnSourceInfo> SacnReceiver::Sources(std::uint64_t nowMs) const {
  std::vector<SacnSourceInfo> list;
  for (std::size_t u = 0; u < merges_.size(); ++u) {
    for (const SacnMergeSource& source : merges_[u].sources()) {
      auto info = std::find_if(list.begin(), list.end(),
                               [&](const SacnSourceInfo& i) { return i.cid == source.cid; });
      if (info == list.end()) {
        info = list.insert(list.end(), SacnSourceInfo{});
        info->cid = source.cid;
      }
      // A source sends the same name from the same address on all its universes.
      info->name = source.name;
      info->address = source.address;
      info->priority = std::max(info->priority, source.priority);
      info->universes.push_back(universes_[u]);
      info->packetsPerSecond += source.rate.PerSecond(nowMs);
    }
  }
  return list;
}

}  // namespace tavir
