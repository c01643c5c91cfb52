// The show list's rows and its files: opening and saving lists, adding and removing programs and
// songs.

#include <cstdio>
#include <optional>
#include <system_error>

#include "common/file_io.h"
#include "console/core/base/setting_keys.h"
#include "console/core/showlist/show_list.h"
#include "console/core/showlist/show_list_controls.h"

namespace tavir {
namespace {

constexpr const char* kFileMissingText = "文件在磁盘上不存在!";  // after the path
constexpr const char* kSaveFailedText = "保存列表失败！\n";      // before the system's reason
constexpr const char* kClearListQuestion = "你要清除所有程序和歌曲吗？ ";

constexpr const char* kListFilter = "程序列表(*.sml)|*.sml||";
constexpr const char* kSaveListFilter = "保存列表(*.sml)|*.sml||";
constexpr const char* kSaveListTitle = "保存列表";
constexpr const char* kProgramFilter = "场景序列程序(*.shw)|*.shw||";
constexpr const char* kSongFilter =
    "音频文件(*.mp3;*.wma;*.wav)|*.mp3;*.wma;*.wav|Wave File(*.wav)|*.wav|Mid File(*.mid)|*.mid||";
constexpr const char* kProgramExtension = ".shw";
constexpr const char* kNotAProgramText = "不是场景序列程序，或文件已损坏！";
constexpr const char* kTooManyStepsText = "程序的场景数超过最大步数 %d，不能加入列表！";

// The file of a row's program: its name plus ".shw" in the programs folder, the extension in any
// case, since a list keeps only the name and a program chosen as "Show.SHW" must be found again.
std::optional<std::filesystem::path> FindProgramFile(const std::filesystem::path& folder,
                                                     const std::string& name) {
  if (!IsPlainProgramName(name)) return std::nullopt;
  const std::string lower = kProgramExtension;
  for (unsigned capitals = 0; capitals < 8; ++capitals) {
    std::string extension = lower;
    for (std::size_t i = 0; i < 3; ++i) {
      if ((capitals >> i) & 1U) extension[i + 1] = static_cast<char>(extension[i + 1] - 'a' + 'A');
    }
    std::error_code error;
    const std::filesystem::path path = folder / (name + extension);
    if (std::filesystem::is_regular_file(path, error)) return path;
  }
  return std::nullopt;
}

// Why the slot loader refused `path`, to tell the operator instead of playing an empty row.
std::string SlotRefusal(SlotLoadResult result, const std::filesystem::path& path, int maxStep) {
  if (result != SlotLoadResult::TooManySteps) return path.string() + "\n" + kNotAProgramText;
  char text[128];
  std::snprintf(text, sizeof text, kTooManyStepsText, maxStep);
  return path.string() + "\n" + text;
}

}  // namespace

// --- lists

bool ShowList::LoadList(const std::filesystem::path& path) {
  CappedFile file = ReadCappedFile(path, kMaxShowListBytes);
  switch (file.outcome) {
    case CappedFile::Outcome::kMissing:
      port_.Message(path.string() + kFileMissingText, "");
      return false;
    case CappedFile::Outcome::kUnreadable:
      port_.Message(path.string() + "\n" + file.reason, "");
      return false;
    case CappedFile::Outcome::kTooLarge:
      port_.Message(std::string(kShowListDamagedText), std::string(kShowListDamagedCaption));
      return false;
    case CappedFile::Outcome::kRead:
      break;
  }
  Result<ShowListTexts> read = DecodeShowList(file.bytes);
  if (!read) {
    // A damaged list changes nothing, not even which list is open.
    port_.Message(read.error().message, std::string(kShowListDamagedCaption));
    return false;
  }
  listPath_ = path;
  texts_ = std::move(read).value();
  std::string refusals;
  for (int row = 1; row <= static_cast<int>(kShowListRows); ++row) {
    ShowListRowTexts& texts = texts_[Index(row)];
    texts.timerText.clear();
    std::error_code error;
    const std::optional<std::filesystem::path> program = FindProgramFile(ChasesFolder(), texts.programName);
    const SlotLoadResult loaded =
        program ? files_.LoadShowListSlot(*program, Index(row)) : SlotLoadResult::NotAProgram;
    if (loaded == SlotLoadResult::Loaded) {
      hasProgram_[Index(row)] = true;
    } else {
      // A program that does not load comes up like a missing one, and the operator is told why.
      if (program) {
        refusals +=
            "第 " + std::to_string(row) + " 个程序 " + SlotRefusal(loaded, *program, show_.maxStep) + "\n";
      }
      texts.programName.clear();
      hasProgram_[Index(row)] = false;
      ClearSlot(row);
    }
    if (!texts.songPath.empty() && std::filesystem::is_regular_file(texts.songPath, error)) {
      hasSong_[Index(row)] = true;
    } else {
      texts.songPath.clear();
      texts.songName.clear();
      texts.songLength.clear();
      hasSong_[Index(row)] = false;
    }
  }
  // Losing the remembered path only costs the reopening at the next start.
  (void)settings_.WriteString(kSetupSection, kShowListPathKey, path.string());
  RowsChanged();
  if (!refusals.empty()) port_.Message(refusals, "");
  return true;
}

void ShowList::OpenListCommand() {
  const FileDialogRequest request{kListFilter, "", ChasesFolder(), false};
  if (const std::optional<std::filesystem::path> chosen = port_.ChooseOpenFile(request)) LoadList(*chosen);
}

void ShowList::SaveListCommand() {
  std::error_code error;
  if (!listPath_.empty() && std::filesystem::is_regular_file(listPath_, error)) {
    WriteList(listPath_);
  } else {
    WriteList(ChasesFolder() / kDefaultShowListName);
  }
}

void ShowList::SaveListAsCommand() {
  const FileDialogRequest request{kSaveListFilter, kSaveListTitle, ChasesFolder(), true};
  if (const std::optional<std::filesystem::path> chosen = port_.ChooseSaveFile(request))
    WriteList(WithExtension(*chosen, std::string(kShowListExtension).c_str()));
}

void ShowList::WriteList(const std::filesystem::path& path) {
  const Status written = WriteFileAtomically(path, EncodeShowList(texts_));
  if (!written) {
    port_.Message(kSaveFailedText + written.message(), std::string(kShowListDamagedCaption));
    return;
  }
  (void)settings_.WriteString(kSetupSection, kShowListPathKey, path.string());
}

// --- rows

void ShowList::ClearSlot(int row) {
  // A slot is 3 MB; one never filled is empty already and is left unallocated.
  show_.ClearShowListSlot(Index(row));
}

void ShowList::ClearRow(int row) {
  texts_[Index(row)] = ShowListRowTexts{};
  hasProgram_[Index(row)] = false;
  hasSong_[Index(row)] = false;
  ClearSlot(row);
}

void ShowList::AddProgramCommand() {
  const int row = display_.currentRow;
  if (!ValidRow(row)) return;
  const FileDialogRequest request{kProgramFilter, "", ChasesFolder(), false};
  const std::optional<std::filesystem::path> chosen = port_.ChooseOpenFile(request);
  if (!chosen) return;
  // A program the slot loader refuses is not added: the row keeps what it had, and the operator
  // learns why rather than finding a row that plays nothing.
  if (const SlotLoadResult loaded = files_.LoadShowListSlot(*chosen, Index(row));
      loaded != SlotLoadResult::Loaded) {
    port_.Message(SlotRefusal(loaded, *chosen, show_.maxStep), "");
    return;
  }
  texts_[Index(row)].programName = TitleOfFile(chosen->string());
  hasProgram_[Index(row)] = true;
  RowsChanged();
}

void ShowList::RemoveProgramCommand() {
  const int row = display_.currentRow;
  if (!ValidRow(row) || !port_.Ask("你要移除第 " + std::to_string(row) + "个程序吗？", "")) return;
  texts_[Index(row)].programName.clear();
  hasProgram_[Index(row)] = false;
  ClearSlot(row);
  RowsChanged();
}

void ShowList::AddSongCommand() {
  const int row = display_.currentRow;
  if (!ValidRow(row)) return;
  const FileDialogRequest request{kSongFilter, "", {}, false};
  const std::optional<std::filesystem::path> chosen = port_.ChooseOpenFile(request);
  if (!chosen) return;
  ShowListRowTexts& texts = texts_[Index(row)];
  texts.songName = TitleOfFile(chosen->string());
  texts.songLength.clear();
  texts.songPath = chosen->string();
  hasSong_[Index(row)] = true;
  const std::string path = texts.songPath;
  player_->ReadDuration(*chosen, [this, row, path](double seconds) {
    // The row may have been given another song meanwhile.
    ShowListRowTexts& now = texts_[Index(row)];
    if (now.songPath != path) return;
    now.songLength = seconds >= 0 ? SongLengthText(seconds) : std::string();
    RowsChanged();
  });
  RowsChanged();
}

void ShowList::RemoveSongCommand() {
  const int row = display_.currentRow;
  if (!ValidRow(row) || !port_.Ask("你要移除第 " + std::to_string(row) + "个程序的歌曲吗？", "")) return;
  ShowListRowTexts& texts = texts_[Index(row)];
  texts.songName.clear();
  texts.songLength.clear();
  texts.songPath.clear();
  hasSong_[Index(row)] = false;
  RowsChanged();
}

void ShowList::ClearListCommand() {
  if (!port_.Ask(kClearListQuestion, "")) return;
  for (int row = 1; row <= static_cast<int>(kShowListRows); ++row) ClearRow(row);
  RowsChanged();
}

}  // namespace tavir
