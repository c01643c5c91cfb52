#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace tavir {

// The song player's state, numbered as the show list has always kept it: 1 stopped, 2 paused,
// 3 playing, 0 anything else (opening a file, buffering).
enum class SongState : int { Other = 0, Stopped = 1, Paused = 2, Playing = 3 };

// Told when the player's state changes. Notifications arrive on the show list's thread, after the
// call that caused them has returned, never from inside a call to the player.
class SongPlayerListener {
 public:
  virtual ~SongPlayerListener() = default;
  virtual void SongStateChanged(SongState /*state*/) {}
  // The loaded song's length became known (players learn it only after opening the file).
  virtual void SongDurationChanged(double /*seconds*/) {}
};

// The show list's media player: one song loaded at a time, played, paused, stopped and sought, and
// the length of any file on request. Used on the show list's thread only.
class SongPlayer {
 public:
  virtual ~SongPlayer() = default;

  virtual void SetListener(SongPlayerListener* listener) = 0;
  // Loads `path` as the current song, stopping the one that played.
  virtual void Load(const std::filesystem::path& path) = 0;
  // Plays the current song: from where it was paused, else from its start.
  virtual void Play() = 0;
  virtual void Pause() = 0;
  // Stops and goes back to the start.
  virtual void Stop() = 0;
  virtual SongState State() const = 0;
  // In seconds; 0 when nothing is loaded or the length is not known yet.
  virtual double Position() const = 0;
  virtual void SetPosition(double seconds) = 0;
  virtual double Duration() const = 0;
  // Reads the length of the file at `path` without disturbing the current song, and calls `done`
  // later on the show list's thread with it in seconds, or with a negative number when the file
  // cannot be read. Players open files in the background, so the answer never comes at once.
  virtual void ReadDuration(const std::filesystem::path& path, std::function<void(double seconds)> done) = 0;
  // 0..100.
  virtual int Volume() const = 0;
  virtual void SetVolume(int volume) = 0;
};

// "mm:ss" of whole seconds, "h:mm:ss" from an hour on: how the list shows a song's length.
std::string SongLengthText(double seconds);

// A player with no sound, for a console without a window (tests of other parts, tools): it keeps
// its state so the show list behaves, and plays nothing.
class SilentSongPlayer : public SongPlayer {
 public:
  void SetListener(SongPlayerListener* /*listener*/) override {}
  void Load(const std::filesystem::path& /*path*/) override { state_ = SongState::Stopped; }
  void Play() override { state_ = SongState::Playing; }
  void Pause() override { state_ = SongState::Paused; }
  void Stop() override { state_ = SongState::Stopped; }
  SongState State() const override { return state_; }
  double Position() const override { return 0; }
  void SetPosition(double /*seconds*/) override {}
  double Duration() const override { return 0; }
  // Never answers: without a player the lengths stay empty.
  void ReadDuration(const std::filesystem::path& /*path*/, std::function<void(double)> /*done*/) override {}
  int Volume() const override { return volume_; }
  void SetVolume(int volume) override { volume_ = volume; }

 private:
  SongState state_ = SongState::Stopped;
  int volume_ = 100;
};

}  // namespace tavir
