#include "common/drawing/agg_target.h"

#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_ellipse.h>
#include <agg_path_storage.h>
#include <agg_trans_affine.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/drawing/image_canvas.h"
#include "common/drawing/test_frames.h"

namespace tqc::draw {
namespace {

using namespace test;

void addTriangle(CTQAggTarget::Rasterizer& r) {
  agg::path_storage path;
  path.move_to(5.3, 4.1);
  path.line_to(50.7, 12.2);
  path.line_to(20.4, 35.9);
  path.close_polygon();
  r.add_path(path);
}

// The same triangle through the AGG rasteriser and through the canvas covers the same
// pixels with nearly the same coverage, in every format.
TEST(AggTarget, CoverageMatchesTheCanvasInEveryFormat) {
  for (PixelFormat format : kAllFormats) {
    SCOPED_TRACE(int(format));
    Frame viaAgg(60, 40, format, kBlack, 2);
    Frame viaCanvas(60, 40, format, kBlack, 2);
    CTQAggTarget target(viaAgg.view);
    ASSERT_TRUE(target.valid());
    CTQAggTarget::Rasterizer rasterizer;
    addTriangle(rasterizer);
    target.render(rasterizer, kWhite);
    CTQImageCanvas canvas(viaCanvas.view);
    const PointD triangle[] = {{5.3, 4.1}, {50.7, 12.2}, {20.4, 35.9}};
    canvas.polygon(triangle, FillRule::NonZero, nullptr, kWhite);
    canvas.detach();
    // Edge pixels differ by the engines' sampling; the total coverage hardly at all.
    int painted = 0;
    double aggSum = 0, canvasSum = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) {
        ASSERT_NEAR(viaAgg.rgb(x, y).g, viaCanvas.rgb(x, y).g, 32) << x << "," << y;
        painted += viaAgg.rgb(x, y).g == 255;
        aggSum += viaAgg.rgb(x, y).g;
        canvasSum += viaCanvas.rgb(x, y).g;
      }
    EXPECT_GT(painted, 500);
    EXPECT_NEAR(aggSum, canvasSum, 0.01 * canvasSum);
    EXPECT_TRUE(viaAgg.paddingIntact());
  }
}

TEST(AggTarget, ColoursLandInEachFormatsByteOrder) {
  const Rgba8 orange = color::fromUnitRounded(1.0, 0.5, 0.0);  // green 128
  for (PixelFormat format : kAllFormats) {
    SCOPED_TRACE(int(format));
    Frame f(10, 10, format, kBlack);
    CTQAggTarget target(f.view);
    CTQAggTarget::Rasterizer rasterizer;
    agg::ellipse disc(5, 5, 4, 4);
    rasterizer.add_path(disc);
    target.render(rasterizer, orange);
    const Rgba8 want = format == PixelFormat::Gray8 ? Rgba8{151, 151, 151, 255} : Rgba8{255, 128, 0, 255};
    EXPECT_EQ(f.rgb(5, 5), want);
    // The rasteriser starts empty again: rendering once more draws nothing new.
    target.render(rasterizer, kBlue);
    EXPECT_EQ(f.rgb(5, 5), want);
  }
}

TEST(AggTarget, RowZeroOfABottomUpViewIsTheLastRowInMemory) {
  Frame f(8, 4, PixelFormat::Bgr24, kBlack, 0, true);
  CTQAggTarget target(f.view);
  CTQAggTarget::Rasterizer rasterizer;
  agg::ellipse disc(2, 0, 2, 2);
  rasterizer.add_path(disc);
  target.render(rasterizer, kWhite);
  EXPECT_GT(f.memory[3 * 8 * 3 + 2 * 3], 100);  // pixel (2, 0): the last row in memory
  EXPECT_EQ(f.memory[2 * 3], 0);                // the first row in memory is row 3
}

// A line from (0, 0) to (10, 0) of width 1, stroked and then turned a quarter about
// (5, 0): columns 4 and 5 are each half covered.
TEST(AggTarget, AQuarterTurnedStrokeHalfCoversTwoColumns) {
  Frame f(12, 14, PixelFormat::Bgra32, kBlack);
  CTQAggTarget target(f.view);
  CTQAggTarget::Rasterizer rasterizer;
  agg::path_storage path;
  path.move_to(0, 0);
  path.line_to(10, 0);
  agg::conv_stroke<agg::path_storage> stroke(path);
  stroke.width(1.0);
  agg::trans_affine turn = agg::trans_affine_rotation(agg::pi / 2) * agg::trans_affine_translation(5, 0);
  agg::conv_transform<agg::conv_stroke<agg::path_storage>> turned(stroke, turn);
  rasterizer.add_path(turned);
  target.render(rasterizer, kWhite);
  for (int y = 1; y < 9; ++y) {
    EXPECT_NEAR(f.rgb(4, y).r, 128, 2) << y;
    EXPECT_NEAR(f.rgb(5, y).r, 128, 2) << y;
    EXPECT_EQ(f.rgb(6, y), kBlack);
  }
}

// A band far wider than any fixed-point coordinate, clipped to the view first.
TEST(AggTarget, HugeCoordinatesAreClippedBeforeTheyAreConverted) {
  Frame f(16, 8, PixelFormat::Bgra32, kBlack);
  CTQAggTarget target(f.view);
  CTQAggTarget::Rasterizer rasterizer;
  rasterizer.clip_box(0, 0, 16, 8);
  agg::path_storage band;
  band.move_to(-1e12, 2);
  band.line_to(1e12, 2);
  band.line_to(1e12, 5);
  band.line_to(-1e12, 5);
  band.close_polygon();
  rasterizer.add_path(band);
  target.render(rasterizer, kWhite);
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(f.rgb(x, 1), kBlack) << x;
    EXPECT_EQ(f.rgb(x, 3), kWhite) << x;
    EXPECT_EQ(f.rgb(x, 5), kBlack) << x;
  }
}

TEST(AggTarget, ViewsWithoutPixelsDrawNothing) {
  CTQAggTarget target(ImageView{});
  EXPECT_FALSE(target.valid());
  CTQAggTarget::Rasterizer rasterizer;
  addTriangle(rasterizer);
  target.render(rasterizer, kWhite);
  EXPECT_FALSE(rasterizer.rewind_scanlines());  // emptied all the same
}

}  // namespace
}  // namespace tqc::draw
