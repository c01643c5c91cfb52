#pragma once

#include <filesystem>
#include <span>

#include "common/result.h"
#include "console/core/show/scene_list.h"

namespace tavir {

// Writes one universe of `steps` as a workbook the scene import reads back unchanged: a header row
// ("场号", or "U2场号" for universe 1, which marks the sheet as the second universe's), then a row per
// scene with its number, hold and fade in seconds (two decimals), its time point and the levels of
// channels 1 .. 512 as numbers. The workbook is written beside `path` and renamed over it, so a
// failed write leaves an existing file as it was.
Status WriteSceneWorkbook(const std::filesystem::path& path, std::span<const SceneStep> steps, int universe);

}  // namespace tavir
