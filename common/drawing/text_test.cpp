#include "common/drawing/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <thread>

#include "common/drawing/image_canvas.h"
#include "common/drawing/test_frames.h"
#include "common/drawing/text_engine.h"

namespace tqc::draw {
namespace text_test {

using namespace test;

FontSpec arial(double px) {
  FontSpec f;
  f.family = "Arial";
  f.pixelSize = px;
  return f;
}

TEST(DrawingFonts, OfficeFacesResolveToMetricCompatibleFamilies) {
  const char* hint = " - install the Debian package fonts-liberation2";
  EXPECT_EQ(fonts::resolve("Arial"), "Liberation Sans") << hint;
  EXPECT_EQ(fonts::resolve("Times New Roman"), "Liberation Serif") << hint;
  EXPECT_EQ(fonts::resolve("Times new Roman"), "Liberation Serif") << hint;
  EXPECT_TRUE(fonts::exists("Arial")) << hint;
  EXPECT_TRUE(fonts::exists("Times New Roman")) << hint;
  EXPECT_TRUE(fonts::exists("liberation sans"));
  EXPECT_FALSE(fonts::exists("No Such Face Anywhere"));
  EXPECT_FALSE(fonts::resolve("No Such Face Anywhere").empty());  // something is always drawn
}

TEST(DrawingFonts, FamiliesAreSortedAndUnique) {
  const std::vector<std::string> all = fonts::families();
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), "Liberation Sans"), all.end());
}

TEST(DrawingFonts, FontValuesResolveHeightsWeightsAndAngles) {
  LogFont lf;  // "Times New Roman", -12
  FontSpec f = fontFromLogFont(lf);
  EXPECT_EQ(f.family, "Times New Roman");
  EXPECT_DOUBLE_EQ(f.pixelSize, 12.0);
  EXPECT_EQ(f.weight, 400);
  EXPECT_DOUBLE_EQ(f.widthScale, 1.0);

  lf.weight = 700.9;
  lf.escapement = 900;
  lf.italic = true;
  lf.face.clear();
  f = fontFromLogFont(lf, 1.0, 2.0);
  EXPECT_EQ(f.family, "Arial");
  EXPECT_EQ(f.weight, 700);
  EXPECT_DOUBLE_EQ(f.angle, 90.0);
  EXPECT_TRUE(f.italic);
  EXPECT_DOUBLE_EQ(f.pixelSize, 24.0);

  // A positive height is the cell height: ascent + descent come out at it.
  LogFont cell;
  cell.face = "Arial";
  cell.height = 20;
  f = fontFromLogFont(cell);
  EXPECT_LT(f.pixelSize, 20.0);
  EXPECT_NEAR(fontMetrics(f).cellHeight(), 20.0, 1.0);

  // A given average width stretches the glyphs to it.
  cell.height = -20;
  cell.width = 20;
  f = fontFromLogFont(cell, 1.5, 1.0);
  EXPECT_GT(f.widthScale, 1.5);
  FontSpec plain = f;
  plain.widthScale = 1;
  EXPECT_NEAR(fontMetrics(plain).averageCharWidth * f.widthScale, 30.0, 0.5);

  EXPECT_NEAR(fontFromPoints("Tahoma", 8.5).pixelSize, 8.5 * 96 / 72, 1e-9);
  EXPECT_DOUBLE_EQ(fontFromPoints("Arial", 10, 72).pixelSize, 10.0);
}

