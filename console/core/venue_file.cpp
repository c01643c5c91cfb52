/*
 * Writes and reads venue files holding the used fixture patch slots, and runs the venue menu
 * commands on the shared patch. Encoding writes magic and version strings, a count and one record
 * per fixture with its slot number, library name, universe, start address and fixture body.
 * Decoding checks each field and builds the complete list before anything touches the patch.
 * VenueFiles ties this to the file dialogs, the patch, optional callbacks and the settings entry
 * that remembers the last venue path, which ReopenLastVenue reads back.
 */
#include "console/core/venue_file.h"

#include <optional>
#include <string>

#include "common/archive_string.h"
#include "common/file_io.h"
#include "common/fixture_library_file.h"
#include "console/core/program_files.h"
#include "console/core/setting_keys.h"

namespace tavir {
namespace {

Error Damaged() {
  return Error{std::string(kVenueDamagedText)};
}

// The first `limit` characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t limit) {
  // Counts only lead bytes, so a multi-byte character is kept or dropped whole: "éa" with limit 1
  // keeps both bytes of "é".
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes belong to the character before them.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (characters == limit) return text.substr(0, i);
    ++characters;
  }
  // A text of at most `limit` characters comes back whole.
  return text;
}

}  // namespace

std::vector<std::uint8_t> EncodeVenue(std::span<const PatchedFixture> fixtures) {
  std::vector<std::uint8_t> bytes;
  ByteWriter out(bytes);
  ArchiveString::Write(out, kVenueMagic);
  ArchiveString::Write(out, kVenueVersion);
  out.PutU32(static_cast<std::uint32_t>(fixtures.size()));
  for (const PatchedFixture& f : fixtures) {
    // Each record starts with a used flag of 1; decoding rejects 0.
    out.PutU8(1);
    out.PutU32(static_cast<std::uint32_t>(f.number));
    ArchiveString::Write(out, f.libraryName);
    out.PutU8(f.universe);
    out.PutU16(f.startAddress);
    EncodeFixtureBody(out, f.fixture);
  }
  return bytes;
}

std::vector<std::uint8_t> EncodeVenue(const FixturePatch& patch) {
  std::vector<PatchedFixture> used;
  for (std::size_t s = 0; s < kPatchSlots; ++s) {
    if (!patch.slot(s).used) continue;
    // Slot numbers run 1..kPatchSlots, so slot 0 is written as number 1.
    used.push_back(patch.slot(s));
    // The number is the slot's, so the file always reads back into place.
    used.back().number = static_cast<std::int32_t>(s + 1);
  }
  return EncodeVenue(used);
}

Result<VenueContents> DecodeVenue(std::span<const std::uint8_t> bytes) {
  ByteReader in(bytes);
  std::optional<std::string> magic = ArchiveString::Read(in);
  // A wrong magic or an unreadable version is a bad format, while a readable but different version
  // gets its own message.
  if (!magic || *magic != kVenueMagic) return Error{std::string(kFixtureBadFormatText)};
  std::optional<std::string> version = ArchiveString::Read(in);
  if (!version) return Error{std::string(kFixtureBadFormatText)};
  if (*version != kVenueVersion) return Error{std::string(kFixtureBadVersionText)};
  std::uint32_t count;
  if (!in.ReadU32(count)) return Damaged();
  VenueContents contents;
  // No reservation from the count: a hostile count must not become an allocation. Every record
  // takes bytes, so the loop ends with the data.
  for (std::uint32_t i = 0; i < count; ++i) {
    // Each record starts from FreePatchSlot()'s value and then takes the fields read from the
    // file.
    PatchedFixture f = FreePatchSlot();
    std::uint32_t number;
    if (!in.ReadU8(f.used) || !in.ReadU32(number)) return Damaged();
    // Numbers must lie in 1..kPatchSlots, and a zero used flag is damage.
    if (f.used == 0 || number == 0 || number > kPatchSlots) return Damaged();
    f.number = static_cast<std::int32_t>(number);
    if (!ArchiveString::ReadInto(in, f.libraryName) || !in.ReadU8(f.universe) || !in.ReadU16(f.startAddress))
      return Damaged();
    // Universes run from 0 to kSceneUniverses - 1.
    if (f.universe >= kSceneUniverses) return Damaged();
    if (!DecodeFixtureBody(in, f.fixture)) return Damaged();
    f.used = 1;
    contents.fixtures.push_back(std::move(f));
  }
  return contents;
}

