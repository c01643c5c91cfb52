#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/core/network/sacn_packets.h"

namespace tavir {

// Sources merged per universe. Eight covers what meets on one universe in practice (a main and a
// backup console, a media server, a visualiser, a few tools) with room to spare, while the table
// stays a fixed 8 × 512 bytes per universe and the per-packet merge 8 × 512 compares, however many
// CIDs a faulty or hostile sender makes up. Packets of further sources are ignored and counted.
inline constexpr std::size_t kSacnMaxSourcesPerUniverse = 8;
// A source silent for longer than this has gone (network data loss).
inline constexpr std::uint64_t kSacnDataLossTimeoutMs = 2500;
// Sequence numbers up to this far behind the last one are late or repeated packets.
inline constexpr int kSacnSequenceWindow = 20;

// True when a packet with sequence `next` after one with `last` is stale and must be dropped: the
// signed 8-bit difference next − last lies in (−20, 0]. Larger jumps back are a restarted source.
bool SacnSequenceIsStale(std::uint8_t last, std::uint8_t next);

// Packets per second over whole one-second windows: the count of the last finished window.
class PacketRate {
 public:
  void Count(std::uint64_t nowMs);
  unsigned PerSecond(std::uint64_t nowMs) const;

 private:
  static constexpr std::uint64_t kWindowMs = 1000;
  std::uint64_t windowStartMs_ = 0;
  unsigned current_ = 0;
  unsigned previous_ = 0;
  bool started_ = false;
};

// One source of one universe.
struct SacnMergeSource {
  sacn::Cid cid;
  std::uint32_t address = 0;  // IPv4, host order, of its last packet
  std::string name;
  std::uint8_t priority = 0;
  std::uint8_t lastSequence = 0;
  std::uint64_t lastPacketMs = 0;
  bool hasLevels = false;  // only sources that sent levels take part in the merge
  std::array<std::uint8_t, sacn::kDmxChannels> levels{};
  PacketRate rate;
};

enum class SacnMergeOutcome {
  kMerged,          // levels taken; the merged levels may have changed
  kKept,            // a valid packet without levels (another start code): the source lives on
  kStale,           // dropped by the sequence rule
  kEnded,           // stream terminated: the source left at once
  kTooManySources,  // a new source while the table is full: ignored
};

// The sources of one universe and their merge: the highest priority among the sources that sent
// levels wins; sources of equal priority merge highest-takes-precedence per channel. Time comes in
// with every call.
class SacnUniverseMerge {
 public:
  SacnMergeOutcome Take(const sacn::DataView& packet, std::uint32_t fromAddress, std::uint64_t nowMs);
  // Drops sources silent for longer than the data-loss timeout; true when any left.
  bool Expire(std::uint64_t nowMs);

  // The merged levels; nothing while no source with levels is present.
  std::optional<std::span<const std::uint8_t, sacn::kDmxChannels>> Levels() const;
  const std::vector<SacnMergeSource>& sources() const { return sources_; }

 private:
  void Remerge();

  std::vector<SacnMergeSource> sources_;
  std::array<std::uint8_t, sacn::kDmxChannels> merged_{};
  bool anyLevels_ = false;
};

}  // namespace tavir
