#pragma once
// The image blocks of the filtering catalog made by the kernel and driven by
// a test: images of a format on their inputs, written and read sample by
// sample, and outputs linked to readers in a patch that does not run, so that
// the blocks see them linked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::filtering::testing {

using Qev::testing::DrivenBlock;
using Qev::testing::Held;
using Qev::testing::RunningPatch;

struct Format {
    std::int32_t colorModel;
    std::int32_t pixelModel;
    std::int32_t width;
    std::int32_t height;
};

inline Held<IDatatypeInitInfo> ImageInitInfo(const Format& format)
{
    Held<IDatatypeInitInfo> info(Qev::testing::Services().CreateDatatypeInitInfo("base", "image"));
    auto& image = dynamic_cast<IImageInitInfo&>(*info.get());
    image.SetColorModel(format.colorModel);
    image.SetPixelModel(format.pixelModel);
    image.SetWidth(format.width);
    image.SetHeight(format.height);
    image.SetClear(true);
    return info;
}

inline IImage& AsImage(IDatatype* datatype) { return dynamic_cast<IImage&>(*datatype); }

// Sample (row, column, channel) as stored: 0..255, 0..65535, or the float.
inline double Sample(const IImage& image, int row, int column, int channel = 0)
{
    const auto* bytes = static_cast<const std::uint8_t*>(dynamic_cast<const IMemoryBuffer&>(image).GetBuffer()) +
                        static_cast<std::ptrdiff_t>(row) * image.GetStep();
    const int index = column * image.GetChannelCount() + channel;
    switch (image.GetPixelModel()) {
    case PIXEL_MODEL_8U:
        return bytes[index];
    case PIXEL_MODEL_16U:
        return reinterpret_cast<const std::uint16_t*>(bytes)[index];
    default:
        return reinterpret_cast<const float*>(bytes)[index];
    }
}

inline void SetSample(IImage& image, int row, int column, double value, int channel = 0)
{
    auto* bytes = static_cast<std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(image).GetBuffer()) +
                  static_cast<std::ptrdiff_t>(row) * image.GetStep();
    const int index = column * image.GetChannelCount() + channel;
    switch (image.GetPixelModel()) {
    case PIXEL_MODEL_8U:
        bytes[index] = static_cast<std::uint8_t>(value);
        break;
    case PIXEL_MODEL_16U:
        reinterpret_cast<std::uint16_t*>(bytes)[index] = static_cast<std::uint16_t>(value);
        break;
    default:
        reinterpret_cast<float*>(bytes)[index] = static_cast<float>(value);
        break;
    }
}

// The samples of channel 0, row by row.
inline std::vector<double> Samples(const IImage& image)
{
    std::vector<double> samples;
    for (int r = 0; r < image.GetHeight(); ++r)
        for (int c = 0; c < image.GetWidth(); ++c)
            samples.push_back(Sample(image, r, c));
    return samples;
}

// A pattern without symmetry: every sample differs from its neighbours.
inline void Pattern(IImage& image)
{
    for (int r = 0; r < image.GetHeight(); ++r)
        for (int c = 0; c < image.GetWidth(); ++c)
            for (int k = 0; k < image.GetChannelCount(); ++k)
                SetSample(image, r, c, (r * 31 + c * 7 + k * 50) % 251, k);
}

// The block, its outputs linked each to the input of a reader block of its
// own in a patch that does not run.
class LinkedBlock {
public:
    struct Reader {
        const char* output;
        const char* readerClass;
        const char* readerInput;
        const char* readerCatalog = "base";
    };
    LinkedBlock(const char* classID, std::initializer_list<Reader> readers) : block(classID)
    {
        m_patch.Patch().AddBlock(block.Block(), "tested");
        int n = 0;
        for (const Reader& reader : readers) {
            const std::string label = "reader_" + std::to_string(++n);
            IBlock* other = m_patch.Add(reader.readerCatalog, reader.readerClass, label.c_str());
            m_patch.Link(block.Block(), reader.output, other, reader.readerInput);
        }
    }
    // A new image of the format on the input, cleared.
    IImage& Feed(const char* input, const Format& format)
    {
        IImage& image = AsImage(block.Feed(input, "image", "base"));
        image.Init(ImageInitInfo(format).get());
        return image;
    }
    bool Has(const std::string& message) const
    {
        return std::find(block.messages.begin(), block.messages.end(), message) != block.messages.end();
    }
    IImage& OutputImage(const char* id) const { return AsImage(block.Output(id)); }

    DrivenBlock block;

private:
    RunningPatch m_patch;
};

}  // namespace Qev::filtering::testing
