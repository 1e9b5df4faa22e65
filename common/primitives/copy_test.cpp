#include "common/primitives/alloc.h"
#include "common/primitives/copy.h"
#include "common/primitives/core.h"
#include "common/primitives/test_support.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace prim {
namespace copy_test {

using test::Buf;

TEST(PrimAlloc, RowsAlignedAndZeroed) {
  for (int w : {1, 17, 640}) {
    int step = 0;
    u8* p = malloc_image<u8>(w, 5, 3, &step);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % kAlignment, 0u);
    EXPECT_EQ(step % int(kAlignment), 0);
    EXPECT_GE(step, w * 3);
    for (int i = 0; i < step * 5; ++i) ASSERT_EQ(p[i], 0);
    free_image(p);
  }
  int step = 123;
  EXPECT_EQ(malloc_image<f32>(0, 4, 1, &step), nullptr);
  EXPECT_EQ(step, 0);
  double* v = malloc_vector<double>(9);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v) % kAlignment, 0u);
  free_vector(v);
}

TEST(PrimStatus, TextAndInfo) {
  EXPECT_STREQ(status_text(Status::Ok), "No errors");
  EXPECT_STRNE(status_text(Status::Singularity), "Unknown status");
  EXPECT_EQ(static_cast<int>(Status::Singularity), 18);
  EXPECT_STREQ(status_text(12345), "Unknown status");
  EXPECT_TRUE(is_warning(Status::DivByZero));
  EXPECT_TRUE(is_error(Status::SizeErr));
  const int cpu = cpu_type();
  EXPECT_TRUE(cpu == 6 || cpu == 16 || cpu == 17 || cpu == 65 || cpu == 66 || cpu == 96);
  EXPECT_GT(library_info().major, 0);
}

// Copies of every layout from a region not at the origin, odd width; AC4 keeps alpha.
template <class T, Ch L>
void check_copy() {
  constexpr int S = stride_of(L);
  Buf<T> src(13, 6, S), dst(13, 6, S);
  src.random(1, 0, 100);
  dst.random(2, 0, 100);
  Buf<T> before = dst;
  const Size roi{9, 4};
  ASSERT_EQ((copy<T, L>(src.cview(3, 1), dst.view(2, 2), roi)), Status::Ok);
  for (int y = 0; y < dst.height(); ++y)
    for (int x = 0; x < dst.width(); ++x)
      for (int c = 0; c < S; ++c) {
        const bool in = x >= 2 && x < 11 && y >= 2 && y < 6 && c < work_of(L);
        const T want = in ? src.at(x + 1, y - 1, c) : before.at(x, y, c);
        ASSERT_EQ(dst.at(x, y, c), want) << x << "," << y << "," << c;
      }
  EXPECT_TRUE(dst.guards_intact());
}

TEST(PrimCopy, AllLayoutsRegionOffsetOddWidth) {
  check_copy<u8, C1>();
  check_copy<u8, C3>();
  check_copy<u8, C4>();
  check_copy<u8, AC4>();
  check_copy<s16, AC4>();
  check_copy<f32, C3>();
  check_copy<u16, C1>();
}

TEST(PrimCopy, MaskedKeepsUnmaskedPixels) {
  Buf<u8> src(7, 3, 3), dst(7, 3, 3), mask(7, 3, 1);
  src.random(3, 0, 255);
  dst.random(4, 0, 255);
  mask.random(5, 0, 1);
  Buf<u8> before = dst;
  ASSERT_EQ((copy_masked<u8, C3>(src.cview(), dst.view(), {7, 3}, mask.cview())), Status::Ok);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(dst.at(x, y, c), mask.at(x, y) ? src.at(x, y, c) : before.at(x, y, c));
}

