/*
 * Gathers show requests so that the callback runs at most once per timer period: ShowOwed clears
 * the owed flag, starts the single-shot timer and calls the callback, and each EndPeriod shows
 * whatever was owed meanwhile or lets the pacer go quiet.
 */
#include "console/ui/main/frame_pacer.h"

#include <QThread>
#include <QTimer>

namespace tavir {

FramePacer::FramePacer(std::function<void()> show, QObject* parent) : QObject(parent), show_(std::move(show)) {
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setInterval(kDefaultPeriodMs);
  connect(timer_, &QTimer::timeout, this, [this] { EndPeriod(); });
}

void FramePacer::Request() {
  owed_.store(true);
  if (periodRunning_.load()) return;  // the period's end shows it
  // On the window thread an owed showing happens at once; other threads post at most one queued
  // call at a time, which posted_ guards.
  if (QThread::currentThread() == thread()) {
    ShowOwed();
    return;
  }
  if (posted_.exchange(true)) return;  // the call on its way shows it
  QMetaObject::invokeMethod(
      this,
      [this] {
        posted_.store(false);
        if (!periodRunning_.load()) ShowOwed();
      },
      Qt::QueuedConnection);
}

void FramePacer::EndPeriod() {
  timer_->stop();
  periodRunning_.store(false);
  ShowOwed();
}

void FramePacer::ShowOwed() {
  if (!owed_.exchange(false)) return;
  periodRunning_.store(true);
  timer_->start();
  show_();
}

void FramePacer::SetPeriodMs(int ms) {
  timer_->setInterval(ms);
}

}  // namespace tavir
