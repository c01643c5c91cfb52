#include "common/qxf/qxf_library_files.h"

#include <algorithm>
#include <system_error>

#include "common/file_io.h"
#include "common/fixture_library_file.h"

namespace tavir {
namespace {

// Well below the 255 bytes most file systems allow, leaving room for " 99" and ".trt".
constexpr std::size_t kMaxTitleBytes = 200;
// Definition folders are one level per manufacturer; a few more levels cost nothing.
constexpr int kMaxFolderDepth = 8;

bool UnsafeInFileName(unsigned char c) {
  constexpr std::string_view kRefused = "/\\:*?\"<>|";
  return c < 0x20 || c == 0x7F || kRefused.find(static_cast<char>(c)) != std::string_view::npos;
}

// Cuts `text` to at most `bytes` bytes without splitting a UTF-8 sequence.
void CutUtf8(std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

}  // namespace

std::string QxfModelFileTitle(std::string_view manufacturer, std::string_view model, std::string_view mode) {
  std::string title = std::string(manufacturer) + " - " + std::string(model) + " (" + std::string(mode) + ")";
  for (char& c : title) {
    if (UnsafeInFileName(static_cast<unsigned char>(c))) c = '_';
  }
  CutUtf8(title, kMaxTitleBytes);
  const auto first = title.find_first_not_of(". ");
  title.erase(0, first == std::string::npos ? title.size() : first);
  while (!title.empty() && (title.back() == '.' || title.back() == ' ')) title.pop_back();
  return title.empty() ? "_" : title;
}

Result<QxfImport> ImportQxfFile(const std::filesystem::path& path) {
  CappedFile file = ReadCappedFile(path, kMaxQxfBytes);
  switch (file.outcome) {
    case CappedFile::Outcome::kRead:
      break;
    case CappedFile::Outcome::kMissing:
      return Error{"no such file"};
    case CappedFile::Outcome::kTooLarge:
      return Error{"the file is larger than " + std::to_string(kMaxQxfBytes) + " bytes"};
    case CappedFile::Outcome::kUnreadable:
      return Error{"cannot read the file: " + file.reason};
  }
  return ImportQxf(file.bytes);
}

std::vector<std::filesystem::path> FindQxfFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  std::filesystem::recursive_directory_iterator it(
      folder, std::filesystem::directory_options::skip_permission_denied, ec);
  for (const std::filesystem::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    if (it.depth() >= kMaxFolderDepth) it.disable_recursion_pending();
    std::error_code typeError;
    if (it->path().extension() == ".qxf" && it->is_regular_file(typeError) && !it->is_symlink(typeError)) {
      files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

Result<std::vector<QxfWrittenModel>> WriteQxfModels(const QxfImport& imported,
                                                    const std::filesystem::path& folder,
                                                    const std::optional<std::string>& onlyMode,
                                                    std::set<std::string>& takenTitles) {
  std::vector<QxfWrittenModel> written;
  for (const QxfImportedMode& mode : imported.modes) {
    if (!mode.model || (onlyMode && mode.modeName != *onlyMode)) continue;
    const std::string base = QxfModelFileTitle(imported.manufacturer, imported.model, mode.modeName);
    std::string title = base;
    for (int n = 2; takenTitles.contains(title); ++n) title = base + " " + std::to_string(n);
    const std::filesystem::path path = folder / (title + std::string(kFixtureLibraryExtension));
    if (Status saved = SaveFixtureLibrary(path, *mode.model); !saved.ok()) return Error{saved.message()};
    takenTitles.insert(title);
    written.push_back(QxfWrittenModel{mode.modeName, path});
  }
  return written;
}

}  // namespace tavir
