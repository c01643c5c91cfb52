#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/qxf/qxf_import.h"

namespace tavir {

// One mode of a definition as the editor lists it.
struct QxfCatalogMode {
  std::string name;
  int channelCount = 0;
  bool importable = false;
};

// One definition of a folder: enough to list and search it; the file is read again when a model
// is chosen, so a large folder costs little memory.
struct QxfCatalogEntry {
  std::string manufacturer;
  std::string model;
  std::filesystem::path path;
  std::vector<QxfCatalogMode> modes;
};

// The definitions in `folder` and its sub-folders, sorted by manufacturer and model. Files that
// are refused are not listed.
std::vector<QxfCatalogEntry> ScanQxfCatalog(const std::filesystem::path& folder);

// Where QLC+ keeps its definitions: the user's own folder first, then the installed ones.
std::vector<std::filesystem::path> QxfFolderCandidates();
// The first candidate that is a folder; empty when QLC+ is not installed.
std::filesystem::path DefaultQxfFolder();

// Whether a mode of `entry` matches the search text: every word of it appears in the
// manufacturer, the model or the mode name, ignoring ASCII case.
bool QxfModeMatches(const QxfCatalogEntry& entry, const QxfCatalogMode& mode, std::string_view search);

// The notes and reasons in the editor's language.
std::string QxfNoteText(const QxfNote& note);
std::string QxfSkipText(QxfSkipReason reason, int channelCount);

}  // namespace tavir
