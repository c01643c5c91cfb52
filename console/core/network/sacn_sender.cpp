#include "console/core/network/sacn_sender.h"

#include <algorithm>

namespace tavir {

SacnSender::SacnSender(Source source, std::vector<std::uint16_t> universes, std::uint32_t sendIntervalMs)
    : source_(std::move(source)), universes_(std::move(universes)) {
  streams_.reserve(universes_.size());
  for (std::uint16_t universe : universes_) streams_.emplace_back(universe, sendIntervalMs);
}

sacn::SourceIdentity SacnSender::Identity() const {
  return {source_.cid, source_.name, source_.priority, source_.preview};
}

void SacnSender::Pass(std::uint64_t nowMs, std::span<const Levels> levels, const Emit& emit) {
  const sacn::SourceIdentity identity = Identity();
  // A terminating stream resends its own last levels, so it ends even when its levels are gone.
  static const Levels kUnused{};
  for (std::size_t i = 0; i < streams_.size(); ++i) {
    if (i >= levels.size() && !stopping_) break;
    const Levels& now = i < levels.size() ? levels[i] : kUnused;
    if (const auto packet = streams_[i].Poll(nowMs, identity, now)) emit(streams_[i].universe(), *packet);
  }
  if (stopping_) return;
  if (lastDiscoveryMs_ && nowMs - *lastDiscoveryMs_ < sacn::kDiscoveryIntervalMs) return;
  lastDiscoveryMs_ = nowMs;
  for (const auto& page : sacn::BuildDiscoveryPackets(identity, universes_))
    emit(sacn::kDiscoveryUniverse, page);
}

void SacnSender::Rename(const Source& source) {
  source_.name = source.name;
  source_.priority = source.priority;
  source_.preview = source.preview;
}

void SacnSender::Stop() {
  stopping_ = true;
  for (SacnStreamSender& stream : streams_) stream.Terminate();
}

bool SacnSender::Stopped() const {
  return stopping_ && std::all_of(streams_.begin(), streams_.end(),
                                  [](const SacnStreamSender& s) { return s.Finished(); });
}

}  // namespace tavir
