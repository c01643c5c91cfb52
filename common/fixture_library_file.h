#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "common/byte_io.h"
#include "common/fixture_type.h"
#include "common/operator_port.h"
#include "common/result.h"

namespace tavir {

// A fixture library file (".trt") holds one FixtureType. Layout, no header or padding, fields in
// this order: magic ArchiveString "LIB-TRT", version ArchiveString "V1.0", ten u8 (kind,
// channelCount, rgbEnabled, red, green, blue, x, y, xFine, yFine), 40 u8 icon codes, 40
// ArchiveString descriptions, then manufacturer, name and iconName as ArchiveStrings.

inline constexpr std::string_view kFixtureLibraryMagic = "LIB-TRT";
inline constexpr std::string_view kFixtureLibraryVersion = "V1.0";
inline constexpr std::string_view kFixtureLibraryExtension = ".trt";
inline constexpr std::string_view kFixtureLibraryFolderName = "TR-Fixture";

// What the operator is told, word for word.
inline constexpr std::string_view kFixtureMessageCaption = "信息提示";
inline constexpr std::string_view kFixtureFileMissingText = "文件在磁盘上不存在";  // after the path
inline constexpr std::string_view kFixtureBadFormatText = "文件格式错误，或文件已损坏！";
inline constexpr std::string_view kFixtureBadVersionText = "文件版本不对，或文件已损坏！";
inline constexpr std::string_view kFixtureCannotReadText = "无法读取文件：";  // before the system's reason
inline constexpr std::string_view kFixtureCannotSaveText = "无法保存文件：";  // before the system's reason

// A real library file is a few kilobytes; the cap only has to be far above any honest file while
// keeping a hostile one from becoming a large allocation.
inline constexpr std::size_t kMaxFixtureLibraryBytes = 16 * 1024 * 1024;

// The library folder: "TR-Fixture" in the working folder.
std::filesystem::path LibraryFolder(const std::filesystem::path& workingFolder);
// The file of the model whose file title (file name without ".trt") is `fileTitle`.
std::filesystem::path LibraryFilePath(const std::filesystem::path& workingFolder, std::string_view fileTitle);

// The bytes of a library file for `fixture`, fields as they are, strings always UTF-16.
// The fixture's fields as a library file holds them after its version; venue records embed the
// same fields. Decoding checks every length and is false when the fields run past the data.
void EncodeFixtureBody(ByteWriter& out, const FixtureType& fixture);
bool DecodeFixtureBody(ByteReader& in, FixtureType& fixture);

std::vector<std::uint8_t> EncodeFixtureLibrary(const FixtureType& fixture);

// Decodes a whole library file. All or nothing: on failure the error message is the operator text
// (kFixtureBadFormatText for a wrong magic and for any damage such as a file ending inside the
// fields or a length running past its end, kFixtureBadVersionText for another version). Bytes after
// the last field are ignored.
Result<FixtureType> DecodeFixtureLibrary(std::span<const std::uint8_t> bytes);

// Reads the file at `path`. The error message is the complete operator text: the three above, the
// path followed by kFixtureFileMissingText, or kFixtureCannotReadText and the system's reason.
Result<FixtureType> LoadFixtureLibrary(const std::filesystem::path& path);

// Writes `fixture` to `path` through a temporary file renamed over it, so a failed save leaves an
// existing file as it was. The error message is kFixtureCannotSaveText and the system's reason.
Status SaveFixtureLibrary(const std::filesystem::path& path, const FixtureType& fixture);

// The operator-facing forms used by the editor and the console: failures are shown through
// `port` with the caption kFixtureMessageCaption. Reading replaces `record` only when the whole
// file was read; on any failure the record keeps its previous contents. Both return whether they
// succeeded.
bool ReadFixtureLibrary(const std::filesystem::path& path, FixtureType& record, OperatorPort& port);
bool WriteFixtureLibrary(const std::filesystem::path& path, const FixtureType& fixture, OperatorPort& port);

}  // namespace tavir
