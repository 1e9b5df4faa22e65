// Foreground models, pyramids and optical flow.

#include "common/primitives/vision.h"
#include "common/primitives/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>

namespace prim {
namespace motion_test {

using test::Buf;

// A frame of `cn` channels: background colour everywhere, a square of the
// object colour at (ox, oy).
void scene(Buf<u8>& f, int ox, int oy, int side, const u8* bg, const u8* obj) {
  for (int y = 0; y < f.height(); ++y)
    for (int x = 0; x < f.width(); ++x) {
      const bool in = x >= ox && x < ox + side && y >= oy && y < oy + side;
      for (int c = 0; c < f.channels(); ++c) f.at(x, y, c) = in ? obj[c] : bg[c];
    }
}

int count_fg(const Buf<u8>& m) {
  int n = 0;
  for (int y = 0; y < m.height(); ++y)
    for (int x = 0; x < m.width(); ++x) n += m.at(x, y) != 0;
  return n;
}

TEST(PrimForeground, HistogramModelFindsMovingSquare) {
  const u8 bg[3] = {40, 90, 160}, obj[3] = {220, 30, 10};
  for (Ch layout : {Ch::C1, Ch::C3}) {
    const int cn = stride_of(layout);
    Buf<u8> frame(24, 16, cn), mask(24, 16, 1), back(24, 16, cn);
    scene(frame, 0, 0, 0, bg, obj);
    std::unique_ptr<ForegroundHistogram> model;
    ASSERT_EQ(ForegroundHistogram::create(layout, frame.cview(), {24, 16}, {}, &model), Status::Ok);
    for (int t = 0; t < 5; ++t) {
      scene(frame, 2 + 4 * t, 5, 4, bg, obj);
      ASSERT_EQ(model->classify(frame.cview(), mask.view(), {24, 16}), Status::Ok);
      ASSERT_EQ(model->update(frame.cview(), mask.cview(), back.view(), {24, 16}), Status::Ok);
      // the square is foreground, the rest background; the background image stays the scene's
      EXPECT_EQ(count_fg(mask), 16) << cn << " " << t;
      EXPECT_EQ(mask.at(2 + 4 * t, 5), 255);
      EXPECT_EQ(back.at(2 + 4 * t, 5, cn - 1), bg[cn - 1]);
      EXPECT_TRUE(mask.guards_intact() && back.guards_intact());
    }
    // a square that stays becomes background
    for (int t = 0; t < 8; ++t) {
      ASSERT_EQ(model->classify(frame.cview(), mask.view(), {24, 16}), Status::Ok);
      ASSERT_EQ(model->update(frame.cview(), mask.cview(), back.view(), {24, 16}), Status::Ok);
    }
    EXPECT_EQ(count_fg(mask), 0) << cn;
    EXPECT_EQ(model->classify(frame.cview(), mask.view(), {23, 16}), Status::SizeErr);
  }
}

// Long runs: the frequencies keep their scale over hundreds of frames at the
// fastest rates, and a still, noisy background stays background while a
// square that arrives is foreground and one that stays becomes background.
TEST(PrimForeground, HistogramModelOverLongNoisyRuns) {
  const u8 bg[1] = {100}, obj[1] = {220};
  for (f32 rate : {0.5f, 0.9f}) {
    Buf<u8> frame(16, 12, 1), mask(16, 12, 1), back(16, 12, 1);
    scene(frame, 0, 0, 0, bg, obj);
    HistogramModelParams p;
    p.upd_bg_change = rate;
    std::unique_ptr<ForegroundHistogram> model;
    ASSERT_EQ(ForegroundHistogram::create(Ch::C1, frame.cview(), {16, 12}, p, &model), Status::Ok);
    std::uint32_t noise = 7;
    const auto step = [&](int side) {
      scene(frame, 4, 4, side, bg, obj);
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
          noise = noise * 1664525u + 1013904223u;
          frame.at(x, y) = u8(frame.at(x, y) + int(noise >> 29) - 4);  // -4 .. 3
        }
      ASSERT_EQ(model->classify(frame.cview(), mask.view(), {16, 12}), Status::Ok);
      ASSERT_EQ(model->update(frame.cview(), mask.cview(), back.view(), {16, 12}), Status::Ok);
    };
    for (int t = 0; t < 600; ++t) step(0);
    EXPECT_EQ(count_fg(mask), 0) << rate;
    step(4);
    EXPECT_EQ(count_fg(mask), 16) << rate;
    for (int t = 0; t < 20; ++t) step(4);
    EXPECT_EQ(count_fg(mask), 0) << rate;
  }
}

// The masks and backgrounds of a noisy sequence with a square and a shadow
// that move,
// frame after frame, on the thread count given.
std::vector<u8> histogram_run(Ch layout, int threads, const HistogramModelParams& p) {
  constexpr int kW = 61, kH = 150, kFrames = 40;
  const int cn = stride_of(layout);
  set_num_threads(threads);
  Buf<u8> frame(kW, kH, cn), mask(kW, kH, 1), back(kW, kH, cn);
  const u8 bg[3] = {90, 120, 60}, obj[3] = {230, 20, 200};
  std::uint32_t noise = 11;
  std::vector<u8> out;
  std::unique_ptr<ForegroundHistogram> model;
  for (int t = 0; t < kFrames; ++t) {
    scene(frame, t % kW, 2 * t % kH, 9, bg, obj);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        for (int c = 0; c < cn; ++c) {
          noise = noise * 1664525u + 1013904223u;
          u8& v = frame.at(x, y, c);
          if ((x - 3 * t % kW + kW) % kW < 6) v = u8(v * 7 / 10);  // a shadow that moves
          v = u8(v + int(noise >> 28) - 8);                        // -8 .. 7
        }
    if (t == 0) {
      EXPECT_EQ(ForegroundHistogram::create(layout, frame.cview(), {kW, kH}, p, &model), Status::Ok);
      continue;
    }
    EXPECT_EQ(model->classify(frame.cview(), mask.view(), {kW, kH}), Status::Ok);
    EXPECT_EQ(model->update(frame.cview(), mask.cview(), back.view(), {kW, kH}), Status::Ok);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        out.push_back(mask.at(x, y));
        for (int c = 0; c < cn; ++c) out.push_back(back.at(x, y, c));
      }
  }
  EXPECT_TRUE(mask.guards_intact() && back.guards_intact());
  set_num_threads(1);
  return out;
}

