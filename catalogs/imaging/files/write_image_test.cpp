// The write image block made by the kernel from the module: images written in
// the format of the code or of the path's extension, every file read back by
// the image file library itself and compared sample by sample; the failures
// the image datatype reports; the alpha warning; and the older stored
// quality it carries over.
#include <FreeImage.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/testing/small_disk.h"
#include "qev/IImage.h"
#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace write_image_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::TestFolder;

constexpr std::int32_t kWidth = 40;
constexpr std::int32_t kHeight = 30;

std::uint8_t Sample(std::int32_t x, std::int32_t y, std::int32_t channel, std::int32_t shift)
{
    return static_cast<std::uint8_t>((x * (channel + 2) + y * (3 - channel) + shift) & 0xFF);
}

// An 8-bit image of that colour model and size on the block's input.
IDatatype* FeedImage(DrivenBlock& block, std::int32_t colorModel, std::int32_t width, std::int32_t height)
{
    IDatatype* input = block.Feed("input", "image", "base");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& fields = dynamic_cast<IImageInitInfo&>(*info.get());
    fields.SetColorModel(colorModel);
    fields.SetPixelModel(PIXEL_MODEL_8U);
    fields.SetWidth(width);
    fields.SetHeight(height);
    input->Init(info.get());
    return input;
}

// A frame of the colour model on the block's input, its samples by Sample.
IDatatype* FeedFrame(DrivenBlock& block, std::int32_t colorModel, std::int32_t shift = 0)
{
    IDatatype* input = FeedImage(block, colorModel, kWidth, kHeight);
    auto& image = dynamic_cast<IImage&>(*input);
    const std::int32_t channels = image.GetChannelCount();
    for (std::int32_t y = 0; y < kHeight; ++y) {
        auto* row = static_cast<std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(*input).GetBuffer()) +
                    static_cast<std::ptrdiff_t>(y) * image.GetStep();
        for (std::int32_t x = 0; x < kWidth; ++x)
            for (std::int32_t c = 0; c < channels; ++c)
                row[x * channels + c] = c < 3 ? Sample(x, y, c, shift) : 255;
    }
    return input;
}

// A file read by the image file library: its format and its samples as BGR
// rows from the top.
struct ReadBack {
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> bgr;
};

ReadBack Read(const std::string& path)
{
    ReadBack read;
    read.format = FreeImage_GetFileType(path.c_str(), 0);
    FIBITMAP* loaded = FreeImage_Load(read.format, path.c_str(), 0);
    if (!loaded)
        return read;
    FIBITMAP* bitmap = FreeImage_ConvertTo24Bits(loaded);
    FreeImage_Unload(loaded);
    read.width = static_cast<std::int32_t>(FreeImage_GetWidth(bitmap));
    read.height = static_cast<std::int32_t>(FreeImage_GetHeight(bitmap));
    for (std::int32_t y = 0; y < read.height; ++y) {
        const BYTE* row = FreeImage_GetScanLine(bitmap, read.height - 1 - y);
        read.bgr.insert(read.bgr.end(), row, row + read.width * 3);
    }
    FreeImage_Unload(bitmap);
    return read;
}

// The largest difference of the file's samples from the frame's (-1 when its
// size differs).
int LargestDifference(const ReadBack& read, std::int32_t shift = 0)
{
    if (read.width != kWidth || read.height != kHeight)
        return -1;
    int largest = 0;
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kWidth; ++x)
            for (std::int32_t c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(read.bgr[static_cast<std::size_t>((y * kWidth + x) * 3 + c)] -
                                                     Sample(x, y, c, shift)));
    return largest;
}

std::vector<char> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Writer {
public:
    explicit Writer(std::int32_t colorModel = COLOR_MODEL_BGR) { m_input = FeedFrame(block, colorModel); }
    bool Write(const std::string& path, std::int32_t type, double quality = 0.8)
    {
        EXPECT_TRUE(block.SetString("path", path));
        EXPECT_TRUE(block.SetInt("image_file_type", type));
        EXPECT_TRUE(block.SetDouble("quality", quality));
        Renew(m_input);
        return block.Execute();
    }
    IDatatype* Input() const { return m_input; }

    DrivenBlock block{"write_image"};

private:
    IDatatype* m_input = nullptr;
};

constexpr const char* kNoFormat =
    "3: Cannot save image: FormatType is not valid and failed to deduce it from the filename extension\n";

TEST(WriteImage, DeclaresItsPinsWithTheirDefaults)
{
    DrivenBlock block("write_image");
    IBlockSignatureOperations& pins = Pins(block.Block());
    EXPECT_EQ(block.GetInt("image_file_type"), 36);
    EXPECT_DOUBLE_EQ(dynamic_cast<IDouble&>(*pins.GetParameters()->GetItem("quality")->GetDatatype()).GetValue(), 0.8);
    EXPECT_EQ(ParameterText(block.Block(), "path"), "");
    EXPECT_TRUE(pins.GetInputs()->GetItem("input")->GetRequiredInterfaces()->Contains("kernel",
                                                                                      "image_exchange_format"));
    EXPECT_FALSE(block.SetDouble("quality", 1.5));
}

