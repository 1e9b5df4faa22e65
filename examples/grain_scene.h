#pragma once
// The scene of the background subtraction examples: a 16 x 12 coloured
// background (a blue hue whose value varies with the place) and a grey layer
// over it, summed into RGB frames. The layer holds the faint grain of a frame
// of the empty scene, or that grain with a white 4 x 4 square at rows 4 to 7;
// or, for a noisy scene, a noise of its own in every frame, with or without
// the square.
//
//   scene (double matrix generator, its sync-in on tick) -> background
//        (MatrixDisplay: RGB, the matrix on the value channel of a blue hue)
//   layer -> overlay (MatrixDisplay: RGB grey); background + overlay
//        (arith_op: Sum) -> frame
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "examples/patch_builder.h"

namespace Qev::examples::grain_scene {

constexpr std::int32_t kWidth = 16;
constexpr std::int32_t kHeight = 12;
constexpr std::int32_t kSquare = 4;
constexpr std::int32_t kSquareRow = 4;

// A grain of 0, 1 or 2 grey levels that differs between the two frames.
inline double Grain(std::int32_t r, std::int32_t c, std::int32_t frame)
{
    return ((r * 7 + c * 3 + frame * 2) % 3) / 255.0;
}

// A noise of 0 to 20 grey levels, of its own in every frame: a hash of the
// place and the frame, the same at every run.
inline double Noise(std::int32_t r, std::int32_t c, std::int32_t frame)
{
    std::uint32_t h = static_cast<std::uint32_t>(r) * 73856093u ^ static_cast<std::uint32_t>(c) * 19349663u ^
                      static_cast<std::uint32_t>(frame + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<double>(h % 21) / 255.0;
}

// The noise of the frame with the white square at the column given.
inline double SquareOnNoise(std::int32_t r, std::int32_t c, std::int32_t left, std::int32_t frame)
{
    const bool inside = r >= kSquareRow && r < kSquareRow + kSquare && c >= left && c < left + kSquare;
    return inside ? 1.0 : Noise(r, c, frame);
}

// The grain of frame 0 with the white square at the column given.
inline double SquareOnGrain(std::int32_t r, std::int32_t c, std::int32_t left)
{
    const bool inside = r >= kSquareRow && r < kSquareRow + kSquare && c >= left && c < left + kSquare;
    return inside ? 1.0 : Grain(r, c, 0);
}

// The scene and its display "background": the scene's sync-in on the output
// of `pulse` named (a tick's bang, or a bounded count's output, which stops
// the frames with the count).
inline IBlock* AddBackground(PatchBuilder& b, IPatch& p, IBlock* pulse, const char* output = "bang")
{
    constexpr std::int32_t kRGB = 1;
    constexpr std::int32_t kMapOnV = 2;
    IBlock* scene = b.Add(p, "doublematrix_generator", "scene");
    b.SetDoubleMatrix(p, scene, "value", kHeight, kWidth,
                      [](std::int32_t r, std::int32_t c) { return 0.35 + 0.02 * ((r + 2 * c) % 7); });
    b.LinkToSyncIn(p, pulse, output, scene);
    IBlock* background = b.Add(p, "base", "MatrixDisplay", "background");
    b.SetInt(p, background, "color_model", kRGB);
    b.SetInt(p, background, "Mode", kMapOnV);
    b.SetDouble(p, background, "H", 0.6);
    b.SetDouble(p, background, "S", 0.7);
    b.SetInt(p, background, "Width", kWidth);
    b.SetInt(p, background, "Height", kHeight);
    b.Link(p, scene, "output", background, "InputMatrix");
    return background;
}

// A generator of the layer (its sync-in on the output of `pulse` named, as
// the scene's) with the item function given, on the layer's inputs named.
inline void AddLayerFrame(PatchBuilder& b, IPatch& p, IBlock* pulse, IBlock* layer, const char* label,
                          const std::function<double(std::int32_t, std::int32_t)>& item,
                          const std::vector<std::string>& inputs, const char* output = "bang")
{
    IBlock* generator = b.Add(p, "doublematrix_generator", label);
    b.SetDoubleMatrix(p, generator, "value", kHeight, kWidth, item);
    b.LinkToSyncIn(p, pulse, output, generator);
    for (const std::string& input : inputs)
        b.Link(p, generator, "output", layer, input.c_str());
}

// The layer's display "overlay" and the frame "frame", the sum of the background and the overlay.
inline IBlock* AddFrame(PatchBuilder& b, IPatch& p, IBlock* background, IBlock* layer)
{
    constexpr std::int32_t kRGB = 1;
    constexpr std::int32_t kMapOnV = 2;
    constexpr std::int32_t kSum = 0;
    IBlock* overlay = b.Add(p, "base", "MatrixDisplay", "overlay");
    b.SetInt(p, overlay, "color_model", kRGB);
    b.SetInt(p, overlay, "Mode", kMapOnV);
    b.SetDouble(p, overlay, "S", 0.0);
    b.SetInt(p, overlay, "Width", kWidth);
    b.SetInt(p, overlay, "Height", kHeight);
    b.Link(p, layer, "output", overlay, "InputMatrix");

    IBlock* frame = b.Add(p, "arith_op", "frame");
    b.SetInt(p, frame, "op_type", kSum);
    b.Link(p, background, "OutputImage", frame, "input_1");
    b.Link(p, overlay, "OutputImage", frame, "input_2");
    return frame;
}

}  // namespace Qev::examples::grain_scene
