#include "editor/fixture_editor.h"

#include <system_error>
#include <utility>

#include "common/fixture_library_file.h"
#include "common/qxf/qxf_library_files.h"
#include "editor/editor_texts.h"

namespace tavir {
namespace {

constexpr std::uint8_t kFirstChannel = 1;

// The icon and description a channel number field gives the channel it points to.
struct ChannelMark {
  ChannelIcon icon;
  std::string_view description;
};

ChannelMark MarkOf(EditorField field) {
  switch (field) {
    case EditorField::Red:
      return {ChannelIcon::Red, "红色"};
    case EditorField::Green:
      return {ChannelIcon::Green, "绿色"};
    case EditorField::Blue:
      return {ChannelIcon::Blue, "蓝色"};
    case EditorField::X:
      return {ChannelIcon::XAxis, "X轴"};
    case EditorField::Y:
      return {ChannelIcon::YAxis, "Y轴"};
    case EditorField::XFine:
      return {ChannelIcon::XFine, "X微调"};
    case EditorField::YFine:
      return {ChannelIcon::YFine, "Y微调"};
    default:
      break;
  }
  return {ChannelIcon::Fader, {}};
}

std::uint8_t& RecordChannel(FixtureType& record, EditorField field) {
  switch (field) {
    case EditorField::Red:
      return record.redChannel;
    case EditorField::Green:
      return record.greenChannel;
    case EditorField::Blue:
      return record.blueChannel;
    case EditorField::X:
      return record.xChannel;
    case EditorField::Y:
      return record.yChannel;
    case EditorField::XFine:
      return record.xFineChannel;
    default:
      break;
  }
  return record.yFineChannel;
}

std::string Number(std::size_t value) {
  return std::to_string(value);
}

}  // namespace

std::uint8_t ParseFieldNumber(std::string_view text, bool* wrapped) {
  unsigned low = 0;
  bool above = false;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    const unsigned digit = static_cast<unsigned>(c - '0');
    // Reducing modulo 256 at each step gives the low 8 bits of the whole number, however long.
    if (!above && low * 10 + digit > 255) above = true;
    low = (low * 10 + digit) % 256;
  }
  if (wrapped != nullptr) *wrapped = above;
  return static_cast<std::uint8_t>(low);
}

std::filesystem::path WithLibraryExtension(const std::filesystem::path& chosen) {
  if (chosen.extension() == kFixtureLibraryExtension) return chosen;
  std::filesystem::path withExtension = chosen;
  withExtension += std::string(kFixtureLibraryExtension);
  return withExtension;
}

FixtureEditor::FixtureEditor(std::filesystem::path workingFolder, OperatorPort& port)
    : workingFolder_(std::move(workingFolder)), port_(port), record_(StartFixtureRecord()) {
  std::error_code ec;
  const std::filesystem::path folder = LibraryFolderPath();
  // A failure here shows up later, when a dialog cannot start in the folder; nothing to say now.
  if (!std::filesystem::is_directory(folder, ec)) std::filesystem::create_directories(folder, ec);
}

std::filesystem::path FixtureEditor::LibraryFolderPath() const {
  return LibraryFolder(workingFolder_);
}

bool FixtureEditor::FieldEnabled(EditorField field) const {
  switch (field) {
    case EditorField::Red:
    case EditorField::Green:
    case EditorField::Blue:
      return record_.rgbEnabled == 1;
    case EditorField::X:
    case EditorField::Y:
    case EditorField::XFine:
    case EditorField::YFine:
      return record_.kind == FixtureKind::MovingHead;
    default:
      return true;
  }
}

// The program's own fills come here too (FillField): they go through the same checks as the
// operator's typing; only channel marking is skipped while loading.
void FixtureEditor::EditField(EditorField field, std::string_view text) {
  switch (field) {
    case EditorField::Manufacturer:
      record_.manufacturer = text;
      break;
    case EditorField::Name:
      record_.name = text;
      break;
    case EditorField::IconName:
      record_.iconName = text;
      break;
    case EditorField::ChannelCount:
      ApplyChannelCount(text);
      return;
    default:
      ApplyChannelNumber(field, text);
      return;
  }
  fieldTexts_[Index(field)] = text;
}

