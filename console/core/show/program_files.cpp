#include "console/core/show/program_files.h"

#include <algorithm>
#include <array>

#include "common/file_io.h"
#include "console/core/base/setting_keys.h"

namespace tavir {
namespace {

constexpr const char* kFormatError = "\n文件格式错误！\n";
constexpr const char* kStopPlaybackFirst = "请先停止播放！";
constexpr const char* kAppendTooLarge = "程序过大，不能追加到列表里！";
constexpr const char* kSaveNeedsOutputMode = "请先设置为：DMX-->OUT模式,才可保存程序 !";
constexpr const char* kLeaveGridEditing = "请先取消表格编辑选项！";
constexpr const char* kProgramSaved = "保存程序成功！";
constexpr const char* kProgramSaveFailed = "保存程序失败！\n";
constexpr const char* kSceneSaveFailed = "保存场景失败！\n";
constexpr const char* kSceneOpenFailed = "打开场景失败！\n";
constexpr const char* kConsoleCaption = "TAVIR";

constexpr const char* kProgramFilter = "场景序列程序(*.shw)|*.shw||";
constexpr const char* kOpenProgramTitle = "打开场景序列程序";
constexpr const char* kAppendProgramTitle = "打开场景序列程序,并加到列表";
constexpr const char* kSaveProgramTitle = "保存场景序列程序";
constexpr const char* kSceneFilter = "场景文件(*.dmx)|*.dmx||";
constexpr const char* kSceneTitle = "打开场景";

// No real program comes near this: 3000 steps of two universes take under 4 MB.
constexpr std::size_t kMaxProgramFileBytes = 64u * 1024 * 1024;

int ValidUniverses(int universes) {
  return universes == 1 ? 1 : 2;
}

}  // namespace

std::filesystem::path WithExtension(const std::filesystem::path& path, const char* extension) {
  const std::string wanted = std::string(".") + extension;
  if (path.extension().string() == wanted) return path;
  std::filesystem::path result = path;
  result += wanted;
  return result;
}

ProgramFiles::ProgramFiles(ShowData& show, ProgramEditor& editor, ConsoleModes& modes, OperatorPort& port,
                           ProfileFile& settings, std::filesystem::path programFolder)
    : show_(show),
      editor_(editor),
      modes_(modes),
      port_(port),
      settings_(settings),
      programFolder_(std::move(programFolder)),
      scratch_(std::make_unique<SceneList>()) {}

std::filesystem::path ProgramFiles::ChasesFolder() const {
  return programFolder_ / kChasesFolder;
}

FileDialogRequest ProgramFiles::ProgramDialog(const char* title, bool askBeforeOverwrite) const {
  return FileDialogRequest{kProgramFilter, title, ChasesFolder(), askBeforeOverwrite};
}

FileDialogRequest ProgramFiles::SceneDialog() const {
  return FileDialogRequest{kSceneFilter, kSceneTitle, ChasesFolder(), false};
}

bool ProgramFiles::RefuseDuringPlayback() {
  // A paused engine still points into the program, so pause counts as playback here.
  if (modes_.IsStopped()) return false;
  port_.Message(kStopPlaybackFirst, "");
  return true;
}

void ProgramFiles::RememberProgramPath(const std::filesystem::path& path) {
  programPath_ = path;
  // Losing the remembered path only costs the reopen at the next start; nothing to tell the operator.
  (void)settings_.WriteString(kSetupSection, kProgramPathKey, path.string());
  if (listener_) listener_->ProgramPathChanged(path);
}

void ProgramFiles::SetProgramUniverses(int universes) {
  show_.programUniverses = universes;
  if (listener_) listener_->ProgramUniversesChanged(universes);
}

ProgramInfo ProgramFiles::LoadIntoScratch(const std::filesystem::path& path, std::size_t maxSteps) {
  auto bytes = ReadFileBytes(path, kMaxProgramFileBytes);
  if (!bytes.ok()) return ProgramInfo{};  // unreadable: reported like a foreign file
  return ParseProgram(bytes.value(), maxSteps, scratch_->steps);
}

// --- commands

void ProgramFiles::OpenProgramCommand() {
  if (modes_.inputMode.load()) return;
  if (RefuseDuringPlayback()) return;
  auto path = port_.ChooseOpenFile(ProgramDialog(kOpenProgramTitle, false));
  if (!path) return;
  editor_.SetCurrentUniverse(0);
  ReadProgram(*path);
}

void ProgramFiles::AppendProgramCommand() {
  if (RefuseDuringPlayback()) return;
  if (modes_.inputMode.load()) return;
  auto path = port_.ChooseOpenFile(ProgramDialog(kAppendProgramTitle, false));
  if (!path) return;
  AppendProgram(*path);
  editor_.RequestCommit();
  editor_.PerformPendingCommit();
}

void ProgramFiles::SaveProgramCommand() {
  if (modes_.inputMode.load()) {
    port_.Message(kSaveNeedsOutputMode, kConsoleCaption);
    return;
  }
  if (modes_.gridEditMode.load()) port_.Message(kLeaveGridEditing, "");
  if (editor_.sceneCount() == 0) return;
  show_.saveUniverses = ValidUniverses(port_.ChooseSaveUniverses(show_.universeCount));
  auto path = port_.ChooseSaveFile(ProgramDialog(kSaveProgramTitle, true));
  if (!path) return;
  const std::filesystem::path target = WithExtension(*path, "shw");
  Status written = WriteProgram(target, editor_.RowCount() - 2,
                                show_.saveUniverses * static_cast<int>(kChannelsPerUniverse));
  if (written.ok()) {
    port_.Message(kProgramSaved, "");
  } else {
    port_.Message(kProgramSaveFailed + written.message(), "");
  }
}

void ProgramFiles::OpenSceneCommand() {
  auto path = port_.ChooseOpenFile(SceneDialog());
  if (!path) return;
  std::array<std::uint8_t, 2 * kChannelsPerUniverse> levels{};
  UniverseBank& outputs = show_.outputUniverses();
  std::copy(outputs[0].begin(), outputs[0].end(), levels.begin());
  std::copy(outputs[1].begin(), outputs[1].end(), levels.begin() + kChannelsPerUniverse);
  std::uint8_t master = show_.masterLevel.load();
  Status read = ReadScene(*path, levels, master);
  if (!read.ok()) {
    port_.Message(kSceneOpenFailed + read.message(), "");
    return;
  }
  {
    std::lock_guard lock(show_.outputMutex);
    std::copy_n(levels.begin(), kChannelsPerUniverse, outputs[0].begin());
    std::copy_n(levels.begin() + kChannelsPerUniverse, kChannelsPerUniverse, outputs[1].begin());
  }
  show_.masterLevel.store(master);
  if (listener_) listener_->SceneLoaded();
}

void ProgramFiles::SaveSceneCommand() {
  show_.saveUniverses = ValidUniverses(port_.ChooseSaveUniverses(show_.universeCount));
  auto path = port_.ChooseSaveFile(SceneDialog());
  if (!path) return;
  UniverseBuffer universe0{};
  UniverseBuffer universe1{};
  {
    std::lock_guard lock(show_.outputMutex);
    universe0 = show_.outputUniverses()[0];
    universe1 = show_.outputUniverses()[1];
  }
  Status written = WriteScene(WithExtension(*path, "dmx"), universe0, universe1, show_.masterLevel.load());
  if (!written.ok()) port_.Message(kSceneSaveFailed + written.message(), "");
}

// --- readers and writers

bool ProgramFiles::ReadProgram(const std::filesystem::path& path) {
  if (!LoadProgramFile(path)) return false;
  editor_.StartNewHistory();
  return true;
}

bool ProgramFiles::LoadProgramFile(const std::filesystem::path& path) {
  ProgramInfo info = LoadIntoScratch(path, static_cast<std::size_t>(show_.maxStep));
  switch (info.status) {
    case ProgramReadStatus::Ok:
      break;
    case ProgramReadStatus::TooManySteps:
      return false;  // refused without a word: the program stays
    case ProgramReadStatus::NotAProgram:
    case ProgramReadStatus::Damaged:
      port_.Message(kFormatError, "");
      return false;
  }
  editor_.LoadProgram(std::span<const SceneStep>(scratch_->steps.data(), info.stepCount));
  SetProgramUniverses(info.universes());
  RememberProgramPath(path);
  return true;
}

void ProgramFiles::AppendProgram(const std::filesystem::path& path) {
  if (editor_.sceneCount() == 0) {
    // Appending to an empty program loads the file, as one step of the history it joins.
    ProgramEditor::ChangeScope change(editor_, kAppendProgramStep);
    LoadProgramFile(path);
    return;
  }
  auto bytes = ReadFileBytes(path, kMaxProgramFileBytes);
  ProgramInfo header = bytes.ok() ? ParseProgramHeader(bytes.value()) : ProgramInfo{};
  if (header.status != ProgramReadStatus::Ok) {
    port_.Message(kFormatError, "");
    return;
  }
  if (header.stepCount > show_.maxStep) return;
  if (editor_.sceneCount() + header.stepCount > static_cast<int>(kSceneListCapacity)) {
    port_.Message(kAppendTooLarge, "");
    return;
  }
  ProgramInfo info = ParseProgram(bytes.value(), header.stepCount, scratch_->steps);
  if (info.status != ProgramReadStatus::Ok) {
    port_.Message(kFormatError, "");
    return;
  }
  SetProgramUniverses(std::max(show_.programUniverses, info.universes()));
  editor_.AppendSteps(std::span<const SceneStep>(scratch_->steps.data(), info.stepCount));
}

Status ProgramFiles::WriteProgram(const std::filesystem::path& path, int stepCount, int channels) {
  // Times come from the grid's cells, levels from the stored program; they agree after every edit.
  const SceneList& edited = show_.editedList();
  const int count = std::clamp(stepCount, 0, static_cast<int>(kSceneListCapacity));
  for (int i = 0; i < count; ++i) {
    SceneStep& step = scratch_->steps[i];
    step = edited.steps[i];
    step.holdTime = editor_.RowHold(i + 1);
    step.fadeTime = editor_.RowFade(i + 1);
  }
  const int universes = ValidUniverses(channels / static_cast<int>(kChannelsPerUniverse));
  Status written = WriteFileAtomically(
      path, EncodeProgram(std::span<const SceneStep>(scratch_->steps.data(), count), universes));
  if (written.ok()) RememberProgramPath(path);
  return written;
}

Status ProgramFiles::ReadScene(const std::filesystem::path& path,
                               std::span<std::uint8_t, 2 * kChannelsPerUniverse> destination,
                               std::uint8_t& master) {
  auto bytes = ReadFileHead(path, kSceneFileMaxSize);
  if (!bytes.ok()) return bytes.error();
  ApplyScene(bytes.value(), destination, master);
  return Status::Ok();
}

Status ProgramFiles::WriteScene(const std::filesystem::path& path, const UniverseBuffer& universe0,
                                const UniverseBuffer& universe1, std::uint8_t master) {
  return WriteFileAtomically(path, EncodeScene(universe0, universe1, master, show_.saveUniverses));
}

SlotLoadResult ProgramFiles::LoadShowListSlot(const std::filesystem::path& path, std::size_t slot) {
  if (slot >= kShowListSlots) return SlotLoadResult::BadSlot;
  ProgramInfo info = LoadIntoScratch(path, static_cast<std::size_t>(show_.maxStep));
  if (info.status == ProgramReadStatus::TooManySteps) return SlotLoadResult::TooManySteps;
  if (info.status != ProgramReadStatus::Ok) return SlotLoadResult::NotAProgram;
  SceneList& target = show_.showListSlot(slot);
  target.channelsPerUniverse = kChannelsPerUniverse;
  target.stepCount = info.stepCount;
  std::copy_n(scratch_->steps.begin(), info.stepCount, target.steps.begin());
  return SlotLoadResult::Loaded;
}

Status ProgramFiles::WriteExitScene() {
  UniverseBuffer universe0{};
  UniverseBuffer universe1{};
  {
    std::lock_guard lock(show_.outputMutex);
    universe0 = show_.outputUniverses()[0];
    universe1 = show_.outputUniverses()[1];
  }
  return WriteScene(ChasesFolder() / kExitSceneFileName, universe0, universe1, show_.masterLevel.load());
}

}  // namespace tavir
