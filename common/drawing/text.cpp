#include "common/drawing/text.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "common/drawing/text_engine.h"

namespace tqc::draw {
namespace detail {
namespace {

// Each thread draws text with a font map of its own.
PangoFontMap* threadFontMap() {
  struct Holder {
    PangoFontMap* map = pango_cairo_font_map_new();
    ~Holder() { g_object_unref(map); }
  };
  thread_local Holder holder;
  return holder.map;
}

double toPixels(int pangoUnits) { return static_cast<double>(pangoUnits) / PANGO_SCALE; }

RectD toRect(const PangoRectangle& r, double widthScale) {
  return {toPixels(r.x) * widthScale, toPixels(r.y), toPixels(r.width) * widthScale, toPixels(r.height)};
}

// Grey antialiasing (or none), slight hinting, whole-pixel advances: the same on every
// machine, whatever the user's own font settings say.
void applyFontOptions(PangoContext* context, bool antialias) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
}

}  // namespace

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

namespace {

// Text for the "Symbol" face names Greek letters by Latin ones ("p" is pi). Faces here
// are Unicode faces, so the letters are turned into the Greek characters they stand for.
std::string_view symbolLetters(std::string_view text, std::string& out) {
  static constexpr const char* kUpper[26] = {"Α", "Β", "Χ", "Δ", "Ε", "Φ", "Γ", "Η", "Ι", "ϑ", "Κ", "Λ", "Μ",
                                             "Ν", "Ο", "Π", "Θ", "Ρ", "Σ", "Τ", "Υ", "ς", "Ω", "Ξ", "Ψ", "Ζ"};
  static constexpr const char* kLower[26] = {"α", "β", "χ", "δ", "ε", "φ", "γ", "η", "ι", "ϕ", "κ", "λ", "μ",
                                             "ν", "ο", "π", "θ", "ρ", "σ", "τ", "υ", "ϖ", "ω", "ξ", "ψ", "ζ"};
  out.clear();
  for (char c : text) {
    if (c >= 'A' && c <= 'Z')
      out += kUpper[c - 'A'];
    else if (c >= 'a' && c <= 'z')
      out += kLower[c - 'a'];
    else
      out += c;
  }
  return out;
}

}  // namespace

bool laysOut(std::string_view text, const FontSpec& font, double wrapWidth) {
  const double size = font.pixelSize;
  if (!(size > 0 && size <= kLargestPixelSize)) return false;
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
  const double largestExtent = static_cast<double>(std::numeric_limits<int>::max()) / PANGO_SCALE;
  const double scale = font.widthScale > 0 && std::isfinite(font.widthScale) ? font.widthScale : 1.0;
  const bool wrap = std::isfinite(wrapWidth) && wrapWidth > 0;
  std::size_t longestLine = 0;
  std::size_t lines = 1;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    longestLine = std::max(longestLine, (end == std::string_view::npos ? text.size() : end) - start);
    if (end == std::string_view::npos) break;
    ++lines;
    start = end + 1;
  }
  // A wrapped text may break after every character.
  const double width = wrap ? wrapWidth : 2.0 * size * scale * static_cast<double>(longestLine);
  const double height = 2.0 * size * static_cast<double>(wrap ? std::max(text.size(), lines) : lines);
  return width <= largestExtent && height <= largestExtent;
}

PangoFontDescription* describe(const FontSpec& font) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, font.family.c_str());
  const double size = std::isfinite(font.pixelSize) && font.pixelSize > 0 ? font.pixelSize : 12.0;
  pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
  pango_font_description_set_weight(d, static_cast<PangoWeight>(std::clamp(font.weight, 100, 1000)));
  pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

TextLayout::~TextLayout() { release(); }

void TextLayout::release() {
  if (description_) pango_font_description_free(description_);
  if (layout_) g_object_unref(layout_);
  if (context_) g_object_unref(context_);
  description_ = nullptr;
  layout_ = nullptr;
  context_ = nullptr;
  antialias_ = -1;
}

void TextLayout::ensureOwned() {
  if (context_ && owner_ == std::this_thread::get_id()) return;
  release();
  owner_ = std::this_thread::get_id();
  context_ = pango_font_map_create_context(threadFontMap());
  pango_cairo_context_set_resolution(context_, 96.0);
  layout_ = pango_layout_new(context_);
}

PangoLayout* TextLayout::prepare(std::string_view text, const FontSpec& font, double wrapWidth, HAlign align,
                                 bool singleLine) {
  if (!laysOut(text, font, wrapWidth)) return nullptr;
  ensureOwned();
  if (antialias_ != static_cast<int>(font.antialias)) {
    applyFontOptions(context_, font.antialias);
    pango_layout_context_changed(layout_);
    antialias_ = font.antialias;
  }
  PangoFontDescription* d = describe(font);
  if (!description_ || !pango_font_description_equal(d, description_)) {
    pango_layout_set_font_description(layout_, d);
    std::swap(d, description_);
  }
  if (d) pango_font_description_free(d);

  if (font.underline || font.strikeOut) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.strikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout_, attrs);
    pango_attr_list_unref(attrs);
  } else {
    pango_layout_set_attributes(layout_, nullptr);
  }
  if (sameName(font.family, "Symbol")) text = symbolLetters(text, symbolText_);
  pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
  const bool wrap = std::isfinite(wrapWidth) && wrapWidth > 0;
  const double scale = font.widthScale > 0 && std::isfinite(font.widthScale) ? font.widthScale : 1.0;
  pango_layout_set_width(layout_, wrap ? static_cast<int>(wrapWidth / scale * PANGO_SCALE) : -1);
  pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout_, align == HAlign::Center ? PANGO_ALIGN_CENTER
                                      : align == HAlign::Far  ? PANGO_ALIGN_RIGHT
                                                              : PANGO_ALIGN_LEFT);
  pango_layout_set_single_paragraph_mode(layout_, singleLine);
  widthScale_ = scale;
  return layout_;
}

