// Fuzzes the recorded-program (.drd) reader: open, seeks by frame and by time, sequential reading,
// and the probe and repair of cut recordings. Beyond "no crash, no hang, no huge allocation" it checks
// that a seek and the play tick after it decode the same levels, and that a repaired cut recording
// opens with the frames the probe announced.
//
// The input is the file, laid out in a memory file so that the reader opens it by path. One shortcut
// lets small inputs reach the frame-table paths: when the header announces a frame table but the
// input is too short to hold one, the input is read as the 2924-byte head, the first 256 frame-table
// entries and the frames, and each part is placed at its real offset (the rest of the table is 0).

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "common/drd/drd_reader.h"

using namespace tavir;

namespace {

constexpr std::size_t kTablePrefixBytes = 4 * 256;

int MemoryFile() {
  static const int fd = ::memfd_create("fuzz_drd", 0);
  if (fd < 0) std::abort();
  return fd;
}

void PutAt(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  if (bytes.empty()) return;
  if (::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) !=
      static_cast<ssize_t>(bytes.size())) {
    std::abort();
  }
}

void LayOut(int fd, std::span<const std::uint8_t> input) {
  if (::ftruncate(fd, 0) != 0) std::abort();
  const bool announcesTable = input.size() >= 30 && (input[28] | input[29]) != 0;
  if (!announcesTable || input.size() >= kDrdNewFirstFrame) {
    PutAt(fd, input, 0);
    return;
  }
  const std::size_t head = std::min(input.size(), kDrdHeadSize);
  const std::size_t table = std::min(input.size() - head, kTablePrefixBytes);
  PutAt(fd, input.first(head), 0);
  PutAt(fd, input.subspan(head, table), kDrdFrameTableOffset);
  const auto frames = input.subspan(head + table);
  if (::ftruncate(fd, static_cast<off_t>(kDrdNewFirstFrame)) != 0) std::abort();
  PutAt(fd, frames, kDrdNewFirstFrame);
}

std::uint32_t Pick(std::span<const std::uint8_t> input, std::size_t at) {
  if (input.size() < at + 4) return 0;
  return static_cast<std::uint32_t>(input[at]) | (static_cast<std::uint32_t>(input[at + 1]) << 8) |
         (static_cast<std::uint32_t>(input[at + 2]) << 16) |
         (static_cast<std::uint32_t>(input[at + 3]) << 24);
}

void Exercise(DrdReader& reader, std::span<const std::uint8_t> input) {
  const std::uint32_t frames = reader.FrameCount();
  if (reader.UniverseCount() < 1 || reader.UniverseCount() > kDrdMaxUniverses) std::abort();
  std::vector<DrdUniverse> sought(reader.UniverseCount());
  std::vector<DrdUniverse> played(reader.UniverseCount());
  const std::uint32_t targets[] = {0, frames / 2, frames == 0 ? 0 : frames - 1, Pick(input, input.size() / 2),
                                   frames + 1};
  for (std::uint32_t target : targets) {
    const DrdReadResult result = reader.SeekFrame(target, sought);
    if (frames == 0 && result != DrdReadResult::kEnd) std::abort();
    if (result != DrdReadResult::kOk) continue;
    if (reader.CurrentFrame() != std::min(target, frames - 1)) std::abort();
    // The tick after a seek plays the frame sought, with the same levels.
    if (reader.ReadNextFrame(played) != DrdReadResult::kOk || played != sought) std::abort();
  }
  (void)reader.SeekTime(Pick(input, 7) * std::uint64_t{1000}, sought);
  (void)reader.SeekTime(UINT64_MAX, sought);

  // The play tick from the start, bounded so that one input stays quick.
  reader.Rewind();
  const std::uint32_t ticks = std::min<std::uint32_t>(frames, 600);
  for (std::uint32_t n = 0; n < ticks; ++n) {
    const DrdReadResult result = reader.ReadNextFrame(played);
    if (result != DrdReadResult::kOk && result != DrdReadResult::kDamaged) std::abort();
  }
  if (frames <= 600 && reader.ReadNextFrame(played) != DrdReadResult::kEnd) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  const int fd = MemoryFile();
  LayOut(fd, input);
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  DrdReader reader;
  const DrdOpenResult opened = reader.Open(path);
  if (opened == DrdOpenResult::kCannotOpen) std::abort();
  if (opened == DrdOpenResult::kOk) Exercise(reader, input);
  reader.Close();

  const DrdProbe probe = ProbeDrd(path);
  if ((probe.result == DrdProbeResult::kOk) != (opened == DrdOpenResult::kOk)) std::abort();
  if (probe.result == DrdProbeResult::kCutRecording) {
    if (!RepairDrd(path).ok()) std::abort();
    if (reader.Open(path) != DrdOpenResult::kOk || reader.FrameCount() != probe.frameCount) std::abort();
    Exercise(reader, input);
  }
  return 0;
}
