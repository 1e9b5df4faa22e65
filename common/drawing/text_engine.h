#pragma once
// Text layout on Pango, shared by the canvas and the measuring functions. Not for
// drawing code: it exposes the engine's types.

#include <pango/pangocairo.h>

#include <string>
#include <string_view>
#include <thread>

#include "common/drawing/canvas.h"

namespace tqc::draw::detail {

// Laid-out text in pixels: the logical box (advances and line heights) and the ink
// box (painted pixels), both relative to the layout origin.
struct LayoutBoxes {
  RectD logical;
  RectD ink;
  double baseline = 0;
};

// A reusable Pango layout. Font maps are not shared between threads: a layout made
// on one thread rebuilds itself when it is used on another.
class TextLayout {
 public:
  TextLayout() = default;
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  // Lays out `text`; wraps at `wrapWidth` pixels when it is positive, aligning the
  // lines within that width. Null, with nothing laid out, for a text that the
  // engine cannot lay out (see laysOut).
  PangoLayout* prepare(std::string_view text, const FontSpec&, double wrapWidth = -1, HAlign = HAlign::Near,
                       bool singleLine = false);
  LayoutBoxes boxes() const;

 private:
  void ensureOwned();
  void release();

  PangoContext* context_ = nullptr;
  PangoLayout* layout_ = nullptr;
  PangoFontDescription* description_ = nullptr;
  std::thread::id owner_;
  int antialias_ = -1;
  double widthScale_ = 1.0;
  std::string symbolText_;
};

// The largest em the font engine renders, in pixels.
inline constexpr double kLargestPixelSize = 32768.0;
// Whether the engine can lay the text out in the font: a size that is a
// positive number of pixels up to kLargestPixelSize, and extents that its
// integer 1/1024-pixel units can count (every character taken as at most two
// ems wide, every line as at most two ems high).
bool laysOut(std::string_view text, const FontSpec&, double wrapWidth = -1);

// The engine's font description of a spec (the caller frees it).
PangoFontDescription* describe(const FontSpec&);
// Font family names compare without regard to case.
bool sameName(std::string_view a, std::string_view b);

}  // namespace tqc::draw::detail