TEST(DrawingTextMeasure, ExtentsScaleWithTextSizeAndWrap) {
  const FontSpec f = arial(10);
  const TextExtent one = measureText("Hello", f);
  const TextExtent two = measureText("HelloHello", f);
  // Liberation Sans advances for "Hello" at 10 px: about 24 px.
  EXPECT_NEAR(one.width, 24.0, 24.0 * 0.2);
  EXPECT_NEAR(two.width, 2 * one.width, 1.0);
  EXPECT_NEAR(one.height, 10 * 1.15, 2.0);
  EXPECT_GT(one.baseline, 0.5 * one.height);
  EXPECT_EQ(measureText("", f).width, 0.0);

  const TextExtent lines = measureText("one\ntwo\nthree", f);
  EXPECT_NEAR(lines.height, 3 * one.height, 1.0);
  const TextExtent wrapped = measureText("several words that do not fit", f, 40);
  EXPECT_LE(wrapped.width, 40.0);
  EXPECT_GE(wrapped.height, 3 * one.height - 1);

  FontSpec wide = f;
  wide.widthScale = 2;
  EXPECT_NEAR(measureText("Hello", wide).width, 2 * one.width, 1.0);
  FontSpec bold = f;
  bold.weight = 700;
  EXPECT_GT(measureText("Hello", bold).width, one.width);

  CTQImageCanvas canvas;
  const TextExtent viaCanvas = canvas.measureText("Hello", f);
  EXPECT_EQ(viaCanvas.width, one.width);
  EXPECT_EQ(viaCanvas.height, one.height);
}

TEST(DrawingTextMeasure, SizesAndLengthsTheEngineCannotCountAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  Frame frame(120, 60, PixelFormat::Bgr24, kBlack);
  CTQImageCanvas canvas(frame.view);
  for (const double px : {nan, 0.0, -12.0, -infinity, infinity, 1e9, 2 * detail::kLargestPixelSize}) {
    SCOPED_TRACE(px);
    const TextExtent refused = measureText("Hello", arial(px));
    EXPECT_EQ(refused.width, 0.0);
    EXPECT_EQ(refused.height, 0.0);
    EXPECT_EQ(canvas.measureText("Hello", arial(px)).width, 0.0);
    EXPECT_EQ(fontMetrics(arial(px)).cellHeight(), 0.0);
    canvas.drawText("Hello", arial(px), kWhite, {10, 10});
    canvas.drawTextInBox("Hello", arial(px), kWhite, {0, 0, 120, 60}, TextFormat{});
  }
  canvas.detach();
  EXPECT_EQ(frame.paintedBox(kBlack).width(), 0);

  // The largest size still measures.
  EXPECT_GT(measureText("W", arial(detail::kLargestPixelSize)).width, detail::kLargestPixelSize / 2);
  // A line whose width would pass the engine's integer range is refused, not
  // measured as a wrapped-around number; a shorter one measures in full.
  const TextExtent line = measureText(std::string(40000, 'W'), arial(12));
  EXPECT_NEAR(line.width, 40000 * measureText("W", arial(12)).width, 40000 * 0.5);
  EXPECT_EQ(measureText(std::string(400000, 'W'), arial(12)).width, 0.0);
  std::string manyLines;
  for (int i = 0; i < 100000; ++i) manyLines += "W\n";
  EXPECT_EQ(measureText(manyLines, arial(12)).height, 0.0);
}

// The painted pixels of a text drawn against an anchor, for each alignment.
TEST(DrawingText, InkLiesWhereTheAnchorAndAlignmentsPutIt) {
  const FontSpec f = arial(20);
  const TextExtent e = measureText("Hxg", f);
  struct Case {
    HAlign h;
    VAlign v;
    double left, top;  // where the logical box should start
  };
  const PointD anchor{100, 60};
  const Case cases[] = {
      {HAlign::Near, VAlign::Near, anchor.x, anchor.y},
      {HAlign::Far, VAlign::Near, anchor.x - e.width, anchor.y},
      {HAlign::Center, VAlign::Center, anchor.x - e.width / 2, anchor.y - e.height / 2},
      {HAlign::Near, VAlign::Far, anchor.x, anchor.y - e.height},
  };
  for (PixelFormat format : {PixelFormat::Bgr24, PixelFormat::Bgra32, PixelFormat::Gray8}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << int(format) << " h " << int(c.h) << " v " << int(c.v));
      Frame frame(200, 120, format, kBlack);
      CTQImageCanvas canvas(frame.view);
      canvas.drawText("Hxg", f, kWhite, anchor, c.h, c.v);
      canvas.detach();
      const RectI ink = frame.paintedBox(kBlack);
      ASSERT_FALSE(ink.empty());
      EXPECT_NEAR(ink.left, c.left, 3);
      EXPECT_NEAR(ink.right, c.left + e.width, 3);
      // Capital H reaches about 0.72 em above the baseline, g about 0.21 em below.
      EXPECT_NEAR(ink.top, c.top + e.baseline - 0.72 * 20, 2);
      EXPECT_NEAR(ink.bottom, c.top + e.baseline + 0.21 * 20, 2);
    }
  }
}

