#pragma once
// The window layer's scroll request of a scroll bar action of Qt, for the Qt
// backend and for the editor's own scroll bars; nothing for an action that
// requests no scrolling.
#include <QAbstractSlider>
#include <optional>

#include "common/windows/window_backend.h"

namespace tqc::windows::qt {

inline std::optional<ScrollAction> ToScrollAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return ScrollAction::LineUp;
    case QAbstractSlider::SliderSingleStepAdd: return ScrollAction::LineDown;
    case QAbstractSlider::SliderPageStepSub: return ScrollAction::PageUp;
    case QAbstractSlider::SliderPageStepAdd: return ScrollAction::PageDown;
    case QAbstractSlider::SliderToMinimum: return ScrollAction::Top;
    case QAbstractSlider::SliderToMaximum: return ScrollAction::Bottom;
    case QAbstractSlider::SliderMove: return ScrollAction::ThumbTrack;
    default: return std::nullopt;
    }
}

}  // namespace tqc::windows::qt
