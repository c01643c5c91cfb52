#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fixture_type.h"
#include "common/operator_port.h"
#include "common/qxf/qxf_import.h"

namespace tavir {

// The text fields of the fixture page.
enum class EditorField : std::uint8_t {
  Manufacturer,
  Name,
  IconName,
  ChannelCount,
  Red,
  Green,
  Blue,
  X,
  Y,
  XFine,
  YFine,
};
inline constexpr std::size_t kEditorFieldCount = 11;

// One row of the channel page's description list; row i is channel i + 1.
struct DescriptionRow {
  ChannelIcon icon = ChannelIcon::Fader;
  std::string text;

  bool operator==(const DescriptionRow&) const = default;
};

// The decimal number at the start of `text` (digits only, anything else ends it), low 8 bits kept:
// what the number fields store. `wrapped` tells whether the whole number did not fit in 8 bits.
std::uint8_t ParseFieldNumber(std::string_view text, bool* wrapped = nullptr);

// `chosen` with ".trt" appended unless its extension already is exactly "trt" (case matters).
std::filesystem::path WithLibraryExtension(const std::filesystem::path& chosen);

// The fixture library editor without its windows: the one document (the record, its file path),
// what every control shows, and every rule that ties them together. The window is a view: it
// forwards each operator action here and then shows the state below. Everything said to or asked
// of the operator goes through the port.
class FixtureEditor {
 public:
  // Makes the library folder ("TR-Fixture" in `workingFolder`) when it is not a folder yet.
  FixtureEditor(std::filesystem::path workingFolder, OperatorPort& port);

  // --- what the views show ---
  const FixtureType& Record() const { return record_; }
  const std::filesystem::path& WorkingFolder() const { return workingFolder_; }
  std::filesystem::path LibraryFolderPath() const;
  // Empty until a file was opened, or saved with Save As.
  const std::filesystem::path& CurrentPath() const { return currentPath_; }
  const std::string& FieldText(EditorField field) const { return fieldTexts_[Index(field)]; }
  bool FieldEnabled(EditorField field) const;
  // The kind radio that is on.
  FixtureKind CheckedKind() const { return checkedKind_; }
  bool RgbChecked() const { return rgbChecked_; }
  // "选择，并设置通道描述": choosing an icon also sets the channel's description.
  bool DescribeWithIcon() const { return describeWithIcon_; }
  const std::vector<DescriptionRow>& Rows() const { return rows_; }

  // --- operator actions ---
  // The operator changed a field's text; the field may end up showing a corrected text.
  void EditField(EditorField field, std::string_view text);
  void ChooseKind(FixtureKind kind);
  void SetRgb(bool on);
  void SetDescribeWithIcon(bool on) { describeWithIcon_ = on; }
  void NewLibrary();
  void OpenLibrary();
  // Reads `path` as the open command does after its dialog (a file given on the command line).
  void OpenLibraryFile(const std::filesystem::path& path);
  void SaveLibrary();
  void SaveLibraryAs();
  // The channel page is being shown: the description list is rebuilt from the record.
  void ShowChannelPage();
  // An icon of the chooser was clicked while `selectedRow` (if any) is selected in the list.
  void ChooseIcon(ChannelIcon icon, std::optional<std::size_t> selectedRow);
  // The operator finished editing the description of `row`.
  void EditDescription(std::size_t row, std::string_view text);

  // --- import of QLC+ fixture definitions ---
  // Asks for a definition file (the dialog starts in `startFolder`, or the library folder when it
  // is empty) and reads it; a refused file is told to the operator with its reason.
  std::optional<QxfImport> ChooseQxfDefinition(const std::filesystem::path& startFolder);
  std::optional<QxfImport> ReadQxfDefinition(const std::filesystem::path& path);
  // `mode`'s model becomes the document. It has no file yet: Save asks where, proposing a file
  // title safe on any file system.
  void ImportModel(const QxfImport& definition, const QxfImportedMode& mode);

 private:
  static std::size_t Index(EditorField field) { return static_cast<std::size_t>(field); }

  void ApplyChannelCount(std::string_view text);
  void ApplyChannelNumber(EditorField field, std::string_view text);
  // The program fills a field itself: the loading flag is set around it.
  void FillField(EditorField field, std::string_view text);
  void FillFromRecord();
  void ShowMessage(std::string_view text);
  FileDialogRequest SaveDialogRequest() const;
  // Asks for a path and writes the record there; the written path, or nothing.
  std::optional<std::filesystem::path> SaveThroughDialog();

  std::filesystem::path workingFolder_;
  OperatorPort& port_;
  FixtureType record_;
  std::filesystem::path currentPath_;
  // The file title the save dialog proposes for an imported model; empty proposes the name.
  std::string importedTitle_;
  std::array<std::string, kEditorFieldCount> fieldTexts_{};
  FixtureKind checkedKind_ = FixtureKind::MovingHead;
  bool rgbChecked_ = false;
  bool describeWithIcon_ = false;
  // Set while the program fills controls itself, so channel marking is skipped.
  bool loading_ = false;
  std::vector<DescriptionRow> rows_;
};

}  // namespace tavir
