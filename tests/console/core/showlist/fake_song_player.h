#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/core/showlist/song_player.h"

namespace tavir::testing {

// A song player that plays nothing and remembers what it was asked: "load NAME", "play", "pause",
// "stop", "seek N". The test ends a song with Finish and answers length requests with Answer.
class FakeSongPlayer : public SongPlayer {
 public:
  void SetListener(SongPlayerListener* listener) override { listener_ = listener; }
  void Load(const std::filesystem::path& path) override {
    loaded = path;
    state = SongState::Stopped;
    position = 0;
    calls.push_back("load " + path.filename().string());
  }
  void Play() override {
    state = SongState::Playing;
    calls.push_back("play");
  }
  void Pause() override {
    state = SongState::Paused;
    calls.push_back("pause");
  }
  void Stop() override {
    state = SongState::Stopped;
    position = 0;
    calls.push_back("stop");
  }
  SongState State() const override { return state; }
  double Position() const override { return position; }
  void SetPosition(double seconds) override {
    position = seconds;
    calls.push_back("seek " + std::to_string(static_cast<int>(seconds)));
  }
  double Duration() const override { return duration; }
  void ReadDuration(const std::filesystem::path& path, std::function<void(double)> done) override {
    lengthRequests.emplace_back(path, std::move(done));
  }
  int Volume() const override { return volume; }
  void SetVolume(int v) override { volume = v; }

  // The song reached its end: the player stops and says so.
  void Finish() {
    state = SongState::Stopped;
    position = 0;
    if (listener_) listener_->SongStateChanged(SongState::Stopped);
  }
  // Answers the oldest length request.
  void Answer(double seconds) {
    auto request = std::move(lengthRequests.front());
    lengthRequests.erase(lengthRequests.begin());
    request.second(seconds);
  }

  std::filesystem::path loaded;
  SongState state = SongState::Stopped;
  double position = 0;
  double duration = 0;
  int volume = 100;
  std::vector<std::string> calls;
  std::vector<std::pair<std::filesystem::path, std::function<void(double)>>> lengthRequests;

 private:
  SongPlayerListener* listener_ = nullptr;
};

}  // namespace tavir::testing
