// Fuzzes the shared-strings part as it streams in, and so the XML tokenizer under every part: the
// first byte picks the piece size, the rest is the part. The table read in pieces must equal the
// table read in one go, and a refusal must be one of the operator's reasons.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/core/spreadsheet/xlsx_shared_strings.h"
#include "fuzz/console/spreadsheet/sheet_checks.h"

using namespace tavir;

namespace {

struct Outcome {
  bool ok = false;
  std::string reason;
  SharedStrings table;
};

void ReadInPieces(std::string_view xml, std::size_t piece, Outcome& outcome) {
  SharedStringsReader reader(outcome.table);
  for (std::size_t at = 0; at < xml.size(); at += piece) {
    if (Status fed = reader.Feed(xml.substr(at, piece)); !fed) {
      outcome.reason = fed.message();
      return;
    }
  }
  Status finished = reader.Finish();
  outcome.ok = finished.ok();
  outcome.reason = finished.message();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  const std::string_view xml(reinterpret_cast<const char*>(data + 1), size - 1);
  Outcome whole;
  Outcome pieces;
  ReadInPieces(xml, std::max<std::size_t>(xml.size(), 1), whole);
  ReadInPieces(xml, piece, pieces);
  if (whole.ok != pieces.ok) std::abort();
  if (!whole.ok) {
    CheckRefusal(whole.reason);
    return 0;
  }
  if (whole.table.size() != pieces.table.size()) std::abort();
  for (std::size_t i = 0; i < whole.table.size(); ++i) {
    if (whole.table.At(i) != pieces.table.At(i)) std::abort();
  }
  return 0;
}
