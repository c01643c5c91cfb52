#pragma once

namespace tavir {

// What the recorder and the recorded-program player ask of the show list while they run: the song
// of one row, as the show list's sync mode allows, and the show list's own program controls, which
// must not start a program underneath them. Each call has a default that does nothing, so those
// parts run before the show list exists and tests override only what they watch. Calls may come
// from the window's thread or a clock thread; the show list takes them to its own thread.
class ShowListRequests {
 public:
  virtual ~ShowListRequests() = default;

  // Row `row`'s song (1..20): start plays it from its beginning unless the console's own playback
  // is paused; resume always continues where it was paused.
  virtual void StartMusic(int /*row*/) {}
  virtual void ResumeMusic(int /*row*/) {}
  virtual void PauseMusic(int /*row*/) {}
  virtual void StopMusic(int /*row*/) {}

  // The show list's "播放程序", "暂停程序" and "停止程序" buttons and its program-number box.
  struct ProgramControls {
    bool play = true;
    bool pause = false;
    bool stop = false;
    bool programBox = true;
    bool operator==(const ProgramControls&) const = default;
  };
  virtual void SetProgramControls(const ProgramControls& /*controls*/) {}

  enum class ProgramState { Stopped = 0, Playing = 1, Paused = 2 };
  // The show list's view of the program it started.
  virtual void SetProgramState(ProgramState /*state*/) {}
};

}  // namespace tavir
