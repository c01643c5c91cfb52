// Feeds arbitrary bytes to the program file reader, the universe decoder and the file checker.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "console/core/show/program_codec.h"
#include "tools/show_file_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto list = std::make_unique<tavir::SceneList>();
  std::span<const std::uint8_t> file(data, size);

  tavir::ProgramInfo info = tavir::ParseProgram(file, tavir::kSceneListCapacity, list->steps);
  if (info.status == tavir::ProgramReadStatus::Ok) {
    // Whatever was read must encode and read back to the same levels.
    auto again = tavir::EncodeProgram(std::span<const tavir::SceneStep>(list->steps.data(), info.stepCount), 2);
    static auto second = std::make_unique<tavir::SceneList>();
    tavir::ProgramInfo back = tavir::ParseProgram(again, tavir::kSceneListCapacity, second->steps);
    if (back.status != tavir::ProgramReadStatus::Ok) __builtin_trap();
    for (std::size_t i = 0; i < info.stepCount; ++i) {
      if (second->steps[i].levels != list->steps[i].levels) __builtin_trap();
    }
  }

  tavir::ByteReader reader(file);
  tavir::UniverseBuffer levels{};
  (void)tavir::DecodeUniverse(reader, levels);

  (void)tavir::CheckProgram(file);
  return 0;
}
