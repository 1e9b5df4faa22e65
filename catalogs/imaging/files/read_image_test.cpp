// The read image block made by the kernel from the module: image files that
// the test writes through the image datatype (PNG, JPEG, BMP, TIFF, TGA), read
// whole and by rectangle, through the cache and straight; the paths it
// refuses; the older stored signatures it rebuilds; and the background cue in
// running patches, whose reads go through the fixture module's "slow_image",
// an image whose file loads wait while the test holds them.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IImage.h"
#include "qev/IPatch.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/parameter_events.h"

namespace read_image_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::TestFolder;

// ---- Files ------------------------------------------------------------------------------

constexpr std::int32_t kWidth = 64;
constexpr std::int32_t kHeight = 48;

// The BGR samples of the test pictures: smooth ramps, so that JPEG keeps them
// close; `shift` makes a second, different picture.
std::uint8_t Sample(std::int32_t x, std::int32_t y, std::int32_t channel, std::int32_t shift)
{
    switch (channel) {
    case 0: return static_cast<std::uint8_t>((x * 3 + shift) & 0xFF);
    case 1: return static_cast<std::uint8_t>((y * 4 + shift) & 0xFF);
    default: return static_cast<std::uint8_t>((x + y + 2 * shift) & 0xFF);
    }
}

Held<IDatatypeInitInfo> BgrInfo(std::int32_t width, std::int32_t height)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& image = dynamic_cast<IImageInitInfo&>(*info.get());
    image.SetColorModel(COLOR_MODEL_BGR);
    image.SetPixelModel(PIXEL_MODEL_8U);
    image.SetWidth(width);
    image.SetHeight(height);
    return info;
}

std::uint8_t* Row(IDatatype* image, std::int32_t y)
{
    auto& memory = dynamic_cast<IMemoryBuffer&>(*image);
    return static_cast<std::uint8_t*>(memory.GetBuffer()) +
           static_cast<std::ptrdiff_t>(y) * dynamic_cast<IImage&>(*image).GetStep();
}

// The picture written by the image datatype in the format of the code.
void WritePicture(const std::string& path, std::int32_t code, std::int32_t shift = 0)
{
    Held<IDatatype> image(Services().CreateDatatype("base", "image"));
    image->Init(BgrInfo(kWidth, kHeight).get());
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kWidth; ++x)
            for (std::int32_t c = 0; c < 3; ++c)
                Row(image.get(), y)[x * 3 + c] = Sample(x, y, c, shift);
    dynamic_cast<IImageExchangeFormat&>(*image.get()).SaveToFile(code, 0.9, path.c_str());
}

// The largest difference of the image's BGR samples in its rectangle from
// those of the picture's rectangle at (x0, y0).
int LargestDifference(IDatatype* output, std::int32_t outX, std::int32_t outY, std::int32_t width,
                      std::int32_t height, std::int32_t x0, std::int32_t y0, std::int32_t shift = 0)
{
    int largest = 0;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            for (std::int32_t c = 0; c < 3; ++c) {
                const int got = Row(output, outY + y)[(outX + x) * 3 + c];
                largest = std::max(largest, std::abs(got - Sample(x0 + x, y0 + y, c, shift)));
            }
    return largest;
}

// Whether every sample of the image's rectangle is 0.
bool Zero(IDatatype* output, const ROI_2D_INT& rect)
{
    for (std::int32_t y = rect.y; y < rect.y + rect.height; ++y)
        for (std::int32_t x = rect.x * 3; x < (rect.x + rect.width) * 3; ++x)
            if (Row(output, y)[x] != 0)
                return false;
    return true;
}

// The file's last-write time set to `seconds` after the epoch.
void SetWriteTime(const std::string& path, std::time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// ---- The block --------------------------------------------------------------------------

IImage& Image(IDatatype* datatype) { return dynamic_cast<IImage&>(*datatype); }

ROI_2D_INT RequestedRoi(IDatatype* image)
{
    ROI_2D_INT roi{};
    dynamic_cast<IImageRoi&>(*image).GetRequestedRoi(&roi);
    return roi;
}

SIZE_2D_INT SizeOf(IDatatype* datatype)
{
    const auto& size = dynamic_cast<ISize2DInt&>(*datatype);
    return {size.GetWidth(), size.GetHeight()};
}

IComboDatatypeLayout* ComboOf(IBlock* block, const char* id)
{
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(dynamic_cast<IBlockOperations&>(*block).GetLayout());
    return layout ? dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout(id)) : nullptr;
}

// A value of a class of catalog "base" for a parameter, filled by the function.
Held<IDatatype> BaseValue(const char* classID, const std::function<void(IDatatype*)>& fill)
{
    Held<IDatatype> value(Services().CreateDatatype("base", classID));
    fill(value.get());
    return value;
}

void FillSize(IDatatype* d, std::int32_t width, std::int32_t height)
{
    dynamic_cast<ISize2DInt&>(*d).SetValue(width, height);
}
void FillRoi(IDatatype* d, const ROI_2D_INT& rect)
{
    auto& roi = dynamic_cast<IRoi2DInt&>(*d);
    roi.SetValue(rect);
    roi.SetWholeImage(false);
}
void FillRoi(IDatatype* d, const ROI_2D_DOUBLE& rect)
{
    auto& roi = dynamic_cast<IRoi2DDouble&>(*d);
    roi.SetValue(rect);
    roi.SetWholeImage(false);
}

