#include "console/core/showlist/show_list_file.h"

#include <optional>

#include "common/archive_string.h"
#include "common/byte_io.h"

namespace tavir {

std::vector<std::uint8_t> EncodeShowList(const ShowListTexts& rows) {
  std::vector<std::uint8_t> bytes;
  ByteWriter out(bytes);
  ArchiveString::Write(out, kShowListMagic);
  for (const ShowListRowTexts& row : rows) {
    for (const std::string* text :
         {&row.programName, &row.timerText, &row.songName, &row.songLength, &row.songPath})
      ArchiveString::Write(out, *text);
  }
  return bytes;
}

Result<ShowListTexts> DecodeShowList(std::span<const std::uint8_t> bytes) {
  const Error damaged{std::string(kShowListDamagedText)};
  ByteReader in(bytes);
  const std::optional<std::string> magic = ArchiveString::Read(in);
  if (!magic || *magic != kShowListMagic) return damaged;
  ShowListTexts rows;
  for (ShowListRowTexts& row : rows) {
    for (std::string* text :
         {&row.programName, &row.timerText, &row.songName, &row.songLength, &row.songPath}) {
      if (!ArchiveString::ReadInto(in, *text)) return damaged;
    }
  }
  return rows;
}

bool IsPlainProgramName(std::string_view name) {
  // Without a separator ".." climbs nowhere: "Intro..v2" is a name like any other.
  return !name.empty() && name.find_first_of("/\\:") == std::string_view::npos;
}

std::string TitleOfFile(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Four characters, not bytes: a name of Chinese characters must not be cut inside one.
  for (int cut = 0; cut < 4 && !name.empty(); ++cut) {
    std::size_t end = name.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    name = name.substr(0, end);
  }
  return std::string(name);
}

}  // namespace tavir
