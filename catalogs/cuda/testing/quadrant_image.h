#pragma once
// For tests of the CUDA image's display, with the kernel of the test process
// (sdk/testing/catalog_kernel.h): the init info of an 8-bit BGR CUDA image,
// and such an image of four quadrants, red top left, green top right, blue
// bottom left, white bottom right.
#include <array>
#include <cstdint>
#include <vector>

#include "qev/IImageInitInfo.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

using Rgb = std::array<int, 3>;
inline constexpr Rgb kQuadrants[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// The init info of an 8-bit BGR CUDA image of that size on device 0.
inline Held<IDatatypeInitInfo> CudaImageInfo(std::int32_t width, std::int32_t height)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("gpgpu", "cuda_image"));
    auto& fields = *dynamic_cast<IBaseImageInitInfo*>(info.get());
    fields.SetColorModel(COLOR_MODEL_BGR);
    fields.SetPixelModel(PIXEL_MODEL_8U);
    fields.SetWidth(width);
    fields.SetHeight(height);
    return info;
}

inline Held<IDatatype> MakeQuadrantImage(std::int32_t width, std::int32_t height)
{
    Held<IDatatype> image(Services().CreateDatatype("gpgpu", "cuda_image"));
    image->Init(CudaImageInfo(width, height).get());
    std::vector<std::uint8_t> rows;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            const Rgb& c = kQuadrants[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
            rows.insert(rows.end(), {std::uint8_t(c[2]), std::uint8_t(c[1]), std::uint8_t(c[0])});
        }
    dynamic_cast<IMemoryBuffer&>(*image.get()).CopyFromBuffer(rows.data(), std::uint32_t(width) * 3);
    return image;
}

}  // namespace Qev::testing
