#pragma once

#include <chrono>
#include <filesystem>

#include "common/result.h"
#include "console/core/spreadsheet/read_progress.h"
#include "console/core/spreadsheet/sheet_texts.h"

namespace tavir {

struct XlsReaderRun {
  std::filesystem::path reader;    // the reader program
  std::filesystem::path workbook;  // the ".xls" it reads
  std::chrono::milliseconds timeout{20000};
  // Cancelling it ends the reader early.
  const ReadProgress* progress = nullptr;
};

// Starts the reader program on the workbook (no shell, stdin from /dev/null, in a process group of
// its own), reads what it writes up to a fixed total, kills the group when time runs out, and waits
// for it; a cancelled `progress` ends it like a time-out. A crash, a time-out, an unexpected exit or
// malformed output are refusals with one of the operator's reasons; nothing of the reader outlives the call.
Result<SheetTexts> ReadSheetWithXlsReader(const XlsReaderRun& run, const SheetLimits& limits);

// The reader program TAVIR_XLS_READER names, else the one beside the running executable, else the
// installed one in the libexec folder.
std::filesystem::path FindXlsReader();
// The same for a program in the folder `programs`, whatever TAVIR_XLS_READER says.
std::filesystem::path FindXlsReaderFor(const std::filesystem::path& programs);

}  // namespace tavir
