/*
 * Keeps the channel group master's state: one tick byte per channel, a level with its inverted
 * slider thumb, and ten button bindings to ".sub" files. Tick tools only change the tick array.
 * ApplyLevel writes the level into every ticked channel of the displayed output universe under the
 * output mutex, then calls the faders hook and sends output. Loading a group replaces the level
 * and ticks, then applies them at once. Until Open or BindCommand fills a binding, its group
 * button reports that it is unbound.
 */
#include "console/core/channel_groups.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <system_error>

#include "common/file_io.h"
#include "common/fixture_library_file.h"
#include "common/profile_file.h"
#include "console/core/program_files.h"

namespace tavir {
namespace {

constexpr int kChannels = static_cast<int>(kChannelsPerUniverse);

// INI keys are 1-based: group 0 uses the key ending in 1, and group 9 the one ending in 10.
std::string BindingKey(std::size_t group) { return std::string(kGroupBindingKey) + std::to_string(group + 1); }

}  // namespace

// The first byte is the level and up to 512 following bytes are ticks; a 101-byte file gives
// channelsPresent 100 and leaves the rest of groupSelection zero.
std::optional<GroupFile> DecodeGroupFile(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  GroupFile file;
  file.groupLevel = bytes[0];
  file.channelsPresent = std::min(bytes.size() - 1, kChannelsPerUniverse);
  std::copy_n(bytes.begin() + 1, file.channelsPresent, file.groupSelection.begin());
  return file;
}

// Always yields 1 + 512 bytes, so a saved file decodes back with channelsPresent 512.
std::vector<std::uint8_t> EncodeGroupFile(std::uint8_t groupLevel,
                                          const std::array<std::uint8_t, kChannelsPerUniverse>& groupSelection) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kGroupFileBytes);
  bytes.push_back(groupLevel);
  bytes.insert(bytes.end(), groupSelection.begin(), groupSelection.end());
  return bytes;
}

ChannelGroups::ChannelGroups(ShowData& show, ConsoleModes& modes, OutputPump& pump, OperatorPort& port,
                             std::filesystem::path workingFolder)
    : show_(show), modes_(modes), pump_(pump), port_(port), workingFolder_(std::move(workingFolder)) {}

std::filesystem::path ChannelGroups::Folder() const { return workingFolder_ / kGroupFolderName; }

void ChannelGroups::Message(std::string_view text) { port_.Message(std::string(text), std::string(kGroupCaption)); }

// Counts nonzero bytes; Set and LoadGroup only store 0 or 1, so this is the number of ticked
// channels.
int ChannelGroups::tickedCount() const {
  return static_cast<int>(std::count_if(selection_.begin(), selection_.end(), [](std::uint8_t f) { return f != 0; }));
}

// An unbound group falls back to a numbered caption; group 2 shows the number 3.
std::string ChannelGroups::ButtonCaption(std::size_t group) const {
  return bindings_[group].empty() ? "集控" + std::to_string(group + 1) : bindings_[group];
}

void ChannelGroups::Open() {
  std::error_code ec;  // a folder that cannot be made shows up when a file is saved there
  std::filesystem::create_directories(Folder(), ec);
  ProfileFile bindings(Folder() / kGroupBindingFileName);
  ec.clear();
  // With a bindings file present, a title is kept only if "<title>.sub" exists in the group
  // folder, so a deleted file unbinds its button.
  if (std::filesystem::exists(bindings.Path(), ec)) {
    for (std::size_t i = 0; i < kGroupBindings; ++i) {
      std::string title = bindings.ReadString(kGroupBindingSection, BindingKey(i), "");
      const std::filesystem::path file = Folder() / (title + ".sub");
      bindings_[i] = !title.empty() && std::filesystem::is_regular_file(file, ec) ? std::move(title) : std::string();
    }
    return;
  }
  // Without a bindings file the operator is told, and all ten keys are written empty so the file
  // exists on the next open.
  Message(bindings.Path().string() + std::string(kGroupBindingFileMissingText));
  for (std::size_t i = 0; i < kGroupBindings; ++i) {
    (void)bindings.WriteString(kGroupBindingSection, BindingKey(i), "");
    bindings_[i].clear();
  }
}

// Out-of-range channels are ignored, so the toggle loops need no checks of their own at the
// universe edge.
void ChannelGroups::Set(int channel, bool on) {
  if (channel < 0 || channel >= kChannels) return;
  selection_[static_cast<std::size_t>(channel)] = on ? 1 : 0;
}

void ChannelGroups::SetTicked(int channel, bool on) { Set(channel, on); }

// Each toggle tool flips its own flag per click, so its second click switches its channels off
// even if other tools changed them in between.
void ChannelGroups::ToggleAll() {
  allOn_ = !allOn_;
  selection_.fill(allOn_ ? 1 : 0);
}

void ChannelGroups::ToggleOddEven() {
  oddEvenOn_ = !oddEvenOn_;
  // Index 0 is channel 1, an odd channel.
  for (int c = 0; c < kChannels; ++c) Set(c, (c % 2 == 0) == oddEvenOn_);
}

