#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

namespace tavir {

// The main window's own pictures (SVG, compiled in): button icons, the status icons, the banner,
// the program icon and logo, and the two cursors.

enum class ButtonImage {
  InsertScene,
  DeleteScene,
  Play,
  Pause,
  Stop,
  OpenProgram,
  SaveProgram,
  DownloadScenes,
  Blackout,
  BlackoutRestore,  // the blackout button while the output is blacked out
  ShowList,
  Rgb,
  Wireless,
  Visualiser,
  FixtureSelection,
  About,
};

inline constexpr int kButtonIconPixels = 20;
inline constexpr int kCursorPixels = 32;

// ":/window_images/<name>.svg".
QString WindowImageResource(const char* name);
QString ButtonImageResource(ButtonImage image);

// The picture of `resource` at `width` x `height` device-independent pixels; null when it cannot be
// drawn.
QPixmap SvgPixmap(const QString& resource, int width, int height);

QIcon ButtonIcon(ButtonImage image);
// The device-status icon: connected or not.
QPixmap StatusPixmap(bool connected);
QIcon ProgramIcon();
QPixmap LogoPixmap();
// Paints the banner stretched over `area`.
void PaintBanner(QPainter& painter, const QRectF& area);

// The pointer over buttons and scroll bars, and the one everywhere else in the window.
QCursor ControlCursor();
QCursor WindowCursor();

}  // namespace tavir