// A read image block driven by the test: paths on its input, one activation each.
class Reader {
public:
    Reader() { block.FeedString("path", ""); }
    bool SetSize(std::int32_t width, std::int32_t height)
    {
        return block.SetValue("size", "size2d_int", nullptr, [&](IDatatype* d) { FillSize(d, width, height); }, "base");
    }
    template <class Rect>
    bool SetRoi(const char* id, const Rect& rect)
    {
        const char* classID = std::is_same_v<Rect, ROI_2D_INT> ? "roi2d_int" : "roi2d_double";
        return block.SetValue(id, classID, nullptr, [&](IDatatype* d) { FillRoi(d, rect); }, "base");
    }
    bool Read(const std::string& path)
    {
        block.FeedString("path", path);
        Renew(Pins(block.Block()).GetInputs()->GetItem("path")->GetDatatype());
        return block.Execute();
    }
    IDatatype* Output() const { return block.Output("output"); }
    SIZE_2D_INT OriginalSize() const { return SizeOf(block.Output("original_image_size")); }

    DrivenBlock block{"read_image"};
};

struct Format {
    const char* name;
    std::int32_t code;
    const char* extension;
    int tolerance;  // of the samples read back
};
constexpr Format kFormats[] = {
    {"PNG", 15, ".png", 0}, {"JPEG", 0, ".jpg", 12}, {"BMP", 2, ".bmp", 0},
    {"TIFF", 19, ".tiff", 0}, {"TGA", 1, ".tga", 0},
};

TEST(ReadImage, DeclaresItsPinsWithTheirDefaults)
{
    DrivenBlock block("read_image");
    IBlockSignatureOperations& pins = Pins(block.Block());
    auto* parameters = pins.GetParameters();
    const char* const ids[] = {"image_datatype", "size",        "pixel_model",     "color_model",
                               "coordinates_type", "roi",       "dest-roi",        "letterbox_mode",
                               "cache_image",    "image_file_type", "cue_image_path"};
    for (const char* id : ids)
        EXPECT_TRUE(parameters->Contains(id)) << id;
    for (const char* id : {"output", "original_image_size", "cue_status"})
        EXPECT_TRUE(pins.GetOutputs()->Contains(id)) << id;
    EXPECT_TRUE(pins.GetInputs()->Contains("path"));
    const auto& pair = dynamic_cast<IStringPair&>(*parameters->GetItem("image_datatype")->GetDatatype());
    EXPECT_STREQ(pair.GetFirst(), "base");
    EXPECT_STREQ(pair.GetSecond(), "image");
    EXPECT_FALSE(parameters->GetItem("image_datatype")->IsRunTime());
    EXPECT_EQ(block.GetInt("pixel_model"), 0);
    EXPECT_EQ(block.GetInt("color_model"), 2);
    EXPECT_EQ(block.GetInt("coordinates_type"), 1);
    EXPECT_EQ(block.GetInt("image_file_type"), 36);
    EXPECT_EQ(block.GetInt("letterbox_mode"), 0);
    const SIZE_2D_INT size = SizeOf(parameters->GetItem("size")->GetDatatype());
    EXPECT_EQ(size.width, 720);
    EXPECT_EQ(size.height, 576);
    EXPECT_TRUE(dynamic_cast<IRoi2DDouble&>(*parameters->GetItem("roi")->GetDatatype()).IsNull());
    EXPECT_TRUE(dynamic_cast<IRoi2DDouble&>(*parameters->GetItem("dest-roi")->GetDatatype()).IsNull());
    IComboDatatypeLayout* types = ComboOf(block.Block(), "image_file_type");
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->GetItemCount(), 37);
    EXPECT_STREQ(types->GetItem(0), "Jpeg");
    EXPECT_STREQ(types->GetItem(15), "PNG");
    EXPECT_STREQ(types->GetItem(19), "TIFF");
    EXPECT_STREQ(types->GetItem(35), "RAW");
    EXPECT_STREQ(types->GetItem(36), "Automatic");
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(block.Operations().GetLayout());
    auto* file = dynamic_cast<IFilenameDatatypeLayout*>(layout->GetParameterLayout("cue_image_path"));
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->GetFilter(),
                 "Jpeg files (*.jpg,*.jpeg)|*.jpg;*.jpeg|Portable Network graphics files (*.png)|*.png|Bitmap files "
                 "(*.bmp,*.wbmp)|*.bmp;*.wbmp|Tagged Image File Format files (*.tiff)|*.tiff|Targa files "
                 "(*.tga)|*.tga|All image files|*.jpg;*.jpeg;*.png;*.bmp;*.wbmp;*.tiff;*.tga|All files (*.*)|*.*||");
    // Switched while editing, the regions take the other datatype at once.
    ASSERT_TRUE(block.SetInt("coordinates_type", 0));
    EXPECT_TRUE(dynamic_cast<IRoi2DInt&>(*parameters->GetItem("roi")->GetDatatype()).IsNull());
    EXPECT_NE(dynamic_cast<IRoi2DInt*>(parameters->GetItem("dest-roi")->GetDatatype()), nullptr);
    EXPECT_GE(block.signatureChanges, 1);
}

