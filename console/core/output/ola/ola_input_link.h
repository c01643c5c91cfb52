#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace tavir {

// A registration with the OLA daemon for the levels of one OLA universe. Connect and Receive
// block, so only the OLA input's own thread calls them.
class OlaInputLink {
 public:
  using FrameHandler = std::function<void(std::span<const std::uint8_t> levels)>;

  virtual ~OlaInputLink() = default;
  // Connects and asks for the levels of `universe`; false while olad is not there.
  virtual bool Connect(unsigned universe) = 0;
  // Waits up to `waitMs` for frames of that universe and hands each to `onFrame`; false once olad
  // has gone, and the link is then dropped.
  virtual bool Receive(std::uint32_t waitMs, const FrameHandler& onFrame) = 0;
};

using OlaInputLinkFactory = std::function<std::unique_ptr<OlaInputLink>(std::uint16_t port)>;

// OLA's C++ client on 127.0.0.1:port; a link that never connects when the console was built
// without OLA's client library.
std::unique_ptr<OlaInputLink> MakeOlaClientInputLink(std::uint16_t port);

}  // namespace tavir