TEST(DrawingText, BoxesAlignClipAndFillTheirBackground) {
  const FontSpec f = arial(16);
  Frame frame(200, 100, PixelFormat::Rgb24, kBlack);
  CTQImageCanvas canvas(frame.view);
  TextFormat right;
  right.horizontal = HAlign::Far;
  right.vertical = VAlign::Center;
  canvas.drawTextInBox("12.5", f, kWhite, {10, 10, 80, 30}, right);
  canvas.detach();
  RectI ink = frame.paintedBox(kBlack);
  EXPECT_NEAR(ink.right, 90, 3);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 25, 3);

  // Clipped into a small opaque cell: never outside it, the rest of the cell filled.
  Frame cell(100, 60, PixelFormat::Bgr24, kBlack);
  canvas.attach(cell.view);
  TextFormat opaque;
  opaque.clip = true;
  opaque.background = Rgba8{0, 0, 255, 255};
  canvas.drawTextInBox("a long text that overflows", f, kWhite, {20, 20, 30, 12}, opaque);
  canvas.detach();
  ink = cell.paintedBox(kBlack);
  EXPECT_EQ(ink, (RectI{20, 20, 50, 32}));
  EXPECT_EQ(cell.countPainted(kBlack), 30 * 12);

  // Wrapped text stays within the box width.
  Frame wrapped(200, 200, PixelFormat::Bgrx32, kBlack);
  canvas.attach(wrapped.view);
  TextFormat wrap;
  wrap.wordWrap = true;
  canvas.drawTextInBox("several words that need more than one line", f, kWhite, {10, 10, 80, 180}, wrap);
  canvas.detach();
  ink = wrapped.paintedBox(kBlack);
  EXPECT_GE(ink.left, 9);
  EXPECT_LE(ink.right, 91);
  EXPECT_GT(ink.height(), 3 * 16);

  // Wrapped and centred both ways: the lines stand about the box's centre.
  Frame centred(200, 200, PixelFormat::Bgrx32, kBlack);
  canvas.attach(centred.view);
  wrap.horizontal = HAlign::Center;
  wrap.vertical = VAlign::Center;
  canvas.drawTextInBox("several words that need more than one line", f, kWhite, {10, 10, 80, 180}, wrap);
  canvas.detach();
  ink = centred.paintedBox(kBlack);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 50, 4);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 100, 4);
}

TEST(DrawingText, TurnedWidenedAndTransparentText) {
  FontSpec f = arial(20);
  const TextExtent e = measureText("Turned", f);
  Frame frame(200, 200, PixelFormat::Bgr24, kBlack);
  CTQImageCanvas canvas(frame.view);
  f.angle = 90;  // reads bottom to top, the text's top side facing left
  canvas.drawText("Turned", f, kWhite, {100, 150});
  canvas.detach();
  RectI ink = frame.paintedBox(kBlack);
  EXPECT_NEAR(ink.height(), e.width, 4);
  EXPECT_LT(ink.width(), e.height);
  EXPECT_NEAR(ink.bottom, 150, 3);
  EXPECT_GE(ink.left, 100 - 1);

  Frame wide(300, 60, PixelFormat::Bgr24, kBlack);
  canvas.attach(wide.view);
  FontSpec stretched = arial(20);
  stretched.widthScale = 2;
  canvas.drawText("Turned", stretched, kWhite, {10, 10});
  canvas.drawText("Turned", arial(20), {255, 255, 255, 0}, {10, 30});
  canvas.detach();
  ink = wide.paintedBox(kBlack);
  EXPECT_NEAR(ink.width(), 2 * e.width, 6);
  EXPECT_LT(ink.bottom, 10 + 24);  // the transparent line changed nothing
}

