#pragma once

#include <QObject>
#include <atomic>
#include <functional>

class QTimer;

namespace tavir {

// Paces what the window shows to the display: the first request after a quiet spell is shown at
// once, later ones within the same frame period are gathered into one showing at the period's end.
// The timer runs only while requests keep coming, so a still console costs nothing.
//
// Request may come from any thread. While a period runs it only marks a showing as owed, so the
// engine's thousand requests a second post nothing to the window thread; after a quiet spell one
// queued call at a time carries them over. Everything else runs on the window thread.
class FramePacer : public QObject {
 public:
  // 30 frames a second: faders and numbers move smoothly to the eye, at half the painting of a
  // display's 60.
  static constexpr int kDefaultPeriodMs = 33;

  FramePacer(std::function<void()> show, QObject* parent);

  // Something changed: show it now, or at the end of the running frame period.
  void Request();
  // The frame period ended: show what was requested during it and start another, else go quiet.
  // Connected to the timer; tests call it to end a period by hand.
  void EndPeriod();

  // Tests set a long period so that only their own EndPeriod calls end one.
  void SetPeriodMs(int ms);
  bool periodRunning() const { return periodRunning_.load(); }
  bool showOwed() const { return owed_.load(); }

 private:
  // Shows what is owed and starts a period; nothing when nothing is owed. Window thread.
  void ShowOwed();

  std::function<void()> show_;
  QTimer* timer_ = nullptr;
  // Sequentially consistent, so that a request racing the end of a period is shown by one of them:
  // the requester sees no period running and posts, or the period's end sees the request owed.
  std::atomic<bool> owed_{false};
  std::atomic<bool> periodRunning_{false};
  std::atomic<bool> posted_{false};
};

}  // namespace tavir
