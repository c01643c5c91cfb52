#include "console/core/output/usb_box_output.h"

namespace tavir {

void UsbBoxOutput::Offer(const OutputFrame& frame) {
  for (std::size_t u = 0; u < kSceneUniverses; ++u) {
    const auto universe = static_cast<std::uint8_t>(u);
    // The driver fills a dark universe itself.
    if (frame.blackout) {
      device_.SetDmxUxAll(universe, 0);
    } else {
      device_.SetDmxUx(universe, frame.universes[u].data());
    }
  }
}

}  // namespace tavir