// Every format, whole files through the cache and straight, with the type
// detected and named.
TEST(ReadImage, ReadsEveryFormatWholeAsWritten)
{
    const TestFolder folder;
    for (const Format& f : kFormats)
        for (const bool cache : {false, true})
            for (const std::int32_t type : {36, f.code}) {
                SCOPED_TRACE(std::string(f.name) + (cache ? " cached" : " direct") + " type " + std::to_string(type));
                const std::string path = folder / (std::string("picture") + f.extension);
                WritePicture(path, f.code);
                Reader reader;
                ASSERT_TRUE(reader.SetSize(kWidth, kHeight));
                ASSERT_TRUE(reader.block.SetBool("cache_image", cache));
                ASSERT_TRUE(reader.block.SetInt("image_file_type", type));
                ASSERT_TRUE(reader.block.Start());
                ASSERT_TRUE(reader.Read(path));
                EXPECT_TRUE(reader.block.messages.empty()) << ::testing::PrintToString(reader.block.messages);
                IImage& image = Image(reader.Output());
                EXPECT_EQ(image.GetColorModel(), COLOR_MODEL_BGR);
                EXPECT_EQ(image.GetWidth(), kWidth);
                EXPECT_EQ(image.GetHeight(), kHeight);
                EXPECT_LE(LargestDifference(reader.Output(), 0, 0, kWidth, kHeight, 0, 0), f.tolerance);
                EXPECT_EQ(reader.OriginalSize().width, kWidth);
                EXPECT_EQ(reader.OriginalSize().height, kHeight);
                EXPECT_TRUE(reader.block.Renewed("output"));
                EXPECT_TRUE(reader.block.Renewed("original_image_size"));
            }
}

// Rectangles of the file into rectangles of the output, in pixels and as
// fractions, through the cache and straight.
TEST(ReadImage, ReadsRectanglesOfTheFileIntoRectanglesOfTheOutput)
{
    const TestFolder folder;
    struct Case {
        const char* name;
        std::int32_t coordinates;
        ROI_2D_INT roi;            // in pixels (width 0: null)
        ROI_2D_DOUBLE roiFraction;  // as fractions (width 0: null)
        ROI_2D_INT destRoi;
        ROI_2D_DOUBLE destFraction;
        SIZE_2D_INT size;
        ROI_2D_INT expectedDest;  // the output's requested region
        POINT_2D_INT source;      // where in the file it starts
    };
    const Case cases[] = {
        {"null roi and dest-roi", 0, {}, {}, {}, {}, {kWidth, kHeight}, {0, 0, kWidth, kHeight}, {0, 0}},
        {"roi into the whole output", 0, {10, 5, 20, 12}, {}, {}, {}, {20, 12}, {0, 0, 20, 12}, {10, 5}},
        {"whole file into dest-roi", 0, {}, {}, {8, 4, kWidth, kHeight}, {}, {kWidth + 16, kHeight + 8},
         {8, 4, kWidth, kHeight}, {0, 0}},
        {"fractions", 1, {}, {0.25, 0.5, 0.5, 0.25}, {}, {0.5, 0.5, 0.5, 0.5}, {64, 24}, {32, 12, 32, 12}, {16, 24}},
        {"fraction under a pixel", 1, {}, {}, {}, {0.999 / kWidth, 0, 1, 1}, {kWidth, kHeight}, {0, 0, kWidth, kHeight},
         {0, 0}},
    };
    const std::string path = folder / "picture.png";
    WritePicture(path, 15);
    for (const Case& c : cases)
        for (const bool cache : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (cache ? " cached" : " direct"));
            Reader reader;
            ASSERT_TRUE(reader.block.SetInt("coordinates_type", c.coordinates));
            ASSERT_TRUE(reader.SetSize(c.size.width, c.size.height));
            ASSERT_TRUE(reader.block.SetBool("cache_image", cache));
            if (c.roi.width > 0) {
                ASSERT_TRUE(reader.SetRoi("roi", c.roi));
            }
            if (c.roiFraction.width > 0) {
                ASSERT_TRUE(reader.SetRoi("roi", c.roiFraction));
            }
            if (c.destRoi.width > 0) {
                ASSERT_TRUE(reader.SetRoi("dest-roi", c.destRoi));
            }
            if (c.destFraction.width > 0) {
                ASSERT_TRUE(reader.SetRoi("dest-roi", c.destFraction));
            }
            ASSERT_TRUE(reader.block.Start());
            ASSERT_TRUE(reader.Read(path));
            EXPECT_TRUE(reader.block.messages.empty()) << ::testing::PrintToString(reader.block.messages);
            const ROI_2D_INT dest = RequestedRoi(reader.Output());
            EXPECT_EQ(dest.x, c.expectedDest.x);
            EXPECT_EQ(dest.y, c.expectedDest.y);
            EXPECT_EQ(dest.width, c.expectedDest.width);
            EXPECT_EQ(dest.height, c.expectedDest.height);
            EXPECT_EQ(LargestDifference(reader.Output(), dest.x, dest.y, dest.width, dest.height, c.source.x,
                                        c.source.y),
                      0);
            EXPECT_EQ(reader.OriginalSize().width, kWidth);
            EXPECT_EQ(reader.OriginalSize().height, kHeight);
        }
}