TEST(PrimCopy, ChannelMovesLeaveOtherChannels) {
  Buf<u8> c3(5, 2, 3), c4(5, 2, 4), c1(5, 2, 1);
  c3.random(6, 0, 255);
  c4.random(7, 0, 255);
  Buf<u8> c4_before = c4;
  // channel 2 of C3 into channel 1 of C4: extract then insert
  ASSERT_EQ(copy_c3c1<u8>({&c3.at(0, 0, 2), c3.step()}, c1.view(), {5, 2}), Status::Ok);
  ASSERT_EQ(copy_c1c4<u8>(c1.cview(), {&c4.at(0, 0, 1), c4.step()}, {5, 2}), Status::Ok);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(c1.at(x, y), c3.at(x, y, 2));
      EXPECT_EQ(c4.at(x, y, 1), c3.at(x, y, 2));
      EXPECT_EQ(c4.at(x, y, 0), c4_before.at(x, y, 0));
      EXPECT_EQ(c4.at(x, y, 3), c4_before.at(x, y, 3));
    }
  // C3 -> AC4 keeps destination alpha, AC4 -> C3 drops it
  ASSERT_EQ(copy_c3ac4<u8>(c3.cview(), c4.view(), {5, 2}), Status::Ok);
  Buf<u8> back(5, 2, 3);
  ASSERT_EQ(copy_ac4c3<u8>(c4.cview(), back.view(), {5, 2}), Status::Ok);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(c4.at(x, y, 3), c4_before.at(x, y, 3));
      for (int c = 0; c < 3; ++c) EXPECT_EQ(back.at(x, y, c), c3.at(x, y, c));
    }
  EXPECT_TRUE(c4.guards_intact());
  EXPECT_TRUE(back.guards_intact());
}

// One channel into three- or four-channel pixels, for every channel, sample
// type and a run of widths (the shuffled blocks and the plain tail): the
// channel equals the source, every other sample and every guard is kept.
template <class T>
void ExpectChannelInserted(int channels) {
  for (int width : {1, 2, 5, 15, 16, 17, 31, 33, 64, 67}) {
    for (int c = 0; c < channels; ++c) {
      Buf<T> src(width, 3, 1), dst(width, 3, channels, 0);
      src.random(unsigned(width * 7 + c), 0, 100);
      dst.random(unsigned(width * 5 + c), 0, 100);
      const Buf<T> before = dst;
      ASSERT_EQ(copy_channels<T>(src.cview(), 1, {&dst.at(0, 0, c), dst.step()}, channels, 1, {width, 3}), Status::Ok);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < width; ++x)
          for (int k = 0; k < channels; ++k)
            ASSERT_EQ(dst.at(x, y, k), k == c ? src.at(x, y) : before.at(x, y, k))
                << width << " " << c << " " << x << "," << y << "," << k;
      ASSERT_TRUE(dst.guards_intact()) << width << " " << c;
    }
  }
}

TEST(PrimCopy, OneChannelInsertedIntoEveryTypeAndWidth) {
  for (int channels : {3, 4}) {
    SCOPED_TRACE(channels);
    ExpectChannelInserted<u8>(channels);
    ExpectChannelInserted<u16>(channels);
    ExpectChannelInserted<s16>(channels);
    ExpectChannelInserted<s32>(channels);
    ExpectChannelInserted<f32>(channels);
  }
}

// Three channels into the first three of four-channel pixels, and one
// channel of three- or four-channel pixels set to a value, on a run of widths
// and every sample type: the rest and the guards kept.
template <class T>
void ExpectSpreadAndFilled() {
  for (int width : {1, 2, 3, 4, 5, 6, 7, 15, 16, 17, 33, 67}) {
    Buf<T> src(width, 3, 3, 0), dst(width, 3, 4, 0);
    src.random(unsigned(width), 0, 100);
    dst.random(unsigned(width + 50), 0, 100);
    const Buf<T> before = dst;
    ASSERT_EQ(copy_c3ac4<T>(src.cview(), dst.view(), {width, 3}), Status::Ok);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x)
        for (int k = 0; k < 4; ++k)
          ASSERT_EQ(dst.at(x, y, k), k < 3 ? src.at(x, y, k) : before.at(x, y, k)) << width << " " << x << "," << y;
    ASSERT_TRUE(dst.guards_intact()) << width;
    for (int channels : {3, 4})
      for (int c = 0; c < channels; ++c) {
        Buf<T> image(width, 3, channels, 0);
        image.random(unsigned(width * 3 + c), 0, 100);
        const Buf<T> kept = image;
        ASSERT_EQ(set_channel<T>(T(42), {&image.at(0, 0, c), image.step()}, channels, {width, 3}), Status::Ok);
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < width; ++x)
            for (int k = 0; k < channels; ++k)
              ASSERT_EQ(image.at(x, y, k), k == c ? T(42) : kept.at(x, y, k)) << width << " " << channels << " " << c;
        ASSERT_TRUE(image.guards_intact()) << width << " " << channels << " " << c;
      }
  }
}

