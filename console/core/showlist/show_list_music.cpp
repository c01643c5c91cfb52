// The show list's songs: the music buttons, the song player's notifications, the music advance and
// the music requests of the console, the recorder and the player.

#include <algorithm>
#include <mutex>

#include "console/core/showlist/show_list.h"
#include "console/core/showlist/show_list_controls.h"

namespace tavir {
namespace {

constexpr const char* kNoSongText = "当前程序无歌曲，请先添加歌曲！";

}  // namespace

void ShowList::LoadSong(int row) {
  {
    std::lock_guard lock(songLock_);
    if (hasSong(row)) {
      player_->Load(texts_[Index(row)].songPath);
      display_.sliderMaximum = static_cast<int>(player_->Duration());
      display_.sliderPosition = 0;
      display_.songNumber = row;
      player_->Play();
    }
  }
  display_.currentRow = row;
  DisplayChanged();
}

void ShowList::StartSongOf(int row, bool resume) {
  if (!hasSong(row) || syncMode_.load() == SyncMode::Separate) return;
  PlaySong(row, resume);
}

void ShowList::PlaySong(int row, bool resume) {
  if (resume) {
    player_->Play();
  } else {
    LoadSong(row);
  }
  display_.song = kSongPlaying;
  musicState_ = MusicState::Playing;
  DisplayChanged();
}

void ShowList::PlayMusicCommand() {
  const int row = display_.songNumber;
  if (!hasSong(row)) {
    port_.Message(kNoSongText, "");
    return;
  }
  PlaySong(row, musicState_ == MusicState::Paused);
}

void ShowList::PauseMusicCommand() {
  player_->Pause();
  display_.song.play = true;
  display_.song.pause = false;
  display_.song.stop = true;
  musicState_ = MusicState::Paused;
  DisplayChanged();
}

void ShowList::StopMusicCommand() {
  {
    std::lock_guard lock(songLock_);
    player_->Stop();
  }
  display_.song = kSongStopped;
  musicState_ = MusicState::Stopped;
  DisplayChanged();
}

void ShowList::SeekSong(int seconds) {
  const SongState state = player_->State();
  if (state == SongState::Playing || state == SongState::Paused) player_->SetPosition(seconds);
}

void ShowList::SetVolumeSlider(int position) {
  player_->SetVolume(100 - std::clamp(position, 0, 100));
}

void ShowList::SongStateChanged(SongState state) {
  if (state != SongState::Stopped) return;
  display_.sliderPosition = 0;
  display_.positionText = SongPositionText(0);
  // "播放单曲": the song has ended and the music with it; the song box keeps S.
  if (musicPlayMode_.load() == MusicPlayMode::PlayOne && musicState_ != MusicState::Stopped)
    StopMusicCommand();
  DisplayChanged();
}

void ShowList::SongDurationChanged(double seconds) {
  display_.sliderMaximum = seconds > 0 ? static_cast<int>(seconds) : 0;
  DisplayChanged();
}

void ShowList::MusicAdvance() {
  if (musicState_ != MusicState::Playing || player_->State() != SongState::Stopped) return;
  const int last = static_cast<int>(kShowListRows);
  switch (musicPlayMode_.load()) {
    case MusicPlayMode::LoopOne:
      player_->Play();
      break;
    case MusicPlayMode::PlayOne:
      break;  // the stop notification ended the music
    case MusicPlayMode::Sequential:
      if (display_.songNumber >= last) {
        StopMusicCommand();
      } else {
        display_.songNumber += 1;
        LoadSong(display_.songNumber);
      }
      break;
    case MusicPlayMode::LoopAll:
      display_.songNumber = display_.songNumber >= last ? 1 : display_.songNumber + 1;
      LoadSong(display_.songNumber);
      break;
  }
}

// --- requests of the recorder and the player

void ShowList::StartMusic(int row) {
  const bool resume = modes_.playState.load() == PlayState::Paused;
  Post([this, row, resume] { StartSongOf(row, resume); });
}

void ShowList::ResumeMusic(int row) {
  Post([this, row] { StartSongOf(row, true); });
}

void ShowList::PauseMusic(int row) {
  Post([this, row] {
    if (hasSong(row) && syncMode_.load() == SyncMode::FollowAll) PauseMusicCommand();
  });
}

void ShowList::StopMusic(int row) {
  Post([this, row] {
    if (hasSong(row) && syncMode_.load() == SyncMode::FollowAll) StopMusicCommand();
  });
}

}  // namespace tavir
