#pragma once

#include <cstddef>
#include <string_view>

namespace tavir {

// What the ".xls" reader program writes on its standard output, all lines ending in '\n':
//   "TAVIR-XLS-CELLS 2"
//   "<used rows> <used columns>"                    the used range of the first worksheet
//   "<row> <column> <byte count>" then the bytes    one per non-empty stored cell, then '\n'
//   "UNREADABLE <row> <column>"                     one per stored cell without a readable value
//   "END"
// Numbers are decimal without sign or leading zeros. The console checks every one of them.
inline constexpr std::string_view kXlsCellsHeader = "TAVIR-XLS-CELLS 2";
inline constexpr std::string_view kXlsUnreadablePrefix = "UNREADABLE ";
inline constexpr std::string_view kXlsCellsEnd = "END";

// A cell holds at most 32767 characters, up to three bytes each in UTF-8.
inline constexpr std::size_t kMaxXlsCellBytes = 3 * 32767;
// The largest used range a binary workbook can describe, with room to spare.
inline constexpr int kMaxXlsUsedRows = 1 << 20;
inline constexpr int kMaxXlsUsedColumns = 1 << 14;

// How the reader program ends when it read nothing; any other failure is a crash or exit code 1.
inline constexpr int kXlsReaderExitDamaged = 3;
inline constexpr int kXlsReaderExitNoSheet = 4;

}  // namespace tavir
