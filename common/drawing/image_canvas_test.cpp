#include "common/drawing/image_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "common/drawing/test_frames.h"

namespace tqc::draw {
namespace image_canvas_test {

using namespace test;

constexpr Rgba8 kBackground{10, 20, 30, 255};

// What a colour looks like once stored in `format`.
Rgba8 stored(Rgba8 c, PixelFormat format) {
  if (format == PixelFormat::Gray8) {
    const uint8_t g = color::grey(c.r, c.g, c.b);
    return {g, g, g, 255};
  }
  return {c.r, c.g, c.b, 255};
}

struct Layout {
  int padBytes;
  bool bottomUp;
};
constexpr Layout kLayouts[] = {{0, false}, {3, false}, {8, false}, {0, true}, {5, true}};

TEST(ImageCanvas, EveryFormatAndRowLayoutGetsExactlyTheFilledPixels) {
  for (PixelFormat format : kAllFormats) {
    for (const Layout& layout : kLayouts) {
      SCOPED_TRACE(::testing::Message() << "format " << int(format) << " pad " << layout.padBytes << " bottom-up "
                                        << layout.bottomUp);
      Frame f(40, 30, format, kBackground, layout.padBytes, layout.bottomUp);
      {
        CTQImageCanvas canvas(f.view);
        ASSERT_TRUE(canvas.attached());
        canvas.setAntialias(false);
        canvas.rectangle({10, 5, 20, 10}, nullptr, kRed);
        canvas.rectangle({0, 25, 3, 3}, nullptr, kBlue);
      }
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
          const bool red = x >= 10 && x < 30 && y >= 5 && y < 15;
          const bool blue = x < 3 && y >= 25 && y < 28;
          const Rgba8 want = stored(red ? kRed : blue ? kBlue : kBackground, format);
          ASSERT_EQ(f.rgb(x, y), want) << x << "," << y;
        }
      EXPECT_TRUE(f.paddingIntact());
    }
  }
}

TEST(ImageCanvas, RowZeroOfABottomUpBufferIsTheLastRowInMemory) {
  Frame f(8, 4, PixelFormat::Bgr24, kBlack, 0, true);
  {
    CTQImageCanvas canvas(f.view);
    canvas.setPixel(2, 0, kWhite);
  }
  const size_t lastRow = 3 * 8 * 3;
  EXPECT_EQ(f.memory[lastRow + 2 * 3], 255);
  EXPECT_EQ(f.memory[2 * 3], 0);
}

// An antialiased shape gives the same coverage in every format: red-first formats
// differ from blue-first ones only in byte order, grey holds the weighted grey.
TEST(ImageCanvas, AntialiasedCoverageIsTheSameInEveryFormat) {
  auto draw = [](PixelFormat format) {
    Frame f(60, 40, format, kBlack);
    CTQImageCanvas canvas(f.view);
    const Pen pen{kWhite, 2.5};
    canvas.ellipse({5.3, 4.7, 40.2, 25.9}, &pen, Rgba8{255, 255, 255, 128});
    canvas.line({0, 39}, {59, 0}, pen);
    canvas.detach();
    return f;
  };
  const Frame reference = draw(PixelFormat::Bgrx32);
  for (PixelFormat format : kAllFormats) {
    SCOPED_TRACE(int(format));
    const Frame f = draw(format);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) ASSERT_EQ(f.rgb(x, y), reference.rgb(x, y)) << x << "," << y;
  }
}

TEST(ImageCanvas, RedFirstFormatsStoreTheColourInTheirOwnOrder) {
  const Rgba8 orange{255, 127, 0, 255};
  for (PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Rgba32, PixelFormat::Bgr24, PixelFormat::Bgra32}) {
    Frame f(4, 4, format, kBlack);
    {
      CTQImageCanvas canvas(f.view);
      canvas.rectangle({0, 0, 4, 4}, nullptr, orange);
    }
    const uint8_t* p = f.view.pixel(1, 1);
    if (redFirst(format)) {
      EXPECT_EQ(p[0], 255);
      EXPECT_EQ(p[2], 0);
    } else {
      EXPECT_EQ(p[0], 0);
      EXPECT_EQ(p[2], 255);
    }
    EXPECT_EQ(p[1], 127);
  }
}

