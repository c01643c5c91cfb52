#include "editor/qxf_catalog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <system_error>

#include "common/qxf/qxf_library_files.h"

namespace tavir {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::string Channels(const std::vector<int>& channels) {
  std::string text;
  for (int channel : channels) text += (text.empty() ? "" : "、") + std::to_string(channel);
  return text;
}

}  // namespace

std::vector<QxfCatalogEntry> ScanQxfCatalog(const std::filesystem::path& folder) {
  std::vector<QxfCatalogEntry> entries;
  for (const std::filesystem::path& path : FindQxfFiles(folder)) {
    auto imported = ImportQxfFile(path);
    if (!imported.ok()) continue;
    QxfCatalogEntry entry{imported.value().manufacturer, imported.value().model, path, {}};
    for (const QxfImportedMode& mode : imported.value().modes) {
      entry.modes.push_back(QxfCatalogMode{mode.modeName, mode.channelCount, mode.model.has_value()});
    }
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(), [](const QxfCatalogEntry& a, const QxfCatalogEntry& b) {
    return std::tie(a.manufacturer, a.model, a.path) < std::tie(b.manufacturer, b.model, b.path);
  });
  return entries;
}

std::vector<std::filesystem::path> QxfFolderCandidates() {
  std::vector<std::filesystem::path> candidates;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    candidates.push_back(std::filesystem::path(home) / ".qlcplus" / "fixtures");
  }
  candidates.emplace_back("/usr/share/qlcplus/fixtures");
  candidates.emplace_back("/usr/local/share/qlcplus/fixtures");
  return candidates;
}

std::filesystem::path DefaultQxfFolder() {
  for (const std::filesystem::path& folder : QxfFolderCandidates()) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return folder;
  }
  return {};
}

bool QxfModeMatches(const QxfCatalogEntry& entry, const QxfCatalogMode& mode, std::string_view search) {
  const std::string haystack = Lower(entry.manufacturer + " " + entry.model + " (" + mode.name + ")");
  std::istringstream words{std::string(search)};
  std::string word;
  while (words >> word) {
    if (haystack.find(Lower(word)) == std::string::npos) return false;
  }
  return true;
}

std::string QxfNoteText(const QxfNote& note) {
  const std::string channels = "通道 " + Channels(note.channels);
  switch (note.kind) {
    case QxfNoteKind::ExtraColourChannels:
      return channels + " 是多余的红/绿/蓝通道：保留图标，RGB控制只用第一组";
    case QxfNoteKind::ColourFineChannels:
      return channels + " 是红/绿/蓝微调：保留图标，RGB控制只用粗调通道";
    case QxfNoteKind::NoRgbControl:
      return channels + " 有颜色图标，但红、绿、蓝不全：不开RGB";
    case QxfNoteKind::ExtraPositionChannels:
      return channels + " 是多余的X/Y轴通道：保留图标，X/Y控制只用第一组";
    case QxfNoteKind::UnknownGroups:
      return channels + " 属于未知的通道组（" + note.detail + "）：作为推杆";
  }
  return {};
}

std::string QxfSkipText(QxfSkipReason reason, int channelCount) {
  switch (reason) {
    case QxfSkipReason::TooManyChannels:
      return "共" + std::to_string(channelCount) + "个通道，灯库最多" + std::to_string(kFixtureMaxChannels) +
             "个通道：不能导入";
    case QxfSkipReason::NoChannels:
      return "没有通道：不能导入";
  }
  return {};
}

}  // namespace tavir
