#pragma once

#include <atomic>
#include <cstdint>

namespace tavir {

enum class PlayState : std::uint8_t { Stopped = 0, Playing = 1, Paused = 2 };

// The console's mode flags that several parts read and the window's thread or the worker change.
// Each is a single atomic value; no part needs two of them consistent with each other.
struct ConsoleModes {
  std::atomic<PlayState> playState{PlayState::Stopped};
  // DMX input mode: the box delivers an external console's levels to the input universes.
  std::atomic<bool> inputMode{false};
  // "可双击编辑表格": the grid's cells can be edited in place.
  std::atomic<bool> gridEditMode{false};
  // "推杆修改列表场景": fader moves write into the selected scene row.
  std::atomic<bool> fadersEditScene{false};

  bool IsPlaying() const { return playState.load() == PlayState::Playing; }
  bool IsStopped() const { return playState.load() == PlayState::Stopped; }
};

}  // namespace tavir
