#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "console/core/show/show_data.h"

namespace tavir {

// The OLA daemon's port for clients when the settings name none.
inline constexpr std::uint16_t kOlaDefaultPort = 9010;

// The status of the OLA output and input while olad is not there.
inline constexpr char kOlaAbsentText[] = "OLA未运行（未连接到olad），每2秒重试连接";

// A connection to the OLA daemon (olad). Connect and Send may block, so only the OLA output's own
// thread calls them.
class OlaLink {
 public:
  virtual ~OlaLink() = default;
  // False while olad is not there.
  virtual bool Connect() = 0;
  // False once olad has gone; the link is then dropped and a new one connects later.
  virtual bool Send(unsigned universe, const UniverseBuffer& levels) = 0;
};

using OlaLinkFactory = std::function<std::unique_ptr<OlaLink>(std::uint16_t port)>;

// OLA's streaming client on 127.0.0.1:port; a link that never connects when the console was built
// without OLA's client library.
std::unique_ptr<OlaLink> MakeOlaStreamingLink(std::uint16_t port);

}  // namespace tavir
