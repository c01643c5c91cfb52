#pragma once

#include <QLabel>

namespace tavir {

// A fader's level number. It changes with every frame of a fade, so it draws its text from a laid-out
// copy kept per text and font (a plain label lays its text out again on every paint), and it covers
// its whole area, so the panel behind it is not painted again with it.
class LevelLabel : public QLabel {
 public:
  explicit LevelLabel(const QString& text, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tavir
