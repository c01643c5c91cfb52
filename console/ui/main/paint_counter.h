#pragma once

#include <QObject>
#include <QString>

class QTimer;

namespace tavir {

// Counts the window thread's repaints for the benchmarks: every update pass of a top-level window
// ("frames") and every widget painted in them ("paints"). The totals are rewritten once a second to
// the file named by TAVIR_PAINT_COUNT_FILE as "frames=N paints=M"; without it nothing is counted.
class PaintCounter : public QObject {
 public:
  static constexpr const char* kFileVariable = "TAVIR_PAINT_COUNT_FILE";
  // Starts counting for the whole application when the variable names a file.
  static void InstallFromEnvironment(QObject* owner);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  PaintCounter(QString path, QObject* owner);
  void Write() const;

  QString path_;
  QTimer* writer_ = nullptr;
  qint64 frames_ = 0;
  qint64 paints_ = 0;
};

}  // namespace tavir
