#pragma once
// Images for the display tests and what a display paints of them into an
// offscreen canvas.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/drawing/image_canvas.h"
#include "qev/IImage.h"
#include "qev/IKernelEventDispatcher.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace Qev::testing {

inline IImage& AsImage(IDatatype* datatype) { return dynamic_cast<IImage&>(*datatype); }

inline counted<IImageInitInfo> ImageInfo(std::int32_t colorModel, std::int32_t pixelModel, int width, int height)
{
    auto info = CreateDatatypeInitInfoAs<IImageInitInfo>(&Services(), "base", "image");
    info->SetColorModel(colorModel);
    info->SetPixelModel(pixelModel);
    info->SetWidth(width);
    info->SetHeight(height);
    info->SetClear(true);
    return info;
}

// A BGR image of 8 bits whose pixels the function gives (blue, green, red).
using PixelColour = std::function<std::array<std::uint8_t, 3>(int x, int y)>;
inline counted<IImage> BgrImage(int width, int height, const PixelColour& colour)
{
    counted<IImage> image = CreateDatatypeAs<IImage>(&Services(), "base", "image");
    image->Init(ImageInfo(COLOR_MODEL_BGR, PIXEL_MODEL_8U, width, height).get());
    auto* pixels = static_cast<std::uint8_t*>(image->GetBuffer());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto bgr = colour(x, y);
            std::copy(bgr.begin(), bgr.end(), pixels + y * image->GetStep() + 3 * x);
        }
    return image;
}

// The input (re)initialised in the model given and filled from a BGR image
// through the image datatype's conversion; a new value on it.
inline void PutFrame(IDatatype* input, std::int32_t colorModel, std::int32_t pixelModel, IImage& bgr,
                     TIME presentationTime = 0)
{
    IImage& image = AsImage(input);
    image.Done();
    image.Init(ImageInfo(colorModel, pixelModel, bgr.GetWidth(), bgr.GetHeight()).get());
    image.ConvertFrom(&bgr, INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, 0);
    image.SetPresentationTime(presentationTime);
    Renew(input);
}

// A pixel of a painting (blue, green, red).
using Bgr = std::array<std::uint8_t, 3>;
inline Bgr PaintedAt(const std::vector<std::uint8_t>& painted, int width, int x, int y)
{
    const std::uint8_t* p = painted.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

// A traced pixel: bright green, little blue and red.
inline bool Greenish(const Bgr& c) { return c[1] > 100 && c[0] < 80 && c[2] < 80; }

// The rows of column x of a painting that are lit green.
inline std::vector<int> GreenRows(const std::vector<std::uint8_t>& painted, int width, int height, int x)
{
    std::vector<int> rows;
    for (int y = 0; y < height; ++y)
        if (Greenish(PaintedAt(painted, width, x, y)))
            rows.push_back(y);
    return rows;
}

// What the block paints of its document into a white canvas of the size
// given: blue, green, red, unused per pixel.
inline std::vector<std::uint8_t> Painted(IBlock* display, const BlockRect& source, int width, int height)
{
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4, 255);
    tqc::draw::CTQImageCanvas canvas({pixels.data(), width, height, width * 4, tqc::draw::PixelFormat::Bgrx32});
    dynamic_cast<IBlockOperations&>(*display).DrawOwnerDrawnArea(&canvas, source,
                                                                  {0, 0, double(width), double(height)}, 0);
    canvas.detach();
    return pixels;
}

// The messages of a new block of the class given the stored signature of a
// block of the same class to which the parameters named were added (ints),
// as a patch of an older version of the block holds them; `loaded` sees the
// new block. The class is of catalog "system" unless another is named.
inline std::vector<std::string> MessagesOnLoadingWith(const char* classID, const std::vector<const char*>& added,
                                                      const std::function<void(DrivenBlock&)>& loaded = {},
                                                      const char* catalogID = "system")
{
    Held<IBlock> stored(Services().CreateBlock(catalogID, classID));
    auto& storedOperations = dynamic_cast<IBlockOperations&>(*stored.get());
    storedOperations.InitInstance(nullptr, nullptr, nullptr);
    auto& signature = dynamic_cast<IBlockSignatureOperations&>(*storedOperations.GetSignature());
    for (const char* id : added)
        signature.AddParameterEx(id, id, "", "kernel", "int", "", "", nullptr, 0);
    DrivenBlock display(classID, catalogID);
    display.Operations().InitInstance(storedOperations.GetSignature(), storedOperations.GetLayout(), nullptr);
    if (loaded)
        loaded(display);
    return display.messages;
}

}  // namespace Qev::testing
