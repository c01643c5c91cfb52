#include "console/core/spreadsheet/spreadsheet_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "console/core/spreadsheet/workbook_errors.h"

namespace tavir {
namespace {

constexpr const char* kStopPlaybackFirst = "请先停止播放！";
constexpr const char* kExcelFilter = "Excel File(*.xlsx;*.xls)|*.xls;*.xlsx";
constexpr const char* kImportTitle = "导入Excel场景文件";
constexpr const char* kCannotRead = "无法读取Excel文件：";
constexpr const char* kNoScenesForSecondUniverse = "列表里没有场景，不能导入第二域的通道值！";
constexpr const char* kConsoleCaption = "TAVIR";
// Said with the number of hold, fade and level cells the workbook gives no value for.
constexpr const char* kUnreadableCellsBefore = "表格有";
constexpr const char* kUnreadableCellsAfter =
    "个单元格的值无法读取（例如没有保存计算结果的公式），已按0导入。请在Excel中打开并保存该文件后重新导入。";

// Sheet columns: A scene number, B hold, C fade, D time point (recomputed), E on channels 1 .. 512.
constexpr int kHoldSheetColumn = 2;
constexpr int kFadeSheetColumn = 3;
constexpr int kFirstChannelSheetColumn = 5;
constexpr int kLastSheetColumn = kFirstChannelSheetColumn + static_cast<int>(kChannelsPerUniverse) - 1;

// Beyond this the truncation to a whole number is not defined; no time comes near it.
constexpr double kLargestConvertible = 9.0e18;

std::string Formatted(const char* format, int a, int b, int c) {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

int LastChannelColumn(const SheetTexts& sheet) {
  return std::min(sheet.usedColumns(), kLastSheetColumn);
}

// The levels of one sheet row into `levels`; the grid shows the cell's own text where the stored
// level would read differently ("300" stores 44).
void ReadLevels(const SheetTexts& sheet, int sheetRow, UniverseBuffer& levels) {
  levels.fill(0);
  for (int k = kFirstChannelSheetColumn; k <= LastChannelColumn(sheet); ++k) {
    levels[static_cast<std::size_t>(k - kFirstChannelSheetColumn)] = CellLevel(sheet.Text(sheetRow, k));
  }
}

void ShowLevelTexts(ProgramEditor& editor, const SheetTexts& sheet, int sheetRow,
                    const UniverseBuffer& levels) {
  for (int k = kFirstChannelSheetColumn; k <= LastChannelColumn(sheet); ++k) {
    const std::string& text = sheet.Text(sheetRow, k);
    // An empty cell shows the 0 it stores.
    if (text.empty() ||
        text == std::to_string(levels[static_cast<std::size_t>(k - kFirstChannelSheetColumn)]))
      continue;
    editor.SetChannelCellText(sheetRow - 1, k - 1, text);
  }
}

// The hold, fade and level cells of the imported scenes whose value the workbook does not give;
// the scene number and time point columns are not read as numbers.
int UnreadableValueCells(const SheetTexts& sheet, int importedScenes, bool secondUniverse) {
  std::vector<CellReference> cells;
  for (const CellReference& cell : sheet.unreadableCells()) {
    const bool level = cell.column >= kFirstChannelSheetColumn && cell.column <= kLastSheetColumn;
    const bool time = !secondUniverse && (cell.column == kHoldSheetColumn || cell.column == kFadeSheetColumn);
    if ((level || time) && cell.row >= 2 && cell.row <= importedScenes + 1) cells.push_back(cell);
  }
  const auto position = [](const CellReference& c) { return std::pair(c.row, c.column); };
  std::sort(cells.begin(), cells.end(),
            [&](const CellReference& a, const CellReference& b) { return position(a) < position(b); });
  const auto end =
      std::unique(cells.begin(), cells.end(),
                  [&](const CellReference& a, const CellReference& b) { return position(a) == position(b); });
  return static_cast<int>(end - cells.begin());
}

// The decimal number times 100, read with its exponent raised by two rather than multiplied: "0.29"
// is then exactly 29, where 0.29 * 100 in binary falls just short and would drop to 28.
double HundredthsOf(std::string_view number) {
  std::string scaled(number);
  int exponent = 0;
  if (const std::size_t mark = scaled.find_first_of("eE"); mark != std::string::npos) {
    const char* first = scaled.data() + mark + 1;
    const char* last = scaled.data() + scaled.size();
    if (first != last && *first == '+') ++first;
    // An exponent too large for an int is far beyond any time.
    if (std::from_chars(first, last, exponent).ec != std::errc()) return HUGE_VAL;
    if (exponent > 100000) return HUGE_VAL;
    scaled.resize(mark);
  }
  scaled += "e" + std::to_string(exponent + 2);
  double hundredths = 0;
  std::from_chars(scaled.data(), scaled.data() + scaled.size(), hundredths);
  return hundredths;
}

}  // namespace

std::uint16_t SheetSecondsToHundredths(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double seconds = 0;
  // Locale-independent: the decimal point is always '.', whatever the desktop's language.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end == text.data()) return 0;
  const double hundredths =
      HundredthsOf(std::string_view(text.data(), static_cast<std::size_t>(end - text.data())));
  if (!std::isfinite(hundredths) || std::fabs(hundredths) >= kLargestConvertible) return 0;
  return static_cast<std::uint16_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(hundredths)) &
                                    0xFFFF);
}

