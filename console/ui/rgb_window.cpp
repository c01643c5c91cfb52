#include "console/ui/rgb_window.h"

#include <QColorDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "console/ui/scroll_action.h"

namespace tavir {
namespace {

constexpr int kPictureWidth = 360;
constexpr int kPictureHeight = 200;

void Paint(QLabel* swatch, const QColor& colour) {
  swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(colour.name()));
  swatch->setProperty("colour", colour);
}

std::uint8_t Level(int component) {
  return static_cast<std::uint8_t>(std::clamp(component, 0, 255));
}

}  // namespace

ColourPicture::ColourPicture(QWidget* parent)
    : QWidget(parent), image_(kPictureWidth, kPictureHeight, QImage::Format_RGB32) {
  setFixedSize(kPictureWidth, kPictureHeight);
  setCursor(Qt::CrossCursor);
  setMouseTracking(true);
  // Full colours along the middle line, fading to white above and to black below.
  for (int x = 0; x < kPictureWidth; ++x) {
    const QColor hue = QColor::fromHsv(x * 359 / (kPictureWidth - 1), 255, 255);
    for (int y = 0; y < kPictureHeight; ++y) {
      const double t = static_cast<double>(y) / (kPictureHeight - 1);
      QColor c;
      if (t < 0.5) {
        const double w = 1.0 - t * 2;  // white share
        c = QColor(static_cast<int>(hue.red() + (255 - hue.red()) * w),
                   static_cast<int>(hue.green() + (255 - hue.green()) * w),
                   static_cast<int>(hue.blue() + (255 - hue.blue()) * w));
      } else {
        const double k = (1.0 - t) * 2;  // colour share
        c = QColor(static_cast<int>(hue.red() * k), static_cast<int>(hue.green() * k),
                   static_cast<int>(hue.blue() * k));
      }
      image_.setPixelColor(x, y, c);
    }
  }
}

QColor ColourPicture::ColourAt(QPoint point) const {
  return image_.pixelColor(std::clamp(point.x(), 0, kPictureWidth - 1),
                           std::clamp(point.y(), 0, kPictureHeight - 1));
}

void ColourPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

void ColourPicture::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Qt keeps sending moves here while the button is held; outside points read the nearest edge colour.
  dragging_ = true;
  emit colourUnderMouse(ColourAt(event->position().toPoint()), true);
}

void ColourPicture::mouseMoveEvent(QMouseEvent* event) {
  emit colourUnderMouse(ColourAt(event->position().toPoint()), dragging_);
}

void ColourPicture::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

RgbWindow::RgbWindow(FixtureControl& control, QWidget* parent) : QDialog(parent), control_(control) {
  setWindowTitle(QStringLiteral("RGB颜色控制"));
  setObjectName(QStringLiteral("RgbWindow"));
  setModal(false);
  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(255, 240, 230));
  setPalette(background);
  setAutoFillBackground(true);
  setFixedSize(600, 330);
  chooser_ = [this](const QColor& start) -> std::optional<QColor> {
    const QColor chosen = QColorDialog::getColor(start, this);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
  };

  const std::array<const char*, 3> names = {"R", "G", "B"};
  for (std::size_t i = 0; i < 3; ++i) {
    const int x = 20 + 50 * static_cast<int>(i);
    auto* name = new QLabel(QString::fromLatin1(names[i]), this);
    name->setGeometry(x, 10, 30, 20);
    name->setAlignment(Qt::AlignCenter);
    sliders_[i] = new QScrollBar(Qt::Vertical, this);
    sliders_[i]->setGeometry(x + 4, 35, 22, 240);
    sliders_[i]->setRange(0, 255);
    sliders_[i]->setSingleStep(1);
    sliders_[i]->setPageStep(5);
    sliders_[i]->setCursor(Qt::PointingHandCursor);
    const auto colour = static_cast<RgbColour>(i);
    connect(sliders_[i], &QAbstractSlider::actionTriggered, this,
            [this, colour](int action) { OnSlider(colour, action); });
    texts_[i] = new QLabel(this);
    texts_[i]->setGeometry(x, 285, 30, 20);
    texts_[i]->setAlignment(Qt::AlignCenter);
  }

  palette_ = new QPushButton(QStringLiteral("取色板"), this);
  palette_->setGeometry(180, 35, 100, 28);
  palette_->setFocusPolicy(Qt::NoFocus);
  palette_->setCursor(Qt::PointingHandCursor);
  connect(palette_, &QPushButton::clicked, this, [this] {
    const std::optional<QColor> chosen =
        chooser_(QColor(control_.rgbLevel(RgbColour::Red), control_.rgbLevel(RgbColour::Green),
                        control_.rgbLevel(RgbColour::Blue)));
    if (chosen) SetColour(*chosen);
  });

  hoverSwatch_ = new QLabel(this);
  hoverSwatch_->setGeometry(300, 35, 60, 28);
  setSwatch_ = new QLabel(this);
  setSwatch_->setGeometry(370, 35, 60, 28);
  Paint(hoverSwatch_, Qt::black);

  picture_ = new ColourPicture(this);
  picture_->move(180, 80);
  connect(picture_, &ColourPicture::colourUnderMouse, this, [this](const QColor& colour, bool picked) {
    Paint(hoverSwatch_, colour);
    if (picked) SetColour(colour);
  });
  ShowLevels();
}

void RgbWindow::ShowLevels() {
  for (std::size_t i = 0; i < 3; ++i) {
    const auto colour = static_cast<RgbColour>(i);
    const QSignalBlocker block(sliders_[i]);
    sliders_[i]->setValue(control_.rgbThumb(colour));
    texts_[i]->setText(QString::number(control_.rgbLevel(colour)));
  }
  Paint(setSwatch_, QColor(control_.rgbLevel(RgbColour::Red), control_.rgbLevel(RgbColour::Green),
                           control_.rgbLevel(RgbColour::Blue)));
}

void RgbWindow::OnSlider(RgbColour colour, int action) {
  const std::optional<ScrollCode> code = ScrollCodeOfAction(action);
  if (!code) return;
  control_.ScrollColour(colour, *code, slider(colour)->sliderPosition());
  ShowLevels();
  Paint(hoverSwatch_, setSwatch_->property("colour").value<QColor>());
}

void RgbWindow::SetColour(const QColor& colour) {
  control_.SetRgb(Level(colour.red()), Level(colour.green()), Level(colour.blue()));
  ShowLevels();
}

}  // namespace tavir
