#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/core/network/sacn_stream_sender.h"

namespace tavir {

// The console as one sACN source: a stream per universe it sends and, every 10 s, the universe
// discovery pages that list them. The engine calls Pass() on every pass with the time and the
// levels; the sender hands each packet that is due to `emit` with the universe it belongs to
// (sacn::kDiscoveryUniverse for discovery), and the engine picks the address (the universe's
// multicast group or the unicast destination).
class SacnSender {
 public:
  using Levels = std::array<std::uint8_t, sacn::kDmxChannels>;
  using Emit = std::function<void(std::uint16_t universe, std::span<const std::uint8_t> packet)>;

  struct Source {
    sacn::Cid cid;
    std::string name;
    std::uint8_t priority = sacn::kDefaultPriority;
    bool preview = false;
  };

  SacnSender(Source source, std::vector<std::uint16_t> universes, std::uint32_t sendIntervalMs);

  // `levels[i]` are the levels of the i-th universe given at construction; universes without
  // levels are not sent.
  void Pass(std::uint64_t nowMs, std::span<const Levels> levels, const Emit& emit);
  // A new name, priority or preview flag for the packets from now on; the streams go on (the CID
  // stays: another CID is another source).
  void Rename(const Source& source);
  // Ends every stream with its termination packets over the next passes; no more discovery.
  void Stop();
  // Stopped and every termination packet sent.
  bool Stopped() const;

 private:
  sacn::SourceIdentity Identity() const;

  Source source_;
  std::vector<SacnStreamSender> streams_;
  std::vector<std::uint16_t> universes_;
  std::optional<std::uint64_t> lastDiscoveryMs_;
  bool stopping_ = false;
};

}  // namespace tavir