void ChannelGroups::ToggleColumn(int column) {
  if (column < 0 || column >= kGroupColumns) return;
  bool& on = columnsOn_[static_cast<std::size_t>(column)];
  on = !on;
  // Column c covers channels c, c+16, c+32 and so on: column 2 ticks 0-based 2, 18, ..., 498,
  // which is 32 channels.
  for (int c = column; c < kChannels; c += kGroupColumns) Set(c, on);
}

void ChannelGroups::ToggleRow(int row) {
  if (row < 0 || row >= kGroupRows) return;
  bool& on = rowsOn_[static_cast<std::size_t>(row)];
  on = !on;
  // Row r covers 16 consecutive channels: row 1 is 0-based 16..31.
  for (int c = row * kGroupColumns; c < (row + 1) * kGroupColumns; ++c) Set(c, on);
}

// Checks run in the order step, from, to, order; the first one that fails shows its message and
// nothing is toggled.
void ChannelGroups::ToggleInterval(std::uint32_t step, std::uint32_t from, std::uint32_t to) {
  if (step == 0 || step > kChannelsPerUniverse) return Message(kIntervalStepText);
  if (from == 0 || from > kChannelsPerUniverse) return Message(kIntervalFromText);
  if (to == 0 || to > kChannelsPerUniverse) return Message(kIntervalToText);
  if (from >= to) return Message(kIntervalOrderText);
  intervalOn_ = !intervalOn_;
  // Step 3 from 1 to 10 sets 1-based channels 1, 4, 7 and 10; `to` is included only when it falls
  // on a step.
  for (std::uint32_t channel = from; channel <= to; channel += step) Set(static_cast<int>(channel) - 1, intervalOn_);
}

void ChannelGroups::ApplyLevel() {
  {
    // The lock covers only the write into the displayed universe; the hook and SendOutput run
    // after it is released.
    std::lock_guard lock(show_.outputMutex);
    UniverseBuffer& universe = show_.outputUniverses()[show_.currentUniverse];
    for (std::size_t c = 0; c < kChannelsPerUniverse; ++c) {
      if (selection_[c]) universe[c] = level_;
    }
  }
  if (fadersChanged_) fadersChanged_();
  pump_.SendOutput();
}

void ChannelGroups::MoveSlider(ScrollCode code, int dragged) {
  // Top and bottom are not slider moves here: the thumb stays.
  if (code != ScrollCode::Top && code != ScrollCode::Bottom) thumb_ = NextFaderPosition(thumb_, code, dragged);
  // In DMX input mode the thumb still moves, but the level and the output stay as they are.
  if (modes_.inputMode.load()) return;
  // Example: thumb 55 gives level 200.
  level_ = static_cast<std::uint8_t>(255 - thumb_);
  ApplyLevel();
}

std::vector<std::uint8_t> ChannelGroups::Encode() const { return EncodeGroupFile(level_, selection_); }

void ChannelGroups::SaveGroupCommand() {
  FileDialogRequest request{"集控通道表(*.sub)|*.sub||", "", Folder(), true};
  const std::optional<std::filesystem::path> chosen = port_.ChooseSaveFile(request);
  if (!chosen) return;
  Status written = WriteFileAtomically(WithExtension(*chosen, "sub"), Encode());
  // A save that did not happen is said so; the operator would otherwise rely on a missing file.
  if (!written) Message(std::string(kFixtureCannotSaveText) + written.message());
}

void ChannelGroups::BindCommand(std::size_t group) {
  if (group >= kGroupBindings) return;
  FileDialogRequest request{"集控通道表(*.sub)|*.sub||", "打开集控通道表", Folder(), false};
  const std::optional<std::filesystem::path> chosen = port_.ChooseOpenFile(request);
  if (!chosen) return;
  // Only the stem is stored and LoadGroup looks in the group folder, so a file picked elsewhere
  // loads only if a ".sub" file of the same name exists there.
  bindings_[group] = chosen->stem().string();
  ProfileFile bindings(Folder() / kGroupBindingFileName);
  (void)bindings.WriteString(kGroupBindingSection, BindingKey(group), bindings_[group]);
  LoadGroup(group);
}

void ChannelGroups::GroupButton(std::size_t group) {
  if (group >= kGroupBindings) return;
  if (bindings_[group].empty()) return Message(kGroupNotBoundText);
  LoadGroup(group);
}

// A missing, unreadable or empty file shows the unbound message and leaves the level, ticks and
// thumb unchanged.
bool ChannelGroups::LoadGroup(std::size_t group) {
  const std::filesystem::path path = Folder() / (bindings_[group] + ".sub");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    Message(kGroupNotBoundText);
    return false;
  }
  Result<std::vector<std::uint8_t>> bytes = ReadFileHead(path, kGroupFileBytes);
  const std::optional<GroupFile> file = bytes ? DecodeGroupFile(bytes.value()) : std::nullopt;
  if (!file) {
    Message(kGroupNotBoundText);
    return false;
  }
  level_ = file->groupLevel;
  // A shorter file leaves the ticks after its end as they were.
  for (std::size_t c = 0; c < file->channelsPresent; ++c) selection_[c] = file->groupSelection[c] != 0 ? 1 : 0;
  // The thumb is set back from the level so the slider matches it: level 200 puts it at 55.
  thumb_ = 255 - level_;
  ApplyLevel();
  return true;
}

}  // namespace tavir
