// Fuzzes the fixture library (".trt") reader, the ArchiveString decoder under it and the ANSI codec.
// Beyond "no crash, no hang, no huge allocation" it checks that whatever the reader accepts is
// written back and read again unchanged.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/ansi_codec.h"
#include "common/archive_string.h"
#include "common/byte_io.h"
#include "common/fixture_library_file.h"

using namespace tavir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);

  Result<FixtureType> fixture = DecodeFixtureLibrary(bytes);
  if (fixture.ok()) {
    Result<FixtureType> again = DecodeFixtureLibrary(EncodeFixtureLibrary(fixture.value()));
    if (!again.ok() || !(again.value() == fixture.value())) std::abort();
  } else {
    const std::string& message = fixture.error().message;
    if (message != kFixtureBadFormatText && message != kFixtureBadVersionText) std::abort();
  }

  // The same bytes as a run of strings: each one read must survive a write and a read.
  ByteReader in(bytes);
  while (std::optional<std::string> text = ArchiveString::Read(in)) {
    std::vector<std::uint8_t> written;
    ByteWriter out(written);
    ArchiveString::Write(out, *text);
    ByteReader back(written);
    if (ArchiveString::Read(back) != text || back.Remaining() != 0) std::abort();
    // The other direction of the ANSI codec, on texts the decoders produced.
    if (AnsiToUtf8(Utf8ToAnsi(*text)).empty() != text->empty()) std::abort();
  }
  return 0;
}
