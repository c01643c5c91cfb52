#pragma once

#include "common/operator_port.h"
#include "console/core/base/console_modes.h"
#include "console/core/show/program_editor.h"

namespace tavir {

// What the batch edit sets: one channel (1 .. 512) to one level (0 .. 255) from a start scene to
// an end scene (1 .. sceneCount).
struct BatchEditFields {
  int channel = 1;
  int level = 0;
  int startScene = 1;
  int endScene = 1;
};

// The logic behind "批量编辑 场景列表": its opening values, the correction of each field when the
// operator leaves it, and the edit itself, which writes grid cells and asks for the commit that
// takes them into the program.
class BatchSceneEdit {
 public:
  BatchSceneEdit(ProgramEditor& editor, ConsoleModes& modes, OperatorPort& port)
      : editor_(editor), modes_(modes), port_(port) {}

  // False, after telling the operator, while the console plays.
  bool MayOpen();
  // The channel of the grid's current column, the row above the current one as the start and the
  // last scene as the end.
  BatchEditFields OpeningFields() const;

  static int CorrectedChannel(int channel);
  static int CorrectedLevel(int level);
  int CorrectedStartScene(int scene) const;
  int CorrectedEndScene(int scene) const;

  // "修改 列通道".
  void Apply(const BatchEditFields& fields);
  // Closing the dialog commits what it wrote.
  void Close() { editor_.RequestCommit(); }

 private:
  ProgramEditor& editor_;
  ConsoleModes& modes_;
  OperatorPort& port_;
};

}  // namespace tavir
