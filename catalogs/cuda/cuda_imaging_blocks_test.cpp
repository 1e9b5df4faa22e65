// The image blocks of the imaging catalog on the CUDA image beside the host
// image, on the simulated device: the picture read by rectangle from a file,
// through the cache and straight, and a region of a frame converted, each
// giving the pixels the host image gives, in the same region.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IPatch.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace cuda_imaging_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::TestFolder;

// Before the runtime layer chooses its backend, at its first call.
const bool kSimulated = ::setenv("QEV_CUDA_SIMULATED", "1", 1) == 0;

constexpr std::int32_t kWidth = 40;
constexpr std::int32_t kHeight = 30;

struct ImageClass {
    const char* catalog;
    const char* classID;
};
constexpr ImageClass kHost{"base", "image"};
constexpr ImageClass kCuda{"gpgpu", "cuda_image"};

struct Layout {
    std::int32_t colorModel;
    std::int32_t pixelModel;
    std::int32_t width;
    std::int32_t height;
};

// Samples that differ from pixel to pixel and channel to channel.
std::vector<std::uint8_t> Pattern(const Layout& layout)
{
    std::vector<std::uint8_t> bytes(std::size_t(layout.width) * layout.height * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + i / 11 + 5);
    return bytes;
}

void InitImage(IDatatype* image, const ImageClass& kind, const Layout& layout)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo(kind.catalog, kind.classID));
    auto& fields = dynamic_cast<IBaseImageInitInfo&>(*info.get());
    fields.SetColorModel(layout.colorModel);
    fields.SetPixelModel(layout.pixelModel);
    fields.SetWidth(layout.width);
    fields.SetHeight(layout.height);
    image->Init(info.get());
}

// The whole image's samples, rows packed, whatever its region (which stays).
std::vector<std::uint8_t> Samples(IDatatype* image)
{
    const auto& layout = dynamic_cast<IBaseImageInitInfo&>(*image->GetInitInfo());
    auto& roi = dynamic_cast<IImageRoi&>(*image);
    ROI_2D_INT requested{};
    roi.GetRequestedRoi(&requested);
    roi.ResetRoi();
    const std::int32_t channels = layout.GetColorModel() == COLOR_MODEL_BW ? 1
                                  : layout.GetColorModel() == COLOR_MODEL_BGRA || layout.GetColorModel() == COLOR_MODEL_RGBA
                                      ? 4
                                      : 3;
    const std::int32_t line = layout.GetWidth() * channels * (layout.GetPixelModel() == PIXEL_MODEL_32F ? 4 : 1);
    std::vector<std::uint8_t> rows(std::size_t(line) * layout.GetHeight(), 0xEE);
    dynamic_cast<IMemoryBuffer&>(*image).CopyToBuffer(rows.data(), static_cast<std::uint32_t>(line));
    roi.SetRoi(requested);
    return rows;
}

ROI_2D_INT RequestedRoi(IDatatype* image)
{
    ROI_2D_INT roi{};
    dynamic_cast<IImageRoi&>(*image).GetRequestedRoi(&roi);
    return roi;
}

std::string Text(const ROI_2D_INT& r)
{
    return std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
           std::to_string(r.height);
}

// How many samples differ, and the first that does.
std::string Differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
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

class OnBothImages : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kSimulated); }
};

// ---- read_image -------------------------------------------------------------------------

struct ReadCase {
    const char* name;
    std::int32_t coordinates;  // 0 pixels, 1 fractions
    ROI_2D_DOUBLE roi;         // width 0: null
    ROI_2D_DOUBLE destRoi;     // width 0: null
    SIZE_2D_INT size;
    std::int32_t colorModel;
    std::int32_t pixelModel;
};

void SetRoi(DrivenBlock& block, const char* id, std::int32_t coordinates, const ROI_2D_DOUBLE& rect)
{
    if (rect.width <= 0)
        return;
    if (coordinates == 0) {
        ASSERT_TRUE(block.SetValue(id, "roi2d_int", nullptr, [&](IDatatype* d) {
            auto& roi = dynamic_cast<IRoi2DInt&>(*d);
            roi.SetValue(ROI_2D_INT{std::int32_t(rect.x), std::int32_t(rect.y), std::int32_t(rect.width),
                                    std::int32_t(rect.height)});
            roi.SetWholeImage(false);
        }, "base"));
    } else {
        ASSERT_TRUE(block.SetValue(id, "roi2d_double", nullptr, [&](IDatatype* d) {
            auto& roi = dynamic_cast<IRoi2DDouble&>(*d);
            roi.SetValue(rect);
            roi.SetWholeImage(false);
        }, "base"));
    }
}