// One-pixel horizontal line at y = 8 from x = 2 to x = 12 on each grid.
TEST(ImageCanvas, PixelGridsPlaceAThinLineAsEachConventionSays) {
  struct Case {
    PixelGrid grid;
    bool antialias;
    int fullRow;      // row lit at full strength, -1 for none
    int halfRows[2];  // rows lit at about half strength
  };
  const Case cases[] = {
      {PixelGrid::Area, true, -1, {7, 8}},
      {PixelGrid::Centers, true, 8, {-1, -1}},
      {PixelGrid::Centers, false, 8, {-1, -1}},
      {PixelGrid::Cells, true, 8, {-1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "grid " << int(c.grid) << " aa " << c.antialias);
    Frame f(20, 16, PixelFormat::Bgrx32, kBlack);
    CTQImageCanvas canvas(f.view);
    canvas.setPixelGrid(c.grid);
    canvas.setAntialias(c.antialias);
    canvas.line({2, 8}, {12, 8}, Pen{kWhite, 1.0});
    canvas.detach();
    for (int y = 0; y < 16; ++y) {
      const int g = f.rgb(6, y).g;  // a pixel well inside the line
      if (y == c.fullRow) {
        EXPECT_EQ(g, 255) << y;
      } else if (y == c.halfRows[0] || y == c.halfRows[1]) {
        EXPECT_NEAR(g, 128, 2) << y;
      } else {
        EXPECT_EQ(g, 0) << y;
      }
    }
  }
}

TEST(ImageCanvas, CellGridLinesLeaveOutTheirEndPixel) {
  Frame f(20, 20, PixelFormat::Bgr24, kBlack);
  CTQImageCanvas canvas(f.view);
  canvas.setPixelGrid(PixelGrid::Cells);
  canvas.line({2, 3}, {12, 3}, Pen{kWhite});
  canvas.line({15, 2}, {15, 9}, Pen{kWhite});
  const PointD zigzag[] = {{2, 12}, {6, 16}, {10, 12}};
  canvas.polyline(zigzag, Pen{kRed});
  canvas.detach();
  for (int x = 0; x < 14; ++x) EXPECT_EQ(f.rgb(x, 3) == kWhite, x >= 2 && x < 12) << x;
  for (int y = 0; y < 20; ++y) EXPECT_EQ(f.rgb(15, y) == kWhite, y >= 2 && y < 9) << y;
  // The diagonal steps one pixel per row; the joint is drawn once, the end not at all.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f.rgb(2 + i, 12 + i), kRed);
    EXPECT_EQ(f.rgb(6 + i, 16 - i), kRed);
  }
  EXPECT_EQ(f.rgb(10, 12), kBlack);
  EXPECT_EQ(f.countPainted(kBlack), 10 + 7 + 8);

  // Ends far off the canvas still give the visible part.
  Frame far(20, 8, PixelFormat::Bgr24, kBlack);
  canvas.attach(far.view);
  canvas.setPixelGrid(PixelGrid::Cells);
  canvas.line({-1e9, 4}, {1e9, 4}, Pen{kWhite});
  canvas.detach();
  EXPECT_EQ(far.paintedBox(kBlack), (RectI{0, 4, 20, 5}));
}

TEST(ImageCanvas, CellGridShapesCoverLeftTopToRightBottomExclusive) {
  Frame f(20, 20, PixelFormat::Rgb24, kBlack);
  CTQImageCanvas canvas(f.view);
  canvas.setPixelGrid(PixelGrid::Cells);
  const Pen pen{kWhite};
  canvas.rectangle({2, 3, 6, 5}, &pen, kRed);  // [2, 8) x [3, 8)
  canvas.rectangle({10, 10, 4, 3}, nullptr, kBlue);
  canvas.detach();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x < 8 && y >= 3 && y < 8;
      const bool border = inside && (x == 2 || x == 7 || y == 3 || y == 7);
      ASSERT_EQ(f.rgb(x, y), border ? kWhite : inside ? kRed : kBlack) << x << "," << y;
    }
  EXPECT_EQ(f.paintedBox(kBlack), (RectI{2, 3, 14, 13}));
  EXPECT_EQ(f.countPainted(kBlack), 30 + 12);
}

