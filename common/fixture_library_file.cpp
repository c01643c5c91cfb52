#include "common/fixture_library_file.h"

#include <optional>
#include <string>
#include <system_error>

#include "common/archive_string.h"
#include "common/byte_io.h"
#include "common/file_io.h"

namespace tavir {
namespace {

Error BadFormat() {
  return Error{std::string(kFixtureBadFormatText)};
}

}  // namespace

std::filesystem::path LibraryFolder(const std::filesystem::path& workingFolder) {
  return workingFolder / kFixtureLibraryFolderName;
}

std::filesystem::path LibraryFilePath(const std::filesystem::path& workingFolder,
                                      std::string_view fileTitle) {
  return LibraryFolder(workingFolder) / (std::string(fileTitle) + std::string(kFixtureLibraryExtension));
}

void EncodeFixtureBody(ByteWriter& out, const FixtureType& fixture) {
  out.PutU8(static_cast<std::uint8_t>(fixture.kind));
  out.PutU8(fixture.channelCount);
  out.PutU8(fixture.rgbEnabled);
  out.PutU8(fixture.redChannel);
  out.PutU8(fixture.greenChannel);
  out.PutU8(fixture.blueChannel);
  out.PutU8(fixture.xChannel);
  out.PutU8(fixture.yChannel);
  out.PutU8(fixture.xFineChannel);
  out.PutU8(fixture.yFineChannel);
  for (ChannelIcon icon : fixture.channelIcons) out.PutU8(static_cast<std::uint8_t>(icon));
  for (const std::string& description : fixture.channelDescriptions) ArchiveString::Write(out, description);
  ArchiveString::Write(out, fixture.manufacturer);
  ArchiveString::Write(out, fixture.name);
  ArchiveString::Write(out, fixture.iconName);
}

bool DecodeFixtureBody(ByteReader& in, FixtureType& fixture) {
  std::uint8_t kind;
  std::array<std::uint8_t, kFixtureMaxChannels> icons;
  if (!in.ReadU8(kind) || !in.ReadU8(fixture.channelCount) || !in.ReadU8(fixture.rgbEnabled) ||
      !in.ReadU8(fixture.redChannel) || !in.ReadU8(fixture.greenChannel) || !in.ReadU8(fixture.blueChannel) ||
      !in.ReadU8(fixture.xChannel) || !in.ReadU8(fixture.yChannel) || !in.ReadU8(fixture.xFineChannel) ||
      !in.ReadU8(fixture.yFineChannel) || !in.ReadBytes(icons)) {
    return false;
  }
  fixture.kind = static_cast<FixtureKind>(kind);
  for (std::size_t i = 0; i < icons.size(); ++i) fixture.channelIcons[i] = static_cast<ChannelIcon>(icons[i]);
  for (std::string& description : fixture.channelDescriptions) {
    if (!ArchiveString::ReadInto(in, description)) return false;
  }
  return ArchiveString::ReadInto(in, fixture.manufacturer) && ArchiveString::ReadInto(in, fixture.name) &&
         ArchiveString::ReadInto(in, fixture.iconName);
}

std::vector<std::uint8_t> EncodeFixtureLibrary(const FixtureType& fixture) {
  std::vector<std::uint8_t> bytes;
  ByteWriter out(bytes);
  ArchiveString::Write(out, kFixtureLibraryMagic);
  ArchiveString::Write(out, kFixtureLibraryVersion);
  EncodeFixtureBody(out, fixture);
  return bytes;
}

Result<FixtureType> DecodeFixtureLibrary(std::span<const std::uint8_t> bytes) {
  ByteReader in(bytes);
  std::optional<std::string> magic = ArchiveString::Read(in);
  if (!magic || *magic != kFixtureLibraryMagic) return BadFormat();
  std::optional<std::string> version = ArchiveString::Read(in);
  if (!version) return BadFormat();
  if (*version != kFixtureLibraryVersion) return Error{std::string(kFixtureBadVersionText)};

  FixtureType fixture;
  if (!DecodeFixtureBody(in, fixture)) return BadFormat();
  return fixture;
}

Result<FixtureType> LoadFixtureLibrary(const std::filesystem::path& path) {
  CappedFile file = ReadCappedFile(path, kMaxFixtureLibraryBytes);
  switch (file.outcome) {
    case CappedFile::Outcome::kMissing:
      return Error{path.string() + std::string(kFixtureFileMissingText)};
    case CappedFile::Outcome::kTooLarge:
      return BadFormat();  // nothing above the cap can be an honest library file
    case CappedFile::Outcome::kUnreadable:
      return Error{std::string(kFixtureCannotReadText) + file.reason};
    case CappedFile::Outcome::kRead:
      break;
  }
  return DecodeFixtureLibrary(file.bytes);
}

Status SaveFixtureLibrary(const std::filesystem::path& path, const FixtureType& fixture) {
  Status written = WriteFileAtomically(path, EncodeFixtureLibrary(fixture));
  if (!written) return Error{std::string(kFixtureCannotSaveText) + written.message()};
  return Status::Ok();
}

bool ReadFixtureLibrary(const std::filesystem::path& path, FixtureType& record, OperatorPort& port) {
  Result<FixtureType> loaded = LoadFixtureLibrary(path);
  if (!loaded) {
    port.Message(loaded.error().message, std::string(kFixtureMessageCaption));
    return false;
  }
  record = std::move(loaded).value();
  return true;
}

bool WriteFixtureLibrary(const std::filesystem::path& path, const FixtureType& fixture, OperatorPort& port) {
  Status saved = SaveFixtureLibrary(path, fixture);
  if (!saved) {
    port.Message(saved.message(), std::string(kFixtureMessageCaption));
    return false;
  }
  return true;
}

}  // namespace tavir
