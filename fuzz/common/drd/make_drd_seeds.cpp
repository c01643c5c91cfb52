// Writes the seed files of fuzz_drd with the recorded-program writer:
//   make_drd_seeds OUTPUT_FOLDER
// The seeds are committed in fuzz/seeds/fuzz_drd; run this again only when the format changes.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/drd/drd_writer.h"

using namespace tavir;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Levels that give every kind of record: universe 0 steps between uniform looks, universe 1 fades a
// few channels over a dark rest (coded), universe 2 is busy (plain); each holds still now and then
// (references).
std::vector<DrdUniverse> Frame(int n, int universes) {
  std::vector<DrdUniverse> frame(universes);
  for (int u = 0; u < universes; ++u) {
    DrdUniverse& levels = frame[u];
    const int still = n / 3;  // three frames alike at a time
    if (u == 0) levels.fill(static_cast<std::uint8_t>(still * 40));
    if (u == 1) {
      for (int c = 0; c < 12; ++c) levels[c] = static_cast<std::uint8_t>(still * 9 + c);
    }
    if (u >= 2) {
      for (std::size_t c = 0; c < levels.size(); ++c)
        levels[c] = static_cast<std::uint8_t>(c * 7 + still + u);
    }
  }
  return frame;
}

Bytes Record(const fs::path& path, int frames, int universes, bool newFormat) {
  DrdWriter writer;
  if (!writer.Start(path, 25, universes, newFormat).ok()) return {};
  for (int n = 0; n < frames; ++n) writer.WriteFrame(Frame(n, universes));
  if (!writer.Finish().ok()) return {};
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Save(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return !bytes.empty() && out.good();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1];
  const fs::path scratch = out / "scratch.drd";
  bool ok = true;

  ok &= Save(out / "old_three_universes.drd", Record(scratch, 12, 3, false));
  // Two blocks, so seeking uses the second block-index entry and skips records.
  ok &= Save(out / "old_two_blocks.drd", Record(scratch, 230, 1, false));

  // The new format laid out as the fuzzer reads short inputs: head, the first 256 frame-table
  // entries, then the frames.
  const Bytes full = Record(scratch, 20, 2, true);
  Bytes compact(full.begin(), full.begin() + kDrdHeadSize + 4 * 256);
  compact.insert(compact.end(), full.begin() + kDrdNewFirstFrame, full.end());
  ok &= Save(out / "new_compact.drd", compact);

  // A recording cut short: the file stopped at its checkpoint at frame 200, followed by the bytes of
  // the next frames as a killed recorder leaves them.
  const Bytes at200 = Record(scratch, 200, 2, false);
  Bytes cut = at200;
  const Bytes at215 = Record(scratch, 215, 2, false);
  cut.insert(cut.end(), at215.begin() + static_cast<std::ptrdiff_t>(at200.size()), at215.end());
  ok &= Save(out / "cut_old.drd", cut);

  fs::remove(scratch);
  return ok ? 0 : 1;
}
