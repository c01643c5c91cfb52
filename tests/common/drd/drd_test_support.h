#pragma once

// Shared by the .drd tests: level sequences, a literal model of the recording algorithm that the
// writer's bytes are compared with, and a record walker that does not use the reader.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "common/drd/drd_format.h"
#include "common/drd/drd_writer.h"

namespace tavir::testing {

using Bytes = std::vector<std::uint8_t>;
// frames[n][u]: the levels of universe u in frame n.
using Show = std::vector<std::vector<DrdUniverse>>;

inline std::uint16_t U16At(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

inline std::uint32_t U32At(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(U16At(bytes, at)) |
         (static_cast<std::uint32_t>(U16At(bytes, at + 2)) << 16);
}

inline void PutU16At(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes.at(at) = static_cast<std::uint8_t>(value & 0xFF);
  bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

inline void PutU32At(Bytes& bytes, std::size_t at, std::uint32_t value) {
  PutU16At(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
  PutU16At(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// Levels whose run count is exactly `runCount` (1 to 512): a block of equal levels, then levels that
// differ from both neighbours.
inline DrdUniverse LevelsWithRunCount(int runCount, std::uint8_t level = 40) {
  DrdUniverse levels{};
  for (std::size_t c = 0; c < levels.size(); ++c) {
    const bool inBlock = c < static_cast<std::size_t>(runCount);
    levels[c] = inBlock ? level : static_cast<std::uint8_t>(level + 1 + (c % 2));
  }
  return levels;
}

// How a universe's levels move over a show, like a real rig: some never move, some step between
// uniform looks, some fade a few dimmers, some are noise on every frame.
enum class Motion { kStatic, kUniformSteps, kFade, kNoise, kSometimes };

inline Show MakeShow(std::uint32_t seed, int frames, int universes, bool allNoise = false) {
  std::mt19937 rng(seed);
  std::vector<Motion> motion(universes);
  for (int u = 0; u < universes; ++u) {
    motion[u] = allNoise ? Motion::kNoise : static_cast<Motion>(rng() % 5);
  }
  Show show(frames, std::vector<DrdUniverse>(universes));
  std::vector<DrdUniverse> current(universes);
  for (int u = 0; u < universes; ++u) {
    for (auto& level : current[u]) level = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : 0);
  }
  for (int n = 0; n < frames; ++n) {
    for (int u = 0; u < universes; ++u) {
      DrdUniverse& levels = current[u];
      switch (motion[u]) {
        case Motion::kStatic:
          break;
        case Motion::kUniformSteps:
          if (n % 7 == 0) levels.fill(static_cast<std::uint8_t>(rng()));
          break;
        case Motion::kFade:
          for (std::size_t c = 0; c < 24; ++c) levels[c] = static_cast<std::uint8_t>((n * 3 + c) & 0xFF);
          break;
        case Motion::kNoise:
          for (auto& level : levels) level = static_cast<std::uint8_t>(rng());
          break;
        case Motion::kSometimes:
          if (rng() % 10 == 0) levels[rng() % levels.size()] = static_cast<std::uint8_t>(rng());
          break;
      }
      show[n][u] = levels;
    }
  }
  return show;
}

// Records `show` with a fresh writer and finishes the file.
inline void RecordShow(const std::filesystem::path& path, const Show& show, int universes, bool newFormat,
                       std::uint16_t periodMs = 25, char variant = kDrdConsoleVariant) {
  DrdWriter writer(variant);
  ASSERT_TRUE(writer.Start(path, periodMs, universes, newFormat).ok()) << writer.LastError();
  for (const auto& frame : show)
    ASSERT_EQ(writer.WriteFrame(frame), DrdWriteResult::kOk) << writer.LastError();
  const Status finished = writer.Finish();
  ASSERT_TRUE(finished.ok()) << finished.message();
}

// The recording algorithm transcribed step by step into memory: placeholders at start, the frame
// table written entry by entry, the header completed at stop. The writer's file must equal it.
inline Bytes ModelRecording(const Show& show, int universes, std::uint16_t periodMs, bool newFormat,
                            char variant = kDrdConsoleVariant) {
  Bytes file;
  auto put8 = [&](std::size_t at, std::uint8_t v) {
    if (file.size() < at + 1) file.resize(at + 1);
    file[at] = v;
  };
  auto put16 = [&](std::size_t at, std::uint16_t v) {
    put8(at, static_cast<std::uint8_t>(v & 0xFF));
    put8(at + 1, static_cast<std::uint8_t>(v >> 8));
  };
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    put16(at, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(at + 2, static_cast<std::uint16_t>(v >> 16));
  };
  const std::string magic = std::string("TAVIR-REC 1") + variant;
  for (std::size_t i = 0; i < 12; ++i) put8(i, static_cast<std::uint8_t>(magic[i]));
  put16(12, static_cast<std::uint16_t>(universes * 512));
  put16(14, periodMs);
  put16(24, 200);
  put32(30, 44);
  file.resize(2924, 0);
  if (newFormat) file.resize(2924 + 576000, 0);
  std::vector<std::uint32_t> blockIndex;
  std::uint32_t write = static_cast<std::uint32_t>(file.size());

  std::vector<DrdUniverse> previous(universes);
  std::vector<std::uint32_t> lastData(universes);
  for (std::size_t n = 0; n < show.size(); ++n) {
    if (n % 200 == 0) blockIndex.push_back(write);
    if (newFormat) put32(2924 + 4 * n, write);
    for (int u = 0; u < universes; ++u) {
      const DrdUniverse& levels = show[n][u];
      const bool changed = levels != previous[u];
      previous[u] = levels;
      int runs = 1;
      for (std::size_t c = 1; c < 512; ++c) runs += levels[c] == levels[c - 1];
      const bool uniform = runs == 512;
      if (changed || n == 0) {
        lastData[u] = write;
        if (uniform) {
          put16(write, static_cast<std::uint16_t>(0xC000 + runs));
          put8(write + 2, levels[0]);
          write += 3;
        } else if (runs > (n == 0 ? 256 : 300)) {
          Bytes coded;
          std::uint8_t current = levels[0];
          int count = 1;
          bool open = true;
          for (std::size_t c = 1; c < 512; ++c) {
            if (!open) {
              current = levels[c];
              count = 1;
              open = true;
            } else if (levels[c] == current) {
              ++count;
              if (count == 255) {
                coded.push_back(current);
                coded.push_back(255);
                open = false;
              }
            } else {
              coded.push_back(current);
              coded.push_back(static_cast<std::uint8_t>(count));
              current = levels[c];
              count = 1;
            }
          }
          if (open) {
            coded.push_back(current);
            coded.push_back(static_cast<std::uint8_t>(count));
          }
          put16(write, static_cast<std::uint16_t>(0xA000 + coded.size()));
          for (std::size_t i = 0; i < coded.size(); ++i) put8(write + 2 + i, coded[i]);
          write += static_cast<std::uint32_t>(2 + coded.size());
        } else {
          put16(write, static_cast<std::uint16_t>(0x9000 + runs));
          for (std::size_t c = 0; c < 512; ++c) put8(write + 2 + c, levels[c]);
          write += 514;
        }
      } else {
        put16(write, static_cast<std::uint16_t>((uniform ? 0x4000 : 0) + runs));
        put32(write + 2, lastData[u]);
        write += 6;
      }
    }
  }
  put8(42, 0);
  for (std::size_t k = 0; k < blockIndex.size(); ++k) put32(44 + 4 * k, blockIndex[k]);
  if (universes == 1) put8(11, '0');
  put16(14, periodMs);
  put32(16, static_cast<std::uint32_t>(blockIndex.size()));
  put32(20, static_cast<std::uint32_t>(show.size()));
  put16(28, newFormat ? 2924 : 0);
  put32(34, write);
  if (newFormat) put32(38, 144000);
  return file;
}

struct WalkedRecord {
  std::size_t offset = 0;
  std::uint16_t head = 0;
  std::size_t length = 0;
};

// Splits the frame area into records by their head words, without the reader: frame by frame,
// universe by universe. Fails the test when a record does not fit the file.
inline std::vector<std::vector<WalkedRecord>> WalkRecords(const Bytes& file, int universes,
                                                          std::size_t frames) {
  std::vector<std::vector<WalkedRecord>> walked;
  std::size_t at = U16At(file, 28) != 0 ? 578924 : 2924;
  for (std::size_t n = 0; n < frames; ++n) {
    auto& frame = walked.emplace_back();
    for (int u = 0; u < universes; ++u) {
      const std::uint16_t head = U16At(file, at);
      std::size_t length = 514;
      if ((head & 0x8000) == 0) {
        length = 6;
      } else if (head & 0x4000) {
        length = 3;
      } else if (head & 0x2000) {
        length = 2 + (head & 0x3FF);
      }
      EXPECT_LE(at + length, file.size()) << "frame " << n << " universe " << u;
      frame.push_back({at, head, length});
      at += length;
    }
  }
  return walked;
}

}  // namespace tavir::testing
