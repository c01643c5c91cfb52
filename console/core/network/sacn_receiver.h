#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/core/network/sacn_merge.h"

namespace tavir {

enum class SacnReceiveOutcome {
  kMerged,          // levels of a watched universe taken
  kKept,            // a packet of another start code: the source lives on, the levels stand
  kStale,           // dropped by the sequence rule
  kEnded,           // a source ended its stream
  kTooManySources,  // a source beyond the bound of its universe: ignored
  kPreview,         // preview data, ignored unless asked for
  kOtherUniverse,   // data for a universe the console does not receive
  kDiscovery,       // universe discovery or synchronisation: nothing to merge
  kMalformed,       // not a sACN packet the console reads
};

struct SacnReceiveResult {
  SacnReceiveOutcome outcome = SacnReceiveOutcome::kMalformed;
  // Index of the watched universe the packet was for, when it was for one.
  std::optional<std::size_t> universeIndex;
};

// What the receiver dropped, for the settings dialog and for diagnosis.
struct SacnReceiveCounters {
  std::uint32_t merged = 0;
  std::uint32_t malformed = 0;
  std::uint32_t stale = 0;
  std::uint32_t preview = 0;
  std::uint32_t otherUniverse = 0;
  std::uint32_t tooManySources = 0;
};

// One sending source as a live list shows it, over every universe it sends the console.
struct SacnSourceInfo {
  sacn::Cid cid;
  std::string name;
  std::uint32_t address = 0;  // host order
  std::uint8_t priority = 0;  // the highest over its universes
  std::vector<std::uint16_t> universes;
  unsigned packetsPerSecond = 0;
};

// The receiving side: takes every datagram from the sACN port, checks it, and keeps per watched
// universe the sources and their merge. Only the universes asked for are kept, so memory stays
// bounded whatever arrives. Time comes in with every call; one thread drives it.
class SacnReceiver {
 public:
  SacnReceiver(std::vector<std::uint16_t> universes, bool acceptPreview);

  SacnReceiveResult Take(std::span<const std::uint8_t> datagram, std::uint32_t fromAddress,
                         std::uint64_t nowMs);
  // Drops the sources gone silent; true when the levels of any universe may have changed.
  bool Expire(std::uint64_t nowMs);

  // The merged levels of the i-th watched universe; nothing while no source sends it.
  std::optional<std::span<const std::uint8_t, sacn::kDmxChannels>> Levels(std::size_t index) const;
  std::vector<SacnSourceInfo> Sources(std::uint64_t nowMs) const;
  const SacnReceiveCounters& counters() const { return counters_; }

 private:
  SacnReceiveResult TakeData(const sacn::DataView& packet, std::uint32_t fromAddress, std::uint64_t nowMs);

  std::vector<std::uint16_t> universes_;
  std::vector<SacnUniverseMerge> merges_;
  bool acceptPreview_;
  SacnReceiveCounters counters_;
};

}  // namespace tavir
