#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavir {

// The control commands a timer entry gives the box, in the order the command box lists them.
struct TimerCommand {
  std::uint8_t code;
  std::string_view text;
};

inline constexpr std::array<TimerCommand, 11> kTimerCommands{{
    {1, "1-播放"},
    {2, "2-暂停"},
    {3, "3-停止"},
    {4, "4-循环播放"},
    {5, "5-循环单个"},
    {6, "6-顺序播放"},
    {7, "7-播放单个"},
    {8, "8-循环随机播放"},
    {9, "9-特定场景"},
    {10, "10-黑场"},
    {255, "255-重启"},
}};

inline constexpr std::uint8_t kDefaultTimerCommand = 1;

// The code a file's command stands for in the list: code 0 has always been shown, and so saved, as
// "1-播放"; every other code is itself.
std::uint8_t TimerCommandShown(std::uint8_t code);

// The command's text in the list. A code the box knows but the console has no text for (11..254,
// written by another program) shows as its number and is kept as it is.
std::string TimerCommandText(std::uint8_t code);

// The command box's entry for a code; nothing for codes without a text.
std::optional<std::size_t> TimerCommandIndex(std::uint8_t code);

}  // namespace tavir