TEST(ReadImage, NormalisedDestinationScalesByTheSizeParameter)
{
    Reader reader;
    ASSERT_TRUE(reader.SetRoi("dest-roi", ROI_2D_DOUBLE{0.5, 0.5, 0.5, 0.5}));
    const TestFolder folder;
    const std::string path = folder / "picture.bmp";
    WritePicture(path, 2);
    for (const bool cache : {false, true}) {
        SCOPED_TRACE(cache);
        ASSERT_TRUE(reader.block.SetBool("cache_image", cache));
        ASSERT_TRUE(reader.block.Start());
        ASSERT_TRUE(reader.Read(path));
        const ROI_2D_INT dest = RequestedRoi(reader.Output());
        EXPECT_EQ(dest.x, 360);
        EXPECT_EQ(dest.width, 360);
        if (cache) {
            EXPECT_EQ(dest.y, 288);
            EXPECT_EQ(dest.height, 288);
        } else {
            // Read straight, the image datatype letterboxes the file within
            // the region the block set.
            EXPECT_GE(dest.y, 288);
            EXPECT_LE(dest.y + dest.height, 576);
        }
        reader.block.Finish();
    }
}

// An empty path, a missing file and a folder: the output's region zeroed,
// the cache dropped, the size kept, both outputs stamped; a path that names
// no file to read is an error naming it and why.
TEST(ReadImage, BadPathsClearTheRegionAndDropTheCache)
{
    const TestFolder folder;
    const std::string picture = folder / "picture.png";
    const std::string missing = folder / "missing.png";
    const std::string nested = folder / "folder.png";
    std::filesystem::create_directory(nested);
    for (const std::string& bad : {std::string(), missing, nested}) {
        SCOPED_TRACE(bad);
        WritePicture(picture, 15);
        SetWriteTime(picture, 1'000'000);
        Reader reader;
        ASSERT_TRUE(reader.SetSize(kWidth, kHeight));
        ASSERT_TRUE(reader.block.SetBool("cache_image", true));
        ASSERT_TRUE(reader.block.SetInt("coordinates_type", 0));
        ASSERT_TRUE(reader.SetRoi("dest-roi", ROI_2D_INT{0, 0, 32, kHeight}));
        ASSERT_TRUE(reader.block.Start());
        ASSERT_TRUE(reader.Read(picture));
        ASSERT_FALSE(Zero(reader.Output(), {0, 0, 32, kHeight}));
        reader.block.Renewed("output");
        reader.block.Renewed("original_image_size");
        // Samples of 255 everywhere; the region of the last read stays.
        auto& roi = dynamic_cast<IImageRoi&>(*reader.Output());
        roi.ResetRoi();
        Image(reader.Output()).Fill(1, 1, 1, 1);
        roi.SetRoi({0, 0, 32, kHeight});
        ASSERT_TRUE(reader.Read(bad));
        if (bad.empty()) {
            EXPECT_TRUE(reader.block.messages.empty()) << ::testing::PrintToString(reader.block.messages);
        } else {
            ASSERT_EQ(reader.block.messages.size(), 1u) << ::testing::PrintToString(reader.block.messages);
            const std::string& said = reader.block.messages[0];
            EXPECT_EQ(said.rfind("3: Cannot read the image", 0), 0u) << said;
            EXPECT_NE(said.find(bad), std::string::npos) << said;
            EXPECT_NE(said.find(bad == missing ? "No such file" : "folder"), std::string::npos) << said;
            reader.block.messages.clear();
        }
        EXPECT_TRUE(Zero(reader.Output(), {0, 0, 32, kHeight}));
        EXPECT_EQ(Row(reader.Output(), 0)[32 * 3], 255);
        EXPECT_EQ(RequestedRoi(reader.Output()).width, 32);
        EXPECT_EQ(reader.OriginalSize().width, kWidth);
        EXPECT_EQ(reader.OriginalSize().height, kHeight);
        EXPECT_TRUE(reader.block.Renewed("output"));
        EXPECT_TRUE(reader.block.Renewed("original_image_size"));
        // Dropped: the file is read again though its time did not change.
        WritePicture(picture, 15, 40);
        SetWriteTime(picture, 1'000'000);
        ASSERT_TRUE(reader.SetRoi("dest-roi", ROI_2D_INT{0, 0, kWidth, kHeight}));
        ASSERT_TRUE(reader.Read(picture));
        EXPECT_EQ(LargestDifference(reader.Output(), 0, 0, kWidth, kHeight, 0, 0, 40), 0);
    }
}

