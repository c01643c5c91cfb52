#pragma once

#include <QPixmap>
#include <QString>

namespace tavir {

// Draws the SVG resource `resource` into a transparent pixmap of `width` × `height` device-
// independent pixels, sharp on the screen's pixel ratio. A null pixmap for an unreadable resource
// or an empty size.
QPixmap RenderSvgPixmap(const QString& resource, int width, int height);

}  // namespace tavir
