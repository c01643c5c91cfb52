#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

#include "common/fixture_type.h"

namespace tavir {

// The picture of each channel icon code, drawn from the SVGs compiled into this library. Pictures
// are made for 20 x 20 pixels but scale cleanly.

inline constexpr int kChannelIconPixels = 20;

// ":/channel_icons/<code>.svg"; empty for a code outside the list.
QString ChannelIconResource(ChannelIcon icon);

// The picture at `pixels` x `pixels` (device-independent pixels, sharp on high-density screens);
// a null pixmap for a code outside the list, which files may carry.
QPixmap ChannelIconPixmap(ChannelIcon icon, int pixels = kChannelIconPixels);

// The same as an icon for item views; a null icon for a code outside the list.
QIcon ChannelIconImage(ChannelIcon icon);

}  // namespace tavir
