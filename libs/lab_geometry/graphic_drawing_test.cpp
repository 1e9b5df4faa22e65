// Drawing of the graphic objects: pixel coverage in every format and quality,
// bottom-up and padded buffers, clipping, and the cases that draw nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "libs/lab_geometry/drawing_test_support.h"
#include "libs/lab_geometry/graphic_ellipse_2d.h"
#include "libs/lab_geometry/graphic_line_2d.h"
#include "libs/lab_geometry/graphic_point_2d.h"
#include "libs/lab_geometry/graphic_polygon_2d.h"
#include "libs/lab_geometry/graphic_polyline_2d.h"
#include "libs/lab_geometry/graphic_rectangle_2d.h"

namespace KRLibs {
namespace graphic_drawing_test {

using namespace test;
using std::numbers::pi;
using tqc::draw::RectI;

using Make = std::function<std::unique_ptr<CKRGraphicObject2D>()>;

template <typename Object>
std::unique_ptr<Object> Stroked(double width) {
  auto o = std::make_unique<Object>();
  o->Stroke().SetWidth(width);
  o->CKRGraphicObject2D::SetColor(1, 0, 0, 1);
  return o;
}

template <typename Object>
std::unique_ptr<Object> Filled(double width, bool filled = true) {
  auto o = Stroked<Object>(width);
  o->Fill().SetColor(0, 0, 1, 1);
  o->SetFilled(filled);
  return o;
}

template <typename Polyline, typename T>
void AddVertices(Polyline& p, std::initializer_list<std::pair<T, T>> vertices) {
  for (auto [x, y] : vertices) p.AddVertex({x, y});
  p.SetNumberOfVertices(static_cast<int>(vertices.size()));
}

struct DrawCase {
  const char* name;
  int width, height;
  Make make;
  std::vector<Layer> high;    // quality 0
  std::vector<Layer> canvas;  // qualities 1 and 2
};

const std::vector<Layer> kNothing;

std::vector<DrawCase> DrawCases() {
  const std::vector<tqc::draw::PointD> triangle{{4, 4}, {28, 4}, {4, 28}};
  return {
      {"int point: a disc of radius w about it; a circle whose box starts at it", 32, 32,
       [] {
         auto p = Stroked<CKRGraphicPoint2D<int>>(4);
         p->SetVertex(1, 10, 20);
         return p;
       },
       {{Disc(10, 20, 4), kStroke}},
       {{Disc(11, 21, 3), kStroke}}},
      {"double point, relative to the buffer", 32, 32,
       [] {
         auto p = Stroked<CKRGraphicPoint2D<double>>(4);
         p->SetVertex(1, 10.0 / 32, 20.0 / 32);
         return p;
       },
       {{Disc(10, 20, 4), kStroke}},
       {{Disc(11, 21, 3), kStroke}}},
      {"int line", 32, 32,
       [] {
         auto l = Stroked<CKRGraphicLine2D<int>>(4);
         l->SetLine(6, 16, 26, 16);
         return l;
       },
       {{Box(6, 14, 26, 18), kStroke}},
       {{Box(6, 14, 26, 18), kStroke}}},
      {"int line turned about its midpoint (high) or about the origin, off the buffer", 32, 32,
       [] {
         auto l = Stroked<CKRGraphicLine2D<int>>(4);
         l->SetLine(6, 16, 26, 16);
         l->Rotate(pi / 2);
         return l;
       },
       {{Box(14, 6, 18, 26), kStroke}},
       kNothing},
      {"double line, pen scaled by the mean size", 32, 32,
       [] {
         auto l = Stroked<CKRGraphicLine2D<double>>(2);
         l->SetLine(0.25, 0.25, 0.75, 0.25);
         return l;
       },
       {{Box(8, 7, 24, 9), kStroke}},
       {{Box(8, 7, 24, 9), kStroke}}},
      {"int polyline with a mitred corner", 32, 32,
       [] {
         auto p = Stroked<CKRGraphicPolyline2D<int>>(2);
         AddVertices<CKRGraphicPolyline2D<int>, int>(*p, {{4, 4}, {28, 4}, {28, 28}});
         return p;
       },
       {{Union(Box(4, 3, 29, 5), Box(27, 3, 29, 28)), kStroke}},
       {{Union(Box(4, 3, 29, 5), Box(27, 3, 29, 28)), kStroke}}},
      {"double polyline", 32, 32,
       [] {
         auto p = Stroked<CKRGraphicPolyline2D<double>>(2);
         AddVertices<CKRGraphicPolyline2D<double>, double>(*p, {{4 / 32.0, 4 / 32.0}, {28 / 32.0, 4 / 32.0},
                                                               {28 / 32.0, 28 / 32.0}});
         return p;
       },
       {{Union(Box(4, 3, 29, 5), Box(27, 3, 29, 28)), kStroke}},
       {{Union(Box(4, 3, 29, 5), Box(27, 3, 29, 28)), kStroke}}},
      {"filled int rectangle: the fill over the outline's inner half", 32, 32,
       [] {
         auto r = Filled<CKRGraphicRectangle2D<int>>(2);
         r->SetCorners(4, 6, 26, 22);
         return r;
       },
       {{Box(3, 5, 27, 23), kStroke}, {Box(4, 6, 26, 22), kFill}},
       {{Box(3, 5, 27, 23), kStroke}, {Box(4, 6, 26, 22), kFill}}},
      {"unfilled int rectangle", 32, 32,
       [] {
         auto r = Filled<CKRGraphicRectangle2D<int>>(2, false);
         r->SetCorners(4, 6, 26, 22);
         return r;
       },
       {{Box(3, 5, 27, 23), kStroke}, {Box(5, 7, 25, 21), kBackground}},
       {{Box(3, 5, 27, 23), kStroke}, {Box(5, 7, 25, 21), kBackground}}},
      {"filled double rectangle", 32, 32,
       [] {
         auto r = Filled<CKRGraphicRectangle2D<double>>(2);
         r->SetCorners(4 / 32.0, 6 / 32.0, 26 / 32.0, 22 / 32.0);
         return r;
       },
       {{Box(3, 5, 27, 23), kStroke}, {Box(4, 6, 26, 22), kFill}},
       {{Box(3, 5, 27, 23), kStroke}, {Box(4, 6, 26, 22), kFill}}},
      {"filled int ellipse: interior radii 18 and 8", 100, 100,
       [] {
         auto e = Filled<CKRGraphicEllipse2D<int>>(4);
         e->SetCentre(50, 50);
         e->SetRX(20);
         e->SetRY(10);
         return e;
       },
       {{Ellipse(50, 50, 22, 12), kStroke}, {Ellipse(50, 50, 18, 8), kFill}},
       {{Ellipse(50, 50, 22, 12), kStroke}, {Ellipse(50, 50, 18, 8), kFill}}},
      {"thin int ellipse under a wider pen: the whole ellipse grown by half the pen", 32, 32,
       [] {
         auto e = Filled<CKRGraphicEllipse2D<int>>(4, false);
         e->SetCentre(16, 16);
         e->SetRX(6);
         e->SetRY(1);
         return e;
       },
       {{Ellipse(16, 16, 8, 3), kStroke}},
       {{Ellipse(16, 16, 8, 3), kStroke}}},
      {"filled int ellipse without outline: interior radii 20 and 10", 100, 100,
       [] {
         auto e = Filled<CKRGraphicEllipse2D<int>>(0);
         e->SetCentre(50, 50);
         e->SetRX(20);
         e->SetRY(10);
         return e;
       },
       {{Ellipse(50, 50, 20, 10), kFill}},
       {{Ellipse(50, 50, 20, 10), kFill}}},
      {"filled double ellipse in a buffer that is not square", 40, 30,
       [] {
         auto e = Filled<CKRGraphicEllipse2D<double>>(2);
         e->SetCentre(0.5, 0.5);
         e->SetRX(0.25);  // 10 pixels
         e->SetRY(0.2);   // 6 pixels
         return e;
       },
       {{Ellipse(20, 15, 11, 7), kStroke}, {Ellipse(20, 15, 9, 5), kFill}},
       {{Ellipse(20, 15, 11, 7), kStroke}, {Ellipse(20, 15, 9, 5), kFill}}},
      {"filled int polygon", 32, 32,
       [] {
         auto p = Filled<CKRGraphicPolygon2D<int>>(2);
         AddVertices<CKRGraphicPolygon2D<int>, int>(*p, {{4, 4}, {28, 4}, {4, 28}});
         return p;
       },
       {{ConvexPolygon(triangle, 1), kStroke}, {ConvexPolygon(triangle), kFill}},
       {{ConvexPolygon(triangle, 1), kStroke}, {ConvexPolygon(triangle), kFill}}},
      {"filled double polygon, pen scaled by the mean size", 32, 32,
       [] {
         auto p = Filled<CKRGraphicPolygon2D<double>>(2);
         AddVertices<CKRGraphicPolygon2D<double>, double>(*p, {{4 / 32.0, 4 / 32.0}, {28 / 32.0, 4 / 32.0},
                                                              {4 / 32.0, 28 / 32.0}});
         return p;
       },
       {{ConvexPolygon(triangle, 1), kStroke}, {ConvexPolygon(triangle), kFill}},
       {{ConvexPolygon(triangle, 1), kStroke}, {ConvexPolygon(triangle), kFill}}},
  };
}

// Every case in every quality and every format it draws in, into top-down, padded
// and bottom-up buffers: the expected pixels, the same picture in every format,
// nothing written into the padding.
TEST(GraphicDrawing, CoverageInEveryFormatAndQuality) {
  for (const DrawCase& c : DrawCases()) {
    SCOPED_TRACE(c.name);
    const auto object = c.make();
    for (unsigned quality : {0u, 1u, 2u}) {
      SCOPED_TRACE("quality " + std::to_string(quality));
      const std::vector<Layer>& layers = quality == 0 ? c.high : c.canvas;
      std::vector<bool> first;
      for (unsigned code : CodesOf(quality)) {
        SCOPED_TRACE("format " + std::to_string(code));
        const PixelFormat format = FormatOf(code);
        Frame plain(c.width, c.height, format, kBackground);
        DrawInto(plain, *object, code, quality);
        EXPECT_EQ(CheckPicture(plain, layers, quality != 0), 0);
        for (bool bottomUp : {false, true}) {
          Frame other(c.width, c.height, format, kBackground, 3, bottomUp);
          DrawInto(other, *object, code, quality);
          EXPECT_TRUE(other.paddingIntact());
          int differ = 0;
          for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) differ += other.rgb(x, y) != plain.rgb(x, y);
          EXPECT_EQ(differ, 0) << (bottomUp ? "bottom-up" : "padded");
        }
        if (format == PixelFormat::Gray8) continue;
        const std::vector<bool> mask = plain.painted(kBackground);
        if (first.empty())
          first = mask;
        else
          EXPECT_EQ(mask, first);
      }
    }
  }
}

// An int line from (0, 0) to (10, 0) turned a quarter: high quality turns it
// about its midpoint (5, 0), half covering columns 4 and 5; the canvas about the
// buffer's origin, along column 0.
TEST(GraphicDrawing, AQuarterTurnedLineTurnsAboutItsMidpointOrTheOrigin) {
  CKRGraphicLine2D<int> line;
  line.SetColor(1, 1, 1, 1);
  line.SetLine(0, 0, 10, 0);
  line.SetTransformationMatrix({0, 1, -1, 0, 0, 0});
  Frame high(16, 16, PixelFormat::Bgr24, kBackground);
  DrawInto(high, line, 1, 0);
  for (int y = 0; y < 4; ++y) {
    EXPECT_NEAR(high.rgb(4, y).r, 128, 2) << y;
    EXPECT_NEAR(high.rgb(5, y).r, 128, 2) << y;
    EXPECT_EQ(high.rgb(3, y), kBackground);
    EXPECT_EQ(high.rgb(6, y), kBackground);
  }
  EXPECT_EQ(high.paintedBox(kBackground), (RectI{4, 0, 6, 5}));
  for (unsigned quality : {1u, 2u}) {
    Frame canvas(16, 16, PixelFormat::Bgr24, kBackground);
    DrawInto(canvas, line, 1, quality);
    for (int y = 1; y < 10; ++y) EXPECT_EQ(canvas.rgb(0, y).r, 255) << y;
    EXPECT_EQ(canvas.paintedBox(kBackground).right, 1);
  }
}

TEST(GraphicDrawing, APointsCircleInMediumQualityHasItsBoxAtThePoint) {
  CKRGraphicPoint2D<int> point;
  point.SetColor(1, 1, 1, 1);
  point.SetWidth(4);
  point.SetVertex(1, 10, 20);
  Frame medium(32, 32, PixelFormat::Bgra32, kBackground);
  DrawInto(medium, point, 0, 1);
  // The circle of the box (10, 20)-(12, 22) stroked 4 wide: a disc of radius 3 about (11, 21).
  EXPECT_EQ(medium.paintedBox(kBackground), (RectI{8, 18, 15, 25}));
  // High quality: a disc of radius 4 about (10, 20); the polygon that approximates
  // it reaches a little beyond, into pixels it hardly covers.
  Frame high(32, 32, PixelFormat::Gray8, kBackground);
  DrawInto(high, point, 2, 0);
  RectI mostlyCovered{32, 32, 0, 0};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (high.rgb(x, y).r > 64)
        mostlyCovered = {std::min(mostlyCovered.left, x), std::min(mostlyCovered.top, y),
                         std::max(mostlyCovered.right, x + 1), std::max(mostlyCovered.bottom, y + 1)};
  EXPECT_EQ(mostlyCovered, (RectI{6, 16, 14, 24}));
  EXPECT_EQ(high.rgb(5, 20).r + high.rgb(14, 20).r + high.rgb(10, 15).r + high.rgb(10, 24).r < 4 * 40, true);
}

// A quarter turn moves a rectangle about its centre in high quality and about the
// buffer's origin on the canvas.
TEST(GraphicDrawing, AQuarterTurnedRectangleTurnsAboutItsCentreOrTheOrigin) {
  auto r = Filled<CKRGraphicRectangle2D<int>>(0);
  r->SetCorners(8, 20, 24, 28);  // centre (16, 24)
  r->SetTransformationMatrix({0, 1, -1, 0, 40, 0});
  Frame high(64, 64, PixelFormat::Bgra32, kBackground);
  DrawInto(high, *r, 0, 0);
  // (x, y) -> (-(y - 24) + 40 + 16, (x - 16) + 24): x 52..60, y 16..32.
  EXPECT_EQ(CheckPicture(high, {{Box(52, 16, 60, 32), kFill}}, false), 0);
  Frame medium(64, 64, PixelFormat::Bgra32, kBackground);
  DrawInto(medium, *r, 0, 1);
  // (x, y) -> (-y + 40, x): x 12..20, y 8..24.
  EXPECT_EQ(CheckPicture(medium, {{Box(12, 8, 20, 24), kFill}}, true), 0);
}

// The canvas outlines an int polygon through its vertices clamped into the buffer,
// and fills it through the vertices as they are.
TEST(GraphicDrawing, ThePolygonOutlineIsClampedOnTheCanvasOnly) {
  auto p = Filled<CKRGraphicPolygon2D<int>>(2, false);
  AddVertices<CKRGraphicPolygon2D<int>, int>(*p, {{-10, 5}, {20, 5}, {20, 25}});
  Frame medium(32, 32, PixelFormat::Bgr24, kBackground);
  DrawInto(medium, *p, 1, 1);
  EXPECT_EQ(medium.rgb(10, 15), kStroke);  // on the edge (20, 25)-(0, 5)
  EXPECT_EQ(medium.rgb(10, 18), kBackground);
  Frame high(32, 32, PixelFormat::Bgr24, kBackground);
  DrawInto(high, *p, 1, 0);
  EXPECT_EQ(high.rgb(10, 15), kBackground);
  EXPECT_EQ(high.rgb(10, 18), kStroke);  // on the edge (20, 25)-(-10, 5)

  p->SetFilled(true);
  for (unsigned quality : {0u, 1u, 2u}) {
    Frame f(32, 32, PixelFormat::Bgr24, kBackground);
    DrawInto(f, *p, 1, quality);
    EXPECT_EQ(f.rgb(1, 10), kFill) << quality;  // inside the unclamped interior only
  }
}

// The interior is filled by the even-odd rule in every quality: the middle of a
// five-pointed star stays empty.
TEST(GraphicDrawing, PolygonsFillEvenOdd) {
  auto star = Filled<CKRGraphicPolygon2D<double>>(0);
  for (int i = 0; i < 5; ++i) {
    const double a = -pi / 2 + i * 4 * pi / 5;
    star->AddVertex({0.5 + 0.45 * std::cos(a), 0.5 + 0.45 * std::sin(a)});
  }
  star->SetNumberOfVertices(5);
  for (unsigned quality : {0u, 1u, 2u}) {
    Frame f(40, 40, PixelFormat::Bgra32, kBackground);
    DrawInto(f, *star, 0, quality);
    EXPECT_EQ(f.rgb(20, 20), kBackground) << quality;
    EXPECT_EQ(f.rgb(20, 6), kFill) << quality;  // the upper point
  }
}

// A double line's pen is w / ((W + H) / 2) in relative units, scaled like the
// line: 2 / 56 x 48 pixels thick across a horizontal line in a 64 x 48 buffer, and
// 2 / 56 x 64 across a vertical one.
TEST(GraphicDrawing, ADoubleLinesPenScalesWithTheBuffer) {
  CKRGraphicLine2D<double> across, down;
  for (CKRGraphicLine2D<double>* l : {&across, &down}) {
    l->SetColor(1, 1, 1, 1);
    l->SetWidth(2);
  }
  across.SetLine(0.1, 0.5, 0.9, 0.5);
  down.SetLine(0.5, 0.1, 0.5, 0.9);
  for (unsigned quality : {0u, 1u}) {
    Frame f(64, 48, PixelFormat::Bgra32, kBackground), g(64, 48, PixelFormat::Bgra32, kBackground);
    DrawInto(f, across, 0, quality);
    DrawInto(g, down, 0, quality);
    const double expected = quality == 0 ? 2.0 : 2.0 / 56 * 48;  // high quality strokes w pixels about the midpoint
    EXPECT_NEAR(ColumnCoverage(f, 20, 0, 48), expected, 0.05) << quality;
    EXPECT_NEAR(RowCoverage(g, 20, 0, 64), quality == 0 ? 2.0 : 2.0 / 56 * 64, 0.05) << quality;
  }
}

// Double objects are scaled by the width argument, whatever the padding of the rows.
TEST(GraphicDrawing, PaddedRowsDoNotWidenDoubleObjects) {
  CKRGraphicEllipse2D<double> e;
  e.Stroke().SetRed(1);
  e.SetCentre(0.5, 0.5);
  e.SetRX(0.25);
  e.SetRY(0.25);
  for (unsigned quality : {0u, 1u, 2u}) {
    Frame plain(32, 32, PixelFormat::Bgr24, kBackground), padded(32, 32, PixelFormat::Bgr24, kBackground, 64);
    DrawInto(plain, e, 1, quality);
    DrawInto(padded, e, 1, quality);
    EXPECT_EQ(padded.painted(kBackground), plain.painted(kBackground)) << quality;
    EXPECT_TRUE(padded.paddingIntact());
  }
}

// Row 0 of a bottom-up buffer is the last row in memory; 24-bit rows of a width
// that is no multiple of 4 bytes draw as well.
TEST(GraphicDrawing, BottomUpAndOddStrides) {
  CKRGraphicPoint2D<int> point;
  point.SetColor(1, 1, 1, 1);
  point.SetWidth(2);
  point.SetVertex(1, 3, 0);
  for (unsigned quality : {0u, 1u, 2u}) {
    Frame f(7, 5, PixelFormat::Bgr24, kBackground, 0, true);  // stride -21
    DrawInto(f, point, 1, quality);
    const uint8_t* lastRow = f.memory.data() + 4 * 21;
    EXPECT_GT(lastRow[3 * 3], 0) << quality;
    EXPECT_EQ(f.memory[3 * 3], 0) << quality;  // the first row in memory is row 4
  }
}

// Shapes partly or wholly outside the buffer, and coordinates far beyond it, draw
// what falls inside and nothing else.
TEST(GraphicDrawing, ClippingAndFarCoordinates) {
  auto e = Filled<CKRGraphicEllipse2D<int>>(2);
  e->SetRX(20);
  e->SetRY(20);  // centred at (0, 0)
  auto wide = Stroked<CKRGraphicLine2D<int>>(3);
  wide->SetLine(INT_MIN, 10, INT_MAX, 10);
  auto huge = Filled<CKRGraphicEllipse2D<double>>(1);
  huge->SetRX(1e20);
  huge->SetRY(1e20);
  auto nan = Filled<CKRGraphicRectangle2D<double>>(1);
  nan->SetCorners(0.1, 0.1, 0.9, 0.9);
  nan->Scale(std::nan(""), 1);
  auto inf = Stroked<CKRGraphicPolyline2D<double>>(1);
  AddVertices<CKRGraphicPolyline2D<double>, double>(*inf, {{0, 0}, {INFINITY, 1}, {0.5, 0.5}});
  for (unsigned quality : {0u, 1u, 2u}) {
    SCOPED_TRACE(quality);
    Frame f(32, 32, PixelFormat::Bgra32, kBackground, 8);
    DrawInto(f, *e, 0, quality);
    EXPECT_TRUE(f.paddingIntact());
    EXPECT_EQ(CheckPicture(f, {{Disc(0, 0, 21), kStroke}, {Disc(0, 0, 19), kFill}}, quality != 0), 0);

    Frame g(32, 32, PixelFormat::Bgr24, kBackground, 1);
    DrawInto(g, *wide, 1, quality);
    EXPECT_TRUE(g.paddingIntact());
    if (quality == 0) {
      EXPECT_EQ(CheckPicture(g, {{Box(-1, 8.5, 33, 11.5), kStroke}}, false), 0);
    }

    const auto start = std::chrono::steady_clock::now();
    for (const CKRGraphicObject2D* o : std::initializer_list<const CKRGraphicObject2D*>{huge.get(), nan.get(), inf.get()}) {
      Frame h(32, 32, PixelFormat::Bgra32, kBackground, 4);
      DrawInto(h, *o, 0, quality);
      EXPECT_TRUE(h.paddingIntact());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
}

TEST(GraphicDrawing, WhatDrawsNothing) {
  auto shape = Filled<CKRGraphicRectangle2D<int>>(2);
  shape->SetCorners(2, 2, 10, 10);
  auto unfilledWithoutOutline = Filled<CKRGraphicRectangle2D<int>>(0, false);
  unfilledWithoutOutline->SetCorners(2, 2, 10, 10);
  auto outlineOnly = Stroked<CKRGraphicLine2D<int>>(2);
  outlineOnly->SetLine(2, 2, 10, 10);
  auto onePoint = Stroked<CKRGraphicPolyline2D<int>>(2);
  AddVertices<CKRGraphicPolyline2D<int>, int>(*onePoint, {{5, 5}});
  auto empty = Filled<CKRGraphicPolygon2D<int>>(2);
  auto noVertex = Stroked<CKRGraphicPolyline2D<double>>(2);
  auto dot = Stroked<CKRGraphicLine2D<int>>(2);
  dot->SetLine(5, 5, 5, 5);

  const struct {
    const char* what;
    const CKRGraphicObject2D& object;
    unsigned format, quality;
    bool draws;
  } cases[] = {
      {"quality 3", *shape, 0, 3, false},
      {"medium quality, format 5", *shape, 5, 1, false},
      {"medium quality, grey shape", *shape, 2, 1, false},
      {"low quality, grey line", *outlineOnly, 2, 2, false},
      {"high quality, format 5 draws as grey", *shape, 5, 0, true},
      {"unfilled and no outline", *unfilledWithoutOutline, 0, 0, false},
      {"a polyline with one vertex, high", *onePoint, 0, 0, false},
      {"a polyline with one vertex, medium", *onePoint, 0, 1, false},
      {"a polygon without vertices", *empty, 0, 0, false},
      {"a polygon without vertices, medium", *empty, 0, 1, false},
      {"a line whose ends coincide, high", *dot, 0, 0, false},
      {"a polyline without vertices, high", *noVertex, 0, 0, false},
      {"a polyline without vertices, low", *noVertex, 0, 2, false},
  };
  for (const auto& c : cases) {
    Frame f(16, 16, c.format == 5 || c.format == 2 ? PixelFormat::Gray8 : PixelFormat::Bgra32, kBackground);
    DrawInto(f, c.object, c.format, c.quality);
    EXPECT_EQ(f.countPainted(kBackground) > 0, c.draws) << c.what;
  }

  // Buffers that cannot be drawn into.
  Frame f(16, 16, PixelFormat::Bgra32, kBackground);
  for (unsigned quality : {0u, 1u}) {
    shape->Draw(nullptr, 16, 16, 64, 0, quality);
    shape->Draw(f.memory.data(), 0, 16, 64, 0, quality);
    shape->Draw(f.memory.data(), 16, -1, 64, 0, quality);
    shape->Draw(f.memory.data(), 16, 16, 63, 0, quality);   // rows shorter than 16 pixels
    shape->Draw(f.memory.data(), 16, 16, -63, 0, quality);
  }
  EXPECT_EQ(f.countPainted(kBackground), 0);
}

TEST(GraphicDrawing, AShapeWithoutOutlineStillFills) {
  auto r = Filled<CKRGraphicRectangle2D<int>>(0);
  r->SetCorners(2, 2, 10, 10);
  for (unsigned quality : {0u, 1u, 2u}) {
    Frame f(16, 16, PixelFormat::Bgra32, kBackground);
    DrawInto(f, *r, 0, quality);
    EXPECT_EQ(CheckPicture(f, {{Box(2, 2, 10, 10), kFill}}, quality != 0), 0) << quality;
  }
}

// Red and blue come out in each format's byte order; the canvas truncates the
// channels, the rasteriser rounds them; the object's colours stay as they were.
TEST(GraphicDrawing, ColoursInEachByteOrder) {
  auto r = Filled<CKRGraphicRectangle2D<int>>(0);
  r->SetCorners(0, 0, 16, 16);
  r->Fill().SetColor(1, 0.5, 0, 1);
  for (unsigned quality : {0u, 1u}) {
    const uint8_t green = quality == 0 ? 128 : 127;
    Frame bgr(16, 16, PixelFormat::Bgr24, kBackground), rgb(16, 16, PixelFormat::Rgb24, kBackground);
    Frame bgra(16, 16, PixelFormat::Bgra32, kBackground), rgba(16, 16, PixelFormat::Rgba32, kBackground);
    DrawInto(bgr, *r, 1, quality);
    DrawInto(rgb, *r, 3, quality);
    DrawInto(bgra, *r, 0, quality);
    DrawInto(rgba, *r, 4, quality);
    const auto bytes = [](const Frame& f, int n) { return std::vector<uint8_t>(f.view.pixel(5, 5), f.view.pixel(5, 5) + n); };
    EXPECT_EQ(bytes(bgr, 3), std::vector<uint8_t>({0, green, 255}));
    EXPECT_EQ(bytes(rgb, 3), std::vector<uint8_t>({255, green, 0}));
    EXPECT_EQ(bytes(bgra, 4), std::vector<uint8_t>({0, green, 255, 255}));
    EXPECT_EQ(bytes(rgba, 4), std::vector<uint8_t>({255, green, 0, 255}));
  }
  EXPECT_EQ(r->Fill().GetRed(), 1);
  EXPECT_EQ(r->Fill().GetBlue(), 0);
  // Grey in high quality: (0.299 + 0.587 x 0.5) x 255 + 0.5, truncated.
  Frame grey(16, 16, PixelFormat::Gray8, kBackground);
  DrawInto(grey, *r, 2, 0);
  EXPECT_EQ(*grey.view.pixel(5, 5), 151);
  // Channels beyond 0..1 count as 0 or 1; translucent colours blend.
  r->Fill().SetColor(7, -3, std::nan(""), 0.5);
  Frame beyond(16, 16, PixelFormat::Bgr24, kBackground);
  DrawInto(beyond, *r, 1, 1);
  EXPECT_NEAR(beyond.rgb(5, 5).r, 127, 1);
  EXPECT_EQ(beyond.rgb(5, 5).g, 0);
  EXPECT_EQ(beyond.rgb(5, 5).b, 0);
}

}  // namespace graphic_drawing_test
}  // namespace KRLibs
