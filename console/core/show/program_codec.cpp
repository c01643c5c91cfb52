#include "console/core/show/program_codec.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tavir {
namespace {

constexpr std::size_t kMagicSize = 8;
constexpr std::uint8_t kHeaderFlag = 1;

void PutBlockHead(ByteWriter& out, std::size_t total, std::size_t run, std::uint8_t value) {
  out.PutU16(static_cast<std::uint16_t>(total));
  out.PutU16(static_cast<std::uint16_t>(run));
  out.PutU8(value);
}

std::uint16_t OldFormatTime(std::uint16_t tenths) {
  const std::uint32_t hundredths = tenths * 10u;
  return static_cast<std::uint16_t>(
      std::min<std::uint32_t>(hundredths, std::numeric_limits<std::uint16_t>::max()));
}

ProgramInfo Damaged(ProgramInfo info, std::string problem) {
  info.status = ProgramReadStatus::Damaged;
  info.problem = std::move(problem);
  return info;
}

}  // namespace

void EncodeUniverse(const UniverseBuffer& levels, ByteWriter& out) {
  constexpr std::size_t kEnd = kChannelsPerUniverse;
  std::uint8_t value = levels[0];
  std::size_t run = 1;
  std::size_t q = 1;
  for (;;) {
    while (q < kEnd && levels[q] == value) {
      ++run;
      ++q;
    }
    if (q == kEnd) {
      PutBlockHead(out, run, run, value);
      return;
    }
    const std::size_t rest = kEnd - q;
    const std::size_t literals = rest < kLiteralChunk ? rest : kLiteralChunk;
    PutBlockHead(out, run + literals, run, value);
    out.PutBytes(std::span<const std::uint8_t>(levels.data() + q, literals));
    if (q + literals == kEnd) return;
    value = levels[q + literals];
    run = 1;
    q += literals + 1;
  }
}

bool DecodeUniverse(ByteReader& in, UniverseBuffer& levels) {
  std::size_t k = 0;
  while (k < kChannelsPerUniverse) {
    std::uint16_t total = 0;
    std::uint16_t run = 0;
    std::uint8_t value = 0;
    if (!in.ReadU16(total) || !in.ReadU16(run) || !in.ReadU8(value)) return false;
    // A run that ends the universe ends the block too: other writers leave a longer total there,
    // and no literals follow it.
    if (run <= total && k + run == kChannelsPerUniverse) {
      std::fill_n(levels.begin() + static_cast<std::ptrdiff_t>(k), run, value);
      return true;
    }
    // Every other block must make progress and stay inside the universe, or the file is damaged.
    if (total == 0 || run > total || k + total > kChannelsPerUniverse) return false;
    std::fill_n(levels.begin() + static_cast<std::ptrdiff_t>(k), run, value);
    k += run;
    const std::size_t literals = total - run;
    if (!in.ReadBytes(std::span<std::uint8_t>(levels.data() + k, literals))) return false;
    k += literals;
  }
  return true;
}

ProgramInfo ParseProgramHeader(std::span<const std::uint8_t> file) {
  ProgramInfo info;
  if (file.size() < kMagicSize) return info;
  if (std::memcmp(file.data(), kProgramMagic, kMagicSize) == 0) {
    info.format = ProgramFormat::Current;
  } else if (std::memcmp(file.data(), kOldProgramMagic, kMagicSize) == 0) {
    info.format = ProgramFormat::Old;
  } else {
    return info;
  }
  ByteReader in(file);
  std::uint16_t reserved = 0;
  std::uint8_t flag = 0;
  std::uint16_t check = 0;
  if (!in.Skip(kMagicSize) || !in.ReadU16(info.channels) || !in.ReadU16(info.stepCount) ||
      !in.ReadU16(reserved) || !in.ReadU8(flag) || !in.ReadU16(check)) {
    return Damaged(info, "the header is cut short");
  }
  info.status = ProgramReadStatus::Ok;
  return info;
}

