#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/operator_port.h"
#include "console/core/console_modes.h"
#include "console/core/output_pump.h"
#include "console/core/scroll_codes.h"
#include "console/core/show_data.h"

namespace tavir {

inline constexpr std::size_t kGroupBindings = 10;
inline constexpr int kGroupColumns = 16;
inline constexpr int kGroupRows = 32;
// A channel group file: the level, then one byte per channel (1 ticked).
inline constexpr std::size_t kGroupFileBytes = 1 + kChannelsPerUniverse;
inline constexpr std::string_view kGroupFolderName = "TR-SubCh";
inline constexpr std::string_view kGroupBindingFileName = "SubCh.ini";
inline constexpr std::string_view kGroupBindingSection = "Path";
inline constexpr std::string_view kGroupBindingKey = "SubChFile";  // followed by 1..10
inline constexpr std::string_view kGroupCaption = "TAVIR";
inline constexpr std::string_view kGroupNotBoundText = "未绑定集控通道表文件！";
inline constexpr std::string_view kGroupBindingFileMissingText = "磁盘上不存在";  // after the path
inline constexpr std::string_view kIntervalStepText = "间隔数超范围！必须在0~256之间！";
inline constexpr std::string_view kIntervalFromText = "开始通道必须在1~512之间！";
inline constexpr std::string_view kIntervalToText = "结束通道必须在1~512之间！";
inline constexpr std::string_view kIntervalOrderText = "开始通道小于结束通道！";

// What a ".sub" file holds. A shorter file describes only its first channels.
struct GroupFile {
  std::uint8_t groupLevel = 0;
  std::array<std::uint8_t, kChannelsPerUniverse> groupSelection{};
  std::size_t channelsPresent = 0;
};
// Nothing for an empty file; bytes after the 513th are ignored. Ticks are kept as the file has them.
std::optional<GroupFile> DecodeGroupFile(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> EncodeGroupFile(std::uint8_t groupLevel,
                                          const std::array<std::uint8_t, kChannelsPerUniverse>& groupSelection);

// The channel group master: ticked channels of the universe on display follow one level. Ticks
// and the level are saved as ".sub" files; ten group buttons reload bound files.
class ChannelGroups {
 public:
  ChannelGroups(ShowData& show, ConsoleModes& modes, OutputPump& pump, OperatorPort& port,
                std::filesystem::path workingFolder);

  // Called after levels of the universe on display changed, so the faders follow.
  void SetFadersChangedHook(std::function<void()> hook) { fadersChanged_ = std::move(hook); }

  std::filesystem::path Folder() const;
  bool ticked(int channel) const { return selection_[static_cast<std::size_t>(channel)] != 0; }
  int tickedCount() const;
  std::uint8_t level() const { return level_; }
  int thumb() const { return thumb_; }
  std::string LevelText() const { return std::to_string(level_); }
  const std::string& binding(std::size_t group) const { return bindings_[group]; }
  // What group button `group` (0..9) shows: the bound title, or "集控1" .. "集控10".
  std::string ButtonCaption(std::size_t group) const;

  // The window opens: the folder and the bindings from "SubCh.ini" (an empty one when missing).
  void Open();

  // Channels are 0-based; columns 0..15, rows 0..31.
  void SetTicked(int channel, bool on);
  void ToggleAll();
  void ToggleOddEven();
  void ToggleColumn(int column);
  void ToggleRow(int row);
  // Every `step`-th channel from `from` to `to` (1-based), as typed into the three fields.
  void ToggleInterval(std::uint32_t step, std::uint32_t from, std::uint32_t to);

  // The level slider (top = 255).
  void MoveSlider(ScrollCode code, int dragged);

  void SaveGroupCommand();
  void BindCommand(std::size_t group);
  void GroupButton(std::size_t group);

  // The file bytes of the current ticks and level.
  std::vector<std::uint8_t> Encode() const;

 private:
  void Set(int channel, bool on);
  void ApplyLevel();
  bool LoadGroup(std::size_t group);
  void Message(std::string_view text);

  ShowData& show_;
  ConsoleModes& modes_;
  OutputPump& pump_;
  OperatorPort& port_;
  std::filesystem::path workingFolder_;
  std::array<std::uint8_t, kChannelsPerUniverse> selection_{};
  std::uint8_t level_ = 0;
  int thumb_ = 255;
  std::array<std::string, kGroupBindings> bindings_;
  bool allOn_ = false;
  bool oddEvenOn_ = false;
  bool intervalOn_ = false;
  std::array<bool, kGroupColumns> columnsOn_{};
  std::array<bool, kGroupRows> rowsOn_{};
  std::function<void()> fadersChanged_;
};

}  // namespace tavir
