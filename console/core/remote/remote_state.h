#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tavir {

inline constexpr int kRemoteFaderCount = 32;

// What a remote client sees of the console; a plain snapshot taken on request or on change.
struct RemoteState {
  enum class Play : std::uint8_t { kStopped, kPlaying, kPaused };
  Play play = Play::kStopped;
  std::string program;      // the open program's file name without folder, "" when none
  std::string stepCounter;  // as the window shows it ("3 /10")
  std::uint32_t timePointMs = 0;
  int master = 255;
  bool blackout = false;
  std::string workMode;   // the window's work-mode label
  std::string boxStatus;  // the window's status text
  bool boxConnected = false;
  bool showListPlaying = false;
  // The faders on display: the channel of the first one (1-based) and their levels.
  int firstFaderChannel = 1;
  std::array<std::uint8_t, kRemoteFaderCount> faderLevels{};

  bool operator==(const RemoteState&) const = default;
};

// "playing", "paused" or "stopped", as the API and OSC name the play state.
inline const char* RemotePlayName(RemoteState::Play play) {
  switch (play) {
    case RemoteState::Play::kPlaying:
      return "playing";
    case RemoteState::Play::kPaused:
      return "paused";
    case RemoteState::Play::kStopped:
      break;
  }
  return "stopped";
}

}  // namespace tavir