TEST(PrimCopy, ThreeChannelsSpreadAndOneChannelFilledOnEveryTypeAndWidth) {
  ExpectSpreadAndFilled<u8>();
  ExpectSpreadAndFilled<u16>();
  ExpectSpreadAndFilled<s16>();
  ExpectSpreadAndFilled<s32>();
  ExpectSpreadAndFilled<f32>();
}

// Planes merged into three- or four-channel pixels on every sample type and
// a run of widths (the blocks and the plain tail), against the plain rule.
template <class T>
void ExpectMerged(int channels) {
  for (int width : {1, 3, 7, 8, 15, 16, 17, 31, 32, 33, 64, 67}) {
    std::vector<Buf<T>> planes;
    for (int c = 0; c < channels; ++c) {
      planes.emplace_back(width, 3, 1);
      planes.back().random(unsigned(width * 11 + c), 0, 100);
    }
    Buf<T> dst(width, 3, channels, 0);
    CView<T> views[4];
    for (int c = 0; c < channels; ++c) views[c] = planes[std::size_t(c)].cview();
    ASSERT_EQ(merge<T>(views, channels, dst.view(), {width, 3}), Status::Ok);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < channels; ++c)
          ASSERT_EQ(dst.at(x, y, c), planes[std::size_t(c)].at(x, y)) << width << " " << x << "," << y << "," << c;
    ASSERT_TRUE(dst.guards_intact()) << width;
  }
}

TEST(PrimCopy, PlanesMergedOnEveryTypeAndWidth) {
  for (int channels : {3, 4}) {
    SCOPED_TRACE(channels);
    ExpectMerged<u8>(channels);
    ExpectMerged<u16>(channels);
    ExpectMerged<s16>(channels);
    ExpectMerged<s32>(channels);
    ExpectMerged<f32>(channels);
  }
  Buf<u8> plane(4, 2, 1), dst(4, 2, 2);
  CView<u8> two[2] = {plane.cview(), plane.cview()};
  EXPECT_EQ(merge<u8>(two, 2, dst.view(), {4, 2}), Status::ChannelErr);
  EXPECT_EQ(merge<u8>(nullptr, 3, dst.view(), {4, 2}), Status::NullPtrErr);
}

TEST(PrimCopy, SwapChannelsRoundTripsAndKeepsAlpha) {
  const int order[3] = {2, 1, 0};
  Buf<u8> a(5, 3, 4), b(5, 3, 4);
  a.random(8, 0, 255);
  b.random(9, 0, 255);
  Buf<u8> b0 = b;
  ASSERT_EQ((swap_channels<u8, AC4>(a.cview(), b.view(), {5, 3}, order)), Status::Ok);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(b.at(x, y, 0), a.at(x, y, 2));
      EXPECT_EQ(b.at(x, y, 2), a.at(x, y, 0));
      EXPECT_EQ(b.at(x, y, 3), b0.at(x, y, 3));
    }
  Buf<f32> c(3, 2, 3);
  c.random(10, -1, 1);
  Buf<f32> c0 = c;
  ASSERT_EQ((swap_channels<f32, C3>(c.view(), {3, 2}, order)), Status::Ok);
  ASSERT_EQ((swap_channels<f32, C3>(c.view(), {3, 2}, order)), Status::Ok);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(c.at(0, y, x), c0.at(0, y, x));
  const int bad[3] = {0, 0, 1};
  EXPECT_EQ((swap_channels<u8, C3>(a.view(), {1, 1}, bad)), Status::ChannelErr);
}