void FixtureEditor::ApplyChannelCount(std::string_view text) {
  bool wrapped = false;
  const std::uint8_t count = ParseFieldNumber(text, &wrapped);
  std::string& shown = fieldTexts_[Index(EditorField::ChannelCount)];
  if (count == 0 || count > kFixtureMaxChannels) {
    record_.channelCount = kFirstChannel;
    shown = Number(kFirstChannel);
    return;
  }
  record_.channelCount = count;
  // A number too large for a byte is shown as the value it was taken as, so the field never
  // disagrees with what will be saved.
  shown = wrapped ? Number(count) : std::string(text);
}

void FixtureEditor::ApplyChannelNumber(EditorField field, std::string_view text) {
  bool wrapped = false;
  std::uint8_t& channel = RecordChannel(record_, field);
  channel = ParseFieldNumber(text, &wrapped);
  std::string& shown = fieldTexts_[Index(field)];
  shown = wrapped ? Number(channel) : std::string(text);
  if (channel == 0 || channel > kFixtureMaxChannels || channel > record_.channelCount) {
    if (channel > record_.channelCount) ShowMessage(kChannelAboveCountText);
    channel = kFirstChannel;
    shown = Number(kFirstChannel);
  }
  if (loading_) return;
  // The channel the field pointed to before keeps its icon and description.
  const ChannelMark mark = MarkOf(field);
  const std::size_t index = channel - 1u;
  record_.channelIcons[index] = mark.icon;
  record_.channelDescriptions[index] = mark.description;
  if (index < rows_.size()) rows_[index].icon = mark.icon;
}

void FixtureEditor::FillField(EditorField field, std::string_view text) {
  const bool wasLoading = std::exchange(loading_, true);
  EditField(field, text);
  loading_ = wasLoading;
}

void FixtureEditor::ChooseKind(FixtureKind kind) {
  record_.kind = kind;
  checkedKind_ = kind;
}

void FixtureEditor::SetRgb(bool on) {
  record_.rgbEnabled = on ? 1 : 0;
  rgbChecked_ = on;
}

void FixtureEditor::NewLibrary() {
  if (!port_.Ask(std::string(kNewLibraryQuestion), std::string(kEditorProgramName))) return;
  checkedKind_ = FixtureKind::MovingHead;
  currentPath_.clear();
  importedTitle_.clear();
  record_ = StartFixtureRecord();
  // The count goes first so the emptied X/Y fields are checked against the corrected count. The
  // red, green and blue fields keep their texts: they are disabled until RGB is switched on.
  for (EditorField field :
       {EditorField::Manufacturer, EditorField::Name, EditorField::IconName, EditorField::ChannelCount,
        EditorField::X, EditorField::Y, EditorField::XFine, EditorField::YFine}) {
    FillField(field, "");
  }
  rgbChecked_ = false;
}

void FixtureEditor::OpenLibrary() {
  FileDialogRequest request;
  request.filter = kOpenLibraryFilter;
  request.title = kOpenLibraryTitle;
  request.startFolder = LibraryFolderPath();
  const std::optional<std::filesystem::path> chosen = port_.ChooseOpenFile(request);
  if (chosen) OpenLibraryFile(*chosen);
}

void FixtureEditor::OpenLibraryFile(const std::filesystem::path& path) {
  // A file that cannot be read changes nothing, not even the path: the record on screen is still
  // the earlier document, and a later Save must not write it over the unreadable file.
  if (!ReadFixtureLibrary(path, record_, port_)) return;
  currentPath_ = path;
  importedTitle_.clear();
  FillFromRecord();
}

void FixtureEditor::FillFromRecord() {
  FillField(EditorField::Manufacturer, record_.manufacturer);
  FillField(EditorField::Name, record_.name);
  FillField(EditorField::IconName, record_.iconName);
  FillField(EditorField::ChannelCount, Number(record_.channelCount));
  FillField(EditorField::X, Number(record_.xChannel));
  FillField(EditorField::Y, Number(record_.yChannel));
  FillField(EditorField::XFine, Number(record_.xFineChannel));
  FillField(EditorField::YFine, Number(record_.yFineChannel));
  rgbChecked_ = record_.rgbEnabled == 1;
  if (rgbChecked_) {
    FillField(EditorField::Red, Number(record_.redChannel));
    FillField(EditorField::Green, Number(record_.greenChannel));
    FillField(EditorField::Blue, Number(record_.blueChannel));
  }
  // A kind from a file that has no radio leaves the radios as they were.
  if (static_cast<std::size_t>(record_.kind) < kFixtureKindCount) checkedKind_ = record_.kind;
}