TEST(ImageCanvas, AQuarterTurnedLineLightsTwoHalfCoveredColumns) {
  Frame f(12, 14, PixelFormat::Bgra32, kBlack);
  CTQImageCanvas canvas(f.view);
  canvas.setTransform(Matrix::rotation(90).then(Matrix::translation(5, 0)));
  canvas.line({0, 0}, {10, 0}, Pen{kWhite, 1.0});
  canvas.detach();
  for (int y = 1; y < 9; ++y) {
    EXPECT_NEAR(f.rgb(4, y).r, 128, 2) << y;
    EXPECT_NEAR(f.rgb(5, y).r, 128, 2) << y;
    EXPECT_EQ(f.rgb(3, y), kBlack);
    EXPECT_EQ(f.rgb(6, y), kBlack);
  }
  EXPECT_EQ(f.rgb(4, 11), kBlack);
}

TEST(ImageCanvas, TransformsComposeInOrderAndScaleThePen) {
  Frame f(40, 40, PixelFormat::Bgr24, kBlack);
  CTQImageCanvas canvas(f.view);
  canvas.setAntialias(false);
  // Scale by 2, then move by (10, 4): the unit square at (1, 1) covers [12, 14) x [6, 8).
  canvas.setTransform(Matrix::scaling(2, 2).then(Matrix::translation(10, 4)));
  canvas.rectangle({1, 1, 1, 1}, nullptr, kWhite);
  // A pen of width 2 in user units is 4 pixels wide.
  canvas.line({0, 10}, {5, 10}, Pen{kRed, 2.0});
  canvas.detach();
  EXPECT_EQ(f.paintedBox(kBlack), (RectI{10, 6, 20, 26}));
  for (int y = 18; y < 26; ++y) EXPECT_EQ(f.rgb(15, y) == kRed, y >= 22 && y < 26) << y;
  for (int y = 6; y < 8; ++y)
    for (int x = 12; x < 14; ++x) EXPECT_EQ(f.rgb(x, y), kWhite);
}

TEST(ImageCanvas, UnusableTransformsDrawNothingUntilReplaced) {
  Frame f(10, 10, PixelFormat::Bgrx32, kBlack);
  CTQImageCanvas canvas(f.view);
  canvas.setTransform(Matrix::scaling(0, 1));
  canvas.rectangle({0, 0, 10, 10}, nullptr, kWhite);
  canvas.setTransform({1, 0, 0, 1, NAN, 0});
  canvas.rectangle({0, 0, 10, 10}, nullptr, kWhite);
  canvas.flush();
  EXPECT_EQ(f.countPainted(kBlack), 0);
  canvas.setTransform({});
  canvas.rectangle({0, 0, 2, 2}, nullptr, kWhite);
  canvas.detach();
  EXPECT_EQ(f.countPainted(kBlack), 4);
}

