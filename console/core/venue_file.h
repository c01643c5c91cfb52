#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "common/byte_io.h"
#include "common/operator_port.h"
#include "common/profile_file.h"
#include "common/result.h"
#include "console/core/fixture_patch.h"

namespace tavir {

// A venue file (".ltr") holds a whole patch. Layout, little-endian, no padding: magic
// ArchiveString "LOACTION-LTR", version ArchiveString "V1.0", u32 patchedCount, then one record per
// used slot in slot order: u8 used (1), u32 number (1..1024), ArchiveString libraryName, u8
// universe, u16 startAddress, then the fixture as in a library file after its version: ten u8, 40
// icon bytes, 40 ArchiveString descriptions, manufacturer, name, iconName.

inline constexpr std::string_view kVenueMagic = "LOACTION-LTR";
inline constexpr std::string_view kVenueVersion = "V1.0";
inline constexpr std::string_view kVenueExtension = "ltr";
inline constexpr std::string_view kVenueCaption = "TAVIR";
inline constexpr std::string_view kVenueDamagedText = "场景文件已损坏！";
inline constexpr std::string_view kVenuePathKey = "LOACTIONFILE";
// An honest venue of 1024 fixtures is a few megabytes; anything far above that is not one.
inline constexpr std::size_t kMaxVenueBytes = 64 * 1024 * 1024;
// The remembered path is read into a buffer of 128 characters.
inline constexpr std::size_t kVenuePathLimit = 127;

// The fixtures of a venue, in file order (a later record for the same number wins when placed).
struct VenueContents {
  std::vector<PatchedFixture> fixtures;
};

std::vector<std::uint8_t> EncodeVenue(const FixturePatch& patch);
// The records as given, in order, with their own numbers.
std::vector<std::uint8_t> EncodeVenue(std::span<const PatchedFixture> fixtures);
// All or nothing. The error is the operator text: the library file's format and version messages
// for a wrong magic or version, kVenueDamagedText for anything wrong after them (a record that is
// not in use, a number outside 1..1024, a universe other than 0 or 1, a file ending inside a record).
Result<VenueContents> DecodeVenue(std::span<const std::uint8_t> bytes);

// The venue commands of the File menu and the reopening at start-up. Patch changes reach the
// window through the hooks: labels changed, add/remove window to hide.
class VenueFiles {
 public:
  VenueFiles(FixturePatch& patch, OperatorPort& port, ProfileFile& settings, std::filesystem::path workingFolder);

  // The labels over the faders must be redrawn.
  void SetLabelsChangedHook(std::function<void()> hook) { labelsChanged_ = std::move(hook); }
  // A venue was read: the add/remove window hides and the selection tree is rebuilt.
  void SetVenueReadHook(std::function<void()> hook) { venueRead_ = std::move(hook); }
  // A venue was read: the add/remove window, if there is one, hides.
  void SetHidePatchWindowHook(std::function<void()> hook) { hidePatchWindow_ = std::move(hook); }

  void NewVenueCommand();
  void SaveVenueCommand();
  void OpenVenueCommand();
  // Reads a venue into the patch; a damaged file leaves the patch as it was. True when read.
  bool ReadVenue(const std::filesystem::path& path);
  // Writes the patch; the error is the operator text.
  Status WriteVenue(const std::filesystem::path& path) const;
  // The first status tick: reads the remembered venue if it is still there.
  void ReopenLastVenue();

 private:
  void Message(std::string_view text);

  FixturePatch& patch_;
  OperatorPort& port_;
  ProfileFile& settings_;
  std::filesystem::path workingFolder_;
  std::function<void()> labelsChanged_;
  std::function<void()> venueRead_;
  std::function<void()> hidePatchWindow_;
};

}  // namespace tavir
