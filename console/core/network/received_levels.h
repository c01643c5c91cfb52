#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "console/core/network/net_engine_links.h"

namespace tavir {

// Where levels received from outside the console go (Art-Net, sACN, an OLA universe): into output
// universes 0 and 1, to the box, and to the faders when they follow the output. Whoever receives
// gathers a step's levels first and applies each universe once, then calls Applied once, so a busy
// network costs one copy, one driver call and one fader refresh per universe and step.
class ReceivedLevels {
 public:
  explicit ReceivedLevels(NetEngineLinks links) : links_(links) {}

  void SetEvents(ConsoleEvents* events) { events_ = events; }
  // Copies `levels` (at most a universe) over the first channels of console universe `target`
  // (0 or 1) and sends that universe to the box.
  void Apply(std::size_t target, std::span<const std::uint8_t> levels);
  // After the universes of one step were applied: the faders follow when they should.
  void Applied();

 private:
  NetEngineLinks links_;
  ConsoleEvents* events_ = nullptr;
};

}  // namespace tavir