VenueFiles::VenueFiles(FixturePatch& patch, OperatorPort& port, ProfileFile& settings,
                       std::filesystem::path workingFolder)
    : patch_(patch), port_(port), settings_(settings), workingFolder_(std::move(workingFolder)) {}

void VenueFiles::Message(std::string_view text) {
  port_.Message(std::string(text), std::string(kVenueCaption));
}

void VenueFiles::NewVenueCommand() {
  // Patch and labels are cleared together, then the label callback runs if one is set.
  patch_.Reset();
  patch_.ResetLabels();
  if (labelsChanged_) labelsChanged_();
}

void VenueFiles::SaveVenueCommand() {
  FileDialogRequest request{"保存场地(*.ltr)|*.ltr||", "保存场地", workingFolder_ / kChasesFolder, true};
  const std::optional<std::filesystem::path> chosen = port_.ChooseSaveFile(request);
  if (!chosen) return;
  const std::filesystem::path path = WithExtension(*chosen, std::string(kVenueExtension).c_str());
  // Only a written file is remembered as the last venue; on failure the message says why and
  // settings stay unchanged.
  Status written = WriteVenue(path);
  if (!written) {
    Message(written.message());
    return;
  }
  (void)settings_.WriteString(kSetupSection, kVenuePathKey, path.string());
}

void VenueFiles::OpenVenueCommand() {
  FileDialogRequest request{"场地文件(*.ltr)|*.ltr||", "", workingFolder_ / kChasesFolder, false};
  const std::optional<std::filesystem::path> chosen = port_.ChooseOpenFile(request);
  if (chosen) ReadVenue(*chosen);
}

Status VenueFiles::WriteVenue(const std::filesystem::path& path) const {
  // Encodes only the patch's used slots; a failed write's message is prefixed with the cannot-save
  // text.
  Status written = WriteFileAtomically(path, EncodeVenue(patch_));
  if (!written) return Error{std::string(kFixtureCannotSaveText) + written.message()};
  return Status::Ok();
}

bool VenueFiles::ReadVenue(const std::filesystem::path& path) {
  CappedFile file = ReadCappedFile(path, kMaxVenueBytes);
  // Each read failure is reported and leaves the patch untouched; an oversized file counts as
  // damaged.
  switch (file.outcome) {
    case CappedFile::Outcome::kMissing:
      Message(path.string() + std::string(kFixtureFileMissingText));
      return false;
    case CappedFile::Outcome::kTooLarge:
      Message(kVenueDamagedText);
      return false;
    case CappedFile::Outcome::kUnreadable:
      Message(std::string(kFixtureCannotReadText) + file.reason);
      return false;
    case CappedFile::Outcome::kRead:
      break;
  }
  Result<VenueContents> contents = DecodeVenue(file.bytes);
  if (!contents) {
    // The patch on stage stays as it was: a damaged file must not cost the operator the patch.
    Message(contents.error().message);
    return false;
  }
  // The patch is replaced only after a full decode: reset, every fixture placed, then one label
  // pass over the result.
  patch_.Reset();
  patch_.ResetLabels();
  for (const PatchedFixture& f : contents.value().fixtures) patch_.PlaceFixture(f);
  patch_.LabelPass();
  // Each callback runs only when set, in this order: labels changed, patch window hidden, venue
  // read.
  if (labelsChanged_) labelsChanged_();
  if (hidePatchWindow_) hidePatchWindow_();
  if (venueRead_) venueRead_();
  (void)settings_.WriteString(kSetupSection, kVenuePathKey, path.string());
  return true;
}

void VenueFiles::ReopenLastVenue() {
  // The stored path is cut to kVenuePathLimit characters before use.
  const std::string stored =
      FirstCharacters(settings_.ReadString(kSetupSection, kVenuePathKey, ""), kVenuePathLimit);
  if (stored.empty()) return;
  std::error_code ec;
  // Only an existing regular file is read, so a missing last venue is skipped without a message,
  // while ReadVenue still reports a damaged one.
  if (std::filesystem::is_regular_file(stored, ec)) ReadVenue(stored);
}

}  // namespace tavir
