#pragma once

#include <span>

namespace tavir {

// tavir-file import-qxf DEFINITION.qxf|FOLDER OUT_FOLDER [--mode NAME]: writes one library file per
// mode of each definition and prints the report as JSON. Returns the process's exit code.
int ImportQxfCommand(std::span<char* const> args);

}  // namespace tavir