TEST(DrawingText, StylesChangeTheInk) {
  auto inkOf = [](const FontSpec& f) {
    Frame frame(160, 50, PixelFormat::Bgr24, kBlack);
    CTQImageCanvas canvas(frame.view);
    canvas.drawText("Styled", f, kWhite, {10, 10});
    canvas.detach();
    return std::pair{frame.paintedBox(kBlack), frame.countPainted(kBlack)};
  };
  const FontSpec plain = arial(20);
  const auto [plainBox, plainCount] = inkOf(plain);
  FontSpec underlined = plain;
  underlined.underline = true;
  EXPECT_GT(inkOf(underlined).first.bottom, plainBox.bottom - 4);
  EXPECT_GT(inkOf(underlined).second, plainCount + 50);
  FontSpec bold = plain;
  bold.weight = 700;
  EXPECT_GT(inkOf(bold).second, plainCount * 11 / 10);
  FontSpec struck = plain;
  struck.strikeOut = true;
  EXPECT_GT(inkOf(struck).second, plainCount + 50);
  FontSpec italic = plain;
  italic.italic = true;
  EXPECT_NE(inkOf(italic).first, plainBox);
}

// "Symbol" text names Greek letters by Latin ones: "p" shows pi.
TEST(DrawingText, SymbolFaceLettersShowGreek) {
  auto draw = [](const char* text, const char* family) {
    Frame frame(80, 40, PixelFormat::Bgr24, kBlack);
    CTQImageCanvas canvas(frame.view);
    FontSpec f = arial(20);
    f.family = family;
    canvas.drawText(text, f, kWhite, {5, 5});
    canvas.detach();
    return frame.memory;
  };
  const std::string drawnWith = fonts::resolve("Symbol");
  EXPECT_EQ(draw("p=Sx", "Symbol"), draw("π=Σξ", drawnWith.c_str()));
  EXPECT_NE(draw("p", "Symbol"), draw("p", drawnWith.c_str()));
  EXPECT_EQ(measureText("ab", FontSpec{"symbol"}).width, measureText("αβ", FontSpec{drawnWith}).width);
}

// Threads draw text at the same time, each with a canvas of its own, and a canvas
// passed on to another thread keeps drawing: all give the same picture.
TEST(DrawingText, ThreadsDrawTheSameTextAtOnce) {
  auto draw = [](CTQImageCanvas& canvas) {
    Frame frame(120, 30, PixelFormat::Bgr24, kBlack);
    canvas.attach(frame.view);
    canvas.drawText("Threads 0.512", arial(14), kWhite, {4, 4});
    canvas.detach();
    return frame.memory;
  };
  CTQImageCanvas shared;
  const std::vector<uint8_t> expected = draw(shared);
  std::vector<std::vector<uint8_t>> results(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < results.size(); ++t)
    threads.emplace_back([&, t] {
      CTQImageCanvas own;
      for (int i = 0; i < 20; ++i) results[t] = draw(own);
    });
  for (std::thread& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, expected);
  std::vector<uint8_t> passedOn;
  std::thread([&] { passedOn = draw(shared); }).join();
  EXPECT_EQ(passedOn, expected);
}

TEST(DrawingText, AliasedFontsPaintOnlyTextAndBackgroundColours) {
  for (bool antialias : {false, true}) {
    FontSpec f = arial(18);
    f.antialias = antialias;
    Frame frame(120, 40, PixelFormat::Bgr24, kBlack);
    CTQImageCanvas canvas(frame.view);
    canvas.drawText("Aliased", f, kWhite, {4, 4});
    canvas.detach();
    int partial = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 120; ++x) partial += frame.rgb(x, y) != kBlack && frame.rgb(x, y) != kWhite;
    EXPECT_GT(frame.countPainted(kBlack), 50);
    if (antialias)
      EXPECT_GT(partial, 10);
    else
      EXPECT_EQ(partial, 0);
  }
}

}  // namespace text_test
}  // namespace tqc::draw
