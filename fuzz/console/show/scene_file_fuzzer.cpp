// Feeds arbitrary bytes to the scene file reader and its JSON view.
#include <array>
#include <cstddef>
#include <cstdint>

#include "console/core/show/program_codec.h"
#include "tools/show_file_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> file(data, size);
  std::array<std::uint8_t, 2 * tavir::kChannelsPerUniverse> levels{};
  std::uint8_t master = 0;
  const std::size_t applied = tavir::ApplyScene(file, levels, master);
  if (applied > levels.size()) __builtin_trap();
  (void)tavir::SceneToJson(file);
  (void)tavir::CheckScene(file);
  return 0;
}