// The cache is keyed by the path and the file's last-write time; without the
// cache every request reads the file.
TEST(ReadImage, TheCacheHoldsWhileThePathAndTheWriteTimeStay)
{
    const TestFolder folder;
    const std::string path = folder / "picture.tga";
    struct Case {
        bool cache;
        bool newTime;
        std::int32_t expectedShift;
    };
    const Case cases[] = {
        {true, false, 0},    // the cache is used: the first picture
        {true, true, 50},    // rewritten with a new time: read again
        {false, false, 50},  // no cache: read again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cache) + " " + std::to_string(c.newTime));
        WritePicture(path, 1);
        SetWriteTime(path, 2'000'000);
        Reader reader;
        ASSERT_TRUE(reader.SetSize(kWidth, kHeight));
        ASSERT_TRUE(reader.block.SetBool("cache_image", c.cache));
        ASSERT_TRUE(reader.block.Start());
        ASSERT_TRUE(reader.Read(path));
        ASSERT_EQ(LargestDifference(reader.Output(), 0, 0, kWidth, kHeight, 0, 0), 0);
        WritePicture(path, 1, 50);
        SetWriteTime(path, c.newTime ? 2'000'001 : 2'000'000);
        ASSERT_TRUE(reader.Read(path));
        EXPECT_EQ(LargestDifference(reader.Output(), 0, 0, kWidth, kHeight, 0, 0, c.expectedShift), 0);
        EXPECT_TRUE(reader.block.Renewed("output"));
    }
}

// Files the reader cannot decode: the reader's text as a Warning, the output
// keeps its pixels, and the next file is read as usual.
TEST(ReadImage, UndecodableFilesAreReportedAndTheBlockGoesOn)
{
    const TestFolder folder;
    const std::string good = folder / "good.png";
    WritePicture(good, 15);
    const std::string truncated = folder / "truncated.png";
    WritePicture(truncated, 15);
    std::filesystem::resize_file(truncated, std::filesystem::file_size(truncated) / 2);
    const std::string text = folder / "text.png";
    WriteText(text, "not an image at all\n");
    const std::string jpeg = folder / "jpeg.png";
    WritePicture(jpeg, 0);
    struct Case {
        const char* name;
        std::string path;
        std::int32_t type;
        bool fails;
    };
    const Case cases[] = {
        {"truncated PNG", truncated, 36, true},
        {"text named .png", text, 36, true},
        {"JPEG named .png read as PNG", jpeg, 15, true},
        {"JPEG named .png detected", jpeg, 36, false},
    };
    for (const Case& c : cases)
        for (const bool cache : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (cache ? " cached" : " direct"));
            Reader reader;
            ASSERT_TRUE(reader.SetSize(kWidth, kHeight));
            ASSERT_TRUE(reader.block.SetBool("cache_image", cache));
            ASSERT_TRUE(reader.block.SetInt("image_file_type", c.type));
            ASSERT_TRUE(reader.block.Start());
            ASSERT_TRUE(reader.Read(good));
            reader.block.Renewed("output");
            EXPECT_TRUE(reader.Read(c.path));
            if (c.fails) {
                ASSERT_EQ(reader.block.messages.size(), 1u) << ::testing::PrintToString(reader.block.messages);
                EXPECT_EQ(reader.block.messages[0].rfind("2: Cannot read the image", 0), 0u) << reader.block.messages[0];
                EXPECT_NE(reader.block.messages[0].find(c.path), std::string::npos) << reader.block.messages[0];
                EXPECT_NE(reader.block.messages[0].find("FreeImage"), std::string::npos) << reader.block.messages[0];
                EXPECT_EQ(reader.block.RunFailures().size(), 1u);
                EXPECT_FALSE(reader.block.Renewed("output"));
            } else {
                EXPECT_TRUE(reader.block.messages.empty()) << ::testing::PrintToString(reader.block.messages);
                EXPECT_LE(LargestDifference(reader.Output(), 0, 0, kWidth, kHeight, 0, 0), 12);
            }
            reader.block.messages.clear();
            ASSERT_TRUE(reader.block.SetInt("image_file_type", 36));
            ASSERT_TRUE(reader.Read(good));
            EXPECT_TRUE(reader.block.messages.empty()) << ::testing::PrintToString(reader.block.messages);
            EXPECT_EQ(LargestDifference(reader.Output(), 0, 0, kWidth, kHeight, 0, 0), 0);
        }
}

TEST(ReadImage, AnEmptyImageDatatypeDeclaresNoOutputAndInitFails)
{
    Reader reader;
    ASSERT_TRUE(reader.block.SetValue("image_datatype", "string_pair", nullptr, [](IDatatype* d) {
        dynamic_cast<IStringPair&>(*d).SetValue("base", "");
    }));
    EXPECT_FALSE(Pins(reader.block.Block()).GetOutputs()->Contains("output"));
    EXPECT_FALSE(reader.block.Start());
    ASSERT_FALSE(reader.block.messages.empty());
    EXPECT_EQ(reader.block.messages[0].rfind("0: ", 0), 0u) << reader.block.messages[0];
    // Chosen again, the output comes back.
    ASSERT_TRUE(reader.block.SetValue("image_datatype", "string_pair", nullptr, [](IDatatype* d) {
        dynamic_cast<IStringPair&>(*d).SetValue("base", "image");
    }));
    EXPECT_TRUE(Pins(reader.block.Block()).GetOutputs()->Contains("output"));
}