// Bands of rows on several threads classify and learn as one thread does;
// shadows, a table of one entry and the replacing rate of 1 included.
TEST(PrimForeground, HistogramModelOnSeveralThreadsIsThatOfOne) {
  HistogramModelParams shadows, single, replacing;
  shadows.shadow_bg = 1;
  shadows.num_frame = 3;
  single.value_all = single.change_all = 1;
  replacing.upd_bg_change = 1;
  for (const HistogramModelParams& p : {HistogramModelParams{}, shadows, single, replacing})
    for (Ch layout : {Ch::C1, Ch::C3}) {
      const std::vector<u8> one = histogram_run(layout, 1, p);
      EXPECT_EQ(histogram_run(layout, 4, p), one) << stride_of(layout) << " channels";
    }
}

TEST(PrimForeground, HistogramShadowsAreBackgroundWhenAsked) {
  const u8 bg[3] = {100, 150, 200}, dark[3] = {70, 105, 140};  // 0.7 x the background
  for (int shadow : {0, 1}) {
    Buf<u8> frame(8, 8, 3), mask(8, 8, 1), back(8, 8, 3);
    scene(frame, 0, 0, 0, bg, dark);
    HistogramModelParams p;
    p.shadow_bg = shadow;
    p.num_frame = 0;
    std::unique_ptr<ForegroundHistogram> model;
    ASSERT_EQ(ForegroundHistogram::create(Ch::C3, frame.cview(), {8, 8}, p, &model), Status::Ok);
    scene(frame, 2, 2, 3, bg, dark);
    ASSERT_EQ(model->classify(frame.cview(), mask.view(), {8, 8}), Status::Ok);
    EXPECT_EQ(count_fg(mask), shadow ? 0 : 9);
  }
}

TEST(PrimForeground, ModelsRefuseBadArguments) {
  Buf<u8> frame(4, 4, 4);
  std::unique_ptr<ForegroundHistogram> h;
  std::unique_ptr<ForegroundGaussian> g;
  EXPECT_EQ(ForegroundHistogram::create(Ch::C4, frame.cview(), {4, 4}, {}, &h), Status::ChannelErr);
  HistogramModelParams hp;
  hp.value_quant = 1;
  EXPECT_EQ(ForegroundHistogram::create(Ch::C1, frame.cview(), {4, 4}, hp, &h), Status::RangeErr);
  GaussianModelParams gp;
  gp.num_gauss = 0;
  EXPECT_EQ(ForegroundGaussian::create(Ch::C1, frame.cview(), {4, 4}, gp, &g), Status::RangeErr);
  EXPECT_EQ(ForegroundGaussian::create(Ch::AC4, frame.cview(), {4, 4}, {}, &g), Status::ChannelErr);
  EXPECT_EQ(ForegroundGaussian::create(Ch::C1, frame.cview(), {0, 4}, {}, &g), Status::SizeErr);
}