struct ReadResult {
    std::vector<std::uint8_t> samples;
    ROI_2D_INT region{};
};

void Read(const ReadCase& c, const ImageClass& kind, bool cache, const std::string& path, ReadResult& result)
{
    DrivenBlock block("read_image");
    block.FeedString("path", "");
    ASSERT_TRUE(block.SetValue("image_datatype", "string_pair", nullptr, [&](IDatatype* d) {
        dynamic_cast<IStringPair&>(*d).SetValue(kind.catalog, kind.classID);
    }));
    ASSERT_TRUE(block.SetInt("coordinates_type", c.coordinates));
    ASSERT_TRUE(block.SetValue("size", "size2d_int", nullptr, [&](IDatatype* d) {
        dynamic_cast<ISize2DInt&>(*d).SetValue(c.size.width, c.size.height);
    }, "base"));
    ASSERT_TRUE(block.SetInt("color_model", c.colorModel));
    ASSERT_TRUE(block.SetInt("pixel_model", c.pixelModel));
    ASSERT_TRUE(block.SetBool("cache_image", cache));
    SetRoi(block, "roi", c.coordinates, c.roi);
    SetRoi(block, "dest-roi", c.coordinates, c.destRoi);
    ASSERT_TRUE(block.Start());
    // Twice: the second read of a cached picture comes from the cache.
    for (int pass = 0; pass < 2; ++pass) {
        block.FeedString("path", path);
        Renew(Pins(block.Block()).GetInputs()->GetItem("path")->GetDatatype());
        ASSERT_TRUE(block.Execute());
    }
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
    result.samples = Samples(block.Output("output"));
    result.region = RequestedRoi(block.Output("output"));
}

TEST_F(OnBothImages, ReadImageByRectangleGivesTheHostPictureWithAndWithoutTheCache)
{
    const TestFolder folder;
    const std::string path = folder / "picture.png";
    {
        Held<IDatatype> picture(Services().CreateDatatype("base", "image"));
        const Layout layout{COLOR_MODEL_BGR, PIXEL_MODEL_8U, kWidth, kHeight};
        InitImage(picture.get(), kHost, layout);
        const std::vector<std::uint8_t> bytes = Pattern(layout);
        dynamic_cast<IMemoryBuffer&>(*picture.get()).CopyFromBuffer(bytes.data(), kWidth * 3);
        dynamic_cast<IImageExchangeFormat&>(*picture.get()).SaveToFile(15, 0, path.c_str());
    }
    const ReadCase cases[] = {
        {"whole", 0, {}, {}, {kWidth, kHeight}, COLOR_MODEL_BGR, PIXEL_MODEL_8U},
        {"rectangle into the whole output", 0, {7, 4, 20, 12}, {}, {20, 12}, COLOR_MODEL_BGR, PIXEL_MODEL_8U},
        {"rectangle resized", 0, {7, 4, 20, 12}, {}, {33, 17}, COLOR_MODEL_BGR, PIXEL_MODEL_8U},
        {"rectangle into a region", 0, {3, 9, 16, 10}, {5, 2, 16, 10}, {30, 20}, COLOR_MODEL_BGR, PIXEL_MODEL_8U},
        {"rectangle into a region resized", 0, {3, 9, 16, 10}, {5, 2, 20, 13}, {30, 20}, COLOR_MODEL_BGR,
         PIXEL_MODEL_8U},
        {"whole into a region", 0, {}, {6, 3, kWidth, kHeight}, {kWidth + 10, kHeight + 6}, COLOR_MODEL_BGR,
         PIXEL_MODEL_8U},
        {"fractions", 1, {0.25, 0.5, 0.5, 0.25}, {0.5, 0.5, 0.5, 0.5}, {64, 24}, COLOR_MODEL_BGR, PIXEL_MODEL_8U},
        {"whole into float RGB", 0, {}, {}, {kWidth, kHeight}, COLOR_MODEL_RGB, PIXEL_MODEL_32F},
        {"rectangle resized into RGB", 0, {7, 4, 20, 12}, {}, {33, 17}, COLOR_MODEL_RGB, PIXEL_MODEL_8U},
        {"rectangle into RGB", 0, {7, 4, 20, 12}, {}, {20, 12}, COLOR_MODEL_RGB, PIXEL_MODEL_8U},
        {"rectangle into a region of RGB", 0, {3, 9, 16, 10}, {5, 2, 16, 10}, {30, 20}, COLOR_MODEL_RGB,
         PIXEL_MODEL_8U},
        {"rectangle into float RGB", 0, {7, 4, 20, 12}, {}, {20, 12}, COLOR_MODEL_RGB, PIXEL_MODEL_32F},
    };
    for (const ReadCase& c : cases)
        for (const bool cache : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (cache ? ", cached" : ", straight"));
            ReadResult host, cuda;
            Read(c, kHost, cache, path, host);
            Read(c, kCuda, cache, path, cuda);
            EXPECT_EQ(Text(cuda.region), Text(host.region));
            EXPECT_EQ(Differences(cuda.samples, host.samples), "");
        }
}