// ---- Stored signatures --------------------------------------------------------------

void AddStoredParameter(IBlock* block, const char* id, const char* classID, std::int32_t value)
{
    IParameterPinSignature* parameter = Pins(block).AddParameterEx(id, id, "", "kernel", classID, "", "", nullptr, 0);
    ASSERT_NE(parameter, nullptr) << id;
    if (auto* number = dynamic_cast<IInt*>(parameter->GetDatatype()))
        number->SetValue(value);
    else
        dynamic_cast<IBool&>(*parameter->GetDatatype()).SetValue(value != 0);
}

void SetStoredInt(IBlock* block, const char* id, std::int32_t value)
{
    dynamic_cast<IInt&>(*Pins(block).GetParameters()->GetItem(id)->GetDatatype()).SetValue(value);
}

TEST(StoredReadImage, OlderSignaturesAreRebuiltWithTheirSettingsCarried)
{
    struct Case {
        const char* name;
        std::function<void(IBlock*)> change;
        std::int32_t fileType;
        std::int32_t colorModel;
        std::int32_t coordinates;
        const char* logged;
    };
    const auto combo = [](std::int32_t items, std::int32_t value) {
        return [=](IBlock* b) {
            ComboOf(b, "image_file_type")->SetItemCount(items);
            SetStoredInt(b, "image_file_type", value);
        };
    };
    const Case cases[] = {
        // The current form is taken as saved: no refusal in the log.
        {"current", [](IBlock* b) { SetStoredInt(b, "image_file_type", 19); }, 19, 2, 1, nullptr},
        {"current, pixels", [](IBlock* b) { ASSERT_TRUE(SetInt(b, "coordinates_type", 0)); }, 36, 2, 0, nullptr},
        {"36 items, last", combo(36, 35), 36, 2, 1, nullptr},
        {"36 items, PNG", combo(36, 15), 15, 2, 1, nullptr},
        {"36 items, Jpeg", combo(36, 0), 0, 2, 1, nullptr},
        {"40 items, last", combo(40, 39), 36, 2, 1, nullptr},
        {"40 items, beyond the codes", combo(40, 37), 36, 2, 1, nullptr},
        {"KAR", [](IBlock* b) { AddStoredParameter(b, "KAR", "bool", 1); }, 36, 2, 1, "Signatur emismatch"},
        {"has_alpha with BGR", [](IBlock* b) { AddStoredParameter(b, "has_alpha", "bool", 1); }, 36, 9, 1, nullptr},
        {"has_alpha false",
         [](IBlock* b) {
             SetStoredInt(b, "color_model", 1);
             AddStoredParameter(b, "has_alpha", "bool", 0);
         },
         36, 1, 1, nullptr},
        {"no coordinates_type",
         [](IBlock* b) { ASSERT_NE(Pins(b).RemoveParameter("coordinates_type"), nullptr); }, 36, 2, 0, nullptr},
    };
    const TestFolder folder;
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningPatch patch;
        IBlock* reader = patch.Add("base", "read_image", "reader");
        c.change(reader);
        const std::filesystem::path log = std::filesystem::path(KernelFolder().Path()) / "log";
        const auto before = tqc::testing::ReadLogFiles(log);
        Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / ("reader" + std::to_string(++file) + ".qevx"));
        const std::string logged = tqc::testing::LoggedSince(log, before);
        IBlock* block = Labelled(*loaded.get(), "reader");
        ASSERT_NE(block, nullptr);
        // Every older stored signature is rebuilt, once; the current form
        // is not refused at all.
        const bool current = std::string(c.name).starts_with("current");
        std::size_t refusals = 0;
        for (std::size_t at = logged.find("in method InitInstance"); at != std::string::npos;
             at = logged.find("in method InitInstance", at + 1))
            ++refusals;
        if (current) {
            EXPECT_EQ(logged.find("unhandled exception"), std::string::npos) << logged;
        } else {
            EXPECT_GE(refusals, 1u) << logged;
        }
        if (c.logged) {
            EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        }
        EXPECT_EQ(ParameterInt(block, "image_file_type"), c.fileType);
        EXPECT_EQ(ParameterInt(block, "color_model"), c.colorModel);
        EXPECT_EQ(ParameterInt(block, "coordinates_type"), c.coordinates);
        EXPECT_EQ(ComboOf(block, "image_file_type")->GetItemCount(), 37);
        IParameterPinSignature* roi = Pins(block).GetParameters()->GetItem("roi");
        if (c.coordinates == 0) {
            EXPECT_NE(dynamic_cast<IRoi2DInt*>(roi->GetDatatype()), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<IRoi2DDouble*>(roi->GetDatatype()), nullptr);
        }
        for (const char* id : {"KAR", "has_alpha"})
            EXPECT_FALSE(Pins(block).GetParameters()->Contains(id)) << id;
    }
}

// ---- The cue ----------------------------------------------------------------------------

