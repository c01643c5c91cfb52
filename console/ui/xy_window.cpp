#include "console/ui/xy_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <utility>

namespace tavir {
namespace {

constexpr int kGridStep = 16;
constexpr int kCentre = 127;
constexpr int kDotRadius = 8;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

int PadCoordinate(int pixel) {
  return std::clamp(pixel, 0, XyPad::kSize - 1);
}

}  // namespace

XyPad::XyPad(FixtureControl& control, QWidget* parent) : QWidget(parent), control_(control) {
  setFixedSize(kSize, kSize);
  setCursor(Qt::CrossCursor);
  setMouseTracking(true);
}

void XyPad::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(220, 220, 220));
  painter.setPen(Qt::white);
  for (int p = 0; p < kSize; p += kGridStep) {
    painter.drawLine(p, 0, p, kSize);
    painter.drawLine(0, p, kSize, p);
  }
  painter.setPen(Qt::black);
  painter.drawLine(kCentre, 0, kCentre, kSize);
  painter.drawLine(0, kCentre, kSize, kCentre);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::red);
  painter.drawEllipse(QPoint(control_.padX(), control_.padY()), kDotRadius, kDotRadius);
}

void XyPad::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // While the button is held Qt sends every move here; positions outside the pad are held at its edge.
  control_.PadDown(PadCoordinate(event->position().toPoint().x()),
                   PadCoordinate(event->position().toPoint().y()));
  emit padChanged();
}

void XyPad::mouseMoveEvent(QMouseEvent* event) {
  const int x = PadCoordinate(event->position().toPoint().x());
  const int y = PadCoordinate(event->position().toPoint().y());
  if (control_.dragging()) {
    control_.PadMove(x, y);
    emit padChanged();
  } else {
    emit hovered(x, y);
  }
}

void XyPad::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  control_.PadUp();
}

XyWindow::XyWindow(FixtureControl& control, QWidget* parent) : QDialog(parent), control_(control) {
  setWindowTitle(QStringLiteral("XY轴控制"));
  setObjectName(QStringLiteral("XyWindow"));
  setModal(false);
  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(255, 240, 230));
  setPalette(background);
  setAutoFillBackground(true);
  setFixedSize(560, 380);

  pad_ = new XyPad(control_, this);
  pad_->move(30, 30);
  connect(pad_, &XyPad::padChanged, this, &XyWindow::ShowPad);
  connect(pad_, &XyPad::hovered, this, [this](int x, int y) {
    texts_[2]->setText(QStringLiteral("X轴：%1").arg(x));
    texts_[3]->setText(QStringLiteral("Y轴：%1").arg(y));
  });

  const auto makeButton = [this](const char* text, QWidget* box, int x, int y, int w,
                                 std::function<void()> action) {
    auto* button = new QPushButton(QString::fromUtf8(text), box);
    button->setGeometry(x, y, w, 25);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [this, action] {
      action();
      ShowPad();
    });
  };
  // The arrows around the pad.
  makeButton("Y-", this, 128, 2, 60, [this] { control_.YMinus(); });
  makeButton("Y+", this, 128, 290, 60, [this] { control_.YPlus(); });
  makeButton("<-- X-", this, 30, 320, 70, [this] { control_.XMinus(); });
  makeButton("X+ -->", this, 216, 320, 70, [this] { control_.XPlus(); });
  makeButton("XY=127", this, 300, 30, 110, [this] { control_.Centre(); });

  auto* locks = new QGroupBox(QStringLiteral("锁定"), this);
  locks->setGeometry(300, 70, 120, 130);
  makeButton("锁定X轴", locks, 10, 25, 100, [this] { control_.LockX(); });
  makeButton("锁定Y轴", locks, 10, 60, 100, [this] { control_.LockY(); });
  makeButton("XY轴", locks, 10, 95, 100, [this] { control_.Unlock(); });

  auto* inversions = new QGroupBox(QStringLiteral("反向"), this);
  inversions->setGeometry(430, 70, 120, 130);
  makeButton("X轴反", inversions, 10, 25, 100, [this] { control_.InvertX(); });
  makeButton("Y轴反", inversions, 10, 60, 100, [this] { control_.InvertY(); });
  makeButton("XY轴反", inversions, 10, 95, 100, [this] { control_.InvertXY(); });

  for (std::size_t i = 0; i < texts_.size(); ++i) {
    texts_[i] = new QLabel(this);
    texts_[i]->setGeometry(300 + 125 * static_cast<int>(i % 2), 220 + 30 * static_cast<int>(i / 2), 120, 25);
  }
  ShowPad();
}

QPushButton* XyWindow::button(const QString& text) const {
  for (QPushButton* b : findChildren<QPushButton*>()) {
    if (b->text() == text) return b;
  }
  return nullptr;
}

void XyWindow::ShowPad() {
  const QString x = Q(control_.XText());
  const QString y = Q(control_.YText());
  texts_[0]->setText(x);
  texts_[2]->setText(x);
  texts_[1]->setText(y);
  texts_[3]->setText(y);
  pad_->update();
}

}  // namespace tavir
