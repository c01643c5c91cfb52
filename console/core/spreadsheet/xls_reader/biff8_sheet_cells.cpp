#include "console/core/spreadsheet/xls_reader/biff8_sheet_cells.h"

#include "console/core/spreadsheet/xls_reader/biff_records.h"

namespace tavir {
namespace {

// BOF record: the version, then the kind of substream.
constexpr std::uint16_t kWorksheetSubstream = 0x0010;
// A formula's 8-byte result is no number when its last two bytes are 0xFFFF; its first byte then
// says what it is.
constexpr std::uint16_t kResultIsNoNumber = 0xFFFF;
constexpr std::uint8_t kStringResult = 0;
constexpr std::uint8_t kBooleanResult = 1;
constexpr std::uint8_t kErrorResult = 2;
constexpr std::uint8_t kEmptyResult = 3;
// Records carry row, column and style in their first six bytes.
constexpr std::size_t kCellHeaderBytes = 6;
// Nested substreams (charts inside a sheet) deeper than this are damage.
constexpr int kMaxDepth = 16;

std::string ErrorText(std::uint8_t code) {
  switch (code) {
    case 0x00:
      return "#NULL!";
    case 0x07:
      return "#DIV/0!";
    case 0x0F:
      return "#VALUE!";
    case 0x17:
      return "#REF!";
    case 0x1D:
      return "#NAME?";
    case 0x24:
      return "#NUM!";
    case 0x2A:
      return "#N/A";
    default:
      return "#N/A";
  }
}

XlsCell CellAt(std::span<const std::uint8_t> data, XlsCell::Kind kind) {
  XlsCell cell;
  cell.row = BiffU16(data, 0);
  cell.column = BiffU16(data, 2);
  cell.style = BiffU16(data, 4);
  cell.kind = kind;
  return cell;
}

// The result a FORMULA record stores (its data at least 14 bytes long); a text result comes in the
// STRING record that follows.
struct FormulaResult {
  XlsCell cell;
  bool textFollows = false;
};

FormulaResult ReadFormulaResult(std::span<const std::uint8_t> data) {
  FormulaResult result{CellAt(data, XlsCell::Kind::kNumber), false};
  XlsCell& cell = result.cell;
  const std::size_t at = kCellHeaderBytes;
  if (BiffU16(data, at + 6) != kResultIsNoNumber) {
    cell.number = BiffDouble(data, at);
    return result;
  }
  switch (data[at]) {
    case kStringResult:
      cell.kind = XlsCell::Kind::kFormulaText;
      result.textFollows = true;
      break;
    case kBooleanResult:
      cell.kind = XlsCell::Kind::kBoolean;
      cell.number = data[at + 2];
      break;
    case kErrorResult:
      cell.kind = XlsCell::Kind::kError;
      cell.text = ErrorText(data[at + 2]);
      break;
    case kEmptyResult:
      cell.kind = XlsCell::Kind::kFormulaText;
      break;
    default:
      cell.kind = XlsCell::Kind::kUnreadable;
      break;
  }
  return result;
}

bool IsCellRecord(std::uint16_t type) {
  return type == biff::kNumber || type == biff::kRk || type == biff::kMulRk || type == biff::kBoolErr ||
         type == biff::kFormula || type == biff::kLabelSst || type == biff::kLabel || type == biff::kRString;
}

}  // namespace

std::optional<Biff8Workbook> Biff8Workbook::Read(std::span<const std::uint8_t> stream) {
  Biff8Workbook workbook(stream);
  BiffRecordReader reader(stream, 0);
  const std::optional<BiffRecord> bof = reader.Next();
  if (!bof || bof->type != biff::kBof || BiffU16(bof->data, 0) != biff::kBiff8) return std::nullopt;
  for (std::optional<BiffRecord> record = reader.Next(); record && record->type != biff::kEof;
       record = reader.Next()) {
    const std::span<const std::uint8_t> data = record->data;
    switch (record->type) {
      case biff::kFilePass:
        return std::nullopt;
      case biff::kDateMode:
        workbook.formats_.SetDateSystem(BiffU16(data, 0) == 1 ? DateSystem::k1904 : DateSystem::k1900);
        break;
      case biff::kFormat: {
        std::vector<std::span<const std::uint8_t>> pieces{data};
        for (std::span<const std::uint8_t> piece : reader.Continues()) pieces.push_back(piece);
        if (std::optional<std::string> code = ReadBiffString(pieces, 2, 2))
          workbook.formats_.DefineFormat(BiffU16(data, 0), std::move(*code));
        break;
      }
      case biff::kXf:
        if (data.size() >= 4) workbook.formats_.AddStyle(BiffU16(data, 2));
        break;
      case biff::kBoundSheet:
        if (data.size() >= 6) {
          std::optional<std::string> name = ReadBiffString({data}, 6, 1);
          workbook.sheets_.push_back({name.value_or(""), BiffU32(data, 0)});
        }
        break;
      default:
        break;
    }
  }
  return workbook;
}

bool Biff8Workbook::VisitCells(const Sheet& sheet, const std::function<void(const XlsCell&)>& visit) const {
  BiffRecordReader reader(stream_, sheet.offset);
  const std::optional<BiffRecord> bof = reader.Next();
  if (!bof || bof->type != biff::kBof || BiffU16(bof->data, 0) != biff::kBiff8 ||
      BiffU16(bof->data, 2) != kWorksheetSubstream) {
    return false;
  }
  // A formula with a text result is followed by a STRING record that holds the text.
  XlsCell waitingForText;
  bool waiting = false;
  const auto giveUpWaiting = [&] {
    if (!waiting) return;
    waitingForText.kind = XlsCell::Kind::kUnreadable;
    visit(waitingForText);
    waiting = false;
  };
  int depth = 1;
  for (std::optional<BiffRecord> record = reader.Next(); record && depth > 0; record = reader.Next()) {
    const std::uint16_t type = record->type;
    const std::span<const std::uint8_t> data = record->data;
    if (type == biff::kBof && ++depth > kMaxDepth) break;
    if (type == biff::kEof) --depth;
    if (depth != 1) continue;  // a chart's records inside the sheet
    if (IsCellRecord(type)) giveUpWaiting();
    switch (type) {
      case biff::kNumber:
        if (data.size() >= kCellHeaderBytes + 8) {
          XlsCell cell = CellAt(data, XlsCell::Kind::kNumber);
          cell.number = BiffDouble(data, kCellHeaderBytes);
          visit(cell);
        }
        break;
      case biff::kRk:
        if (data.size() >= kCellHeaderBytes + 4) {
          XlsCell cell = CellAt(data, XlsCell::Kind::kNumber);
          cell.number = BiffRkNumber(BiffU32(data, kCellHeaderBytes));
          visit(cell);
        }
        break;
      case biff::kMulRk: {
        // Row, first column, then style and RK value per cell, then the last column.
        const std::size_t count = data.size() >= 6 ? (data.size() - 6) / 6 : 0;
        for (std::size_t i = 0; i < count; ++i) {
          XlsCell cell;
          cell.row = BiffU16(data, 0);
          cell.column = BiffU16(data, 2) + static_cast<int>(i);
          cell.style = BiffU16(data, 4 + 6 * i);
          cell.number = BiffRkNumber(BiffU32(data, 6 + 6 * i));
          visit(cell);
        }
        break;
      }
      case biff::kBoolErr:
        if (data.size() >= kCellHeaderBytes + 2) {
          const bool error = data[kCellHeaderBytes + 1] != 0;
          XlsCell cell = CellAt(data, error ? XlsCell::Kind::kError : XlsCell::Kind::kBoolean);
          cell.number = data[kCellHeaderBytes];
          if (error) cell.text = ErrorText(data[kCellHeaderBytes]);
          visit(cell);
        }
        break;
      case biff::kLabelSst:
      case biff::kLabel:
      case biff::kRString:
        if (data.size() >= kCellHeaderBytes) visit(CellAt(data, XlsCell::Kind::kText));
        break;
      case biff::kFormula:
        if (data.size() >= kCellHeaderBytes + 8) {
          const FormulaResult result = ReadFormulaResult(data);
          if (result.textFollows) {
            waitingForText = result.cell;
            waiting = true;
          } else {
            visit(result.cell);
          }
        }
        break;
      case biff::kString:
        if (waiting) {
          std::vector<std::span<const std::uint8_t>> pieces{data};
          for (std::span<const std::uint8_t> piece : reader.Continues()) pieces.push_back(piece);
          if (std::optional<std::string> text = ReadBiffString(pieces, 0, 2)) {
            waitingForText.text = std::move(*text);
            visit(waitingForText);
            waiting = false;
          }
          giveUpWaiting();
        }
        break;
      default:
        break;
    }
  }
  giveUpWaiting();
  return true;
}

std::string Biff8Workbook::DisplayedText(const XlsCell& cell) const {
  switch (cell.kind) {
    case XlsCell::Kind::kNumber:
      return formats_.Display(cell.number, cell.style);
    case XlsCell::Kind::kBoolean:
      return cell.number != 0 ? "TRUE" : "FALSE";
    case XlsCell::Kind::kError:
    case XlsCell::Kind::kFormulaText:
      return cell.text;
    default:
      return {};
  }
}

}  // namespace tavir
