#include "console/core/spreadsheet/batch_scene_edit.h"

#include <string>

namespace tavir {
namespace {

constexpr const char* kStopBeforeEditing = "请先停止播放，再编辑！";
constexpr const char* kEndBeforeStart = "设置的 结束场景号 小于开始场景号！！";
constexpr const char* kConsoleCaption = "TAVIR";
constexpr const char* kBatchEditStep = "批量编辑";

constexpr int kLastChannel = static_cast<int>(kChannelsPerUniverse);
constexpr int kHighestLevel = 255;

}  // namespace

bool BatchSceneEdit::MayOpen() {
  if (!modes_.IsPlaying()) return true;
  port_.Message(kStopBeforeEditing, kConsoleCaption);
  return false;
}

BatchEditFields BatchSceneEdit::OpeningFields() const {
  const GridSelection& current = editor_.selection();
  BatchEditFields fields;
  fields.channel = current.col >= kFirstChannelColumn && current.col <= kLastChannelColumn
                       ? current.col - kFirstChannelColumn + 1
                       : 1;
  fields.level = 0;
  fields.startScene = current.row > 1 ? current.row - 1 : 1;
  fields.endScene = editor_.sceneCount();
  return fields;
}

int BatchSceneEdit::CorrectedChannel(int channel) {
  return channel < 1 || channel > kLastChannel ? 1 : channel;
}

int BatchSceneEdit::CorrectedLevel(int level) {
  return level < 0 || level > kHighestLevel ? 0 : level;
}

int BatchSceneEdit::CorrectedStartScene(int scene) const {
  return scene < 1 || scene > editor_.sceneCount() ? 1 : scene;
}

int BatchSceneEdit::CorrectedEndScene(int scene) const {
  return scene < 1 || scene > editor_.sceneCount() ? editor_.sceneCount() : scene;
}

void BatchSceneEdit::Apply(const BatchEditFields& fields) {
  if (editor_.sceneCount() == 0) return;
  if (fields.endScene < fields.startScene) {
    port_.Message(kEndBeforeStart, kConsoleCaption);
    return;
  }
  // The fields are corrected as the operator leaves them; a value typed without leaving one is
  // held to the same bounds here, so no cell outside the grid is ever written.
  const int channel = CorrectedChannel(fields.channel);
  const std::string text = std::to_string(CorrectedLevel(fields.level));
  const int first = CorrectedStartScene(fields.startScene);
  const int last = CorrectedEndScene(fields.endScene);
  for (int scene = first; scene <= last; ++scene) {
    editor_.SetChannelCellText(scene, channel + kFirstChannelColumn - 1, text);
  }
  editor_.NameNextCommit(kBatchEditStep);
  editor_.RequestCommit();
}

}  // namespace tavir
