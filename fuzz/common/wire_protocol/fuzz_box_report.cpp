// Box-to-host reports as the driver parses them: any bytes, any length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/wire_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parsed = tavir::wire::ParseBoxReport(std::span(data, size));
  // Whatever is accepted must lie inside the input and inside the universe.
  if (!parsed.data.empty() && (parsed.data.data() < data || parsed.data.data() + parsed.data.size() > data + size)) {
    std::abort();
  }
  if (parsed.kind == tavir::wire::BoxReport::Kind::kDmx && parsed.offset + parsed.data.size() > 512) std::abort();
  if (parsed.kind == tavir::wire::BoxReport::Kind::kWireless) {
    volatile bool ok = tavir::wire::WirelessReplySumOk(parsed.data);
    (void)ok;
  }
  return 0;
}
