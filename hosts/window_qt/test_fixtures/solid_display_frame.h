#pragma once
// What the display blocks of the window tests show: a document of one size in
// one colour each (the bang display's colour follows the bangs it got), for
// the tests that look for their frames on the screen.
#include "common/drawing/color.h"

namespace window_fixture {

inline constexpr int kDocumentWidth = 320;
inline constexpr int kDocumentHeight = 240;
inline constexpr tqc::draw::Rgba8 kCanvasColor{30, 160, 90, 255};
inline constexpr tqc::draw::Rgba8 kOpenGLColor{200, 60, 150, 255};
// The bang display: idle before its first bang, then bang and idle in turn.
inline constexpr tqc::draw::Rgba8 kIdleColor{40, 40, 200, 255};
inline constexpr tqc::draw::Rgba8 kBangColor{230, 200, 20, 255};

}  // namespace window_fixture
