#include "console/ui/showlist/qt_song_player.h"

#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "ui_common/qt_text.h"

namespace tavir {
namespace {

// A file the backend has not opened by then is taken as unreadable.
constexpr int kProbeTimeoutMs = 5000;

QUrl FileUrl(const std::filesystem::path& path) {
  return QUrl::fromLocalFile(QtText(path.string()));
}

}  // namespace

QtSongPlayer::QtSongPlayer(QObject* parent) : QObject(parent) {
  player_.setAudioOutput(&output_);
  connect(&player_, &QMediaPlayer::playbackStateChanged, this, &QtSongPlayer::ReportState);
  // A file that cannot be played leaves the player stopped; the show list treats it as a song that ended.
  connect(&player_, &QMediaPlayer::errorOccurred, this, &QtSongPlayer::ReportState);
  connect(&player_, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
    if (listener_) listener_->SongDurationChanged(static_cast<double>(ms) / 1000.0);
  });

  proberOutput_.setMuted(true);
  prober_.setAudioOutput(&proberOutput_);
  probeTimeout_ = new QTimer(this);
  probeTimeout_->setSingleShot(true);
  connect(probeTimeout_, &QTimer::timeout, this, [this] { FinishProbe(-1); });
  connect(&prober_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
    if (!probing_) return;
    // The length may come with the file or only after it, as a duration change.
    if ((status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) &&
        prober_.duration() > 0) {
      FinishProbe(static_cast<double>(prober_.duration()) / 1000.0);
    } else if (status == QMediaPlayer::InvalidMedia) {
      FinishProbe(-1);
    }
  });
  connect(&prober_, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
    if (probing_ && ms > 0) FinishProbe(static_cast<double>(ms) / 1000.0);
  });
  connect(&prober_, &QMediaPlayer::errorOccurred, this, [this] {
    if (probing_) FinishProbe(-1);
  });
}

void QtSongPlayer::ReportState() {
  // Qt says "stopped" and then "playing" when a new song replaces one that plays; the listener
  // hears the state once things have settled.
  if (reportQueued_) return;
  reportQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        reportQueued_ = false;
        const SongState now = State();
        if (now == reported_) return;
        reported_ = now;
        if (listener_) listener_->SongStateChanged(now);
      },
      Qt::QueuedConnection);
}

void QtSongPlayer::Load(const std::filesystem::path& path) {
  player_.stop();
  player_.setSource(FileUrl(path));
}

void QtSongPlayer::Play() {
  // At the end of a song the position stays at its end; playing again starts it over.
  if (player_.mediaStatus() == QMediaPlayer::EndOfMedia) player_.setPosition(0);
  player_.play();
}

void QtSongPlayer::Pause() {
  player_.pause();
}

void QtSongPlayer::Stop() {
  player_.stop();
}

SongState QtSongPlayer::State() const {
  switch (player_.playbackState()) {
    case QMediaPlayer::StoppedState:
      return SongState::Stopped;
    case QMediaPlayer::PausedState:
      return SongState::Paused;
    case QMediaPlayer::PlayingState:
      return SongState::Playing;
  }
  return SongState::Other;
}

double QtSongPlayer::Position() const {
  return static_cast<double>(player_.position()) / 1000.0;
}

void QtSongPlayer::SetPosition(double seconds) {
  player_.setPosition(std::llround(seconds * 1000.0));
}

double QtSongPlayer::Duration() const {
  return static_cast<double>(player_.duration()) / 1000.0;
}

int QtSongPlayer::Volume() const {
  return static_cast<int>(std::lround(output_.volume() * 100.0f));
}

void QtSongPlayer::SetVolume(int volume) {
  output_.setVolume(static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f);
}

void QtSongPlayer::ReadDuration(const std::filesystem::path& path, std::function<void(double)> done) {
  probes_.push_back(Probe{path, std::move(done)});
  if (!probing_) ProbeNext();
}

void QtSongPlayer::ProbeNext() {
  if (probing_ || probes_.empty()) return;
  probing_ = true;
  probeTimeout_->start(kProbeTimeoutMs);
  prober_.setSource(FileUrl(probes_.front().path));
}

void QtSongPlayer::FinishProbe(double seconds) {
  probing_ = false;
  probeTimeout_->stop();
  Probe probe = std::move(probes_.front());
  probes_.pop_front();
  prober_.setSource(QUrl());
  probe.done(seconds);
  // The next file is opened from the event loop, not from inside the prober's own signal.
  QMetaObject::invokeMethod(this, &QtSongPlayer::ProbeNext, Qt::QueuedConnection);
}

}  // namespace tavir
