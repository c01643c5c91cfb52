#pragma once

namespace tavir {

// The parts of the console that playback starts, pauses and stops along with it: the show list's
// music follow and its buttons, and the recorded-program player. Each call has a default that does
// nothing, so the engine runs before those parts exist and tests override only what they watch.
class PlaybackPeers {
 public:
  virtual ~PlaybackPeers() = default;
  // Play refuses to start while the recorded-program player runs.
  virtual bool RecordedPlayerRunning() { return false; }
  // The console's Play started: the chosen music number (1..20) starts with it, and the show list
  // disables its play, pause and stop buttons and its program selector.
  virtual void ConsolePlayStarted(int /*musicNumber*/) {}
  virtual void ConsolePlayPaused(int /*musicNumber*/) {}
  // Stop: the show list stops synchronised music, re-enables its play button and selector and
  // clears its playing flag.
  virtual void PlaybackStopped(int /*musicNumber*/) {}
  // Show-list playback reached the end of its program: stop, or switch the playing list to another
  // slot. Runs on the engine's thread.
  virtual void EndOfProgram() {}
};

}  // namespace tavir