SpreadsheetImport::SpreadsheetImport(ShowData& show, ProgramEditor& editor, ConsoleModes& modes,
                                     OperatorPort& port, WorkbookOpener opener)
    : show_(show),
      editor_(editor),
      modes_(modes),
      port_(port),
      opener_(std::move(opener)),
      scratch_(std::make_unique<SceneList>()) {}

SpreadsheetImport::~SpreadsheetImport() = default;

std::optional<std::filesystem::path> SpreadsheetImport::ChooseWorkbook() {
  if (modes_.inputMode.load()) return std::nullopt;
  // A paused engine still points into the program, as for opening a program.
  if (!modes_.IsStopped()) {
    port_.Message(kStopPlaybackFirst, "");
    return std::nullopt;
  }
  const std::optional<std::filesystem::path> path =
      port_.ChooseOpenFile(FileDialogRequest{kExcelFilter, kImportTitle, {}, false});
  if (path && listener_) listener_->WorkbookChosen(*path);
  return path;
}

SheetLimits SpreadsheetImport::ReadLimits() const {
  // A header row and a row per scene; channel columns up to channel 512.
  return SheetLimits{1 + std::clamp(show_.maxStep, 0, static_cast<int>(kSceneListCapacity)),
                     kLastSheetColumn};
}

void SpreadsheetImport::FinishImport(Result<SheetTexts> sheet) {
  if (!sheet) {
    if (sheet.error().message != kWorkbookReadCancelled)
      port_.Message(kCannotRead + sheet.error().message, kConsoleCaption);
    return;
  }
  // The console may have started playing (a timer, a remote) while the workbook was read.
  if (modes_.inputMode.load()) return;
  if (!modes_.IsStopped()) {
    port_.Message(kStopPlaybackFirst, "");
    return;
  }
  ImportSheet(sheet.value());
}

void SpreadsheetImport::ImportCommand() {
  if (const std::optional<std::filesystem::path> path = ChooseWorkbook()) ImportWorkbook(*path);
}

void SpreadsheetImport::ImportWorkbook(const std::filesystem::path& path) {
  ReadProgress progress;
  FinishImport(ReadFirstSheet(opener_, path, ReadLimits(), progress));
}

void SpreadsheetImport::ImportSheet(const SheetTexts& sheet) {
  if (sheet.usedRows() < 2) return;
  const int sheetScenes = sheet.usedRows() - 1;
  const bool secondUniverse = sheet.Text(1, 1) == kSecondUniverseMark;
  // The whole import, and the commit it may run first, is one step of the program's history.
  ProgramEditor::ChangeScope change(editor_, kImportTitle);
  int scenes = 0;
  if (secondUniverse) {
    if (editor_.sceneCount() == 0) {
      port_.Message(kNoScenesForSecondUniverse, kConsoleCaption);
      return;
    }
    scenes = std::min(sheetScenes, editor_.sceneCount());
    ImportSecondUniverse(sheet, scenes);
  } else {
    scenes = std::min(sheetScenes, std::min(sheet.limits().maxRows - 1, show_.maxStep));
    ImportFirstUniverse(sheet, scenes);
  }
  show_.firstChannel = 0;
  editor_.RefreshTimePoints();
  if (listener_) listener_->SheetImported();
  TellWhatWasLeftOut(sheet, sheetScenes, scenes, secondUniverse);
}

