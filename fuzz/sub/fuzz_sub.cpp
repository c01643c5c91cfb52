// Fuzzes the channel group (".sub") reader: any bytes decode without reading past them, and a full
// file is written back byte for byte.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "console/core/channel_groups.h"

using namespace tavir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::optional<GroupFile> group = DecodeGroupFile(bytes);
  if (!group) {
    if (size != 0) std::abort();
    return 0;
  }
  if (group->channelsPresent != std::min(size - 1, kChannelsPerUniverse)) std::abort();
  if (size >= kGroupFileBytes) {
    const std::vector<std::uint8_t> written = EncodeGroupFile(group->groupLevel, group->groupSelection);
    if (!std::equal(written.begin(), written.end(), bytes.begin())) std::abort();
  }
  return 0;
}
