#include "tools/show_list_json.h"

#include <string>

#include "common/archive_string.h"
#include "common/byte_io.h"
#include "console/core/showlist/show_list_file.h"

namespace tavir {
namespace {

using nlohmann::json;

struct TextField {
  const char* name;
  std::string ShowListRowTexts::*text;
};
constexpr TextField kTextFields[] = {
    {"programName", &ShowListRowTexts::programName}, {"timerText", &ShowListRowTexts::timerText},
    {"songName", &ShowListRowTexts::songName},       {"songLength", &ShowListRowTexts::songLength},
    {"songPath", &ShowListRowTexts::songPath},
};

Result<ShowListRowTexts> RowFromJson(const json& in, std::size_t index) {
  const std::string where = "rows[" + std::to_string(index) + "]";
  if (!in.is_object()) return Error{where + " must be an object"};
  if (auto row = in.find("row"); row != in.end() && *row != index + 1)
    return Error{where + ".row must be " + std::to_string(index + 1) + " (rows are written in order)"};
  ShowListRowTexts texts;
  for (const TextField& field : kTextFields) {
    auto it = in.find(field.name);
    if (it == in.end()) continue;
    if (!it->is_string()) return Error{where + "." + field.name + " must be a text"};
    texts.*field.text = it->get<std::string>();
  }
  return texts;
}

}  // namespace

Result<json> ShowListToJson(std::span<const std::uint8_t> file) {
  Result<ShowListTexts> list = DecodeShowList(file);
  if (!list) return list.error();
  json rows = json::array();
  for (std::size_t r = 0; r < kShowListRows; ++r) {
    json row = {{"row", r + 1}};
    for (const TextField& field : kTextFields) row[field.name] = list.value()[r].*field.text;
    rows.push_back(std::move(row));
  }
  return json{{"kind", "showlist"}, {"magic", kShowListMagic}, {"rows", rows}};
}

Result<std::vector<std::uint8_t>> ShowListFromJson(const json& in) {
  if (Status kind = CheckKind(in, "showlist"); !kind) return Error{kind.message()};
  if (auto magic = in.find("magic"); magic != in.end() && *magic != kShowListMagic)
    return Error{"magic must be \"SHOWLIST\" (the only value written)"};
  auto rows = in.find("rows");
  if (rows == in.end() || !rows->is_array() || rows->size() != kShowListRows)
    return Error{"rows must be an array of 20 rows"};
  ShowListTexts texts;
  for (std::size_t r = 0; r < kShowListRows; ++r) {
    Result<ShowListRowTexts> row = RowFromJson((*rows)[r], r);
    if (!row) return row.error();
    texts[r] = std::move(row).value();
  }
  return EncodeShowList(texts);
}

FileReport CheckShowList(std::span<const std::uint8_t> file) {
  FileReport report;
  Result<ShowListTexts> list = DecodeShowList(file);
  if (!list) {
    report.errors.push_back(list.error().message +
                            " (a wrong first string, or the file ends inside its 101 strings)");
    return report;
  }
  for (std::size_t r = 0; r < kShowListRows; ++r) {
    const ShowListRowTexts& row = list.value()[r];
    const std::string name = "row " + std::to_string(r + 1);
    if (!row.programName.empty() && !IsPlainProgramName(row.programName))
      report.warnings.push_back(name + ": program name \"" + row.programName +
                                "\" is not a plain name; the console does not look it up");
    if (!row.timerText.empty())
      report.warnings.push_back(name + ": the timer text is emptied when the list loads");
    if (row.songPath.empty() != row.songName.empty())
      report.warnings.push_back(name + (row.songPath.empty() ? ": a song name without a song path"
                                                             : ": a song path without a song name"));
  }
  // The strings again, only to find where they end.
  ByteReader in(file);
  for (std::size_t s = 0; s < 1 + kShowListRows * std::size(kTextFields); ++s) (void)ArchiveString::Read(in);
  if (in.Remaining() > 0)
    report.warnings.push_back(std::to_string(in.Remaining()) + " bytes after the last row are ignored");
  return report;
}

}  // namespace tavir
