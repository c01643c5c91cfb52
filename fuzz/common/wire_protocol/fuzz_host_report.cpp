// Host-to-box reports as the simulated box decodes them: any bytes, any length.
#include <cstddef>
#include <cstdint>

#include "sim/sim_box.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tavir::sim::SimBox box(tavir::sim::DefaultIdentity());
  box.HandleHostReport(std::span(data, size));
  while (box.TakeReply()) {
  }
  bool end = false;
  for (int i = 0; i < 20 && box.NextInputReport(&end); ++i) {
  }
  return 0;
}