TEST(ImageCanvas, PenStylesFollowTheirPatterns) {
  struct Case {
    PixelGrid grid;
    Pen pen;
    std::vector<int> litRuns;  // alternating lit, dark lengths from x = 0 along row 5
  };
  const Case cases[] = {
      {PixelGrid::Cells, {kWhite, 1, PenStyle::Dash}, {18, 6, 18, 6, 12}},
      {PixelGrid::Cells, {kWhite, 1, PenStyle::Dot}, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
      {PixelGrid::Cells, {kWhite, 1, PenStyle::DashDot}, {9, 6, 3, 6, 9, 6, 3, 6, 9, 6}},
      {PixelGrid::Cells, {kWhite, 1, PenStyle::DashDotDot}, {9, 3, 3, 3, 3, 3, 9, 3, 3, 3, 3, 3, 9, 3}},
      {PixelGrid::Area, {kWhite, 7, PenStyle::Alternate}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {PixelGrid::Area, {kWhite, 2, PenStyle::Dash}, {6, 2, 6, 2, 6, 2, 6, 2, 6, 2, 6, 2, 6, 2, 4}},
      // Wide dashed pens on the cell grid are solid.
      {PixelGrid::Cells, {kWhite, 3, PenStyle::Dash, LineCap::Square}, {60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "grid " << int(c.grid) << " style " << int(c.pen.style));
    Frame f(70, 12, PixelFormat::Bgr24, kBlack);
    CTQImageCanvas canvas(f.view);
    canvas.setPixelGrid(c.grid);
    canvas.setAntialias(false);
    canvas.line({0, 5}, {60, 5}, c.pen);
    canvas.detach();
    int x = 0;
    for (size_t i = 0; i < c.litRuns.size(); ++i)
      for (int n = 0; n < c.litRuns[i]; ++n, ++x) ASSERT_EQ(f.rgb(x, 5) == kWhite, i % 2 == 0) << x;
  }
}

// A right-angled polyline of width 8 from (10, 30) to (30, 30) to (30, 10), pixel
// centres on integers: caps show beyond the open ends, joins at the outer corner.
TEST(ImageCanvas, CapsAndJoinsShapeTheEndsAndCorners) {
  struct Case {
    LineCap cap;
    LineJoin join;
    bool beyondEnd;    // pixel (8, 30): 2 before the start, on the axis
    bool endCorner;    // pixel (7, 27): in the corner a square cap adds, outside a round one
    bool outerCorner;  // pixel (33, 33): in the outer corner a miter fills
  };
  const Case cases[] = {
      {LineCap::Flat, LineJoin::Miter, false, false, true},
      {LineCap::Square, LineJoin::Miter, true, true, true},
      {LineCap::Round, LineJoin::Round, true, false, false},
      {LineCap::Flat, LineJoin::Bevel, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "cap " << int(c.cap) << " join " << int(c.join));
    Frame f(40, 40, PixelFormat::Bgr24, kBlack);
    CTQImageCanvas canvas(f.view);
    canvas.setPixelGrid(PixelGrid::Centers);
    canvas.setAntialias(false);
    const PointD corner[] = {{10, 30}, {30, 30}, {30, 10}};
    canvas.polyline(corner, Pen{kWhite, 8, PenStyle::Solid, c.cap, c.join});
    canvas.detach();
    EXPECT_EQ(f.rgb(8, 30) == kWhite, c.beyondEnd);
    EXPECT_EQ(f.rgb(7, 27) == kWhite, c.endCorner);
    EXPECT_EQ(f.rgb(33, 33) == kWhite, c.outerCorner);
    EXPECT_EQ(f.rgb(20, 30), kWhite);
  }
}

TEST(ImageCanvas, NullPensAndZeroWidths) {
  Frame f(20, 20, PixelFormat::Bgr24, kBlack);
  CTQImageCanvas canvas(f.view);
  canvas.setAntialias(false);
  const Pen null{kWhite, 5, PenStyle::Null};
  canvas.line({0, 2}, {20, 2}, null);
  canvas.rectangle({2, 2, 10, 10}, &null);
  canvas.line({0, 5}, {20, 5}, Pen{kWhite, NAN});
  const PointD single[] = {{3, 3}};
  canvas.polyline(single, Pen{kWhite, 4});
  canvas.flush();
  EXPECT_EQ(f.countPainted(kBlack), 0);
  // Width 0 is the thinnest line: one pixel even when the transform scales.
  canvas.setTransform(Matrix::scaling(4, 4));
  canvas.setPixelGrid(PixelGrid::Centers);
  canvas.line({0, 2}, {4, 2}, Pen{kWhite, 0});
  canvas.detach();
  EXPECT_EQ(f.paintedBox(kBlack).height(), 1);
  EXPECT_EQ(f.paintedBox(kBlack).top, 8);
}

TEST(ImageCanvas, CosmeticPensKeepTheirWidthUnderAnyTransform) {
  Frame f(40, 40, PixelFormat::Bgr24, kBlack);
  CTQImageCanvas canvas(f.view);
  canvas.setAntialias(false);
  canvas.setTransform(Matrix::scaling(4, 4));
  Pen pen{kWhite, 3};
  pen.cosmetic = true;
  canvas.line({1, 5.125}, {9, 5.125}, pen);  // device y = 20.5: rows 19 to 21
  canvas.detach();
  EXPECT_EQ(f.paintedBox(kBlack), (RectI{4, 19, 36, 22}));
}

TEST(ImageCanvas, ScatteredDrawingsOnAWorkingCopyAllArrive) {
  Frame f(200, 150, PixelFormat::Bgr24, kBackground, 2);
  CTQImageCanvas canvas(f.view);
  std::vector<std::pair<int, int>> spots;
  for (int i = 0; i < 150; ++i) spots.emplace_back((i * 37) % 200, (i * 53) % 150);
  for (auto [x, y] : spots) canvas.setPixel(x, y, kWhite);
  canvas.detach();
  for (auto [x, y] : spots) EXPECT_EQ(f.rgb(x, y), kWhite) << x << "," << y;
  EXPECT_EQ(f.countPainted(kBackground), static_cast<int>(spots.size()));
  EXPECT_TRUE(f.paddingIntact());
}

TEST(ImageCanvas, EllipsesCoverTheirInteriorAndAntialiasOffGivesTwoColours) {
  for (bool aa : {true, false}) {
    SCOPED_TRACE(aa);
    Frame f(100, 80, PixelFormat::Bgr24, kBlack);
    CTQImageCanvas canvas(f.view);
    canvas.setAntialias(aa);
    canvas.ellipse({30, 40, 40, 20}, nullptr, kWhite);  // centre (50, 50), radii 20 and 10
    canvas.detach();
    int partial = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x) {
        const double u = (x + 0.5 - 50) / 20, v = (y + 0.5 - 50) / 10;
        const double r = std::sqrt(u * u + v * v);
        const Rgba8 c = f.rgb(x, y);
        if (r < 0.85) {
          ASSERT_EQ(c, kWhite) << x << "," << y;
        } else if (r > 1.15) {
          ASSERT_EQ(c, kBlack) << x << "," << y;
        }
        partial += c != kWhite && c != kBlack;
      }
    if (aa)
      EXPECT_GT(partial, 20);
    else
      EXPECT_EQ(partial, 0);
  }
}

// An ellipse millions of pixels across draws nothing, also when only the transform
// makes it huge (the engine would cut its arc into ever more segments, or fail and
// draw nothing more); what follows is still drawn.
TEST(ImageCanvas, EllipsesFarLargerThanAnyCanvasDrawNothing) {
  Frame f(32, 32, PixelFormat::Bgra32, kBlack);
  CTQImageCanvas canvas(f.view);
  const Pen pen{kWhite, 2};
  canvas.ellipse({-1e20, -1e20, 2e20, 2e20}, &pen, kWhite);
  canvas.setTransform(Matrix::scaling(1e18, 1e18));
  canvas.ellipse({0, 0, 1, 1}, &pen, kWhite);
  canvas.setTransform({});
  canvas.ellipse({-1e6, -1e6, 2e6, 2e6}, nullptr, kWhite);  // large, still drawn
  canvas.detach();
  EXPECT_EQ(f.countPainted(kBlack), 32 * 32);
}

// A pen far wider than any canvas covers what it touches, as a pen of the
// canvas's width does, where the rasteriser's outline of it wrapped round
// (a rectangle stroked 2^31-1 wide crashed), also when the transform widens it.
TEST(ImageCanvas, PensFarWiderThanAnyCanvasCoverIt) {
  struct Case {
    double width;
    double scale;
  };
  for (const Case c : {Case{2147483647.0, 1}, Case{1e300, 1}, Case{2, 1e12}}) {
    Frame f(32, 32, PixelFormat::Bgra32, kBlack);
    CTQImageCanvas canvas(f.view);
    canvas.setTransform(Matrix::scaling(c.scale, c.scale));
    const Pen pen{kWhite, c.width};
    canvas.rectangle({4 / c.scale, 4 / c.scale, 8 / c.scale, 8 / c.scale}, &pen, std::nullopt);
    canvas.detach();
    EXPECT_EQ(f.countPainted(kBlack), 32 * 32) << c.width << " x " << c.scale;
  }
}

TEST(ImageCanvas, OutlinesAreDrawnOverTheFill) {
  Frame f(40, 40, PixelFormat::Bgrx32, kBlack);
  CTQImageCanvas canvas(f.view);
  canvas.setAntialias(false);
  const Pen pen{kRed, 4};
  canvas.rectangle({10, 10, 20, 20}, &pen, kWhite);
  canvas.detach();
  EXPECT_EQ(f.rgb(10, 20), kRed);  // on the outline (8..12)
  EXPECT_EQ(f.rgb(11, 20), kRed);  // outline inside the fill
  EXPECT_EQ(f.rgb(8, 20), kRed);   // outline outside the fill
  EXPECT_EQ(f.rgb(20, 20), kWhite);
  EXPECT_EQ(f.rgb(7, 20), kBlack);
}

TEST(ImageCanvas, PolygonFillRules) {
  // A five-pointed star drawn in one stroke: its centre is wound twice.
  std::vector<PointD> star;
  for (int i = 0; i < 5; ++i) {
    const double a = (i * 144 - 90) * std::numbers::pi / 180;
    star.push_back({50 + 40 * std::cos(a), 50 + 40 * std::sin(a)});
  }
  for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
    Frame f(100, 100, PixelFormat::Gray8, kBlack);
    CTQImageCanvas canvas(f.view);
    canvas.polygon(star, rule, nullptr, kWhite);
    canvas.detach();
    EXPECT_EQ(f.rgb(50, 52) == kWhite, rule == FillRule::NonZero);
    EXPECT_EQ(f.rgb(50, 15), kWhite);  // a point of the star
  }
}

TEST(ImageCanvas, RoundRectanglesCutTheirCorners) {
  Frame f(50, 50, PixelFormat::Bgr24, kBlack);
  CTQImageCanvas canvas(f.view);
  canvas.setPixelGrid(PixelGrid::Cells);
  canvas.roundRect({5, 5, 30, 20}, {10, 10}, nullptr, kWhite);
  canvas.detach();
  EXPECT_EQ(f.rgb(5, 5), kBlack);
  EXPECT_EQ(f.rgb(34, 24), kBlack);
  EXPECT_EQ(f.rgb(20, 5), kWhite);
  EXPECT_EQ(f.rgb(5, 15), kWhite);
  EXPECT_EQ(f.paintedBox(kBlack), (RectI{5, 5, 35, 25}));
}

TEST(ImageCanvas, ClipsNarrowAndRestoreWidens) {
  Frame f(30, 30, PixelFormat::Bgr24, kBlack);
  CTQImageCanvas canvas(f.view);
  canvas.save();
  canvas.clipRect({5, 5, 10, 10});
  canvas.clipRect({10, 0, 30, 30});
  canvas.rectangle({0, 0, 30, 30}, nullptr, kWhite);
  canvas.restore();
  EXPECT_EQ(canvas.pixelGrid(), PixelGrid::Area);
  canvas.rectangle({0, 28, 2, 2}, nullptr, kRed);
  canvas.detach();
  EXPECT_EQ(f.paintedBox(kBlack), (RectI{0, 5, 15, 30}));
  EXPECT_EQ(f.rgb(10, 5), kWhite);
  EXPECT_EQ(f.rgb(9, 5), kBlack);
  EXPECT_EQ(f.rgb(14, 14), kWhite);
  EXPECT_EQ(f.rgb(15, 14), kBlack);
  EXPECT_EQ(f.rgb(1, 29), kRed);
}

// Pixel writes and stepped lines honour clips, whether the clip is a pixel box or a
// turned rectangle.
TEST(ImageCanvas, ClipsHoldForPixelsAndSteppedLines) {
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned);
    Frame f(30, 30, PixelFormat::Bgr24, kBlack);
    CTQImageCanvas canvas(f.view);
    canvas.setPixelGrid(PixelGrid::Cells);
    if (turned) {
      // A quarter turn about (15, 15) maps the box onto itself turned: the same pixels.
      canvas.setTransform(Matrix::translation(-15, -15).then(Matrix::rotation(90)).then(Matrix::translation(15, 15)));
      canvas.clipRect({10, 10, 10, 10});
      canvas.setTransform({});
    } else {
      canvas.clipRect({10, 10, 10, 10});
    }
    canvas.line({0, 12}, {30, 12}, Pen{kWhite});
    canvas.setPixel(5, 5, kRed);
    canvas.setPixel(15, 15, kRed);
    canvas.detach();
    EXPECT_EQ(f.paintedBox(kBlack), (RectI{10, 12, 20, 16}));
    EXPECT_EQ(f.countPainted(kBlack), 11);
    EXPECT_EQ(f.rgb(15, 15), kRed);
  }
}

