#pragma once
// The colour models and pixel models of images by code and by name, and the
// RGB-to-HSV conversion that fills of HSV images use. The codes and the alpha
// tests are qev/IImageInitInfo.h's; the colour model names are
// ColorModelName's (sdk/shared_parameters.h).
#include <cstdint>
#include <string>

#include "qev/IImageInitInfo.h"

namespace Qev {

// 1 for BW; 3 for RGB, BGR, YUV, I420, YV12 and HSV; 2 for YUYV and UYVY; 4
// for the models with alpha. Any other code throws a logic exception
// "Unknown color model %d".
std::int32_t GetColorModelChannels(std::int32_t model);

// The code of a colour model name in any letter case ("bgr" gives BGR);
// COLOR_MODEL_NONE for any other text.
std::int32_t ColorModelFromName(const std::string& name);

// "8_unsigned", "16_unsigned", "16_signed", "32_Float"; "" for any other code.
std::string PixelModelName(std::int32_t model);
// The code of those names in any letter case; PIXEL_MODEL_NONE for any other text.
std::int32_t PixelModelFromName(const std::string& name);

// How the bytes of a pixel of an 8-bit interleaved colour model stand: its
// channels, whether blue comes before red and whether the last channel is
// alpha. The one table that every consumer of an image's bytes (textures,
// displays, uploads to the GPU, file writers) takes the order from: BW 1
// channel; RGB and BGR 3; RGBA and BGRA 4 with alpha last; ARGB and ABGR 4
// with alpha first; any other model 0 channels (no interleaved colour).
struct ChannelOrder {
    std::int32_t channels = 0;
    bool blueFirst = false;
    bool alphaLast = false;
    bool alphaFirst = false;
};
ChannelOrder ChannelOrderOf(std::int32_t model);

// The layout the drawing layer paints the 8-bit pixels of the model in (the
// EDrawingFormat of qev/IGeometric2D.h), from the table above: BW grey, RGB,
// BGR, RGBA and BGRA their own; -1 for a model it does not paint.
std::int32_t DrawingFormatOf(std::int32_t model);

// The OpenGL pixel transfer format that reads and writes the 8-bit pixels of
// the model in their own order, from the table above: BW GL_RED, RGB GL_RGB,
// BGR GL_BGR, RGBA GL_RGBA, BGRA GL_BGRA; 0 where OpenGL has none (alpha
// first, and the models that are not interleaved colour).
std::uint32_t GlPixelFormatOf(std::int32_t model);
// The same with `bytes` a pixel (3 or 4) whatever the model's channels, for
// transfers whose pixel size is set elsewhere: the model's order with or
// without a fourth byte last; 0 for other sizes and for models without order.
std::uint32_t GlPixelFormatOf(std::int32_t model, std::int32_t bytes);

// Hue, saturation and value, each from 0 to 1; black has saturation 0 and
// hue -1.
struct HSV_COLOR {
    double hue = 0.0;
    double saturation = 0.0;
    double value = 0.0;
};
// Red, green and blue from 0 to 1.
HSV_COLOR RgbToHsv(double red, double green, double blue);

}  // namespace Qev