FileDialogRequest FixtureEditor::SaveDialogRequest() const {
  FileDialogRequest request;
  request.filter = kSaveLibraryFilter;
  request.title = kSaveLibraryTitle;
  request.startFolder = LibraryFolderPath();
  request.askBeforeOverwrite = true;
  request.proposedName = importedTitle_.empty() ? record_.name : importedTitle_;
  return request;
}

std::optional<std::filesystem::path> FixtureEditor::SaveThroughDialog() {
  const std::optional<std::filesystem::path> chosen = port_.ChooseSaveFile(SaveDialogRequest());
  if (!chosen) return std::nullopt;
  const std::filesystem::path path = WithLibraryExtension(*chosen);
  // The dialog asked about the name as typed; a different file of the extended name would be
  // replaced without a word.
  std::error_code ec;
  if (path != *chosen && std::filesystem::exists(path, ec)) {
    if (!port_.Ask(path.filename().string() + std::string(kReplaceFileText),
                   std::string(kSaveLibraryTitle))) {
      return std::nullopt;
    }
  }
  if (!WriteFixtureLibrary(path, record_, port_)) return std::nullopt;
  return path;
}

void FixtureEditor::SaveLibrary() {
  if (record_.channelCount == 0) {
    ShowMessage(kZeroChannelCountText);
    return;
  }
  std::error_code ec;
  if (!currentPath_.empty() && std::filesystem::is_regular_file(currentPath_, ec)) {
    WriteFixtureLibrary(currentPath_, record_, port_);
    return;
  }
  // The path chosen here is deliberately not remembered: the next Save asks again.
  SaveThroughDialog();
}

void FixtureEditor::SaveLibraryAs() {
  if (std::optional<std::filesystem::path> written = SaveThroughDialog()) currentPath_ = *written;
}

void FixtureEditor::ShowChannelPage() {
  if (record_.channelCount != 0) {
    rows_.clear();
    for (std::size_t i = 0; i < record_.channelCount && i < kFixtureMaxChannels; ++i) {
      rows_.push_back(DescriptionRow{record_.channelIcons[i], record_.channelDescriptions[i]});
    }
  }
  if (record_.channelCount == 0) ShowMessage(kZeroChannelCountText);
}

void FixtureEditor::ChooseIcon(ChannelIcon icon, std::optional<std::size_t> selectedRow) {
  if (!selectedRow || record_.channelCount == 0 || *selectedRow >= rows_.size()) return;
  const std::size_t row = *selectedRow;
  rows_[row].icon = icon;
  record_.channelIcons[row] = icon;
  if (!describeWithIcon_) return;
  record_.channelDescriptions[row] = ChannelIconName(icon);
  rows_[row].text = ChannelIconName(icon);
}

void FixtureEditor::EditDescription(std::size_t row, std::string_view text) {
  if (row >= rows_.size()) return;
  rows_[row].text = text;
  record_.channelDescriptions[row] = text;
}

std::optional<QxfImport> FixtureEditor::ChooseQxfDefinition(const std::filesystem::path& startFolder) {
  FileDialogRequest request;
  request.filter = kImportQxfFilter;
  request.title = kImportQxfTitle;
  request.startFolder = startFolder.empty() ? LibraryFolderPath() : startFolder;
  const std::optional<std::filesystem::path> chosen = port_.ChooseOpenFile(request);
  if (!chosen) return std::nullopt;
  return ReadQxfDefinition(*chosen);
}

std::optional<QxfImport> FixtureEditor::ReadQxfDefinition(const std::filesystem::path& path) {
  Result<QxfImport> imported = ImportQxfFile(path);
  if (!imported.ok()) {
    ShowMessage(std::string(kCannotImportText) + path.string() + "\n" + imported.error().message);
    return std::nullopt;
  }
  return std::move(imported.value());
}

void FixtureEditor::ImportModel(const QxfImport& definition, const QxfImportedMode& mode) {
  if (!mode.model) return;
  record_ = *mode.model;
  currentPath_.clear();
  importedTitle_ = QxfModelFileTitle(definition.manufacturer, definition.model, mode.modeName);
  // Every channel field shows the record's number; the model marked its channels itself.
  FillFromRecord();
}

void FixtureEditor::ShowMessage(std::string_view text) {
  port_.Message(std::string(text), std::string(kFixtureMessageCaption));
}

}  // namespace tavir
