#pragma once

#include <functional>
#include <memory>

#include "console/core/showlist/song_player.h"

namespace tavir {

// A song player made only when a song is first loaded or measured: a player that never plays a
// song never starts the media framework behind it (its threads and libraries cost megabytes).
// Until then it behaves as a silent player that keeps the volume it is given.
class LazySongPlayer final : public SongPlayer {
 public:
  using Factory = std::function<std::unique_ptr<SongPlayer>()>;

  explicit LazySongPlayer(Factory factory) : factory_(std::move(factory)) {}

  bool made() const { return real_ != nullptr; }

  void SetListener(SongPlayerListener* listener) override;
  void Load(const std::filesystem::path& path) override { Real().Load(path); }
  void Play() override { Current().Play(); }
  void Pause() override { Current().Pause(); }
  void Stop() override { Current().Stop(); }
  SongState State() const override { return Current().State(); }
  double Position() const override { return Current().Position(); }
  void SetPosition(double seconds) override { Current().SetPosition(seconds); }
  double Duration() const override { return Current().Duration(); }
  void ReadDuration(const std::filesystem::path& path, std::function<void(double seconds)> done) override {
    Real().ReadDuration(path, std::move(done));
  }
  int Volume() const override { return Current().Volume(); }
  void SetVolume(int volume) override { Current().SetVolume(volume); }

 private:
  SongPlayer& Real();
  SongPlayer& Current() { return real_ ? *real_ : static_cast<SongPlayer&>(silent_); }
  const SongPlayer& Current() const { return real_ ? *real_ : static_cast<const SongPlayer&>(silent_); }

  Factory factory_;
  std::unique_ptr<SongPlayer> real_;
  SilentSongPlayer silent_;
  SongPlayerListener* listener_ = nullptr;
};

}  // namespace tavir
