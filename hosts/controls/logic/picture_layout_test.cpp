#include "hosts/controls/logic/picture_layout.h"

#include <vector>

#include <gtest/gtest.h>

namespace picture_layout_test {

using tqc::PictureBox;
using tqc::PictureTile;

std::vector<PictureTile> Tiles(PictureBox source, PictureBox destination, std::uint32_t flags)
{
    std::vector<PictureTile> tiles;
    tqc::ForEachPictureTile(source, destination, flags, [&](const PictureTile& t) { tiles.push_back(t); });
    return tiles;
}

TEST(PictureTiles, StretchedAxesDrawOneTile)
{
    // A 16 x 16 picture into 32 x 8: stretched once.
    EXPECT_EQ(Tiles({0, 0, 16, 16}, {5, 6, 32, 8}, 0), (std::vector<PictureTile>{{{0, 0, 16, 16}, {5, 6, 32, 8}}}));
}

TEST(PictureTiles, TiledAxesRepeatTheSourceAndCutTheLastTile)
{
    // 16 wide into 40: tiles of 16, 16 and 8, the last showing the left half.
    EXPECT_EQ(Tiles({0, 0, 16, 16}, {0, 0, 40, 10}, tqc::TQPICTURE_TILE_HORZ),
              (std::vector<PictureTile>{{{0, 0, 16, 16}, {0, 0, 16, 10}},
                                        {{0, 0, 16, 16}, {16, 0, 16, 10}},
                                        {{0, 0, 8, 16}, {32, 0, 8, 10}}}));
    // Both axes, row by row, from a source origin that is not (0, 0).
    EXPECT_EQ(Tiles({2, 3, 10, 6}, {100, 200, 15, 8}, tqc::TQPICTURE_TILE_HORZ | tqc::TQPICTURE_TILE_VERT),
              (std::vector<PictureTile>{{{2, 3, 10, 6}, {100, 200, 10, 6}},
                                        {{2, 3, 5, 6}, {110, 200, 5, 6}},
                                        {{2, 3, 10, 2}, {100, 206, 10, 2}},
                                        {{2, 3, 5, 2}, {110, 206, 5, 2}}}));
    // Tiled down, stretched across.
    EXPECT_EQ(Tiles({0, 0, 16, 4}, {0, 0, 30, 10}, tqc::TQPICTURE_TILE_VERT),
              (std::vector<PictureTile>{{{0, 0, 16, 4}, {0, 0, 30, 4}},
                                        {{0, 0, 16, 4}, {0, 4, 30, 4}},
                                        {{0, 0, 16, 2}, {0, 8, 30, 2}}}));
}

TEST(PictureTiles, EmptyRectanglesDrawNothing)
{
    EXPECT_TRUE(Tiles({0, 0, 0, 16}, {0, 0, 40, 10}, tqc::TQPICTURE_TILE_HORZ).empty());
    EXPECT_TRUE(Tiles({0, 0, 16, 16}, {0, 0, 40, 0}, 0).empty());
    EXPECT_TRUE(Tiles({0, 0, 16, 16}, {0, 0, -4, 10}, 0).empty());
}

TEST(PictureTiles, TheLastTileMayReachTheEndOfTheIntegerRange)
{
    const auto tiles = Tiles({0, 0, 3, 1}, {INT32_MAX - 7, 0, 7, 1}, tqc::TQPICTURE_TILE_HORZ);
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(tiles.back().destination, (PictureBox{INT32_MAX - 1, 0, 1, 1}));
}

TEST(PictureRects, NormalisingSwapsReversedEdges)
{
    CTQRect r{30, 40, 10, 20};
    tqc::NormalizeRect(r);
    EXPECT_EQ(tqc::BoxOf(r), (PictureBox{10, 20, 20, 20}));
}

}  // namespace picture_layout_test
