// The image blocks of the imaging catalog on the CUDA image beside the host
// image, on the simulated device: the picture read by rectangle from a file,
// through the cache and straight, and a region of a frame converted, each
// giving the pixels the host image gives, in the same region; the region
// table of read_image in every colour model, against numpy's slices of the
// same file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IPatch.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "catalogs/cuda/testing/both_images.h"

namespace cuda_imaging_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::TestFolder;

// Before the runtime layer chooses its backend, at its first call.
const bool kSimulated = ::setenv("QEV_CUDA_SIMULATED", "1", 1) == 0;

constexpr std::int32_t kWidth = 40;
constexpr std::int32_t kHeight = 30;

using Qev::cuda::testing::Differences;
using Qev::cuda::testing::ImageClass;
using Qev::cuda::testing::kCuda;
using Qev::cuda::testing::kHost;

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
    Qev::cuda::testing::InitImage(image, kind, layout.colorModel, layout.pixelModel, layout.width, layout.height);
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


// The same for float samples, within 2^-22 (the rounding of a division by
// 255 done one way or another) or the tolerance given.
std::string FloatDifferences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                             float tolerance = 0x1p-22f)
{
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    std::size_t count = 0, first = 0;
    float fa = 0, fb = 0;
    for (std::size_t i = a.size() / 4; i-- > 0;) {
        float x, y;
        std::memcpy(&x, a.data() + i * 4, 4);
        std::memcpy(&y, b.data() + i * 4, 4);
        if (!(std::fabs(x - y) <= tolerance))
            ++count, first = i, fa = x, fb = y;
    }
    if (!count)
        return "";
    return std::to_string(count) + " samples differ, the first at " + std::to_string(first) + ": " +
           std::to_string(fa) + " and " + std::to_string(fb);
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
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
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

// A PNG of the pattern, of that size, written by the host image.
void SavePicture(const std::string& path, std::int32_t width, std::int32_t height)
{
    Held<IDatatype> picture(Services().CreateDatatype("base", "image"));
    const Layout layout{COLOR_MODEL_BGR, PIXEL_MODEL_8U, width, height};
    InitImage(picture.get(), kHost, layout);
    const std::vector<std::uint8_t> bytes = Pattern(layout);
    dynamic_cast<IMemoryBuffer&>(*picture.get()).CopyFromBuffer(bytes.data(), static_cast<std::uint32_t>(width) * 3);
    dynamic_cast<IImageExchangeFormat&>(*picture.get()).SaveToFile(15, 0, path.c_str());
}

// A rectangle of a file into a rectangle of an output of a size.
struct ReadTarget {
    const char* name;
    std::int32_t coordinates;
    ROI_2D_DOUBLE roi, destRoi;
    SIZE_2D_INT size;
};

TEST_F(OnBothImages, ReadImageByRectangleGivesTheHostPictureWithAndWithoutTheCache)
{
    const TestFolder folder;
    const std::string path = folder / "picture.png";
    SavePicture(path, kWidth, kHeight);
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

// One region rule for every colour model: a rectangle of a file, in pixels
// or as fractions, into a rectangle of an output of the file's size or of
// another, in BW, RGB, BGR, BGRA and float BGR, on both image kinds, with and
// without the cache: every output is numpy's slice of the file placed in an
// output of zeros (tools: /usr/bin/python3 with numpy, region_slices.py).
TEST_F(OnBothImages, ReadImageRegionsInEveryColourModelAreNumpysSlices)
{
    const TestFolder folder;
    if (std::system("/usr/bin/python3 -c 'import numpy' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 with numpy is not present";
    // A binary PPM the test writes itself, of samples that differ from pixel
    // to pixel and channel to channel.
    constexpr std::int32_t kFileWidth = 451, kFileHeight = 300;
    const std::string path = folder / "picture.ppm";
    {
        std::ofstream file(path, std::ios::binary);
        file << "P6\n" << kFileWidth << " " << kFileHeight << "\n255\n";
        for (std::int32_t y = 0; y < kFileHeight; ++y)
            for (std::int32_t x = 0; x < kFileWidth; ++x)
                for (std::int32_t c = 0; c < 3; ++c)
                    file.put(static_cast<char>((x * (3 + c) + y * (5 + 2 * c) + (x * y >> (c + 2))) & 255));
    }
    struct Model {
        const char* name;
        std::int32_t colorModel;
        std::int32_t pixelModel;
    };
    const Model models[] = {{"bw", COLOR_MODEL_BW, PIXEL_MODEL_8U},
                            {"rgb", COLOR_MODEL_RGB, PIXEL_MODEL_8U},
                            {"bgr", COLOR_MODEL_BGR, PIXEL_MODEL_8U},
                            {"bgra", COLOR_MODEL_BGRA, PIXEL_MODEL_8U},
                            {"bgr32f", COLOR_MODEL_BGR, PIXEL_MODEL_32F}};
    const ReadTarget targets[] = {
        {"pixels", 0, {33, 21, 101, 77}, {10, 5, 101, 77}, {200, 100}},
        {"fractions", 1, {0.25, 0.25, 0.5, 0.5}, {0.25, 0.25, 0.5, 0.5}, {kFileWidth, kFileHeight}},
        // Outputs of another size than the file's, larger and smaller.
        {"pixels into a larger output", 0, {0, 150, 451, 150}, {30, 61, 451, 150}, {517, 333}},
        {"fractions into a larger output", 1, {0.4, 0.2, 0.2, 0.6}, {0.1, 0.25, 0.1, 0.3}, {902, 600}},
        {"pixels into a smaller output", 0, {200, 100, 37, 1}, {3, 0, 37, 1}, {41, 2}},
    };
    std::ostringstream lines;
    for (const Model& m : models)
        for (std::size_t t = 0; t < std::size(targets); ++t) {
            const ReadTarget& g = targets[t];
            lines << m.name << "-" << t << " " << m.name << " " << (g.coordinates ? "fr" : "px") << " " << g.roi.x
                  << " " << g.roi.y << " " << g.roi.width << " " << g.roi.height << " " << g.destRoi.x << " "
                  << g.destRoi.y << " " << g.destRoi.width << " " << g.destRoi.height << " " << g.size.width << " "
                  << g.size.height << "\n";
        }
    std::ofstream(folder / "cases.txt") << lines.str();
    tqc::testing::TestProcess numpy({"/usr/bin/python3", QEV_REGION_SLICES, path, folder / "cases.txt", folder.Path()},
                                   folder / "numpy.out", folder / "numpy.err");
    ASSERT_TRUE(numpy.Started());
    ASSERT_EQ(numpy.Wait(), 0) << numpy.Err();
    for (const Model& m : models)
        for (std::size_t t = 0; t < std::size(targets); ++t) {
            const ReadTarget& g = targets[t];
            std::ifstream expectedFile(folder / (std::string(m.name) + "-" + std::to_string(t) + ".raw"),
                                       std::ios::binary);
            const std::vector<std::uint8_t> expected((std::istreambuf_iterator<char>(expectedFile)),
                                                     std::istreambuf_iterator<char>());
            const ReadCase c{g.name, g.coordinates, g.roi, g.destRoi, g.size, m.colorModel, m.pixelModel};
            for (const ImageClass& kind : {kHost, kCuda})
                for (const bool cache : {false, true}) {
                    SCOPED_TRACE(std::string(m.name) + ", " + g.name + ", " + kind.catalog + "/" + kind.classID +
                                 (cache ? ", cached" : ", straight"));
                    ReadResult read;
                    Read(c, kind, cache, path, read);
                    EXPECT_EQ(m.pixelModel == PIXEL_MODEL_32F ? FloatDifferences(read.samples, expected)
                                                              : Differences(read.samples, expected),
                              "");
                }
        }
}

// A rectangle resized into a rectangle of another size lands at one place in
// every colour model, on both image kinds: RGB is BGR with red and blue
// exchanged, BGRA is BGR with alpha 255 where it was asked for (the mattes
// beside the letterboxed picture included), BW is BGR's grey and
// float is BGR / 255 within a level (the grey or the scale taken before or
// after the resize), the rest of the output black, and the region the output
// keeps is the same.
TEST_F(OnBothImages, ReadImageResizedRegionsLandAtOnePlaceInEveryColourModel)
{
    const TestFolder folder;
    const std::string path = folder / "picture.png";
    SavePicture(path, 160, 120);
    const ReadTarget targets[] = {
        {"pixels, larger", 0, {33, 21, 101, 77}, {10, 5, 150, 90}, {200, 100}},
        {"pixels, smaller", 0, {33, 21, 101, 77}, {50, 15, 71, 60}, {200, 100}},
        {"pixels, whole file", 0, {}, {20, 7, 90, 61}, {200, 100}},
        {"fractions", 1, {0.25, 0.25, 0.5, 0.5}, {0.25, 0.25, 0.5, 0.5}, {451, 300}},
        {"fractions, whole output", 1, {0.1, 0.1, 0.3, 0.7}, {}, {97, 61}},
    };
    for (const ReadTarget& g : targets)
        for (const ImageClass& kind : {kHost, kCuda})
            for (const bool cache : {false, true}) {
                SCOPED_TRACE(std::string(g.name) + ", " + kind.classID + (cache ? ", cached" : ", straight"));
                ReadResult bgr, rgb, bgra, bw, floats;
                Read({g.name, g.coordinates, g.roi, g.destRoi, g.size, COLOR_MODEL_BGR, PIXEL_MODEL_8U}, kind, cache,
                     path, bgr);
                Read({g.name, g.coordinates, g.roi, g.destRoi, g.size, COLOR_MODEL_RGB, PIXEL_MODEL_8U}, kind, cache,
                     path, rgb);
                Read({g.name, g.coordinates, g.roi, g.destRoi, g.size, COLOR_MODEL_BGRA, PIXEL_MODEL_8U}, kind, cache,
                     path, bgra);
                Read({g.name, g.coordinates, g.roi, g.destRoi, g.size, COLOR_MODEL_BW, PIXEL_MODEL_8U}, kind, cache,
                     path, bw);
                Read({g.name, g.coordinates, g.roi, g.destRoi, g.size, COLOR_MODEL_BGR, PIXEL_MODEL_32F}, kind, cache,
                     path, floats);
                for (const ReadResult* other : {&rgb, &bgra, &bw, &floats})
                    EXPECT_EQ(Text(other->region), Text(bgr.region));
                const std::size_t pixels = bgr.samples.size() / 3;
                ASSERT_EQ(rgb.samples.size(), pixels * 3);
                ASSERT_EQ(bgra.samples.size(), pixels * 4);
                ASSERT_EQ(bw.samples.size(), pixels);
                ASSERT_EQ(floats.samples.size(), pixels * 12);
                const ROI_2D_INT& r = bgr.region;
                const std::size_t width = static_cast<std::size_t>(g.size.width);
                const ROI_2D_INT asked =
                    g.destRoi.width <= 0 ? ROI_2D_INT{0, 0, g.size.width, g.size.height}
                    : g.coordinates == 0
                        ? ROI_2D_INT{std::int32_t(g.destRoi.x), std::int32_t(g.destRoi.y),
                                     std::int32_t(g.destRoi.width), std::int32_t(g.destRoi.height)}
                        : ROI_2D_INT{std::int32_t(g.destRoi.x * g.size.width), std::int32_t(g.destRoi.y * g.size.height),
                                     std::int32_t(g.destRoi.width * g.size.width),
                                     std::int32_t(g.destRoi.height * g.size.height)};
                std::size_t wrong = 0;
                for (std::size_t i = 0; i < pixels; ++i) {
                    const std::uint8_t* c = &bgr.samples[i * 3];
                    const auto x = static_cast<std::int32_t>(i % width), y = static_cast<std::int32_t>(i / width);
                    const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
                    const bool wanted = x >= asked.x && x < asked.x + asked.width && y >= asked.y &&
                                        y < asked.y + asked.height;
                    const int grey = (9798 * c[2] + 19235 * c[1] + 3735 * c[0] + 16384) >> 15;
                    float f[3];
                    std::memcpy(f, &floats.samples[i * 12], 12);
                    bool same = rgb.samples[i * 3] == c[2] && rgb.samples[i * 3 + 1] == c[1] &&
                                rgb.samples[i * 3 + 2] == c[0] && std::abs(bw.samples[i] - grey) <= 1 &&
                                bgra.samples[i * 4 + 3] == (wanted ? 255 : 0) && (inside || c[0] + c[1] + c[2] == 0);
                    for (int k = 0; k < 3; ++k)
                        same = same && bgra.samples[i * 4 + std::size_t(k)] == c[k] &&
                               std::fabs(f[k] - c[k] / 255.0f) <= 1.01f / 255;
                    if (!same && wrong++ < 3)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << "): BGR " << int(c[0]) << " " << int(c[1])
                                      << " " << int(c[2]) << ", RGB " << int(rgb.samples[i * 3]) << " "
                                      << int(rgb.samples[i * 3 + 1]) << " " << int(rgb.samples[i * 3 + 2]) << ", BW "
                                      << int(bw.samples[i]) << ", alpha " << int(bgra.samples[i * 4 + 3])
                                      << ", float " << f[0] * 255 << " " << f[1] * 255 << " " << f[2] * 255;
                }
                EXPECT_EQ(wrong, 0u);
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
        // A region resampled in floats rounds as each image's arithmetic
        // does (within 1e-5, under a three-hundredth of a level of 8 bits).
        if (c.pixelModel == PIXEL_MODEL_32F + 1)
            EXPECT_EQ(FloatDifferences(cuda.samples, host.samples, 1e-5f), "");
        else
            EXPECT_EQ(Differences(cuda.samples, host.samples), "");
    }
}

}  // namespace cuda_imaging_blocks_test
