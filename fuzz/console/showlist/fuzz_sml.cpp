// Fuzzes the show-list (".sml") reader. Beyond "no crash, no hang, no huge allocation" it checks
// that a refusal is the operator's text, that whatever is accepted is written and read back
// unchanged, and that the name check never lets a path through.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "console/core/showlist/show_list_file.h"

using namespace tavir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Result<ShowListTexts> list = DecodeShowList(std::span<const std::uint8_t>(data, size));
  if (!list.ok()) {
    if (list.error().message != kShowListDamagedText) std::abort();
    return 0;
  }
  for (const ShowListRowTexts& row : list.value()) {
    // Without a separator a name cannot leave the programs folder, ".." included.
    if (IsPlainProgramName(row.programName) && row.programName.find_first_of("/\\:") != std::string::npos)
      std::abort();
    (void)TitleOfFile(row.songPath);
  }
  Result<ShowListTexts> again = DecodeShowList(EncodeShowList(list.value()));
  if (!again.ok() || again.value() != list.value()) std::abort();
  return 0;
}
