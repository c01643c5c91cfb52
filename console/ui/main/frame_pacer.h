#pragma once

#include <QObject>
#include <functional>

class QTimer;

namespace tavir {

// Paces what the window shows to the display: the first request after a quiet spell is shown at
// once, later ones within the same frame period are gathered into one showing at the period's end.
// The timer runs only while requests keep coming, so a still console costs nothing. Window thread
// only.
class FramePacer : public QObject {
 public:
  // About the refresh rate of common displays; the eye sees no difference above it.
  static constexpr int kDefaultPeriodMs = 20;

  FramePacer(std::function<void()> show, QObject* parent);

  // Something changed: show it now, or at the end of the running frame period.
  void Request();
  // The frame period ended: show what was requested during it and start another, else go quiet.
  // Connected to the timer; tests call it to end a period by hand.
  void EndPeriod();

  // Tests set a long period so that only their own EndPeriod calls end one.
  void SetPeriodMs(int ms);
  bool periodRunning() const;
  bool showOwed() const { return owed_; }

 private:
  void ShowAndStartPeriod();

  std::function<void()> show_;
  QTimer* timer_ = nullptr;
  bool owed_ = false;
};

}  // namespace tavir