// The code names the format; 36 takes the extension's. Every file is read
// back by the image file library.
TEST(WriteImage, WritesTheFormatOfTheCodeOrOfTheExtension)
{
    struct Case {
        const char* name;
        std::int32_t type;
        const char* file;
        FREE_IMAGE_FORMAT format;  // FIF_UNKNOWN: nothing written
        int tolerance;
        const char* error = nullptr;
    };
    const Case cases[] = {
        {"36 with .png", 36, "a.png", FIF_PNG, 0},
        {"36 with .bmp", 36, "a.bmp", FIF_BMP, 0},
        {"36 with .tiff", 36, "a.tiff", FIF_TIFF, 0},
        {"36 with .tga", 36, "a.tga", FIF_TARGA, 0},
        {"36 with .jpg", 36, "a.jpg", FIF_JPEG, 24},
        {"PNG code", 15, "b.png", FIF_PNG, 0},
        {"TGA code", 1, "b.tga", FIF_TARGA, 0},
        {"Jpeg code with .png", 0, "jpeg.png", FIF_JPEG, 24},
        {"36 without an extension", 36, "plain", FIF_UNKNOWN, 0, kNoFormat},
        {"empty path", 36, "", FIF_UNKNOWN, 0, "3: Cannot save image: filename is empty\n"},
    };
    const TestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Writer writer;
        ASSERT_TRUE(writer.block.Start());
        const std::string path = *c.file ? folder / c.file : std::string();
        EXPECT_TRUE(writer.Write(path, c.type));
        if (c.error) {
            EXPECT_EQ(writer.block.messages, std::vector<std::string>{c.error});
            if (!path.empty()) {
                EXPECT_FALSE(std::filesystem::exists(path));
            }
            continue;
        }
        EXPECT_TRUE(writer.block.messages.empty()) << ::testing::PrintToString(writer.block.messages);
        const ReadBack read = Read(path);
        EXPECT_EQ(read.format, c.format);
        const int difference = LargestDifference(read);
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, c.tolerance);
        if (c.format == FIF_JPEG) {
            const std::vector<char> bytes = Bytes(path);
            ASSERT_GE(bytes.size(), 3u);
            EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
            EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
            EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 0xFF);
        }
    }
}

// A grey map's name or code takes a colour frame as grey: the file's body is
// a grey map (P5, the encoder's binary body for both codes) of one 8-bit
// sample a pixel, each the frame's luma.
TEST(WriteImage, APgmIsWrittenGrey)
{
    struct Case {
        std::int32_t type;
        const char* file;
    };
    const TestFolder folder;
    for (const Case& c : {Case{36, "frame.pgm"}, Case{13, "code.png"}, Case{14, "raw.pgm"}}) {
        SCOPED_TRACE(c.file);
        Writer writer;
        ASSERT_TRUE(writer.block.Start());
        const std::string path = folder / c.file;
        ASSERT_TRUE(writer.Write(path, c.type));
        EXPECT_TRUE(writer.block.messages.empty()) << ::testing::PrintToString(writer.block.messages);
        const std::vector<char> bytes = Bytes(path);
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), "P5");
        FIBITMAP* bitmap = FreeImage_Load(FreeImage_GetFileType(path.c_str(), 0), path.c_str(), 0);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(FreeImage_GetBPP(bitmap), 8u);
        EXPECT_EQ(FreeImage_GetColorType(bitmap), FIC_MINISBLACK);
        int largest = 0;
        for (std::int32_t y = 0; y < kHeight; ++y) {
            const BYTE* row = FreeImage_GetScanLine(bitmap, kHeight - 1 - y);
            for (std::int32_t x = 0; x < kWidth; ++x) {
                const double luma = 0.114 * Sample(x, y, 0, 0) + 0.587 * Sample(x, y, 1, 0) + 0.299 * Sample(x, y, 2, 0);
                largest = std::max(largest, static_cast<int>(std::lround(std::abs(row[x] - luma))));
            }
        }
        FreeImage_Unload(bitmap);
        EXPECT_LE(largest, 1);
    }
}

