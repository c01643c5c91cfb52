/*
 * Passes the listener on to the real player when one exists, and makes the real player on demand,
 * carrying over the silent player's volume and the stored listener.
 */
#include "console/player/lazy_song_player.h"

namespace tavir {

void LazySongPlayer::SetListener(SongPlayerListener* listener) {
  listener_ = listener;
  if (real_) real_->SetListener(listener);
}

SongPlayer& LazySongPlayer::Real() {
  if (!real_) {
    real_ = factory_();
    real_->SetVolume(silent_.Volume());
    real_->SetListener(listener_);
  }
  return *real_;
}

}  // namespace tavir
