#pragma once

// Recorded-program files for the recorder's, the player's and the tools' tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/drd/drd_writer.h"

namespace tavir::testing {

inline constexpr std::uint16_t kPeriod = 25;

// Frame n: universe 0 channel 1 at n + 1, every channel of universe 1 (when recorded) at n.
inline std::vector<DrdUniverse> FrameLevels(int n, int universes) {
  std::vector<DrdUniverse> frame(universes);
  frame[0][0] = static_cast<std::uint8_t>(n + 1);
  if (universes > 1) frame[1].fill(static_cast<std::uint8_t>(n));
  return frame;
}

inline void WriteRecording(const std::filesystem::path& path, int frames, int universes = 2,
                           bool newFormat = false) {
  DrdWriter writer;
  ASSERT_TRUE(writer.Start(path, kPeriod, universes, newFormat).ok());
  for (int n = 0; n < frames; ++n)
    ASSERT_EQ(writer.WriteFrame(FrameLevels(n, universes)), DrdWriteResult::kOk);
  ASSERT_TRUE(writer.Finish().ok());
}

// A recording cut short: the file as it stood after 450 frames, with its checkpoint at 400. Noisy
// universes beside the two the test reads push frames past the checkpoint out of the stream's buffer.
inline void WriteCutRecording(const std::filesystem::path& path) {
  const auto recording = path.parent_path() / "still-recording.drd";
  DrdWriter writer;
  ASSERT_TRUE(writer.Start(recording, kPeriod, kDrdMaxUniverses, false).ok());
  for (int n = 0; n < 450; ++n) {
    auto frame = FrameLevels(n, kDrdMaxUniverses);
    for (std::size_t u = 2; u < frame.size(); ++u) {
      for (std::size_t c = 0; c < kDrdChannels; ++c)
        frame[u][c] = static_cast<std::uint8_t>(n * 7 + c * 13 + u);
    }
    ASSERT_EQ(writer.WriteFrame(frame), DrdWriteResult::kOk);
  }
  std::filesystem::copy_file(recording, path);
}

}  // namespace tavir::testing
