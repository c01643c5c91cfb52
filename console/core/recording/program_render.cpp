#include "console/core/recording/program_render.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/drd/drd_writer.h"
#include "common/file_io.h"
#include "console/core/base/console_events.h"
#include "console/core/base/console_modes.h"
#include "console/core/base/interface_status.h"
#include "console/core/output/dmx_device.h"
#include "console/core/output/output_pump.h"
#include "console/core/playback/fade_clock.h"
#include "console/core/playback/playback_engine.h"
#include "console/core/recording/simulated_timeline.h"
#include "console/core/show/program_codec.h"
#include "console/core/show/program_editor.h"
#include "console/core/show/show_data.h"

namespace tavir {
namespace {

// A full program of 3000 two-universe steps is about 3 MB; anything far larger is not a program.
constexpr std::size_t kMaxProgramFileBytes = 64u * 1024 * 1024;

// The render has no box: the pump is told no model is known, so nothing reaches this.
class NoDevice final : public DmxDevice {
 public:
  int OpenDevice() override { return 0; }
  void CloseDevice() override {}
  int SetDmxUx(std::uint8_t, const std::uint8_t*) override { return 0; }
  int SetDmxUxAll(std::uint8_t, std::uint8_t) override { return 0; }
  std::uint8_t GetUsbStatus() override { return 0; }
  int HardCommand(std::uint8_t*, int, int) override { return 0; }
};

// Nobody watches a render: questions are declined and messages dropped (the engine has none to give
// on this path).
class NoOperator final : public OperatorPort {
 public:
  void Message(const std::string&, const std::string&) override {}
  bool Ask(const std::string&, const std::string&) override { return false; }
  std::optional<std::filesystem::path> ChooseOpenFile(const FileDialogRequest&) override {
    return std::nullopt;
  }
  std::optional<std::filesystem::path> ChooseSaveFile(const FileDialogRequest&) override {
    return std::nullopt;
  }
  int ChooseSaveUniverses(int initial) override { return initial; }
};

// Counts the steps the engine starts and calls `onEnd` when it starts the one after the last pass.
class PassCounter final : public ConsoleEvents {
 public:
  PassCounter(const PlaybackEngine& engine, std::uint64_t stepsToPlay, std::function<void()> onEnd)
      : engine_(engine), stepsToPlay_(stepsToPlay), onEnd_(std::move(onEnd)) {}
  void StepCounterChanged(const std::string&) override {
    // The counter is also shown outside playback (edits); only the engine's own steps count.
    if (!engine_.engineBusy() || ended_) return;
    if (++started_ > stepsToPlay_) {
      ended_ = true;
      onEnd_();
    }
  }