// The reversed order in place gives what it gives into another buffer, over
// rows long enough for vector code and with a tail; alpha stays.
TEST(PrimCopy, ReversedChannelsInPlaceMatchTheCopy) {
  const int order[3] = {2, 1, 0};
  for (const int width : {1, 37, 70}) {
    Buf<u8> c3(width, 3, 3), c3_out(width, 3, 3);
    c3.random(21, 0, 255);
    ASSERT_EQ((swap_channels<u8, C3>(c3.cview(), c3_out.view(), {width, 3}, order)), Status::Ok);
    ASSERT_EQ((swap_channels<u8, C3>(c3.view(), {width, 3}, order)), Status::Ok);
    Buf<u8> c4(width, 3, 4), c4_out(width, 3, 4);
    c4.random(22, 0, 255);
    c4_out = c4;
    ASSERT_EQ((swap_channels<u8, AC4>(c4.cview(), c4_out.view(), {width, 3}, order)), Status::Ok);
    ASSERT_EQ((swap_channels<u8, AC4>(c4.view(), {width, 3}, order)), Status::Ok);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 3; ++c) ASSERT_EQ(c3.at(x, y, c), c3_out.at(x, y, c)) << width << " " << x;
        for (int c = 0; c < 4; ++c) ASSERT_EQ(c4.at(x, y, c), c4_out.at(x, y, c)) << width << " " << x;
      }
    EXPECT_TRUE(c3.guards_intact());
    EXPECT_TRUE(c4.guards_intact());
  }
}

// Reversed three-channel pixels of 4-byte samples into another buffer: whole
// blocks of eight pixels and tails, every sample where it belongs (NaN and
// infinities moved as bits).
template <class T>
void check_reversed_4byte(int width) {
  const int order[3] = {2, 1, 0};
  Buf<T> in(width, 3, 3), out(width, 3, 3);
  in.random(23, -1000, 1000);
  if constexpr (std::is_floating_point_v<T>) {
    in.at(0, 0, 1) = std::numeric_limits<T>::quiet_NaN();
    in.at(width - 1, 2, 2) = -std::numeric_limits<T>::infinity();
  }
  ASSERT_EQ((swap_channels<T, C3>(in.cview(), out.view(), {width, 3}, order)), Status::Ok);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(std::memcmp(&out.at(x, y, c), &in.at(x, y, 2 - c), sizeof(T)), 0) << width << " " << x << " " << c;
  EXPECT_TRUE(out.guards_intact());
}

TEST(PrimCopy, ReversedFourByteChannelsInBlocksAndTails) {
  for (const int width : {1, 7, 8, 9, 37, 64}) {
    check_reversed_4byte<f32>(width);
    check_reversed_4byte<s32>(width);
  }
}

// A dense frame whose output is large enough to be stored around the caches:
// destinations starting at every 4-byte place of a 32-byte line, on one
// thread and in bands on several.
TEST(PrimCopy, ReversedFourByteChannelsOfALargeDenseFrame) {
  const int order[3] = {2, 1, 0};
  const int width = 1001, height = 1000;  // 12 MB of output
  const std::size_t n = std::size_t(width) * height * 3;
  std::vector<f32> in(n);
  std::mt19937 g(5);
  std::uniform_real_distribution<f32> u(-1000.f, 1000.f);
  for (f32& v : in) v = u(g);
  std::vector<f32> out(n + 8);
  for (const int threads : {1, 8})
    for (const int offset : {0, 1, 3, 5}) {
      set_num_threads(threads);
      std::fill(out.begin(), out.end(), -1.f);
      const int step = width * 3 * int(sizeof(f32));
      ASSERT_EQ((swap_channels<f32, C3>({in.data(), step}, {out.data() + offset, step}, {width, height}, order)),
                Status::Ok);
      for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(out[offset + i], in[i / 3 * 3 + 2 - i % 3]) << threads << " " << offset << " " << i;
      for (int k = 0; k < offset; ++k) ASSERT_EQ(out[std::size_t(k)], -1.f);
      for (std::size_t k = n + offset; k < out.size(); ++k) ASSERT_EQ(out[k], -1.f);
    }
  set_num_threads(1);
}