// ---- image_converter --------------------------------------------------------------------

struct ConvertCase {
    const char* name;
    ROI_2D_INT inputRoi;
    std::int32_t colorModel;  // the combo's value: 0 as the input, 2 RGB, 3 BGR
    std::int32_t pixelModel;  // the combo's value: 0 as the input
    SIZE_2D_INT size;         // 0 x 0: the input's
    bool preserveRoi;
};

struct ConvertResult {
    std::vector<std::uint8_t> samples;
    ROI_2D_INT region{};
};

void Convert(const ConvertCase& c, const ImageClass& kind, ConvertResult& result)
{
    DrivenBlock block("image_converter");
    RunningPatch patch;
    patch.Patch().AddBlock(block.Block(), "converter");
    IBlock* reader = patch.Add("base", "image_converter", "reader");
    patch.Link(block.Block(), "output", reader, "input");
    ASSERT_TRUE(block.SetInt("color_model", c.colorModel));
    ASSERT_TRUE(block.SetInt("pixel_model", c.pixelModel));
    ASSERT_TRUE(block.SetBool("preserve_roi", c.preserveRoi));
    ASSERT_TRUE(block.SetValue("size", "size2d_int", nullptr, [&](IDatatype* d) {
        dynamic_cast<ISize2DInt&>(*d).SetValue(c.size.width, c.size.height);
    }, "base"));
    IDatatype* input = block.Feed("input", kind.classID, kind.catalog);
    const Layout layout{COLOR_MODEL_BGR, PIXEL_MODEL_8U, kWidth, kHeight};
    InitImage(input, kind, layout);
    const std::vector<std::uint8_t> bytes = Pattern(layout);
    dynamic_cast<IMemoryBuffer&>(*input).CopyFromBuffer(bytes.data(), kWidth * 3);
    if (c.inputRoi.width > 0)
        dynamic_cast<IImageRoi&>(*input).SetRoi(c.inputRoi);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
    result.samples = Samples(block.Output("output"));
    result.region = RequestedRoi(block.Output("output"));
}

TEST_F(OnBothImages, ImageConverterOnARegionGivesTheHostPicture)
{
    const ConvertCase cases[] = {
        {"whole", {}, 0, 0, {0, 0}, false},
        {"region", {5, 3, 17, 11}, 0, 0, {0, 0}, false},
        {"region kept", {5, 3, 17, 11}, 0, 0, {0, 0}, true},
        {"region to RGB kept", {5, 3, 17, 11}, 2, 0, {0, 0}, true},
        {"region to RGB", {5, 3, 17, 11}, 2, 0, {0, 0}, false},
        {"region to float RGB", {5, 3, 17, 11}, 2, PIXEL_MODEL_32F + 1, {0, 0}, false},
        {"region resized", {5, 3, 17, 11}, 0, 0, {25, 19}, false},
        {"region resized kept", {5, 3, 17, 11}, 0, 0, {25, 19}, true},
        {"region shrunk", {5, 3, 17, 11}, 0, 0, {9, 7}, false},
        {"region resized to RGB", {5, 3, 17, 11}, 2, 0, {25, 19}, false},
        {"region to float kept", {5, 3, 17, 11}, 0, PIXEL_MODEL_32F + 1, {0, 0}, true},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertResult host, cuda;
        Convert(c, kHost, host);
        Convert(c, kCuda, cuda);
        EXPECT_EQ(Text(cuda.region), Text(host.region));
        EXPECT_EQ(Differences(cuda.samples, host.samples), "");
    }
}

}  // namespace cuda_imaging_blocks_test