void SpreadsheetImport::ImportFirstUniverse(const SheetTexts& sheet, int scenes) {
  // The levels land in universe 0, so the grid shows universe 0 before they do.
  editor_.SetCurrentUniverse(0);
  SceneList& list = *scratch_;
  list = show_.editedList();  // the second universe's levels stay
  for (int i = 0; i < scenes; ++i) {
    const int sheetRow = i + 2;
    SceneStep& step = list.steps[static_cast<std::size_t>(i)];
    step.stepNumber = static_cast<std::uint16_t>(i + 1);
    step.holdTime = SheetSecondsToHundredths(sheet.Text(sheetRow, kHoldSheetColumn));
    step.fadeTime = SheetSecondsToHundredths(sheet.Text(sheetRow, kFadeSheetColumn));
    ReadLevels(sheet, sheetRow, step.levels[0]);
  }
  // Loading shows the stored hold and fade times in the grid's own format, so a commit or a save
  // takes back exactly what plays; the sheet's "1.259" would be read again as 126.
  editor_.LoadProgram(std::span<const SceneStep>(list.steps.data(), static_cast<std::size_t>(scenes)));
  for (int i = 0; i < scenes; ++i) {
    const int sheetRow = i + 2;
    editor_.SetSceneCellText(sheetRow - 1, kSceneNumberColumn, sheet.Text(sheetRow, 1));
    ShowLevelTexts(editor_, sheet, sheetRow, list.steps[static_cast<std::size_t>(i)].levels[0]);
  }
}

void SpreadsheetImport::ImportSecondUniverse(const SheetTexts& sheet, int scenes) {
  // Edits waiting in the grid reach the program first; the grid then shows universe 1 as stored.
  if (modes_.gridEditMode.load()) editor_.RequestCommit();
  editor_.PerformPendingCommit();
  editor_.SetCurrentUniverse(1);
  editor_.RefillGridUniverse();
  SceneList& list = show_.editedList();
  for (int i = 0; i < scenes; ++i) {
    const int sheetRow = i + 2;
    UniverseBuffer& levels = list.steps[static_cast<std::size_t>(i)].levels[1];
    ReadLevels(sheet, sheetRow, levels);
    ShowLevelTexts(editor_, sheet, sheetRow, levels);
  }
}

void SpreadsheetImport::TellWhatWasLeftOut(const SheetTexts& sheet, int sheetScenes, int importedScenes,
                                           bool secondUniverse) {
  std::string text;
  if (importedScenes < sheetScenes) {
    text += Formatted(secondUniverse ? "表格有%d个场景，列表只有%d个场景，只导入了前%d个场景的第二域通道值。"
                                     : "表格有%d个场景，超出列表的容量%d，只导入了前%d个场景。",
                      sheetScenes, secondUniverse ? editor_.sceneCount() : show_.maxStep, importedScenes);
  } else if (secondUniverse && importedScenes < editor_.sceneCount()) {
    text += Formatted("表格有%d个场景，列表有%d个场景，只有前%d个场景的第二域通道值被替换。", sheetScenes,
                      editor_.sceneCount(), importedScenes);
  }
  if (sheet.usedColumns() > kLastSheetColumn) {
    if (!text.empty()) text += "\n";
    text += Formatted("表格有%d列，第%d列以后（512通道以外）的%d列没有导入。", sheet.usedColumns(),
                      kLastSheetColumn, sheet.usedColumns() - kLastSheetColumn);
  }
  if (const int unreadable = UnreadableValueCells(sheet, importedScenes, secondUniverse); unreadable > 0) {
    if (!text.empty()) text += "\n";
    text += kUnreadableCellsBefore + std::to_string(unreadable) + kUnreadableCellsAfter;
  }
  if (!text.empty()) port_.Message(text, kConsoleCaption);
}

}  // namespace tavir