TEST(PrimForeground, GaussianModelFindsMovingSquare) {
  const u8 bg[3] = {40, 90, 160}, obj[3] = {220, 30, 10};
  for (Ch layout : {Ch::C1, Ch::C3}) {
    const int cn = stride_of(layout);
    Buf<u8> frame(24, 16, cn), mask(24, 16, 1), back(24, 16, cn);
    scene(frame, 0, 0, 0, bg, obj);
    std::unique_ptr<ForegroundGaussian> model;
    ASSERT_EQ(ForegroundGaussian::create(layout, frame.cview(), {24, 16}, {}, &model), Status::Ok);
    for (int t = 0; t < 5; ++t) {
      scene(frame, 2 + 4 * t, 5, 4, bg, obj);
      ASSERT_EQ(model->process(frame.cview(), back.view(), mask.view(), {24, 16}), Status::Ok);
      EXPECT_EQ(count_fg(mask), 16) << cn << " " << t;
      EXPECT_EQ(mask.at(3 + 4 * t, 6), 255);
      EXPECT_EQ(back.at(3 + 4 * t, 6, 0), bg[0]);
      EXPECT_TRUE(mask.guards_intact() && back.guards_intact());
    }
  }
}

TEST(PrimPyramid, LevelSizesFollowTheRate) {
  std::unique_ptr<Pyramid> p;
  ASSERT_EQ(Pyramid::create(3, {101, 40}, 1.5f, &p), Status::Ok);
  ASSERT_EQ(p->level.size(), 4u);
  const Size want[4] = {{101, 40}, {68, 27}, {46, 18}, {31, 12}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p->level[std::size_t(i)].roi, want[i]) << i;
  EXPECT_EQ(Pyramid::create(2, {10, 10}, 1.0f, &p), Status::RangeErr);
}

TEST(PrimPyramid, LayerDownKeepsRampsAndConstants) {
  // A horizontal ramp survives box smoothing inside the image; resampling
  // by 2 reads it between the two source pixels of each output pixel.
  const s16 ones[25] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  Buf<u8> src(40, 20, 1), dst(20, 10, 1);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) src.at(x, y) = u8(10 + 4 * x);
  std::unique_ptr<PyramidLayerDown> down;
  ASSERT_EQ(PyramidLayerDown::create({40, 20}, 2.f, ones, 5, Interp::Linear, &down), Status::Ok);
  ASSERT_EQ(down->run(src.cview(), {40, 20}, dst.view(), {20, 10}), Status::Ok);
  for (int y = 0; y < 10; ++y)
    for (int x = 2; x < 18; ++x) EXPECT_EQ(dst.at(x, y), 10 + 4 * (2 * x) + 2) << x << "," << y;
  EXPECT_TRUE(dst.guards_intact());
  EXPECT_EQ(PyramidLayerDown::create({40, 20}, 2.f, ones, 4, Interp::Linear, &down), Status::MaskSizeErr);
  EXPECT_EQ(PyramidLayerDown::create({40, 20}, 2.f, ones, 5, Interp::Cubic, &down), Status::InterpolationErr);
}

// Every reduction equals the box smoothing of the source, borders repeated,
// read between its pixels by linear interpolation, within one step: at
// whole rates (one filter for every column) and others, on sizes that divide
// and sizes that do not.
TEST(PrimPyramid, LayerDownIsTheSmoothingReadBetweenItsPixels) {
  const s16 ones[5] = {1, 1, 1, 1, 1};
  for (const f32 rate : {2.f, 3.f, 1.5f, 2.5f})
    for (const Size size : {Size{60, 30}, Size{61, 29}, Size{7, 5}}) {
      Buf<u8> src(size.width, size.height, 1);
      for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) src.at(x, y) = u8((x * 37 + y * 91 + x * y * 13) % 256);
      auto at = [&](int x, int y) {
        return f64(src.at(std::clamp(x, 0, size.width - 1), std::clamp(y, 0, size.height - 1)));
      };
      auto smoothed = [&](int x, int y) {
        f64 sum = 0;
        for (int v = -2; v <= 2; ++v)
          for (int u = -2; u <= 2; ++u) sum += at(x + u, y + v);
        return sum / 25;
      };
      std::unique_ptr<Pyramid> p;
      ASSERT_EQ(Pyramid::create(1, size, rate, &p), Status::Ok);
      const Size ds = p->level[1].roi;
      Buf<u8> dst(ds.width, ds.height, 1);
      std::unique_ptr<PyramidLayerDown> down;
      ASSERT_EQ(PyramidLayerDown::create(size, rate, ones, 5, Interp::Linear, &down), Status::Ok);
      ASSERT_EQ(down->run(src.cview(), size, dst.view(), ds), Status::Ok);
      for (int y = 0; y < ds.height; ++y)
        for (int x = 0; x < ds.width; ++x) {
          const f64 sx = std::clamp((x + 0.5) * size.width / ds.width - 0.5, 0.0, f64(size.width - 1));
          const f64 sy = std::clamp((y + 0.5) * size.height / ds.height - 0.5, 0.0, f64(size.height - 1));
          const int x0 = std::min(int(sx), size.width - 2), y0 = std::min(int(sy), size.height - 2);
          const f64 wx = sx - x0, wy = sy - y0;
          const f64 top = smoothed(x0, y0) + wx * (smoothed(x0 + 1, y0) - smoothed(x0, y0));
          const f64 bot = smoothed(x0, y0 + 1) + wx * (smoothed(x0 + 1, y0 + 1) - smoothed(x0, y0 + 1));
          EXPECT_NEAR(dst.at(x, y), top + wy * (bot - top), 0.51)
              << "rate " << rate << ", " << size.width << " x " << size.height << " at " << x << "," << y;
        }
      EXPECT_TRUE(dst.guards_intact());
    }
}