TEST(WriteImage, EachActivationOverwritesTheFile)
{
    const TestFolder folder;
    const std::string path = folder / "frame.png";
    Writer writer;
    ASSERT_TRUE(writer.block.Start());
    ASSERT_TRUE(writer.Write(path, 36));
    EXPECT_EQ(LargestDifference(Read(path)), 0);
    // The next frame, of other samples, on the same input.
    FeedFrame(writer.block, COLOR_MODEL_BGR, 77);
    writer.block.Finish();
    ASSERT_TRUE(writer.block.Start());
    ASSERT_TRUE(writer.Write(path, 36));
    EXPECT_EQ(LargestDifference(Read(path), 77), 0);
    EXPECT_TRUE(writer.block.messages.empty()) << ::testing::PrintToString(writer.block.messages);
}

// A write killed before its rename leaves its temporary beside the file: the
// writer's next start removes it, and keeps what is no temporary of that name.
TEST(WriteImage, AKilledWritesTemporaryIsRemovedAtTheWritersNextStart)
{
    const TestFolder folder;
    const std::string path = folder / "frame.png";
    const std::string stray = path + ".0badf00d.tmp";
    const std::string kept[] = {path + ".notes.tmp", folder / "other.png.0badf00d.tmp"};
    for (const std::string& name : {stray, kept[0], kept[1]})
        std::ofstream(name) << "half a picture";
    Writer writer;
    ASSERT_TRUE(writer.block.SetString("path", path));
    ASSERT_TRUE(writer.block.Start());
    EXPECT_FALSE(std::filesystem::exists(stray));
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(writer.block.messages.empty()) << ::testing::PrintToString(writer.block.messages);
}

TEST(WriteImage, TheQualityDoesNotChangeTheFile)
{
    const TestFolder folder;
    Writer writer;
    ASSERT_TRUE(writer.block.Start());
    ASSERT_TRUE(writer.Write(folder / "low.jpg", 36, 0.1));
    ASSERT_TRUE(writer.Write(folder / "high.jpg", 36, 1.0));
    EXPECT_EQ(Bytes(folder / "low.jpg"), Bytes(folder / "high.jpg"));
}

// Folders that take no file: the datatype's failure as an Error, and the next
// activation writes.
TEST(WriteImage, AFolderThatTakesNoFileIsReportedAndTheNextWriteWorks)
{
    const TestFolder folder;
    const std::string locked = folder / "locked";
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Permissions do not hold the superuser back: a folder of a file system
    // that makes no files does.
    const std::string readOnly = ::geteuid() == 0 ? std::string("/proc") : locked;
    for (const std::string& path : {readOnly + "/frame.png", folder / "missing/frame.png"}) {
        SCOPED_TRACE(path);
        Writer writer;
        ASSERT_TRUE(writer.block.Start());
        EXPECT_TRUE(writer.Write(path, 36));
        ASSERT_EQ(writer.block.messages.size(), 1u) << ::testing::PrintToString(writer.block.messages);
        EXPECT_EQ(writer.block.messages[0].rfind("3: Failed to save FreeImage bitmap to file " + path + ": ", 0), 0u)
            << writer.block.messages[0];
        EXPECT_FALSE(std::filesystem::exists(path));
        writer.block.messages.clear();
        ASSERT_TRUE(writer.Write(folder / "good.bmp", 36));
        EXPECT_TRUE(writer.block.messages.empty()) << ::testing::PrintToString(writer.block.messages);
        EXPECT_EQ(LargestDifference(Read(folder / "good.bmp")), 0);
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

// A FIFO for the path is refused before anything is written (nobody reads
// it: a large frame would block the engine), and the next write works.
TEST(WriteImage, AFifoForThePathIsReportedAndNothingBlocks)
{
    const TestFolder folder;
    const std::string fifo = folder / "frame.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Writer writer;
    ASSERT_TRUE(writer.block.Start());
    EXPECT_TRUE(writer.Write(fifo, 36));
    EXPECT_EQ(writer.block.messages,
              std::vector<std::string>{"3: Cannot save image " + fifo + ": the path is a FIFO\n"});
    writer.block.messages.clear();
    ASSERT_TRUE(writer.Write(folder / "good.bmp", 36));
    EXPECT_TRUE(writer.block.messages.empty()) << ::testing::PrintToString(writer.block.messages);
}

// A picture larger than what a full disk has room for, in every format: the
// refusal is told with the file and the system's reason, the file of that
// name stays byte for byte as it was, and nothing is left beside it (the
// image file library's own writes were not checked: a PNG cut at the disk's
// end was left in the file's place, with no word).
TEST(WriteImage, OnAFullDiskEveryFormatKeepsTheFileAndTellsTheRefusal)
{
    const TestFolder folder;
    // Room for less than any format makes of the picture (JPEG 2000 keeps a
    // sixteenth of it).
    const tqc::testing::SmallDisk disk(folder / "disk", 256 * 1024);
    if (disk.Path().empty())
        GTEST_SKIP() << disk.Reason();
    // Noise, which no format makes small: 9 MB of samples.
    constexpr std::int32_t kLargeWidth = 2000;
    constexpr std::int32_t kLargeHeight = 1500;
    DrivenBlock block("write_image");
    IDatatype* input = FeedImage(block, COLOR_MODEL_BGR, kLargeWidth, kLargeHeight);
    auto& image = dynamic_cast<IImage&>(*input);
    std::uint32_t noise = 12345;
    for (std::int32_t y = 0; y < kLargeHeight; ++y) {
        auto* row = static_cast<std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(*input).GetBuffer()) +
                    static_cast<std::ptrdiff_t>(y) * image.GetStep();
        for (std::int32_t x = 0; x < kLargeWidth * 3; ++x) {
            noise = noise * 1664525u + 1013904223u;
            row[x] = static_cast<std::uint8_t>(noise >> 24);
        }
    }
    ASSERT_TRUE(block.Start());
    for (const char* name : {"a.png", "a.bmp", "a.tiff", "a.tga", "a.jpg", "a.j2k", "a.jp2"}) {
        SCOPED_TRACE(name);
        const std::string path = disk / name;
        const std::string earlier(1000, 'e');
        std::ofstream(path, std::ios::binary) << earlier;
        block.messages.clear();
        EXPECT_TRUE(block.SetString("path", path));
        EXPECT_TRUE(block.SetDouble("quality", 1.0));
        Renew(input);
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(block.Execute());
        // The image library's own lines are folded into the block's one
        // error (the TIFF library printed one a strip).
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(block.messages.size(), 1u) << ::testing::PrintToString(block.messages);
        EXPECT_EQ(block.messages[0],
                  "3: Failed to save FreeImage bitmap to file " + path + ": No space left on device\n");
        const std::vector<char> kept = Bytes(path);
        EXPECT_TRUE(std::string(kept.begin(), kept.end()) == earlier) << "the file changed";
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(disk.Path()))
            ++entries;
        EXPECT_EQ(entries, 1u) << "a file left beside";
        std::filesystem::remove(path);
    }
    block.Finish();
}