 private:
  const PlaybackEngine& engine_;
  std::uint64_t stepsToPlay_;
  std::function<void()> onEnd_;
  std::uint64_t started_ = 0;
  bool ended_ = false;
};

Status CheckOptions(const RenderOptions& options) {
  if (std::find(kRecordFrameRates.begin(), kRecordFrameRates.end(), options.frameRate) ==
      kRecordFrameRates.end())
    return Error{"frame rate " + std::to_string(options.frameRate) +
                 " is not one of 1, 2, 10, 20, 25, 40, 50"};
  if (options.loops < 1 || options.loops > kMaxRenderLoops)
    return Error{"loops must be 1.." + std::to_string(kMaxRenderLoops)};
  return Status::Ok();
}

// The file the render writes before it is renamed over the target: in the target's folder, so the
// rename cannot cross file systems, and with the permissions of an ordinary new file.
Result<std::filesystem::path> CreateSiblingFile(const std::filesystem::path& target) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern = (folder / ("." + target.filename().string() + ".render-XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return Error{"cannot create a file in " + folder.string() + ": " + std::strerror(errno)};
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  return std::filesystem::path(pattern);
}

// The console's playback parts on a simulated clock, with the recorder's sampling on its frames.
class ProgramRenderer {
 public:
  ProgramRenderer(std::span<const SceneStep> steps, int universes, const RenderOptions& options)
      : universes_(universes),
        periodMs_(static_cast<std::uint16_t>(1000 / options.frameRate)),
        timeline_(periodMs_, [this](std::uint64_t frame) { SampleFrame(frame); }),
        passes_(engine_, std::uint64_t{steps.size()} * static_cast<std::uint64_t>(options.loops),
                [this] { EndShow(timeline_.now()); }) {
    show_->universeCount = universes;
    editor_.LoadProgram(steps);
    engine_.SetLoopEnabled(true);
    engine_.SetEvents(&passes_);
    for (int u = 0; u < universes; ++u)
      sources_[static_cast<std::size_t>(u)] = show_->outputUniverses()[u].data();
  }

  Status Run(const std::filesystem::path& file, bool newFormat) {
    if (Status started = writer_.Start(file, periodMs_, universes_, newFormat); !started.ok()) return started;
    engine_.Play();
    while (modes_.playState.load() == PlayState::Playing) {
      engine_.RunPlayback();
      timeline_.Wait(1);
    }
    Status finished = writer_.Finish();
    if (!failure_.ok()) return failure_;
    return finished;
  }

  RenderSummary Summary() const {
    return RenderSummary{.universes = universes_,
                         .frames = writer_.FrameCount(),
                         .framePeriodMs = periodMs_,
                         .showMs = showMs_,
                         .capacityReached = capacityReached_};
  }

 private:
  void SampleFrame(std::uint64_t frame) {
    const DrdWriteResult written = writer_.WriteFrame(
        std::span<const std::uint8_t* const>(sources_.data(), static_cast<std::size_t>(universes_)));
    if (written == DrdWriteResult::kOk) return;
    if (written == DrdWriteResult::kFull) {
      capacityReached_ = true;
    } else {
      failure_ = Error{writer_.LastError()};
    }
    EndShow(frame * periodMs_);
  }

  // The show ends at `timeMs`: a step start after the last pass, or the frame that did not fit. Runs
  // on the engine's turn, where the engine may stop itself.
  void EndShow(std::uint64_t timeMs) {
    showMs_ = timeMs;
    timeline_.EndFramesAt(timeMs);
    engine_.Stop();
  }

  int universes_;
  std::uint16_t periodMs_;
  std::unique_ptr<ShowData> show_ = std::make_unique<ShowData>();
  ConsoleModes modes_;
  InterfaceStatus status_;  // no model known: the pump sends nothing
  NoOperator port_;
  NoDevice device_;
  ProgramEditor editor_{*show_, modes_, port_};
  OutputPump pump_{*show_, modes_, status_, device_};
  SimulatedTimeline timeline_;
  FadeClock fade_{timeline_, timeline_};
  PlaybackEngine engine_{*show_, modes_, status_, editor_, pump_, fade_, timeline_, port_};
  PassCounter passes_;
  std::array<const std::uint8_t*, kSceneUniverses> sources_{};
  DrdWriter writer_;
  Status failure_;
  std::uint64_t showMs_ = 0;
  bool capacityReached_ = false;
};

}  // namespace

Result<RenderSummary> RenderSteps(std::span<const SceneStep> steps, int universes,
                                  const std::filesystem::path& out, const RenderOptions& options) {
  if (Status valid = CheckOptions(options); !valid.ok()) return Error{valid.message()};
  if (steps.empty()) return Error{"the program has no scenes to play"};
  if (steps.size() > kSceneListCapacity)
    return Error{"the program has more than " + std::to_string(kSceneListCapacity) + " scenes"};
  universes = std::clamp(universes, 1, static_cast<int>(kSceneUniverses));

  auto temporary = CreateSiblingFile(out);
  if (!temporary.ok()) return temporary.error();
  const std::filesystem::path& file = temporary.value();
  auto renderer = std::make_unique<ProgramRenderer>(steps, universes, options);
  Status rendered = renderer->Run(file, options.newFormat);
  if (rendered.ok() && ::rename(file.c_str(), out.c_str()) != 0)
    rendered = Error{"cannot replace " + out.string() + ": " + std::strerror(errno)};
  if (!rendered.ok()) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return Error{rendered.message()};
  }
  return renderer->Summary();
}

Result<RenderSummary> RenderProgramFile(const std::filesystem::path& program,
                                        const std::filesystem::path& out, const RenderOptions& options) {
  auto bytes = ReadFileBytes(program, kMaxProgramFileBytes);
  if (!bytes.ok()) return bytes.error();
  const ProgramInfo header = ParseProgramHeader(bytes.value());
  if (header.status != ProgramReadStatus::Ok) {
    return Error{program.string() + ": " +
                 (header.status == ProgramReadStatus::Damaged ? "damaged program: " + header.problem
                                                              : std::string("not a program file"))};
  }
  if (header.stepCount > kSceneListCapacity)
    return Error{program.string() + ": more than " + std::to_string(kSceneListCapacity) + " scenes"};
  std::vector<SceneStep> steps(header.stepCount);
  const ProgramInfo info = ParseProgram(bytes.value(), steps.size(), steps);
  if (info.status != ProgramReadStatus::Ok) {
    return Error{program.string() + ": damaged program" + (info.problem.empty() ? "" : ": " + info.problem)};
  }
  if (steps.empty()) return Error{program.string() + ": the program has no scenes to play"};
  return RenderSteps(steps, info.universes(), out, options);
}

}  // namespace tavir
