#pragma once

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QObject>
#include <deque>
#include <filesystem>
#include <functional>

#include "console/core/showlist/song_player.h"

class QTimer;

namespace tavir {

// The show list's songs on Qt Multimedia: a QMediaPlayer playing through a QAudioOutput on the
// default audio device, on Qt's GStreamer backend (MP3 and WAV through gstreamer1.0-plugins-good,
// WMA through gstreamer1.0-libav). Without an audio device the sound goes to a fake sink that
// still keeps time, so position and end of song behave as with sound. Lengths are read by a
// second player that never plays. Lives on the show list's thread.
class QtSongPlayer : public QObject, public SongPlayer {
  Q_OBJECT

 public:
  explicit QtSongPlayer(QObject* parent = nullptr);

  void SetListener(SongPlayerListener* listener) override { listener_ = listener; }
  void Load(const std::filesystem::path& path) override;
  void Play() override;
  void Pause() override;
  void Stop() override;
  SongState State() const override;
  double Position() const override;
  void SetPosition(double seconds) override;
  double Duration() const override;
  void ReadDuration(const std::filesystem::path& path, std::function<void(double)> done) override;
  int Volume() const override;
  void SetVolume(int volume) override;

  QMediaPlayer& player() { return player_; }

 private:
  // The player's state as the listener last heard it; reported once per change, after the call
  // that made it, so a stop and a start inside one command are one change or none.
  void ReportState();
  void ProbeNext();
  void FinishProbe(double seconds);

  QMediaPlayer player_;
  QAudioOutput output_;
  SongPlayerListener* listener_ = nullptr;
  SongState reported_ = SongState::Stopped;
  bool reportQueued_ = false;

  struct Probe {
    std::filesystem::path path;
    std::function<void(double)> done;
  };
  QMediaPlayer prober_;
  // The backend opens a file only for a player with an output; this one stays silent.
  QAudioOutput proberOutput_;
  std::deque<Probe> probes_;
  bool probing_ = false;
  QTimer* probeTimeout_ = nullptr;
};

}  // namespace tavir