TEST(ImageCanvas, SaveAndRestoreKeepTheDrawingState) {
  Frame f(4, 4, PixelFormat::Bgr24);
  CTQImageCanvas canvas(f.view);
  canvas.setPixelGrid(PixelGrid::Cells);
  EXPECT_EQ(canvas.textColor(), kBlack);
  EXPECT_FALSE(canvas.textBackground());
  canvas.setTextColor(kRed);
  canvas.save();
  canvas.setTransform(Matrix::translation(1, 2));
  canvas.setPixelGrid(PixelGrid::Centers);
  canvas.setAntialias(false);
  canvas.setTextColor(kBlue);
  canvas.setTextBackground(kWhite);
  canvas.restore();
  canvas.restore();  // unbalanced: ignored
  EXPECT_EQ(canvas.transform(), Matrix{});
  EXPECT_EQ(canvas.pixelGrid(), PixelGrid::Cells);
  EXPECT_TRUE(canvas.antialias());
  EXPECT_EQ(canvas.textColor(), kRed);
  EXPECT_FALSE(canvas.textBackground());
}

TEST(ImageCanvas, SetPixelBlendsOnePixelOnEveryGrid) {
  for (PixelGrid grid : {PixelGrid::Area, PixelGrid::Centers, PixelGrid::Cells}) {
    Frame f(10, 10, PixelFormat::Bgr24, kBlack);
    CTQImageCanvas canvas(f.view);
    canvas.setPixelGrid(grid);
    canvas.setPixel(3, 4, {0, 255, 0, 255});
    canvas.setPixel(6, 7, {255, 0, 0, 128});
    canvas.setPixel(-1, 4, kWhite);
    canvas.setPixel(10, 4, kWhite);
    canvas.detach();
    EXPECT_EQ(f.rgb(3, 4), (Rgba8{0, 255, 0, 255}));
    EXPECT_NEAR(f.rgb(6, 7).r, 128, 1);
    EXPECT_EQ(f.countPainted(kBlack), 2);
  }
}

