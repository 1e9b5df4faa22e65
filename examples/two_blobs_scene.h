#pragma once
// The scene of the hit region examples: a silhouette of two blobs on a
// black 6 x 8 frame, made a black and white picture.
//
//   left (doublematrix_generator: 6 x 8, 15 ones in the left half)  -> sum.input_1
//   right (doublematrix_generator: 6 x 8, 11 ones in the right half) -> sum.input_2
//   sum (Arithmetic: Sum) -> picture (MatrixToImage - double: 8 bits unsigned)
#include <cstdint>

#include "examples/patch_builder.h"

namespace Qev::examples::two_blobs_scene {

constexpr std::int32_t kRows = 6;
constexpr std::int32_t kColumns = 8;
constexpr std::int32_t kHalf = kColumns / 2;
constexpr std::int32_t kEightBits = 0;

// The left blob: the top 4 x 4 corner but its last pixel (15 pixels).
inline double LeftBlob(std::int32_t r, std::int32_t c) { return r < 4 && c < kHalf && !(r == 3 && c == 3) ? 1.0 : 0.0; }
// The right blob: two full rows of the right half and 3 pixels of a third
// (11 pixels).
inline double RightBlob(std::int32_t r, std::int32_t c)
{
    return c >= kHalf && (r < 2 || (r == 2 && c < kColumns - 1)) ? 1.0 : 0.0;
}

struct Scene {
    IBlock* left;
    IBlock* right;
    IBlock* sum;
    IBlock* picture;  // its "output_video_stream" is the silhouette
};

// The scene's blocks, not linked yet (LinkScene links them).
inline Scene AddScene(PatchBuilder& b, IPatch& p)
{
    Scene scene{};
    scene.left = b.Add(p, "doublematrix_generator", "left");
    b.SetDoubleMatrix(p, scene.left, "value", kRows, kColumns, &LeftBlob);
    scene.right = b.Add(p, "doublematrix_generator", "right");
    b.SetDoubleMatrix(p, scene.right, "value", kRows, kColumns, &RightBlob);
    scene.sum = b.Add(p, "arith_op", "sum");
    scene.picture = b.Add(p, "base", "double_matrix_to_image", "picture");
    b.SetInt(p, scene.picture, "pixel_model", kEightBits);
    return scene;
}

inline void LinkScene(PatchBuilder& b, IPatch& p, const Scene& scene)
{
    b.Link(p, scene.left, "output", scene.sum, "input_1");
    b.Link(p, scene.right, "output", scene.sum, "input_2");
    b.Link(p, scene.sum, "output", scene.picture, "input_video_stream");
}

}  // namespace Qev::examples::two_blobs_scene
