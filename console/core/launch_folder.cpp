#include "console/core/launch_folder.h"

#include <cstdlib>
#include <string>

#include "common/file_io.h"
#include "console/core/base/setting_keys.h"
#include "console/core/fixtures/venue_file.h"

namespace tavir {
namespace {

constexpr const char* kDemoProgramName = "demo.shw";

}  // namespace

std::optional<std::filesystem::path> UserDataFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
    return std::filesystem::path(data) / "tavir";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
    return std::filesystem::path(home) / ".local" / "share" / "tavir";
  }
  return std::nullopt;
}

std::filesystem::path ChooseWorkingFolder(const std::optional<std::filesystem::path>& requested,
                                          const std::filesystem::path& current,
                                          const std::filesystem::path& userFolder) {
  if (requested) return *requested;
  std::error_code ec;
  if (std::filesystem::is_regular_file(current / kSettingsFileName, ec)) return current;
  return userFolder;
}

Status PrepareUserFolder(const std::filesystem::path& folder,
                         const std::optional<std::filesystem::path>& demoProgram) {
  std::error_code ec;
  const std::filesystem::path chases = folder / kChasesFolder;
  std::filesystem::create_directories(chases, ec);
  if (ec) return Error{"cannot create " + chases.string() + ": " + ec.message()};
  const std::filesystem::path settingsPath = folder / kSettingsFileName;
  if (std::filesystem::exists(settingsPath, ec) || !demoProgram) return {};
  const std::filesystem::path demo = chases / kDemoProgramName;
  if (!std::filesystem::exists(demo, ec)) {
    std::filesystem::copy_file(*demoProgram, demo, ec);
    if (ec) return Error{"cannot copy the demo program to " + demo.string() + ": " + ec.message()};
  }
  ProfileFile settings(settingsPath);
  return settings.WriteString(kSetupSection, kProgramPathKey, demo.string());
}

Status RememberLaunchFile(ProfileFile& settings, const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  if (ec || !std::filesystem::is_regular_file(absolute, ec)) return Error{"no such file: " + file.string()};
  const std::string extension = LowerCaseExtension(absolute);
  if (extension == ".shw") return settings.WriteString(kSetupSection, kProgramPathKey, absolute.string());
  if (extension == ".ltr") return settings.WriteString(kSetupSection, kVenuePathKey, absolute.string());
  return Error{"not a program (.shw) or venue (.ltr) file: " + file.string()};
}

}  // namespace tavir