TEST(ImageCanvas, BlitsStretchWithNearestAndLeaveKeyPixelsOut) {
  // 3 x 2 source in red-first order; the middle top pixel is the icon key.
  Frame source(3, 2, PixelFormat::Rgb24);
  const Rgba8 colours[2][3] = {{kRed, kIconKey, kBlue}, {kWhite, {0, 255, 0, 255}, {9, 9, 9, 255}}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) source.put(x, y, colours[y][x]);
  for (PixelFormat format : kAllFormats) {
    SCOPED_TRACE(int(format));
    Frame f(20, 12, format, kBackground);
    CTQImageCanvas canvas(f.view);
    canvas.blit(source.view, {0, 0, 3, 2}, {2, 1, 6, 4}, Filter::Nearest, kIconKey);
    canvas.detach();
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool inside = x >= 2 && x < 8 && y >= 1 && y < 5;
        const Rgba8 c = inside ? colours[(y - 1) / 2][(x - 2) / 2] : kBackground;
        ASSERT_EQ(f.rgb(x, y), stored(c == kIconKey ? kBackground : c, format)) << x << "," << y;
      }
  }
}

TEST(ImageCanvas, BlitsBlendSourcesWithAlphaAndMirrorWithNegativeSizes) {
  Frame source(2, 1, PixelFormat::Bgra32);
  source.put(0, 0, {255, 0, 0, 255});
  source.put(1, 0, {0, 0, 255, 128});
  Frame f(6, 2, PixelFormat::Bgr24, kBlack);
  CTQImageCanvas canvas(f.view);
  canvas.blit(source.view, {0, 0, 2, 1}, {0, 0, 2, 1});
  canvas.blit(source.view, {0, 0, 2, 1}, {6, 1, -2, 1});   // mirrored into x = 4..5
  canvas.blit(source.view, {-5, -5, 0, 0}, {0, 0, 6, 2});  // outside the source: nothing
  canvas.detach();
  EXPECT_EQ(f.rgb(0, 0), kRed);
  EXPECT_NEAR(f.rgb(1, 0).b, 128, 1);
  EXPECT_EQ(f.rgb(1, 0).r, 0);
  EXPECT_EQ(f.rgb(5, 1), kRed);
  EXPECT_NEAR(f.rgb(4, 1).b, 128, 1);
  EXPECT_EQ(f.countPainted(kBlack), 4);
}

