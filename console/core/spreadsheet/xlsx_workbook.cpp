#include "console/core/spreadsheet/xlsx_workbook.h"

#include <algorithm>
#include <functional>
#include <pugixml.hpp>

#include "console/core/spreadsheet/workbook_errors.h"
#include "console/core/spreadsheet/xlsx_shared_strings.h"
#include "console/core/spreadsheet/xlsx_sheet_stream.h"
#include "console/core/spreadsheet/xlsx_styles.h"
#include "console/core/spreadsheet/xlsx_xml.h"

namespace tavir {
namespace {

constexpr const char* kWorkbookPart = "xl/workbook.xml";
constexpr const char* kWorkbookRelations = "xl/_rels/workbook.xml.rels";
constexpr const char* kDefaultSheetPart = "xl/worksheets/sheet1.xml";
constexpr const char* kDefaultSharedStrings = "xl/sharedStrings.xml";
constexpr const char* kSharedStringsType = "/sharedStrings";
constexpr const char* kDefaultStyles = "xl/styles.xml";
constexpr const char* kStylesType = "/styles";

// The workbook and its relationships list sheets and parts: small, and read whole.
constexpr std::size_t kMaxIndexPartBytes = 2u * 1024 * 1024;
// The styles part is parsed whole too; a workbook's few hundred styles take some kilobytes, and this
// leaves room for tens of thousands.
constexpr std::size_t kMaxStylesBytes = 4u * 1024 * 1024;
// The shared strings and the sheet together, counted as they are inflated: this bounds the time a
// read takes (a full sheet of 3000 scenes of 512 channels is about 60 MB).
constexpr std::size_t kMaxInflatedBytes = 128u * 1024 * 1024;

// Feeds a part's pieces to a reader, reporting the bytes read so far against the parts' stated
// sizes, and stops once the read is cancelled.
class PartProgress {
 public:
  PartProgress(ReadProgress& progress, std::uint64_t statedTotal)
      : progress_(progress), statedTotal_(std::max<std::uint64_t>(statedTotal, 1)) {}

  std::uint64_t read() const { return read_; }

  template <typename Reader>
  std::function<Status(std::string_view)> Into(Reader& reader) {
    return [this, &reader](std::string_view piece) -> Status {
      if (progress_.cancelled()) return Error{kWorkbookReadCancelled};
      read_ += piece.size();
      progress_.Report(static_cast<int>(std::min<std::uint64_t>(read_, statedTotal_) * ReadProgress::kWhole /
                                        statedTotal_));
      return reader.Feed(piece);
    };
  }

