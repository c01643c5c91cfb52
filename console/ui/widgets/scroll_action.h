#pragma once

#include <QAbstractSlider>
#include <optional>

#include "console/core/base/scroll_codes.h"

namespace tavir {

// A Qt slider action as the core's scroll code; nothing for actions the core does not know.
inline std::optional<ScrollCode> ScrollCodeOfAction(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      return ScrollCode::LineUp;
    case QAbstractSlider::SliderSingleStepAdd:
      return ScrollCode::LineDown;
    case QAbstractSlider::SliderPageStepSub:
      return ScrollCode::PageUp;
    case QAbstractSlider::SliderPageStepAdd:
      return ScrollCode::PageDown;
    case QAbstractSlider::SliderMove:
      return ScrollCode::ThumbTrack;
    case QAbstractSlider::SliderToMinimum:
      return ScrollCode::Top;
    case QAbstractSlider::SliderToMaximum:
      return ScrollCode::Bottom;
    default:
      return std::nullopt;
  }
}

}  // namespace tavir