TEST(ImageCanvas, BilinearStretchKeepsUniformColoursToTheEdges) {
  Frame source(4, 4, PixelFormat::Bgrx32, {200, 100, 50, 255});
  Frame f(30, 30, PixelFormat::Bgr24, kBlack);
  CTQImageCanvas canvas(f.view);
  canvas.blit(source.view, {0, 0, 4, 4}, {3, 3, 20, 20}, Filter::Bilinear);
  canvas.detach();
  EXPECT_EQ(f.rgb(3, 3), (Rgba8{200, 100, 50, 255}));
  EXPECT_EQ(f.rgb(22, 22), (Rgba8{200, 100, 50, 255}));
  EXPECT_EQ(f.paintedBox(kBlack), (RectI{3, 3, 23, 23}));
}

TEST(ImageCanvas, ViewsWithoutPixelsAreRefusedAndDrawNothing) {
  std::vector<uint8_t> memory(100, 7);
  const ImageView bad[] = {
      {nullptr, 4, 4, 16, PixelFormat::Bgra32},
      {memory.data(), 0, 4, 16, PixelFormat::Bgra32},
      {memory.data(), 4, 4, 8, PixelFormat::Bgra32},  // rows shorter than the width
      {memory.data(), 40000, 1, 40000, PixelFormat::Gray8},
  };
  for (const ImageView& v : bad) {
    CTQImageCanvas canvas;
    EXPECT_FALSE(canvas.attach(v));
    canvas.rectangle({0, 0, 4, 4}, nullptr, kWhite);
    canvas.drawText("x", FontSpec{}, kWhite, {0, 0});
    canvas.detach();
  }
  EXPECT_EQ(memory, std::vector<uint8_t>(100, 7));
}

