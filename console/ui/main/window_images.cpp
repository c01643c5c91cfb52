#include "console/ui/main/window_images.h"

#include <QPainter>
#include <QSvgRenderer>

#include "ui_common/svg_pixmap.h"

// The resources live in a static library; without an explicit init the linker may drop them.
static void InitWindowImageResources() {
  Q_INIT_RESOURCE(window_images);
}

namespace tavir {
namespace {

constexpr int kLogoWidth = 240;
constexpr int kLogoHeight = 72;
// Where the pointers point: the arrow's tip and the raised finger's tip.
constexpr QPoint kWindowCursorHotSpot{3, 2};
constexpr QPoint kControlCursorHotSpot{12, 2};

void EnsureResources() {
  static const bool initialised = (InitWindowImageResources(), true);
  (void)initialised;
}

QCursor SvgCursor(const char* name, QPoint hotSpot) {
  const QPixmap pixmap = SvgPixmap(WindowImageResource(name), kCursorPixels, kCursorPixels);
  return pixmap.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(pixmap, hotSpot.x(), hotSpot.y());
}

}  // namespace

QString WindowImageResource(const char* name) {
  return QStringLiteral(":/window_images/%1.svg").arg(QLatin1String(name));
}

QString ButtonImageResource(ButtonImage image) {
  switch (image) {
    case ButtonImage::InsertScene:
      return WindowImageResource("insert_scene");
    case ButtonImage::DeleteScene:
      return WindowImageResource("delete_scene");
    case ButtonImage::Play:
      return WindowImageResource("play");
    case ButtonImage::Pause:
      return WindowImageResource("pause");
    case ButtonImage::Stop:
      return WindowImageResource("stop");
    case ButtonImage::OpenProgram:
      return WindowImageResource("open_program");
    case ButtonImage::SaveProgram:
      return WindowImageResource("save_program");
    case ButtonImage::DownloadScenes:
      return WindowImageResource("download_scenes");
    case ButtonImage::Blackout:
      return WindowImageResource("blackout");
    case ButtonImage::BlackoutRestore:
      return WindowImageResource("blackout_restore");
    case ButtonImage::ShowList:
      return WindowImageResource("show_list");
    case ButtonImage::Rgb:
      return WindowImageResource("rgb");
    case ButtonImage::Wireless:
      return WindowImageResource("wireless");
    case ButtonImage::Visualiser:
      return WindowImageResource("visualiser_3d");
    case ButtonImage::FixtureSelection:
      return WindowImageResource("fixture_selection");
    case ButtonImage::About:
      return WindowImageResource("about");
  }
  return {};
}

QPixmap SvgPixmap(const QString& resource, int width, int height) {
  EnsureResources();
  return RenderSvgPixmap(resource, width, height);
}

QIcon ButtonIcon(ButtonImage image) {
  const QPixmap pixmap = SvgPixmap(ButtonImageResource(image), kButtonIconPixels, kButtonIconPixels);
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QPixmap StatusPixmap(bool connected) {
  return SvgPixmap(WindowImageResource(connected ? "status_connected" : "status_disconnected"),
                   kButtonIconPixels, kButtonIconPixels);
}

QIcon ProgramIcon() {
  QIcon icon;
  for (const int pixels : {16, 32, 48, 64, 128}) {
    icon.addPixmap(SvgPixmap(WindowImageResource("program_icon"), pixels, pixels));
  }
  return icon;
}

QPixmap LogoPixmap() {
  return SvgPixmap(WindowImageResource("logo"), kLogoWidth, kLogoHeight);
}

void PaintBanner(QPainter& painter, const QRectF& area) {
  EnsureResources();
  QSvgRenderer renderer(WindowImageResource("banner"));
  if (renderer.isValid()) renderer.render(&painter, area);
}

QCursor ControlCursor() {
  return SvgCursor("cursor_control", kControlCursorHotSpot);
}

QCursor WindowCursor() {
  return SvgCursor("cursor_window", kWindowCursorHotSpot);
}

}  // namespace tavir
