/*
 * Counts window repaints only when the environment variable names a file. It installs an
 * application-wide event filter that tallies update requests reaching top-level windows and paint
 * events reaching widgets. A one-second timer rewrites both totals to that file. The counter is a
 * child of its owner.
 */
#include "console/ui/main/paint_counter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace tavir {
namespace {

constexpr int kWritePeriodMs = 1000;

}  // namespace

void PaintCounter::InstallFromEnvironment(QObject* owner) {
  const QString path = qEnvironmentVariable(kFileVariable);
  if (path.isEmpty()) return;
  qApp->installEventFilter(new PaintCounter(path, owner));
}

PaintCounter::PaintCounter(QString path, QObject* owner) : QObject(owner), path_(std::move(path)) {
  writer_ = new QTimer(this);
  connect(writer_, &QTimer::timeout, this, [this] { Write(); });
  writer_->start(kWritePeriodMs);
}

bool PaintCounter::eventFilter(QObject* watched, QEvent* event) {
  // Widgets post their update requests to the top-level widget they sit in.
  const bool topLevel = watched->isWindowType() || (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow());
  if (event->type() == QEvent::UpdateRequest && topLevel) {
    ++frames_;
  } else if (event->type() == QEvent::Paint && watched->isWidgetType()) {
    ++paints_;
  }
  // Returning false lets every event reach its target unchanged.
  return false;
}

void PaintCounter::Write() const {
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(QStringLiteral("frames=%1 paints=%2\n").arg(frames_).arg(paints_).toUtf8());
  // QSaveFile writes to a temporary file, and commit replaces the target, so a reader never sees
  // half a line; if the open fails, that second's write is skipped.
  file.commit();
}

}  // namespace tavir
