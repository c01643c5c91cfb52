#pragma once

// Where a console run keeps its settings and show files, and the file it was asked to open.

#include <filesystem>
#include <optional>

#include "common/profile_file.h"
#include "common/result.h"

namespace tavir {

// The user's own folder for the console: $XDG_DATA_HOME/tavir, or ~/.local/share/tavir.
std::optional<std::filesystem::path> UserDataFolder();

// The working folder of a run: the one asked for; else the current folder when it already holds a
// "Setting.ini" (a folder the console has worked in, or one prepared for it); else the user's own
// folder, which is what a start from the desktop menu gets.
std::filesystem::path ChooseWorkingFolder(const std::optional<std::filesystem::path>& requested,
                                          const std::filesystem::path& current,
                                          const std::filesystem::path& userFolder);

// Makes the user's folder ready on first use: the folder, "TR-Chases/" and, when there is no
// "Setting.ini" yet, the demo program as the program to open. Later starts change nothing.
Status PrepareUserFolder(const std::filesystem::path& folder,
                         const std::optional<std::filesystem::path>& demoProgram);

// A program (".shw") or venue (".ltr") given on the command line becomes the one the console opens
// at start, as if it had been opened last.
Status RememberLaunchFile(ProfileFile& settings, const std::filesystem::path& file);

}  // namespace tavir
