#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/qxf/qxf_import.h"
#include "common/result.h"

namespace tavir {

// A file title safe on every file system: "manufacturer - model (mode)", with path separators,
// control characters and the characters Windows refuses replaced by '_', no leading dot or
// trailing dot or space, and cut (at a character boundary) to a length every file system takes.
std::string QxfModelFileTitle(std::string_view manufacturer, std::string_view model, std::string_view mode);

// Reads and imports one definition file; the error is the file's or the parser's reason.
Result<QxfImport> ImportQxfFile(const std::filesystem::path& path);

// The ".qxf" files in `folder` and its sub-folders, sorted; symbolic links are not followed and
// the walk stops at a bounded depth.
std::vector<std::filesystem::path> FindQxfFiles(const std::filesystem::path& folder);

struct QxfWrittenModel {
  std::string modeName;
  std::filesystem::path path;
};

// Writes the models of `imported` into `folder` as library files (only the mode named `onlyMode`
// when given). A title already in `takenTitles` (the titles written so far in this run, updated
// here) gets " 2", " 3" ...; a file of the folder from an earlier run is replaced. The error is the
// first write that failed; files written before it stay.
Result<std::vector<QxfWrittenModel>> WriteQxfModels(const QxfImport& imported,
                                                    const std::filesystem::path& folder,
                                                    const std::optional<std::string>& onlyMode,
                                                    std::set<std::string>& takenTitles);

}  // namespace tavir
