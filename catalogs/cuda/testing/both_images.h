#pragma once
// The host image and the CUDA image side by side in tests through the
// kernel: the two classes, a new initialised image of either, and the
// difference of two sample blocks told in words.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qev/IImageInitInfo.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::cuda::testing {

struct ImageClass {
    const char* catalog;
    const char* classID;
};
inline constexpr ImageClass kHost{"base", "image"};
inline constexpr ImageClass kCuda{"gpgpu", "cuda_image"};

// An image of the class, initialised with the four fields.
inline void InitImage(IDatatype* image, const ImageClass& kind, std::int32_t colorModel, std::int32_t pixelModel,
                      std::int32_t width, std::int32_t height)
{
    Qev::testing::Held<IDatatypeInitInfo> info(
        Qev::testing::Services().CreateDatatypeInitInfo(kind.catalog, kind.classID));
    auto& fields = dynamic_cast<IBaseImageInitInfo&>(*info.get());
    fields.SetColorModel(colorModel);
    fields.SetPixelModel(pixelModel);
    fields.SetWidth(width);
    fields.SetHeight(height);
    image->Init(info.get());
}

// How many bytes differ, and the first that does ("" when none).
inline std::string Differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    std::size_t count = 0, first = 0;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i])
            ++count, first = i;
    if (!count)
        return "";
    return std::to_string(count) + " bytes differ, the first at " + std::to_string(first) + ": " +
           std::to_string(a[first]) + " and " + std::to_string(b[first]);
}

}  // namespace Qev::cuda::testing