// Smooth texture, shifted by (dx, dy).
u8 texture(f64 x, f64 y) {
  return u8(std::lround(128 + 60 * std::sin(x * 0.21) * std::cos(y * 0.17) + 40 * std::sin((x + y) * 0.09)));
}

TEST(PrimOpticalFlow, FollowsAShiftAtEveryRate) {
  const int w = 96, h = 80;
  for (f32 rate : {2.0f, 1.5f}) {
    const f64 dx = 3.5, dy = -2.25;
    Buf<u8> a(w, h, 1), b(w, h, 1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        a.at(x, y) = texture(x, y);
        b.at(x, y) = texture(x - dx, y - dy);
      }
    const s16 ones[5] = {1, 1, 1, 1, 1};
    std::unique_ptr<Pyramid> pa, pb;
    std::unique_ptr<PyramidLayerDown> down;
    ASSERT_EQ(Pyramid::create(2, {w, h}, rate, &pa), Status::Ok);
    ASSERT_EQ(Pyramid::create(2, {w, h}, rate, &pb), Status::Ok);
    ASSERT_EQ(PyramidLayerDown::create({w, h}, rate, ones, 5, Interp::Linear, &down), Status::Ok);
    std::deque<Buf<u8>> levels;
    for (auto [p, img] : {std::pair{pa.get(), &a}, std::pair{pb.get(), &b}}) {
      p->level[0].ptr = &img->at(0, 0);
      p->level[0].step = img->step();
      for (std::size_t i = 1; i < p->level.size(); ++i) {
        Buf<u8>& l = levels.emplace_back(p->level[i].roi.width, p->level[i].roi.height, 1);
        p->level[i].ptr = &l.at(0, 0);
        p->level[i].step = l.step();
        ASSERT_EQ(down->run({p->level[i - 1].ptr, p->level[i - 1].step}, p->level[i - 1].roi,
                            {p->level[i].ptr, p->level[i].step}, p->level[i].roi),
                  Status::Ok);
      }
    }
    std::unique_ptr<OpticalFlowPyrLK> lk;
    ASSERT_EQ(OpticalFlowPyrLK::create({w, h}, 9, Hint::Fast, &lk), Status::Ok);
    const PointF from[3] = {{30, 30}, {50.5f, 41.25f}, {60, 25}};
    PointF to[3];
    s8 status[3];
    f32 error[3];
    ASSERT_EQ(lk->track(*pa, *pb, from, to, status, error, 3, 9, 2, 20, 0.001f), Status::Ok);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(status[i], 0);
      EXPECT_NEAR(to[i].x, from[i].x + dx, 0.15) << rate << " " << i;
      EXPECT_NEAR(to[i].y, from[i].y + dy, 0.15) << rate << " " << i;
      EXPECT_LT(error[i], 3.f);
    }
  }
}

TEST(PrimOpticalFlow, FlatWindowIsLost) {
  Buf<u8> a(16, 16, 1);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) a.at(x, y) = 77;
  std::unique_ptr<Pyramid> p;
  ASSERT_EQ(Pyramid::create(0, {16, 16}, 2.f, &p), Status::Ok);
  p->level[0] = {&a.at(0, 0), a.step(), {16, 16}};
  std::unique_ptr<OpticalFlowPyrLK> lk;
  ASSERT_EQ(OpticalFlowPyrLK::create({16, 16}, 5, Hint::Fast, &lk), Status::Ok);
  const PointF from{8, 8};
  PointF to;
  s8 st = 0;
  f32 err = 0;
  ASSERT_EQ(lk->track(*p, *p, &from, &to, &st, &err, 1, 5, 0, 5, 0.01f), Status::Ok);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(to.x, 8.f);
  EXPECT_EQ(to.y, 8.f);
}

}  // namespace motion_test
}  // namespace prim