// The alpha warning comes once at Init, for models with alpha last only.
TEST(WriteImage, AnImageWithAlphaLastIsWarnedOfOnceAtInit)
{
    const TestFolder folder;
    const struct {
        std::int32_t colorModel;
        bool warned;
    } cases[] = {{COLOR_MODEL_BGRA, true}, {COLOR_MODEL_RGBA, true}, {COLOR_MODEL_ABGR, false}, {COLOR_MODEL_BGR, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colorModel);
        Writer writer(c.colorModel);
        ASSERT_TRUE(writer.block.Start());
        ASSERT_TRUE(writer.Write(folder / "alpha.png", 36));
        ASSERT_TRUE(writer.Write(folder / "alpha.png", 36));
        std::vector<std::string> expected;
        if (c.warned)
            expected.push_back("2: Note: saving an image with alpha channel is not supported for many formats "
                               "(e.g., JPeg)\n");
        std::vector<std::string> warnings;
        for (const std::string& message : writer.block.messages)
            if (message.rfind("2: ", 0) == 0)
                warnings.push_back(message);
        EXPECT_EQ(warnings, expected);
    }
}

TEST(StoredWriteImage, AnIntegerQualityIsCarriedOverAsAFraction)
{
    const TestFolder folder;
    struct Case {
        const char* name;
        bool percent;
        std::int32_t stored;
        double quality;
    };
    const Case cases[] = {{"int 90", true, 90, 0.9}, {"int 75", true, 75, 0.75}, {"double", false, 0, 0.35}};
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningPatch patch;
        IBlock* writer = patch.Add("base", "write_image", "writer");
        if (c.percent) {
            ASSERT_NE(Pins(writer).RemoveParameter("quality"), nullptr);
            IParameterPinSignature* quality =
                Pins(writer).AddParameterEx("quality", "Quality", "", "kernel", "int", "", "", nullptr, 0);
            dynamic_cast<IInt&>(*quality->GetDatatype()).SetValue(c.stored);
        } else {
            ASSERT_TRUE(SetParameter(writer, "quality", "double",
                                     [&](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(c.quality); }));
        }
        ASSERT_TRUE(SetString(writer, "path", "kept.png"));
        Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / ("writer" + std::to_string(++file) + ".qevx"));
        IBlock* block = Labelled(*loaded.get(), "writer");
        ASSERT_NE(block, nullptr);
        auto* quality = dynamic_cast<IDouble*>(Pins(block).GetParameters()->GetItem("quality")->GetDatatype());
        ASSERT_NE(quality, nullptr);
        EXPECT_DOUBLE_EQ(quality->GetValue(), c.quality);
        // A relative path is taken from the patch's folder.
        EXPECT_EQ(ParameterText(block, "path"), folder / "kept.png");
    }
}

}  // namespace write_image_test
