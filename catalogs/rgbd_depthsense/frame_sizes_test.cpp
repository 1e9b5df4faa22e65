// The resolution table of the DepthSense extractor (its combo items and the
// frame size of every index, the defaults of index 0 and of indexes out of
// the list), and packed YUV 4:2:2 to RGB on a small table of pixel pairs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/rgbd_depthsense/frame_sizes.h"
#include "common/primitives/color.h"

namespace depthsense_frames_test {

using namespace Qev::depthsense;

struct SizeRow {
    std::int32_t index;
    FrameSize depth;
    FrameSize image;
};

TEST(DepthSenseFrameSizes, EveryIndexGivesTheSizeOfItsItem)
{
    const std::vector<SizeRow> rows = {
        {0, {160, 120}, {640, 480}},   {1, {160, 120}, {160, 120}},   {2, {176, 144}, {176, 144}},
        {3, {240, 160}, {240, 160}},   {4, {320, 240}, {320, 240}},   {5, {352, 288}, {352, 288}},
        {6, {480, 320}, {480, 320}},   {7, {640, 480}, {640, 480}},   {8, {1280, 720}, {1280, 720}},
        {9, {320, 120}, {320, 120}},   {10, {1024, 768}, {1024, 768}}, {11, {800, 600}, {800, 600}},
        {12, {636, 480}, {636, 480}},  {13, {640, 240}, {640, 240}},  {14, {640, 360}, {640, 360}},
        {15, {160, 120}, {640, 480}},  {-1, {160, 120}, {640, 480}},
    };
    for (const SizeRow& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(DepthFrameSize(row.index), row.depth);
        EXPECT_EQ(ImageFrameSize(row.index), row.image);
    }
    // The items name the sizes of their index.
    for (std::int32_t i = 1; i < static_cast<std::int32_t>(kResolutionItems.size()); ++i) {
        const FrameSize size = ImageFrameSize(i);
        EXPECT_NE(std::string(kResolutionItems[static_cast<std::size_t>(i)])
                      .find("(" + std::to_string(size.width) + "x" + std::to_string(size.height) + ")"),
                  std::string::npos)
            << i;
    }
}

struct PairRow {
    std::uint8_t y0, u, y1, v;
    std::uint8_t rgb0[3];
    std::uint8_t rgb1[3];
};

TEST(DepthSenseFrameSizes, Yuv422ToRgbOnATableOfPixelPairs)
{
    // Studio range: L = 1.164383 (Y - 16), R = L + 1.596027 (V - 128),
    // G = L - 0.391762 (U - 128) - 0.812968 (V - 128), B = L + 2.017232 (U - 128),
    // rounded and saturated: luma 16 is black, 235 white.
    const std::vector<PairRow> rows = {
        {128, 128, 128, 128, {130, 130, 130}, {130, 130, 130}},
        {16, 128, 235, 128, {0, 0, 0}, {255, 255, 255}},
        {100, 128, 100, 200, {213, 39, 98}, {213, 39, 98}},
        {100, 200, 60, 128, {98, 70, 243}, {51, 23, 196}},
        {250, 255, 0, 255, {255, 119, 255}, {184, 0, 238}},
    };
    std::vector<std::uint8_t> yuyv;
    for (const PairRow& row : rows)
        yuyv.insert(yuyv.end(), {row.y0, row.u, row.y1, row.v});
    const int width = 2 * static_cast<int>(rows.size());
    std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(width));
    ASSERT_EQ(prim::yuv422_to_rgb(prim::CView<prim::u8>{yuyv.data(), 2 * width},
                                  prim::View<prim::u8>{rgb.data(), 3 * width}, prim::Size{width, 1}),
              prim::Status::Ok);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(rgb[6 * i + c], rows[i].rgb0[c], 1) << "pair " << i << " channel " << c;
            EXPECT_NEAR(rgb[6 * i + 3 + c], rows[i].rgb1[c], 1) << "pair " << i << " channel " << c;
        }
}

}  // namespace depthsense_frames_test
