#pragma once
// What the solid display blocks show: a document of one size in one colour
// each, for the tests that look for their frames on the screen.
#include "common/drawing/color.h"

namespace window_fixture {

inline constexpr int kDocumentWidth = 320;
inline constexpr int kDocumentHeight = 240;
inline constexpr tqc::draw::Rgba8 kCanvasColor{30, 160, 90, 255};
inline constexpr tqc::draw::Rgba8 kOpenGLColor{200, 60, 150, 255};

}  // namespace window_fixture