// Rows of 4-byte samples reversed with the source's first sample just after
// a page that cannot be read and with its last just before one, as single
// rows and as a dense frame: the blocks read nothing outside the pixels (the
// process would stop if they did).
TEST(PrimCopy, ReversedFourByteChannelsReadNothingOutsideThePixels) {
  const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
  void* map = mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  auto* pages = static_cast<u8*>(map);
  ASSERT_EQ(mprotect(pages, page, PROT_NONE), 0);
  ASSERT_EQ(mprotect(pages + 2 * page, page, PROT_NONE), 0);
  auto* readable = reinterpret_cast<f32*>(pages + page);
  const std::size_t room = page / sizeof(f32);
  const int order[3] = {2, 1, 0};
  for (const int height : {1, 3})
    for (const int width : {8, 9, 15, 16, 17, 24, 37, 85}) {
      const std::size_t n = std::size_t(width) * 3 * std::size_t(height);
      ASSERT_LE(n, room);
      for (f32* in : {readable, readable + (room - n)}) {
        for (std::size_t i = 0; i < n; ++i) in[i] = f32(i);
        std::vector<f32> out(n, -1.f);
        const int step = width * 3 * int(sizeof(f32));
        ASSERT_EQ((swap_channels<f32, C3>({in, step}, {out.data(), step}, {width, height}, order)), Status::Ok);
        for (std::size_t i = 0; i < n; ++i)
          ASSERT_EQ(out[i], f32(i / 3 * 3 + 2 - i % 3)) << width << "x" << height << " " << i;
      }
    }
  munmap(map, 3 * page);
}

TEST(PrimSet, LayoutsAndChannelOfInterest) {
  Buf<s16> img(6, 3, 4);
  img.random(11, -100, 100);
  Buf<s16> before = img;
  const s16 v[3] = {-7, 8, 9};
  ASSERT_EQ((set<s16, AC4>(v, img.view(1, 1), {4, 2})), Status::Ok);
  ASSERT_EQ(set_channel<s16>(42, {&img.at(0, 0, 3), img.step()}, 4, {1, 3}), Status::Ok);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x)
      for (int c = 0; c < 4; ++c) {
        s16 want = before.at(x, y, c);
        if (x >= 1 && x < 5 && y >= 1 && c < 3) want = v[c];
        if (x == 0 && c == 3) want = 42;
        EXPECT_EQ(img.at(x, y, c), want);
      }
  EXPECT_TRUE(img.guards_intact());
  Buf<f32> f(3, 3, 1);
  ASSERT_EQ(set<f32>(1.5f, f.view(), {3, 3}), Status::Ok);
  EXPECT_EQ(f.at(2, 2), 1.5f);
}

TEST(PrimTranspose, C3OddSize) {
  Buf<u8> s(37, 5, 3), d(5, 37, 3);
  s.random(12, 0, 255);
  ASSERT_EQ((transpose<u8, 3>(s.cview(), d.view(), {37, 5})), Status::Ok);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 37; ++x)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(d.at(y, x, c), s.at(x, y, c));
  EXPECT_TRUE(d.guards_intact());
}

TEST(PrimVectors, CopyMoveSetInterleave) {
  double v[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(vmove<double>(v, v + 1, 5), Status::Ok);  // overlapping
  EXPECT_EQ(v[1], 1);
  EXPECT_EQ(v[5], 5);
  ASSERT_EQ(vset<double>(2.5, v, 3), Status::Ok);
  EXPECT_EQ(v[2], 2.5);
  float l[2] = {1, 2}, r[2] = {3, 4}, out[4];
  const float* ch[2] = {l, r};
  ASSERT_EQ(interleave<float>(ch, 2, 2, out), Status::Ok);
  EXPECT_EQ(out[1], 3);
  EXPECT_EQ(out[2], 2);
  EXPECT_EQ(vcopy<double>(v, nullptr, 3), Status::NullPtrErr);
  EXPECT_EQ(vzero<double>(v, 0), Status::SizeErr);
}

TEST(PrimChecks, NullSizeStep) {
  Buf<u8> a(4, 4, 1);
  EXPECT_EQ((copy<u8, C1>({nullptr, 4}, a.view(), {4, 4})), Status::NullPtrErr);
  EXPECT_EQ((copy<u8, C1>(a.cview(), a.view(), {0, 4})), Status::SizeErr);
  EXPECT_EQ((copy<u8, C3>(a.cview(), {a.view().ptr, 5}, {4, 4})), Status::StepErr);
}

}  // namespace copy_test
}  // namespace prim