// The fixture module's hold on slow image loads, released at the end of each case.
class SlowLoads {
public:
    SlowLoads()
    {
        TestKernel();
        m_module = ::dlopen(QEV_IMAGING_FIXTURE_MODULE, RTLD_NOW | RTLD_NOLOAD);
        if (!m_module)
            throw std::runtime_error("the fixture module is not loaded");
        m_hold = reinterpret_cast<void (*)(bool)>(::dlsym(m_module, "ImagingFixture_HoldLoads"));
        m_release = reinterpret_cast<void (*)(std::int32_t)>(::dlsym(m_module, "ImagingFixture_ReleaseLoads"));
        m_started = reinterpret_cast<std::int32_t (*)()>(::dlsym(m_module, "ImagingFixture_LoadsStarted"));
        m_waiting = reinterpret_cast<std::int32_t (*)()>(::dlsym(m_module, "ImagingFixture_LoadsWaiting"));
        if (!m_hold || !m_release || !m_started || !m_waiting)
            throw std::runtime_error("the fixture module lacks its exports");
    }
    ~SlowLoads()
    {
        m_hold(false);
        ::dlclose(m_module);
    }
    void Hold(bool held) { m_hold(held); }
    void Release(std::int32_t count) { m_release(count); }
    std::int32_t Started() { return m_started(); }
    std::int32_t Waiting() { return m_waiting(); }

private:
    void* m_module = nullptr;
    void (*m_hold)(bool) = nullptr;
    void (*m_release)(std::int32_t) = nullptr;
    std::int32_t (*m_started)() = nullptr;
    std::int32_t (*m_waiting)() = nullptr;
};

// A running patch: a string generator's paths into a read image block that
// reads slow images.
class CuePatch {
public:
    explicit CuePatch(bool cache)
    {
        m_paths = patch.Add("kernel", "string_generator", "paths");
        reader = patch.Add("base", "read_image", "reader");
        EXPECT_TRUE(SetNow(reader, "image_datatype", BaseKernelPair("imaging_fixture", "slow_image").get()));
        EXPECT_TRUE(SetNow(reader, "size", BaseValue("size2d_int", [](IDatatype* d) { FillSize(d, kWidth, kHeight); }).get()));
        Held<IDatatype> flag(Services().CreateDatatype("kernel", "bool"));
        dynamic_cast<IBool&>(*flag.get()).SetValue(cache);
        EXPECT_TRUE(SetNow(reader, "cache_image", flag.get()));
        patch.Link(m_paths, "output", reader, "path");
    }
    static Held<IDatatype> BaseKernelPair(const char* first, const char* second)
    {
        Held<IDatatype> pair(Services().CreateDatatype("kernel", "string_pair"));
        dynamic_cast<IStringPair&>(*pair.get()).SetValue(first, second);
        return pair;
    }
    static bool SetNow(IBlock* block, const char* id, IDatatype* value)
    {
        return dynamic_cast<IBlockOperations&>(*block).SetParameterValue(
            Pins(block).GetParameters()->GetItem(id), value);
    }
    static Held<IDatatype> Text(const std::string& text)
    {
        Held<IDatatype> value(Services().CreateDatatype("kernel", "string"));
        dynamic_cast<IString&>(*value.get()).SetValue(text.c_str());
        return value;
    }
    // Through the patch: while it runs, the engine hands the change to the
    // block between its activations.
    bool Cue(const std::string& path)
    {
        return patch.Patch().SetBlockParameterValue(reader, "cue_image_path", Text(path).get());
    }
    bool Request(const std::string& path)
    {
        return patch.Patch().SetBlockParameterValue(m_paths, "value", Text(path).get());
    }
    std::int32_t CueStatus() const
    {
        return dynamic_cast<IInt&>(*Pins(reader).GetOutputs()->GetItem("cue_status")->GetDatatype()).GetValue();
    }
    IDatatype* Output() const { return Pins(reader).GetOutputs()->GetItem("output")->GetDatatype(); }
    TIME OutputTime() const { return Output()->GetCreationTime(); }
    bool WaitForStatus(std::int32_t status)
    {
        return RunningPatch::WaitFor([&] { return CueStatus() == status; });
    }
    // The output holds the picture of that shift.
    bool WaitForPicture(std::int32_t shift)
    {
        return RunningPatch::WaitFor([&] {
            return LargestDifference(Output(), 0, 0, kWidth, kHeight, 0, 0, shift) == 0;
        });
    }

    RunningPatch patch;
    IBlock* reader = nullptr;

private:
    IBlock* m_paths = nullptr;
};

TEST(ReadImageCue, ACueSetBeforeTheRunIsReadAtInitAndServesTheRequest)
{
    SlowLoads loads;
    const TestFolder folder;
    const std::string path = folder / "cued.png";
    WritePicture(path, 15, 10);
    CuePatch run(true);
    loads.Hold(true);
    const std::int32_t before = loads.Started();
    ASSERT_TRUE(run.Cue(path));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(loads.Started(), before);  // nothing is read before the run
    ASSERT_TRUE(run.patch.Start());
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return loads.Waiting() == 1; }));
    EXPECT_TRUE(run.WaitForStatus(1));
    // Announced again, unchanged: no new job.
    ASSERT_TRUE(run.Cue(path));
    // The request waits for the job and takes its image.
    ASSERT_TRUE(run.Request(path));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(LargestDifference(run.Output(), 0, 0, kWidth, kHeight, 0, 0, 10) == 0);
    loads.Release(1);
    EXPECT_TRUE(run.WaitForPicture(10));
    EXPECT_TRUE(run.WaitForStatus(2));
    EXPECT_EQ(loads.Started(), before + 1);
}

