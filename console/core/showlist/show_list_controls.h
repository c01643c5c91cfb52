#pragma once

#include "console/core/playback/show_list_requests.h"
#include "console/core/showlist/show_list.h"

// The states of the show list's buttons that more than one part of it sets.

namespace tavir {

constexpr ShowListRequests::ProgramControls kProgramStopped{
    .play = true, .pause = false, .stop = false, .programBox = true};
constexpr SongControls kSongStopped{.play = true, .pause = false, .stop = false, .songBox = true};
constexpr SongControls kSongPlaying{.play = false, .pause = true, .stop = true, .songBox = false};
// Shown when a row's program cannot be played: no program added, or none that loaded.
constexpr const char* kNoProgramText = "当前行无程序，请先添加场景序列程序！";

}  // namespace tavir
