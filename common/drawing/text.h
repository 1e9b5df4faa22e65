#pragma once
// Fonts and text measurement: the system's font values turned into FontSpec, the
// installed font families, and measuring without a canvas.

#include <string>
#include <string_view>
#include <vector>

#include "common/drawing/canvas.h"

namespace tqc::draw {

// The system's font value: a height that is the character (em) height when negative
// and the cell height (ascent + descent) when positive, an average character width
// (0 = the face's own), escapement and orientation in tenths of a degree, a weight
// (0 = normal), style flags and a face name.
struct LogFont {
  double height = -12.0;
  double width = 0.0;
  double escapement = 0.0;
  double orientation = 0.0;
  double weight = 0.0;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  bool antialias = true;
  std::string face = "Times New Roman";
};

struct FontMetrics {
  double ascent = 0;
  double descent = 0;
  double averageCharWidth = 0;
  double cellHeight() const { return ascent + descent; }
};

// Resolves a font value; heights scale by `scaleY`, a given width by `scaleX`
// (as a zoomed view scales its fonts). A height of 0 gives a 12-pixel em.
FontSpec fontFromLogFont(const LogFont&, double scaleX = 1.0, double scaleY = 1.0);
// A face at a size in points on a screen of `dpi` dots per inch.
FontSpec fontFromPoints(std::string_view face, double points, double dpi = 96.0);

FontMetrics fontMetrics(const FontSpec&);
// Measures as CTQCanvas::measureText does, without a canvas.
TextExtent measureText(std::string_view text, const FontSpec&, double wrapWidth = -1);

namespace fonts {
// Installed families, sorted by name, each once.
std::vector<std::string> families();
// True when `family` is installed or stands for an installed family of the same
// metrics (e.g. "Arial" served by "Liberation Sans"); false when only a generic
// fallback would be drawn.
bool exists(std::string_view family);
// The installed family that text in `family` is drawn with.
std::string resolve(std::string_view family);
}  // namespace fonts

}  // namespace tqc::draw