LayoutBoxes TextLayout::boxes() const {
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout_, &ink, &logical);
  return {toRect(logical, widthScale_), toRect(ink, widthScale_), toPixels(pango_layout_get_baseline(layout_))};
}

}  // namespace detail

namespace {
// The measuring layout of the calling thread.
detail::TextLayout& scratchLayout() {
  thread_local detail::TextLayout layout;
  return layout;
}
}  // namespace

FontMetrics fontMetrics(const FontSpec& font) {
  PangoLayout* l = scratchLayout().prepare("", font);
  if (!l) return {};
  PangoFontDescription* d = detail::describe(font);
  PangoFontMetrics* m = pango_context_get_metrics(pango_layout_get_context(l), d, nullptr);
  FontMetrics out{static_cast<double>(pango_font_metrics_get_ascent(m)) / PANGO_SCALE,
                  static_cast<double>(pango_font_metrics_get_descent(m)) / PANGO_SCALE,
                  static_cast<double>(pango_font_metrics_get_approximate_char_width(m)) / PANGO_SCALE};
  pango_font_metrics_unref(m);
  pango_font_description_free(d);
  return out;
}

TextExtent measureText(std::string_view text, const FontSpec& font, double wrapWidth) {
  detail::TextLayout& layout = scratchLayout();
  if (!layout.prepare(text, font, wrapWidth)) return {};
  const detail::LayoutBoxes b = layout.boxes();
  return {b.logical.width, b.logical.height, b.baseline};
}

FontSpec fontFromLogFont(const LogFont& lf, double scaleX, double scaleY) {
  FontSpec f;
  f.family = lf.face.empty() ? std::string("Arial") : lf.face;
  f.weight = lf.weight >= 1.0 ? std::clamp(static_cast<int>(lf.weight), 100, 1000) : 400;
  f.italic = lf.italic;
  f.underline = lf.underline;
  f.strikeOut = lf.strikeOut;
  f.antialias = lf.antialias;
  f.angle = std::isfinite(lf.escapement) ? lf.escapement / 10.0 : 0.0;
  const double sy = std::isfinite(scaleY) && scaleY > 0 ? scaleY : 1.0;
  const double sx = std::isfinite(scaleX) && scaleX > 0 ? scaleX : 1.0;
  const double h = std::isfinite(lf.height) ? lf.height : 0.0;
  if (h < 0) {
    f.pixelSize = -h * sy;
  } else if (h > 0) {
    // A cell height: the em is the part of it that the face's em takes.
    FontSpec probe = f;
    probe.pixelSize = 1000.0;
    const FontMetrics m = fontMetrics(probe);
    f.pixelSize = m.cellHeight() > 0 ? h * sy * 1000.0 / m.cellHeight() : h * sy;
  } else {
    f.pixelSize = 12.0 * sy;
  }
  if (std::isfinite(lf.width) && lf.width > 0) {
    const FontMetrics m = fontMetrics(f);
    if (m.averageCharWidth > 0) f.widthScale = lf.width * sx / m.averageCharWidth;
  }
  return f;
}

FontSpec fontFromPoints(std::string_view face, double points, double dpi) {
  FontSpec f;
  f.family = std::string(face);
  f.pixelSize = points * dpi / 72.0;
  return f;
}

namespace fonts {
namespace {

struct FcPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

PatternPtr substituted(std::string_view family) {
  PatternPtr p(FcPatternCreate());
  const std::string name(family);
  FcPatternAddString(p.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcConfigSubstitute(nullptr, p.get(), FcMatchPattern);
  FcDefaultSubstitute(p.get());
  return p;
}

std::string matchedFamily(FcPattern* pattern) {
  FcResult result;
  PatternPtr match(FcFontMatch(nullptr, pattern, &result));
  FcChar8* name = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &name) != FcResultMatch) return {};
  return reinterpret_cast<const char*>(name);
}

}  // namespace

std::vector<std::string> families() {
  PangoFontFamily** list = nullptr;
  int n = 0;
  pango_font_map_list_families(detail::threadFontMap(), &list, &n);
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) names.emplace_back(pango_font_family_get_name(list[i]));
  g_free(list);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::string resolve(std::string_view family) { return matchedFamily(substituted(family).get()); }

bool exists(std::string_view family) {
  PatternPtr pattern = substituted(family);
  const std::string match = matchedFamily(pattern.get());
  if (detail::sameName(match, family)) return true;
  // Metric-compatible stand-ins are bound strongly to the asked name; generic
  // fallbacks only weakly.
  FcValue value;
  FcValueBinding binding;
  for (int i = 1; FcPatternGetWithBinding(pattern.get(), FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
    if (binding == FcValueBindingWeak) break;
    if (value.type == FcTypeString && detail::sameName(reinterpret_cast<const char*>(value.u.s), match)) return true;
  }
  return false;
}

}  // namespace fonts
}  // namespace tqc::draw
