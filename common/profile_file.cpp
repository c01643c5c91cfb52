#include "common/profile_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <optional>
#include <vector>

#include "common/file_io.h"

namespace tavir {
namespace {

// Settings files are small; anything larger is not one of ours.
constexpr std::size_t kMaxProfileBytes = 4 * 1024 * 1024;

std::string_view Trim(std::string_view text) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The file split into lines, with what is needed to write it back the way it was.
struct ProfileText {
  std::vector<std::string> lines;
  std::string newline = "\n";
  bool endsWithNewline = true;
};

ProfileText Load(const std::filesystem::path& path) {
  ProfileText text;
  auto bytes = ReadFileBytes(path, kMaxProfileBytes);
  if (!bytes.ok()) return text;
  std::string_view content(reinterpret_cast<const char*>(bytes.value().data()), bytes.value().size());
  if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
  if (content.find("\r\n") != std::string_view::npos) text.newline = "\r\n";
  text.endsWithNewline = content.empty() || content.back() == '\n';
  while (!content.empty()) {
    std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    text.lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    content.remove_prefix(end + 1);
  }
  return text;
}

std::string Join(const ProfileText& text) {
  std::string out;
  for (std::size_t i = 0; i < text.lines.size(); ++i) {
    out += text.lines[i];
    if (i + 1 < text.lines.size() || text.endsWithNewline) out += text.newline;
  }
  return out;
}

// The section name of a "[name]" line, or nothing for other lines.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (!line.starts_with('[')) return std::nullopt;
  std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

bool IsComment(std::string_view line) {
  line = Trim(line);
  return line.starts_with(';');
}

std::string_view KeyOf(std::string_view line) { return Trim(line.substr(0, line.find('='))); }

std::string_view ValueOf(std::string_view line) {
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  std::string_view value = Trim(line.substr(eq + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// Where a section and a key sit in the file.
struct Location {
  std::optional<std::size_t> sectionLine;
  std::size_t sectionEnd = 0;  // one past the section's last non-blank line
  std::optional<std::size_t> keyLine;
};

Location Find(const ProfileText& text, std::string_view section, std::string_view key) {
  Location where;
  bool inSection = false;
  for (std::size_t i = 0; i < text.lines.size(); ++i) {
    const std::string& line = text.lines[i];
    if (auto name = SectionName(line)) {
      if (inSection) break;  // the first matching section is the one that counts
      inSection = EqualsNoCase(*name, section);
      if (inSection) {
        where.sectionLine = i;
        where.sectionEnd = i + 1;
      }
      continue;
    }
    if (!inSection) continue;
    if (!Trim(line).empty()) where.sectionEnd = i + 1;
    if (!where.keyLine && !IsComment(line) && EqualsNoCase(KeyOf(line), key)) where.keyLine = i;
  }
  return where;
}

}  // namespace

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view fallback) const {
  ProfileText text = Load(path_);
  Location where = Find(text, section, key);
  if (!where.keyLine) return std::string(fallback);
  return std::string(ValueOf(text.lines[*where.keyLine]));
}

int ProfileFile::ReadInt(std::string_view section, std::string_view key, int fallback) const {
  ProfileText text = Load(path_);
  Location where = Find(text, section, key);
  if (!where.keyLine) return fallback;
  std::string_view value = ValueOf(text.lines[*where.keyLine]);
  bool negative = false;
  if (!value.empty() && (value.front() == '-' || value.front() == '+')) {
    negative = value.front() == '-';
    value.remove_prefix(1);
  }
  long long number = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (ec == std::errc::result_out_of_range) return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
  if (ec != std::errc()) return 0;
  number = negative ? -number : number;
  return static_cast<int>(std::clamp<long long>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

Status ProfileFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  ProfileText text = Load(path_);
  Location where = Find(text, section, key);
  std::string entry = std::string(key) + "=" + std::string(value);
  if (where.keyLine) {
    // Keep the key's spelling as it stands in the file.
    text.lines[*where.keyLine] = std::string(KeyOf(text.lines[*where.keyLine])) + "=" + std::string(value);
  } else if (where.sectionLine) {
    text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(where.sectionEnd), entry);
  } else {
    if (!text.lines.empty() && !Trim(text.lines.back()).empty()) text.lines.emplace_back();
    text.lines.push_back("[" + std::string(section) + "]");
    text.lines.push_back(entry);
    text.endsWithNewline = true;
  }
  return WriteFileAtomically(path_, Join(text));
}

Status ProfileFile::DeleteKey(std::string_view section, std::string_view key) {
  ProfileText text = Load(path_);
  Location where = Find(text, section, key);
  if (!where.keyLine) return Status::Ok();
  text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(*where.keyLine));
  return WriteFileAtomically(path_, Join(text));
}

}  // namespace tavir
