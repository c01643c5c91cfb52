#pragma once

#include <QColor>
#include <QString>

namespace tavir {

// The window's looks: a background colour per skin; the text colours are the same in every skin.
enum class Skin { Gray = 0, Black = 1, Green = 2, Blue = 3 };

// "GRAY", "BLACK", "GREEN", "BLUE" as stored under "Skin"; anything else is BLACK.
Skin SkinFromSetting(const QString& value);
QString SkinSettingName(Skin skin);
// The window background; an invalid colour for the standard dialog background.
QColor SkinBackground(Skin skin);

// The style sheet giving every kind of control its colours (labels red on the background, fader
// numbers and paths blue or red on white) over `background`.
QString SkinStyleSheet(Skin skin);

inline const QColor kSelectedFaderColour{255, 0, 51};
inline const QColor kFixtureMarkColour1{255, 255, 204};
inline const QColor kFixtureMarkColour2{255, 204, 153};

}  // namespace tavir