TEST(ImageCanvas, AttachingAgainReusesTheCanvasAndLeavesUntouchedBuffersAlone) {
  Frame a(16, 16, PixelFormat::Bgr24, kBackground, 4);
  Frame b(16, 16, PixelFormat::Bgr24, kBackground, 4);
  const std::vector<uint8_t> before = a.memory;
  CTQImageCanvas canvas;
  ASSERT_TRUE(canvas.attach(a.view));
  ASSERT_TRUE(canvas.attach(b.view));  // nothing drawn into a
  canvas.rectangle({0, 0, 4, 4}, nullptr, kWhite);
  canvas.flush();
  EXPECT_EQ(b.countPainted(kBackground), 16);
  // Drawing after a flush starts from what the buffer holds then.
  b.put(10, 10, kRed);
  canvas.rectangle({8, 8, 2, 2}, nullptr, kWhite);
  canvas.setPixel(11, 10, kBlue);
  canvas.detach();
  EXPECT_EQ(a.memory, before);
  EXPECT_EQ(b.rgb(10, 10), kRed);
  EXPECT_EQ(b.rgb(11, 10), kBlue);
  EXPECT_EQ(b.countPainted(kBackground), 16 + 4 + 2);
  EXPECT_TRUE(b.paddingIntact());
}

}  // namespace image_canvas_test
}  // namespace tqc::draw
