#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "common/operator_port.h"
#include "common/profile_file.h"
#include "common/result.h"
#include "console/core/base/console_modes.h"
#include "console/core/show/program_codec.h"
#include "console/core/show/program_editor.h"
#include "console/core/show/show_data.h"

namespace tavir {

// Told what the file commands changed outside the grid, so the window can follow.
class ProgramFilesListener {
 public:
  virtual ~ProgramFilesListener() = default;
  // The program path box and the "%d个域" label.
  virtual void ProgramPathChanged(const std::filesystem::path& /*path*/) {}
  virtual void ProgramUniversesChanged(int /*universes*/) {}
  // A scene file replaced output universes 0 and 1 and the master level: send and refresh faders.
  virtual void SceneLoaded() {}
};

// Results of the show-list slot loader.
enum class SlotLoadResult : int { Loaded = 0, NotAProgram = 1, TooManySteps = 2, BadSlot = 3 };

// Reading and writing program (".shw") and scene (".dmx") files, and the commands behind the
// console's open, append and save buttons and menus. A file is parsed completely before anything
// is replaced, so a damaged file leaves the program as it was; saves replace the old file only
// once the new one is written in full.
class ProgramFiles {
 public:
  ProgramFiles(ShowData& show, ProgramEditor& editor, ConsoleModes& modes, OperatorPort& port,
               ProfileFile& settings, std::filesystem::path programFolder);

  void SetListener(ProgramFilesListener* listener) { listener_ = listener; }
  const std::filesystem::path& programPath() const { return programPath_; }
  std::filesystem::path ChasesFolder() const;

  // --- commands (window's thread)
  void OpenProgramCommand();
  void AppendProgramCommand();
  void SaveProgramCommand();
  void OpenSceneCommand();
  void SaveSceneCommand();

  // --- readers and writers
  // True when the program was read (a damaged one was reported to the operator and left out).
  bool ReadProgram(const std::filesystem::path& path);
  void AppendProgram(const std::filesystem::path& path);
  Status WriteProgram(const std::filesystem::path& path, int stepCount, int channels);
  Status ReadScene(const std::filesystem::path& path,
                   std::span<std::uint8_t, 2 * kChannelsPerUniverse> destination, std::uint8_t& master);
  Status WriteScene(const std::filesystem::path& path, const UniverseBuffer& universe0,
                    const UniverseBuffer& universe1, std::uint8_t master);
  SlotLoadResult LoadShowListSlot(const std::filesystem::path& path, std::size_t slot);
  // The current output levels and master, written to "TR-Chases/Scene_ChVal.dmx" when the console closes.
  Status WriteExitScene();

 private:
  bool RefuseDuringPlayback();
  // Replaces the program with a program file; false, after telling the operator, when it cannot.
  bool LoadProgramFile(const std::filesystem::path& path);
  // Reads and parses a program file into the scratch list; reports failures as the commands do.
  ProgramInfo LoadIntoScratch(const std::filesystem::path& path, std::size_t maxSteps);
  void RememberProgramPath(const std::filesystem::path& path);
  void SetProgramUniverses(int universes);
  FileDialogRequest ProgramDialog(const char* title, bool askBeforeOverwrite) const;
  FileDialogRequest SceneDialog() const;

  ShowData& show_;
  ProgramEditor& editor_;
  ConsoleModes& modes_;
  OperatorPort& port_;
  ProfileFile& settings_;
  std::filesystem::path programFolder_;
  std::filesystem::path programPath_;
  ProgramFilesListener* listener_ = nullptr;
  // A file is parsed here first, so a damaged one never half-replaces a program.
  std::unique_ptr<SceneList> scratch_;
};

// "name" + ".ext" unless the name already ends in exactly that extension (case counts).
std::filesystem::path WithExtension(const std::filesystem::path& path, const char* extension);

}  // namespace tavir
