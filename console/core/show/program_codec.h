#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "console/core/show/scene_list.h"
#include "console/core/show/universe_buffer.h"

namespace tavir {

// Program files (".shw") and scene files (".dmx") as bytes. Pure functions: no file access, no
// console state, so the commands, the command-line tool and the fuzzers share them.

inline constexpr char kProgramMagic[] = "TAVIR-10";
inline constexpr char kOldProgramMagic[] = "DMX-SHOW";
inline constexpr std::size_t kProgramHeaderSize = 17;  // magic, channels, count, reserved, flag, check
inline constexpr std::size_t kStepHeaderSize = 10;
inline constexpr std::size_t kRunBlockHeaderSize = 5;
// Literal chunks of the run-length form are 32 levels except at the end of a universe.
inline constexpr std::size_t kLiteralChunk = 32;
inline constexpr std::size_t kSceneFileMaxSize = 1 + 2 * kChannelsPerUniverse;

// Appends the run-length form of one universe.
void EncodeUniverse(const UniverseBuffer& levels, ByteWriter& out);
// Reads one universe's run-length form. A run that reaches channel 512 ends the universe whatever
// its block's total says. False when the blocks do not cover exactly 512 channels, overflow them,
// or run past the end of the data; `levels` may then be partly written.
bool DecodeUniverse(ByteReader& in, UniverseBuffer& levels);

enum class ProgramFormat : std::uint8_t { Current, Old };

enum class ProgramReadStatus : std::uint8_t {
  Ok,
  NotAProgram,   // neither magic, or too short to hold one
  TooManySteps,  // more steps than the caller accepts
  Damaged,       // a header, offset, step or block that does not fit the file
};

struct ProgramInfo {
  ProgramReadStatus status = ProgramReadStatus::NotAProgram;
  ProgramFormat format = ProgramFormat::Current;
  std::uint16_t channels = 0;   // 512 x universes stored
  std::uint16_t stepCount = 0;
  int universes() const { return channels / static_cast<int>(kChannelsPerUniverse); }
  std::string problem;  // what is wrong, for Damaged
};

// Reads the magic and the header only (status Ok, NotAProgram or Damaged).
ProgramInfo ParseProgramHeader(std::span<const std::uint8_t> file);

// Reads the header and, when the count is at most `maxSteps` and `out` holds that many (a file whose
// offset table is cut short is Damaged first), every step into `out[0..N-1]`:
// the step number stored in the file, hold and fade in hundredths (the old format's tenths times
// ten, held at 65535), and the first two stored universes; a one-universe file gets universe 1 zero.
// Everything is checked against the file before use; on any status but Ok, `out` may be partly
// written and must not be shown.
ProgramInfo ParseProgram(std::span<const std::uint8_t> file, std::size_t maxSteps, std::span<SceneStep> out);

// Builds a current-format program file of `steps` with `universes` (1 or 2) stored per step.
// Step numbers are the positions; times are the steps' own.
std::vector<std::uint8_t> EncodeProgram(std::span<const SceneStep> steps, int universes);

// A scene file: the master level, universe 0 and, when saved with two universes, universe 1.
std::vector<std::uint8_t> EncodeScene(const UniverseBuffer& universe0, const UniverseBuffer& universe1,
                                      std::uint8_t master, int universes);
// Applies a scene file: byte 0 to `master`, then as many levels as the file holds to `levels`
// (universe 0 then universe 1); what a short file does not supply is left as it was. Returns the
// number of level bytes applied.
std::size_t ApplyScene(std::span<const std::uint8_t> file, std::span<std::uint8_t, 2 * kChannelsPerUniverse> levels,
                       std::uint8_t& master);

}  // namespace tavir