 private:
  ReadProgress& progress_;
  std::uint64_t statedTotal_;
  std::uint64_t read_ = 0;
};

struct PackageParts {
  std::string sheet = kDefaultSheetPart;
  std::string sharedStrings = kDefaultSharedStrings;
  std::string styles = kDefaultStyles;
  bool date1904 = false;
  bool fullCalculationOnLoad = false;
};

bool ParseXml(pugi::xml_document& doc, const std::string& text) {
  return static_cast<bool>(doc.load_buffer(text.data(), text.size(), kXmlParseOptions));
}

bool IsTrue(const pugi::xml_attribute& attribute) {
  const std::string_view value = attribute.value();
  return value == "1" || value == "true";
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The first sheet's part and the shared strings' part as the workbook names them; the usual
// names when the workbook does not say.
Result<PackageParts> FindParts(const ZipArchive& archive) {
  PackageParts parts;
  if (!archive.Has(kWorkbookPart)) return parts;
  Result<std::string> workbookText = archive.ReadPart(kWorkbookPart, kMaxIndexPartBytes);
  if (!workbookText) return workbookText.error();
  pugi::xml_document workbook;
  if (!ParseXml(workbook, workbookText.value())) return Error{kWorkbookBadXml};
  parts.date1904 =
      IsTrue(AttributeNamed(FirstChildNamed(workbook.document_element(), "workbookPr"), "date1904"));
  parts.fullCalculationOnLoad =
      IsTrue(AttributeNamed(FirstChildNamed(workbook.document_element(), "calcPr"), "fullCalcOnLoad"));
  const pugi::xml_node sheets = FirstChildNamed(workbook.document_element(), "sheets");
  const pugi::xml_node firstSheet = FirstChildNamed(sheets, "sheet");
  if (!firstSheet) return Error{kWorkbookNoSheet};
  const std::string relationId = AttributeNamed(firstSheet, "id").value();
  if (!archive.Has(kWorkbookRelations)) return parts;
  Result<std::string> relationsText = archive.ReadPart(kWorkbookRelations, kMaxIndexPartBytes);
  if (!relationsText) return relationsText.error();
  pugi::xml_document relations;
  if (!ParseXml(relations, relationsText.value())) return Error{kWorkbookBadXml};
  for (pugi::xml_node relation : relations.document_element().children()) {
    if (relation.type() != pugi::node_element || LocalName(relation.name()) != "Relationship") continue;
    if (std::string_view(relation.attribute("TargetMode").value()) == "External") continue;
    const std::string target = relation.attribute("Target").value();
    if (!relationId.empty() && relationId == relation.attribute("Id").value()) {
      parts.sheet = ResolvePartPath(kWorkbookPart, target);
    } else if (EndsWith(relation.attribute("Type").value(), kSharedStringsType)) {
      parts.sharedStrings = ResolvePartPath(kWorkbookPart, target);
    } else if (EndsWith(relation.attribute("Type").value(), kStylesType)) {
      parts.styles = ResolvePartPath(kWorkbookPart, target);
    }
  }
  return parts;
}

// The number formats of the cell styles, the date system, and whether formula results count.
Result<XlsxSheetStream::ValueRules> ReadValueRules(const ZipArchive& archive, const PackageParts& parts) {
  XlsxSheetStream::ValueRules rules;
  rules.formulaResultsStale = parts.fullCalculationOnLoad;
  if (archive.Has(parts.styles)) {
    Result<std::string> text = archive.ReadPart(parts.styles, kMaxStylesBytes);
    if (!text) return text.error();
    rules.formats = ParseXlsxStyles(text.value());
  }
  rules.formats.SetDateSystem(parts.date1904 ? DateSystem::k1904 : DateSystem::k1900);
  return rules;
}

}  // namespace

std::string ResolvePartPath(const std::string& sourcePart, const std::string& target) {
  std::vector<std::string> segments;
  std::string_view rest(target);
  if (!rest.empty() && rest.front() == '/') {
    rest.remove_prefix(1);
  } else {
    std::string_view folder(sourcePart);
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string_view::npos ? std::string_view() : folder.substr(0, slash);
    while (!folder.empty()) {
      const std::size_t next = folder.find('/');
      segments.emplace_back(folder.substr(0, next));
      folder = next == std::string_view::npos ? std::string_view() : folder.substr(next + 1);
    }
  }
  while (!rest.empty()) {
    const std::size_t next = rest.find('/');
    const std::string_view segment = rest.substr(0, next);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.emplace_back(segment);
    }
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
  }
  std::string path;
  for (const std::string& segment : segments) {
    if (!path.empty()) path += '/';
    path += segment;
  }
  return path;
}

Result<std::unique_ptr<Workbook>> XlsxWorkbook::Open(std::vector<std::uint8_t> bytes) {
  Result<ZipArchive> archive = ZipArchive::Open(std::move(bytes));
  if (!archive) return archive.error();
  return std::unique_ptr<Workbook>(new XlsxWorkbook(std::move(archive).value()));
}

Result<SheetTexts> XlsxWorkbook::FirstSheet(const SheetLimits& limits, ReadProgress& progress) {
  Result<PackageParts> parts = FindParts(archive_);
  if (!parts) return parts.error();
  const std::string& sheetPart = parts.value().sheet;
  const std::string& stringsPart = parts.value().sharedStrings;
  if (!archive_.Has(sheetPart)) return Error{kWorkbookNoSheet};
  const bool hasStrings = archive_.Has(stringsPart);  // a workbook of numbers only has none
  PartProgress tracker(progress,
                       (hasStrings ? archive_.StatedSize(stringsPart) : 0) + archive_.StatedSize(sheetPart));

  Result<XlsxSheetStream::ValueRules> rules = ReadValueRules(archive_, parts.value());
  if (!rules) return rules.error();
  SharedStrings strings;
  if (hasStrings) {
    SharedStringsReader reader(strings);
    if (Status status = archive_.StreamPart(stringsPart, kMaxInflatedBytes, tracker.Into(reader)); !status)
      return Error{status.message()};
    if (Status finished = reader.Finish(); !finished) return Error{finished.message()};
  }
  SheetTexts sheet(limits);
  XlsxSheetStream stream(strings, sheet, &rules.value());
  if (Status status =
          archive_.StreamPart(sheetPart, kMaxInflatedBytes - tracker.read(), tracker.Into(stream));
      !status)
    return Error{status.message()};
  if (Status finished = stream.Finish(); !finished) return Error{finished.message()};
  return sheet;
}

}  // namespace tavir
