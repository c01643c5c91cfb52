#include "console/ui/main/skin.h"

namespace tavir {

Skin SkinFromSetting(const QString& value) {
  if (value == QLatin1String("GRAY")) return Skin::Gray;
  if (value == QLatin1String("GREEN")) return Skin::Green;
  if (value == QLatin1String("BLUE")) return Skin::Blue;
  return Skin::Black;
}

QString SkinSettingName(Skin skin) {
  switch (skin) {
    case Skin::Gray:
      return QStringLiteral("GRAY");
    case Skin::Black:
      return QStringLiteral("BLACK");
    case Skin::Green:
      return QStringLiteral("GREEN");
    case Skin::Blue:
      return QStringLiteral("BLUE");
  }
  return QStringLiteral("BLACK");
}

QColor SkinBackground(Skin skin) {
  switch (skin) {
    case Skin::Gray:
      return {};
    case Skin::Black:
      return {64, 64, 64};
    case Skin::Green:
      return {204, 255, 153};
    case Skin::Blue:
      return {204, 255, 255};
  }
  return {};
}

QString SkinStyleSheet(Skin skin) {
  const QColor background = SkinBackground(skin);
  QString sheet;
  if (background.isValid()) {
    sheet += QStringLiteral("QMainWindow, QWidget#centralArea, QGroupBox { background-color: %1; }\n").arg(background.name());
  }
  // Static texts are red on the window; values and channel numbers sit on white.
  sheet += QStringLiteral(
      "QLabel, QGroupBox { color: rgb(255, 0, 0); }\n"
      "QLabel[role=\"value\"] { color: rgb(255, 0, 0); background: white; }\n"
      "QLabel[role=\"channel\"], QPushButton[role=\"channel\"] { color: rgb(0, 0, 255); background: white; border: 1px solid #bbb; }\n"
      "QLineEdit[role=\"channelText\"], QLineEdit[role=\"path\"] { color: rgb(0, 0, 255); background: white; }\n");
  return sheet;
}

}  // namespace tavir
