#include "console/core/spreadsheet/scene_workbook_writer.h"

#include <xlsxwriter.h>

#include <string>

#include "common/file_io.h"
#include "console/core/show/scene_time.h"
#include "console/core/spreadsheet/spreadsheet_import.h"

namespace tavir {
namespace {

// The grid's own header texts; the import reads only A1 of them.
constexpr const char* kFixedHeaders[] = {"场号", "停留时间", "渐变时间", "时间点"};
constexpr lxw_col_t kFirstChannelColumn = 4;
constexpr const char* kSecondsFormat = "0.00";

// Closes a workbook that was not closed on the way out; the half-written file is then removed
// with its temporary name.
class WorkbookHandle {
 public:
  explicit WorkbookHandle(lxw_workbook* workbook) : workbook_(workbook) {}
  ~WorkbookHandle() {
    if (workbook_) workbook_close(workbook_);
  }
  WorkbookHandle(const WorkbookHandle&) = delete;
  WorkbookHandle& operator=(const WorkbookHandle&) = delete;
  lxw_workbook* get() const { return workbook_; }
  lxw_error Close() { return workbook_close(std::exchange(workbook_, nullptr)); }

 private:
  lxw_workbook* workbook_;
};

Status Failed(const std::filesystem::path& path, lxw_error error) {
  return Error{"cannot write " + path.string() + ": " + lxw_strerror(error)};
}

// Writes all rows, stopping at the first error the library reports.
lxw_error WriteRows(lxw_worksheet* sheet, lxw_format* seconds, std::span<const SceneStep> steps,
                    int universe) {
  lxw_error error = LXW_NO_ERROR;
  auto keep = [&error](lxw_error e) {
    if (error == LXW_NO_ERROR) error = e;
  };
  for (lxw_col_t c = 0; c < kFirstChannelColumn; ++c) {
    const std::string header = c == 0 && universe == 1 ? std::string(kSecondUniverseMark) : kFixedHeaders[c];
    keep(worksheet_write_string(sheet, 0, c, header.c_str(), nullptr));
  }
  for (lxw_col_t k = 0; k < kChannelsPerUniverse; ++k)
    keep(worksheet_write_number(sheet, 0, kFirstChannelColumn + k, static_cast<double>(k + 1), nullptr));

  std::uint32_t elapsed = 0;
  for (std::size_t i = 0; i < steps.size() && error == LXW_NO_ERROR; ++i) {
    const SceneStep& step = steps[i];
    const auto row = static_cast<lxw_row_t>(i + 1);
    elapsed += step.holdTime + step.fadeTime;
    keep(worksheet_write_number(sheet, row, 0, static_cast<double>(i + 1), nullptr));
    keep(worksheet_write_number(sheet, row, 1, step.holdTime / 100.0, seconds));
    keep(worksheet_write_number(sheet, row, 2, step.fadeTime / 100.0, seconds));
    keep(worksheet_write_string(sheet, row, 3, FormatTimePoint(elapsed).c_str(), nullptr));
    const UniverseBuffer& levels = step.levels[static_cast<std::size_t>(universe)];
    for (lxw_col_t k = 0; k < kChannelsPerUniverse; ++k)
      keep(worksheet_write_number(sheet, row, kFirstChannelColumn + k, levels[k], nullptr));
  }
  return error;
}

Status WriteWorkbookFile(const std::filesystem::path& file, const std::filesystem::path& target,
                         std::span<const SceneStep> steps, int universe) {
  // Rows go out as they are written, so a full program never sits in memory as cells.
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  WorkbookHandle workbook(workbook_new_opt(file.c_str(), &options));
  if (!workbook.get()) return Error{"cannot write " + target.string()};
  lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), nullptr);
  lxw_format* seconds = workbook_add_format(workbook.get());
  if (!sheet || !seconds) return Error{"cannot write " + target.string()};
  format_set_num_format(seconds, kSecondsFormat);
  if (const lxw_error error = WriteRows(sheet, seconds, steps, universe); error != LXW_NO_ERROR)
    return Failed(target, error);
  if (const lxw_error error = workbook.Close(); error != LXW_NO_ERROR) return Failed(target, error);
  return Status::Ok();
}

}  // namespace

Status WriteSceneWorkbook(const std::filesystem::path& path, std::span<const SceneStep> steps, int universe) {
  if (universe != 0 && universe != 1)
    return Error{"no universe " + std::to_string(universe + 1) + " in a program"};
  return ReplaceFileAtomically(path, [&](const std::filesystem::path& temp) {
    return WriteWorkbookFile(temp, path, steps, universe);
  });
}

}  // namespace tavir