TEST(ReadImageCue, AFinishedJobRequestsTheActivationThatShowsIt)
{
    SlowLoads loads;
    const TestFolder folder;
    const std::string path = folder / "cued.bmp";
    WritePicture(path, 2, 20);
    CuePatch run(true);
    loads.Hold(true);
    ASSERT_TRUE(run.patch.Start());
    const std::int32_t before = loads.Started();
    ASSERT_TRUE(run.Cue(path));
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return loads.Waiting() == 1; }));
    EXPECT_TRUE(run.WaitForStatus(1));
    loads.Release(1);
    // No path arrives: the job's own request shows 2.
    EXPECT_TRUE(run.WaitForStatus(2));
    // Requested now, it costs no read.
    ASSERT_TRUE(run.Request(path));
    EXPECT_TRUE(run.WaitForPicture(20));
    EXPECT_EQ(loads.Started(), before + 1);
    // Rewritten on disk: a new job.
    WritePicture(path, 2, 30);
    SetWriteTime(path, 3'000'000);
    ASSERT_TRUE(run.Cue(path));
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return loads.Waiting() == 1; }));
    EXPECT_EQ(loads.Started(), before + 2);
    loads.Release(1);
    EXPECT_TRUE(run.WaitForStatus(2));
    // Missing files and folders drop the job: 0 at the next activation.
    ASSERT_TRUE(run.Cue(folder / "missing.png"));
    ASSERT_TRUE(run.Request(folder / "missing.png"));
    EXPECT_TRUE(run.WaitForStatus(0));
    ASSERT_TRUE(run.Cue(path));
    loads.Release(1);
    EXPECT_TRUE(run.WaitForStatus(2));
    ASSERT_TRUE(run.Cue(folder.Path()));
    ASSERT_TRUE(run.Request(folder.Path()));
    EXPECT_TRUE(run.WaitForStatus(0));
}

TEST(ReadImageCue, WithoutTheCacheRequestsReadTheFileAgain)
{
    SlowLoads loads;
    const TestFolder folder;
    const std::string path = folder / "cued.tiff";
    WritePicture(path, 19, 5);
    CuePatch run(false);
    ASSERT_TRUE(run.Cue(path));
    const std::int32_t before = loads.Started();
    ASSERT_TRUE(run.patch.Start());
    EXPECT_TRUE(run.WaitForStatus(2));
    EXPECT_EQ(loads.Started(), before + 1);
    ASSERT_TRUE(run.Request(path));
    EXPECT_TRUE(run.WaitForPicture(5));
    EXPECT_EQ(loads.Started(), before + 2);
}

TEST(ReadImageCue, AnUndecodableCueShowsAnError)
{
    SlowLoads loads;
    const TestFolder folder;
    const std::string path = folder / "broken.png";
    WriteText(path, "no picture\n");
    CuePatch run(true);
    ASSERT_TRUE(run.patch.Start());
    ASSERT_TRUE(run.Cue(path));
    EXPECT_TRUE(run.WaitForStatus(3));
}

// A job still queued when the patch stops is aborted; started again with the
// same cue and the file unchanged, the block shows 3 and reads requests for
// that file from disk.
TEST(ReadImageCue, AJobAbortedByTheStopShowsAnErrorAfterTheRestart)
{
    SlowLoads loads;
    const TestFolder folder;
    const std::string first = folder / "first.png";
    const std::string second = folder / "second.png";
    WritePicture(first, 15, 1);
    WritePicture(second, 15, 2);
    CuePatch run(true);
    loads.Hold(true);
    ASSERT_TRUE(run.Cue(first));
    ASSERT_TRUE(run.patch.Start());
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return loads.Waiting() == 1; }));
    // The second job waits behind the first, which runs. The engine hands
    // the cue to the block between passes and then tells of it.
    ParameterEvents cues(run.reader);
    ASSERT_TRUE(run.Cue(second));
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return cues.Count("cue_image_path") == 1; }));
    ASSERT_EQ(ParameterText(run.reader, "cue_image_path"), second);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(run.CueStatus(), 1);
    const std::int32_t started = loads.Started();
    // The stop aborts the queued job and waits for the running one, which
    // the test lets go once the stop is under way.
    std::atomic<bool> stopped{false};
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        loads.Release(1);
        // Should the stop not have aborted the second job yet, it runs: let it.
        RunningPatch::WaitFor([&] { return stopped.load(); });
        loads.Hold(false);
    });
    run.patch.Stop();
    stopped = true;
    release.join();
    EXPECT_EQ(loads.Started(), started);
    ASSERT_TRUE(run.patch.Start());
    EXPECT_TRUE(run.WaitForStatus(3));
    ASSERT_TRUE(run.Request(second));
    EXPECT_TRUE(run.WaitForPicture(2));
    EXPECT_EQ(loads.Started(), started + 1);
    EXPECT_EQ(run.CueStatus(), 3);
}

}  // namespace read_image_test
