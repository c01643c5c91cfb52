// Fuzzes the venue (".ltr") reader. Beyond "no crash, no hang, no huge allocation" it checks that a
// refusal is one of the operator's texts and that whatever is accepted is written and read back
// unchanged.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "common/fixture_library_file.h"
#include "console/core/venue_file.h"

using namespace tavir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Result<VenueContents> venue = DecodeVenue(std::span<const std::uint8_t>(data, size));
  if (!venue.ok()) {
    const std::string& message = venue.error().message;
    if (message != kFixtureBadFormatText && message != kFixtureBadVersionText && message != kVenueDamagedText) {
      std::abort();
    }
    return 0;
  }
  for (const PatchedFixture& f : venue.value().fixtures) {
    if (f.used != 1 || f.number < 1 || f.number > static_cast<int>(kPatchSlots) || f.universe > 1) std::abort();
  }
  Result<VenueContents> again = DecodeVenue(EncodeVenue(venue.value().fixtures));
  if (!again.ok() || again.value().fixtures != venue.value().fixtures) std::abort();
  return 0;
}
