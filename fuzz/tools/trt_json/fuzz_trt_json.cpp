// Fuzzes tavir-file's fixture JSON reader (what `tavir-file build x.trt` reads from standard
// input). Beyond "no crash", whatever it accepts must be written, read back and dumped again
// without change.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "common/fixture_library_file.h"
#include "tools/fixture_file_json.h"

using namespace tavir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const nlohmann::json in = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (in.is_discarded()) return 0;
  Result<FixtureType> fixture = FixtureFromJson(in);
  if (!fixture.ok()) return 0;
  Result<FixtureType> back = DecodeFixtureLibrary(EncodeFixtureLibrary(fixture.value()));
  if (!back.ok() || !(back.value() == fixture.value())) std::abort();
  Result<FixtureType> again = FixtureFromJson(FixtureToJson(back.value()));
  if (!again.ok() || !(again.value() == fixture.value())) std::abort();
  return 0;
}
