#pragma once

#include <span>

namespace tavir {

// "tavir-file export PROGRAM.shw OUT.xlsx": the program as workbooks in the layout the console's
// scene import reads, as the file menu's export writes them. `args` are the two paths; the result
// is the tool's exit code.
int ExportWorkbookCommand(std::span<char* const> args);

}  // namespace tavir
