#include "console/core/output/ola/ola_input_link.h"
#include "console/core/output/ola/ola_link.h"

namespace tavir {
namespace {

// Built without OLA's client library: olad is never reached.
class AbsentLink final : public OlaLink {
 public:
  bool Connect() override { return false; }
  bool Send(unsigned, const UniverseBuffer&) override { return false; }
};

class AbsentInputLink final : public OlaInputLink {
 public:
  bool Connect(unsigned) override { return false; }
  bool Receive(std::uint32_t, const FrameHandler&) override { return false; }
};

}  // namespace

std::unique_ptr<OlaLink> MakeOlaStreamingLink(std::uint16_t) {
  return std::make_unique<AbsentLink>();
}

std::unique_ptr<OlaInputLink> MakeOlaClientInputLink(std::uint16_t) {
  return std::make_unique<AbsentInputLink>();
}

}  // namespace tavir
