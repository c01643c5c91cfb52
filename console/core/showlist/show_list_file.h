#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tavir {

// A show-list file (".sml") is a sequence of ArchiveStrings and nothing else: the magic "SHOWLIST",
// then for rows 1 to 20 in order five strings, the texts of the list's columns 1 to 5.

inline constexpr std::size_t kShowListRows = 20;
inline constexpr std::string_view kShowListMagic = "SHOWLIST";
inline constexpr std::string_view kShowListExtension = "sml";
inline constexpr std::string_view kShowListDamagedText = "文件格式错误，或文件已损坏！";
inline constexpr std::string_view kShowListDamagedCaption = "信息提示";
// Twenty rows of five paths are a few kilobytes; anything far above that is not a show list.
inline constexpr std::size_t kMaxShowListBytes = 4 * 1024 * 1024;

// The texts of one row as the list shows and saves them.
struct ShowListRowTexts {
  std::string programName;  // the ".shw" file's name without folder and extension
  std::string timerText;    // saved and read, always empty after loading
  std::string songName;     // the audio file's name without folder and extension
  std::string songLength;   // the player's duration text
  std::string songPath;     // full path of the audio file

  bool operator==(const ShowListRowTexts&) const = default;
};

using ShowListTexts = std::array<ShowListRowTexts, kShowListRows>;

std::vector<std::uint8_t> EncodeShowList(const ShowListTexts& rows);
// All or nothing: a wrong magic, or a file that ends before its hundred strings (a string running
// past the end included), is kShowListDamagedText. Bytes after the last string are ignored.
Result<ShowListTexts> DecodeShowList(std::span<const std::uint8_t> bytes);

// A program name read from a list is a name, not a path: one with a folder separator (either kind),
// a drive colon or nothing in it is never looked up, so a list reaches no file outside the programs
// folder. Dots are part of a name ("Intro..v2"); without a separator they lead nowhere.
bool IsPlainProgramName(std::string_view name);

// "D:/Music/Song 1.mp3" -> "Song 1": the file's name without its folder and without its last four
// characters (the extension with its dot, as the list has always cut it). Both separators count.
std::string TitleOfFile(std::string_view path);

}  // namespace tavir
