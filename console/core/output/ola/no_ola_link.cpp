#include "console/core/output/ola/ola_link.h"

namespace tavir {
namespace {

// Built without OLA's client library: olad is never reached.
class AbsentLink final : public OlaLink {
 public:
  bool Connect() override { return false; }
  bool Send(unsigned, const UniverseBuffer&) override { return false; }
};

}  // namespace

std::unique_ptr<OlaLink> MakeOlaStreamingLink(std::uint16_t) {
  return std::make_unique<AbsentLink>();
}

}  // namespace tavir
