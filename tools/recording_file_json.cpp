#include "tools/recording_file_json.h"

#include <fstream>
#include <string>
#include <vector>

#include "common/drd/drd_reader.h"
#include "common/drd/drd_write_lock.h"

namespace tavir {
namespace {

using nlohmann::json;

std::string OpenProblem(const std::filesystem::path& path, DrdOpenResult result) {
  if (result == DrdOpenResult::kCannotOpen) return "cannot open " + path.string();
  const DrdProbe probe = ProbeDrd(path);
  if (probe.beingWritten) return std::string(kDrdBeingWrittenText);
  if (probe.result == DrdProbeResult::kCutRecording) {
    return "a recording cut short: " + std::to_string(probe.frameCount) +
           " frames up to its last checkpoint, then a tail; 'tavir-file repair' recovers them";
  }
  return "not a recorded-program file, or damaged";
}

std::string Magic(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic(kDrdMagicSize, '\0');
  in.read(magic.data(), static_cast<std::streamsize>(magic.size()));
  return magic;
}

json LevelsJson(std::span<const DrdUniverse> universes) {
  json levels = json::array();
  for (const DrdUniverse& universe : universes)
    levels.push_back(std::vector<int>(universe.begin(), universe.end()));
  return levels;
}

}  // namespace

Result<json> RecordingToJson(const std::filesystem::path& path, std::optional<std::uint32_t> frame) {
  DrdReader reader;
  if (const DrdOpenResult opened = reader.Open(path); opened != DrdOpenResult::kOk) {
    return Error{OpenProblem(path, opened)};
  }
  const DrdHeader& header = reader.Header();
  json out = {{"kind", "recording"},
              {"magic", Magic(path)},
              {"format", reader.HasFrameTable() ? "new" : "old"},
              {"universes", reader.UniverseCount()},
              {"framePeriodMs", reader.FramePeriodMs()},
              {"frames", reader.FrameCount()},
              {"blockEntries", header.blockEntriesInUse},
              {"fileSize", header.fileSize}};
  if (!frame) return out;
  if (*frame >= reader.FrameCount()) {
    return Error{"frame " + std::to_string(*frame) + " is past the last frame (" +
                 std::to_string(reader.FrameCount()) + " frames)"};
  }
  if (reader.SeekFrame(*frame, {}) != DrdReadResult::kOk) {
    return Error{"frame " + std::to_string(*frame) + " is damaged"};
  }
  out["frame"] = *frame;
  out["levels"] = LevelsJson(reader.Levels());
  return out;
}

FileReport CheckRecording(const std::filesystem::path& path) {
  FileReport report;
  DrdReader reader;
  if (const DrdOpenResult opened = reader.Open(path); opened != DrdOpenResult::kOk) {
    report.errors.push_back(OpenProblem(path, opened));
    return report;
  }
  const std::uint32_t frames = reader.FrameCount();
  if (frames == 0) report.warnings.push_back("the recording holds no frame");
  for (std::uint32_t n = 0; n < frames; ++n) {
    if (reader.ReadNextFrame({}) != DrdReadResult::kOk) {
      report.errors.push_back("frame " + std::to_string(n) + " is damaged");
      break;
    }
  }
  // A seek decodes from the block index (or the frame table) and follows references back, which
  // reading in order does not.
  for (std::uint32_t n = 0; n < frames && report.errors.empty(); n += kDrdFramesPerBlock) {
    const std::uint32_t last = std::min(frames - 1, n + kDrdFramesPerBlock - 1);
    for (const std::uint32_t target : {n, last}) {
      if (reader.SeekFrame(target, {}) != DrdReadResult::kOk) {
        report.errors.push_back("frame " + std::to_string(target) + " cannot be reached by a seek");
        break;
      }
    }
  }
  return report;
}

}  // namespace tavir