ProgramInfo ParseProgram(std::span<const std::uint8_t> file, std::size_t maxSteps, std::span<SceneStep> out) {
  ProgramInfo info = ParseProgramHeader(file);
  if (info.status != ProgramReadStatus::Ok) return info;
  if (info.stepCount > maxSteps) {
    info.status = ProgramReadStatus::TooManySteps;
    return info;
  }
  ByteReader in(file);
  in.Seek(kProgramHeaderSize);
  if (in.Remaining() < std::size_t{4} * info.stepCount)
    return Damaged(info, "the step offset table is cut short");
  if (info.stepCount > out.size()) {
    info.status = ProgramReadStatus::TooManySteps;
    return info;
  }

  const int decoded = std::min(info.universes(), static_cast<int>(kSceneUniverses));
  for (std::size_t i = 0; i < info.stepCount; ++i) {
    std::uint32_t offset = 0;
    if (!in.Seek(kProgramHeaderSize + 4 * i) || !in.ReadU32(offset)) return Damaged(info, "bad offset table");
    ByteReader step(file);
    std::uint16_t reserved = 0;
    std::uint16_t check = 0;
    std::uint16_t number = 0;
    std::uint16_t hold = 0;
    std::uint16_t fade = 0;
    if (!step.Seek(offset) || !step.ReadU16(reserved) || !step.ReadU16(number) || !step.ReadU16(hold) ||
        !step.ReadU16(fade) || !step.ReadU16(check)) {
      return Damaged(info, "step " + std::to_string(i + 1) + " lies outside the file");
    }
    SceneStep& target = out[i];
    target.stepNumber = number;
    target.holdTime = info.format == ProgramFormat::Old ? OldFormatTime(hold) : hold;
    target.fadeTime = info.format == ProgramFormat::Old ? OldFormatTime(fade) : fade;
    for (int u = 0; u < static_cast<int>(kSceneUniverses); ++u) {
      if (u >= decoded) {
        target.levels[u].fill(0);
      } else if (!DecodeUniverse(step, target.levels[u])) {
        return Damaged(info, "the levels of step " + std::to_string(i + 1) + ", universe " +
                                 std::to_string(u + 1) + " are damaged");
      }
    }
  }
  info.status = ProgramReadStatus::Ok;
  return info;
}

std::vector<std::uint8_t> EncodeProgram(std::span<const SceneStep> steps, int universes) {
  const auto count = static_cast<std::uint16_t>(steps.size());
  const auto channels = static_cast<std::uint16_t>(universes * static_cast<int>(kChannelsPerUniverse));
  std::vector<std::uint8_t> bytes;
  // Worst case per universe: sixteen 5-byte heads and 512 literals.
  bytes.reserve(kProgramHeaderSize + steps.size() * (4 + kStepHeaderSize + universes * 600u));
  ByteWriter out(bytes);
  out.PutBytes(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(kProgramMagic), kMagicSize));
  out.PutU16(channels);
  out.PutU16(count);
  out.PutU16(0);
  out.PutU8(kHeaderFlag);
  out.PutU16(static_cast<std::uint16_t>(count + channels + 1));
  const std::size_t table = out.Position();
  for (std::size_t i = 0; i < steps.size(); ++i) out.PutU32(0);

  for (std::size_t i = 0; i < steps.size(); ++i) {
    const SceneStep& step = steps[i];
    const auto number = static_cast<std::uint16_t>(i + 1);
    out.PatchU32(table + 4 * i, static_cast<std::uint32_t>(out.Position()));
    out.PutU16(0);
    out.PutU16(number);
    out.PutU16(step.holdTime);
    out.PutU16(step.fadeTime);
    out.PutU16(static_cast<std::uint16_t>(number + step.holdTime + step.fadeTime));
    for (int u = 0; u < universes; ++u) EncodeUniverse(step.levels[u], out);
  }
  return bytes;
}

std::vector<std::uint8_t> EncodeScene(const UniverseBuffer& universe0, const UniverseBuffer& universe1,
                                      std::uint8_t master, int universes) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kSceneFileMaxSize);
  bytes.push_back(master);
  bytes.insert(bytes.end(), universe0.begin(), universe0.end());
  if (universes == 2) bytes.insert(bytes.end(), universe1.begin(), universe1.end());
  return bytes;
}

std::size_t ApplyScene(std::span<const std::uint8_t> file,
                       std::span<std::uint8_t, 2 * kChannelsPerUniverse> levels, std::uint8_t& master) {
  if (file.empty()) return 0;
  master = file[0];
  const std::size_t count = std::min(file.size() - 1, levels.size());
  std::copy_n(file.begin() + 1, count, levels.begin());
  return count;
}

}  // namespace tavir
