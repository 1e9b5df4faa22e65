// The module's own targa reader, on files made here byte by byte.
#include "catalogs/base_datatypes/image/tga_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/IException.h"
#include "qev/IImageInitInfo.h"

namespace Qev::base {
namespace tga_reader_test {

struct TgaFile {
    std::uint8_t imageType = 2;
    std::uint8_t depth = 24;
    std::uint8_t descriptor = 0x20;  // top row first
    std::uint16_t width = 3;
    std::uint16_t height = 2;
    std::uint8_t colourMapType = 0;
    std::uint16_t colourMapLength = 0;
    std::uint8_t colourMapDepth = 0;
    std::string id;
    std::string data;

    std::string Bytes() const
    {
        std::string bytes(18, '\0');
        bytes[0] = static_cast<char>(id.size());
        bytes[1] = static_cast<char>(colourMapType);
        bytes[2] = static_cast<char>(imageType);
        bytes[5] = static_cast<char>(colourMapLength & 0xFF);
        bytes[6] = static_cast<char>(colourMapLength >> 8);
        bytes[7] = static_cast<char>(colourMapDepth);
        bytes[12] = static_cast<char>(width & 0xFF);
        bytes[13] = static_cast<char>(width >> 8);
        bytes[14] = static_cast<char>(height & 0xFF);
        bytes[15] = static_cast<char>(height >> 8);
        bytes[16] = static_cast<char>(depth);
        bytes[17] = static_cast<char>(descriptor);
        return bytes + id + std::string(colourMapLength * ((colourMapDepth + 7) / 8), '\x7F') + data;
    }
};

// Reads the bytes as a file.
TgaRegion Read(const std::string& bytes, const ROI_2D_INT& region = {})
{
    std::string copy = bytes;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(::fmemopen(copy.data(), copy.size(), "rb"),
                                                                &std::fclose);
    return ReadTga(file.get(), region);
}

std::string Failure(const std::string& bytes, const ROI_2D_INT& region = {})
{
    try {
        Read(bytes, region);
    } catch (const IException& e) {
        return e.GetDescription();
    }
    return {};
}

// Pixel p of a 24-bit test image: B, G, R = 10p, 10p + 1, 10p + 2.
std::string Pixels24(int count)
{
    std::string data;
    for (int p = 0; p < count; ++p)
        data += {static_cast<char>(10 * p), static_cast<char>(10 * p + 1), static_cast<char>(10 * p + 2)};
    return data;
}

std::vector<std::uint8_t> Expected24(std::initializer_list<int> pixels)
{
    std::vector<std::uint8_t> bytes;
    for (const int p : pixels)
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(10 * p), static_cast<std::uint8_t>(10 * p + 1),
                                   static_cast<std::uint8_t>(10 * p + 2)});
    return bytes;
}

TEST(TgaReader, UncompressedInEveryRowAndColumnOrder)
{
    // The file's pixels 0..5 of a 3 x 2 image, and the image they make, top
    // row first, left column first.
    struct Case {
        std::uint8_t descriptor;
        std::initializer_list<int> image;
    };
    const Case cases[] = {
        {0x20, {0, 1, 2, 3, 4, 5}},  // top-left origin
        {0x00, {3, 4, 5, 0, 1, 2}},  // bottom-left: the file's last row is the top one
        {0x30, {2, 1, 0, 5, 4, 3}},  // top-right
        {0x10, {5, 4, 3, 2, 1, 0}},  // bottom-right
    };
    for (const Case& c : cases) {
        TgaFile file;
        file.descriptor = c.descriptor;
        file.data = Pixels24(6);
        const TgaRegion read = Read(file.Bytes());
        EXPECT_EQ(read.imageWidth, 3);
        EXPECT_EQ(read.imageHeight, 2);
        EXPECT_EQ(read.colorModel, COLOR_MODEL_BGR);
        EXPECT_EQ(read.step, 9);
        EXPECT_EQ(read.region, (ROI_2D_INT{0, 0, 3, 2}));
        EXPECT_EQ(read.pixels, Expected24(c.image)) << int{c.descriptor};
    }
}

TEST(TgaReader, RegionsAreCutToTheImage)
{
    TgaFile file;
    file.descriptor = 0x00;  // bottom-up, as most writers store
    file.width = 4;
    file.height = 3;
    file.data = Pixels24(12);
    // The image, top row first: file rows 2, 1, 0.
    struct Case {
        ROI_2D_INT region;
        ROI_2D_INT read;
        std::initializer_list<int> pixels;
    };
    const Case cases[] = {
        {{1, 0, 2, 2}, {1, 0, 2, 2}, {9, 10, 5, 6}},
        {{3, 2, 10, 10}, {3, 2, 1, 1}, {3}},
        {{-2, -2, 3, 3}, {0, 0, 1, 1}, {8}},
        {{0, 0, 0, 5}, {0, 0, 4, 3}, {8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        for (const std::uint8_t type : {std::uint8_t{2}, std::uint8_t{10}}) {
            TgaFile variant = file;
            variant.imageType = type;
            if (type == 10) {
                // One raw packet per row.
                variant.data.clear();
                for (int row = 0; row < 3; ++row)
                    variant.data += '\x03' + file.data.substr(static_cast<std::size_t>(row) * 12, 12);
            }
            const TgaRegion read = Read(variant.Bytes(), c.region);
            EXPECT_EQ(read.region, c.read) << int{type} << " " << c.region.x << "," << c.region.y;
            EXPECT_EQ(read.pixels, Expected24(c.pixels)) << int{type} << " " << c.region.x << "," << c.region.y;
        }
    }
    EXPECT_EQ(Failure(file.Bytes(), {4, 0, 2, 2}), "The region (4, 0, 2, 2) lies outside the TGA image of 4 x 3");
    EXPECT_EQ(Failure(file.Bytes(), {-5, 1, 5, 1}), "The region (-5, 1, 5, 1) lies outside the TGA image of 4 x 3");
}

TEST(TgaReader, PixelDepths)
{
    // 32 bits keep the four bytes (BGRA); 16 bits (A RRRRR GGGGG BBBBB,
    // little-endian) widen to BGR.
    TgaFile bgra;
    bgra.depth = 32;
    bgra.width = 2;
    bgra.height = 1;
    bgra.data = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    const TgaRegion wide = Read(bgra.Bytes());
    EXPECT_EQ(wide.colorModel, COLOR_MODEL_BGRA);
    EXPECT_EQ(wide.step, 8);
    EXPECT_EQ(wide.pixels, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    TgaFile highColour;
    highColour.depth = 16;
    highColour.width = 1;
    highColour.height = 1;
    // Red 31, green 0b10101, blue 0b00011: 1 11111 10101 00011.
    const std::uint16_t word = (1u << 15) | (31u << 10) | (0b10101u << 5) | 0b00011u;
    highColour.data = std::string{static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)};
    const TgaRegion narrow = Read(highColour.Bytes());
    EXPECT_EQ(narrow.colorModel, COLOR_MODEL_BGR);
    EXPECT_EQ(narrow.pixels, (std::vector<std::uint8_t>{0b00011000, 0b10101000, 0b11111000}));
}

TEST(TgaReader, RunLengthPacketsAndTheirBounds)
{
    TgaFile file;
    file.imageType = 10;
    file.width = 3;
    file.height = 2;
    // A run of 4 pixels (7), then 2 raw pixels (1, 2).
    file.data = std::string("\x83", 1) + Pixels24(8).substr(21) + '\x01' + Pixels24(3).substr(3);
    EXPECT_EQ(Read(file.Bytes()).pixels, Expected24({7, 7, 7, 7, 1, 2}));
    // A run longer than the pixels left is cut to them: nothing is written
    // beyond the image.
    TgaFile overlong = file;
    overlong.data = std::string("\xFF", 1) + Pixels24(1);
    EXPECT_EQ(Read(overlong.Bytes()).pixels, Expected24({0, 0, 0, 0, 0, 0}));
    TgaFile raw = file;
    raw.data = std::string("\x7F", 1) + Pixels24(6);
    EXPECT_EQ(Read(raw.Bytes()).pixels, Expected24({0, 1, 2, 3, 4, 5}));
    // Packets that end early.
    TgaFile cut = file;
    cut.data = std::string("\x83", 1) + Pixels24(1);
    EXPECT_EQ(Failure(cut.Bytes()), "Unexpected end of file at pixel 4\n");
    cut.data = std::string("\x05", 1) + Pixels24(2);
    EXPECT_EQ(Failure(cut.Bytes()), "Unexpected end of file at pixel 2\n");
}

TEST(TgaReader, RefusedFiles)
{
    TgaFile good;
    good.data = Pixels24(6);
    struct Case {
        std::string bytes;
        const char* failure;
    };
    TgaFile palette = good;
    palette.imageType = 1;
    TgaFile grey = good;
    grey.depth = 8;
    TgaFile mapType = good;
    mapType.colourMapType = 2;
    TgaFile shortData = good;
    shortData.data = Pixels24(4);
    TgaFile huge = good;
    huge.width = 65535;
    huge.height = 65535;
    huge.imageType = 10;
    TgaFile hugeRaw = huge;
    hugeRaw.imageType = 2;
    TgaFile withMap = good;
    withMap.colourMapType = 1;
    withMap.colourMapLength = 300;
    withMap.colourMapDepth = 24;
    withMap.id = "made by hand";
    const Case cases[] = {
        {"", "Error reading TGA file header"},
        {good.Bytes().substr(0, 17), "Error reading TGA file header"},
        {palette.Bytes(), "Can only handle image type 2 and 10"},
        {grey.Bytes(), "Can only handle pixel depths of 16, 24, and 32"},
        {mapType.Bytes(), "Can only handle colour map types of 0 and 1"},
        {shortData.Bytes(), "Unexpected end of file at pixel 4\n"},
        // Sizes are checked before anything is allocated.
        {huge.Bytes(), "The TGA region of 65535 x 65535 pixels is too large"},
        {hugeRaw.Bytes(), "The TGA region of 65535 x 65535 pixels is too large"},
        {withMap.Bytes(), ""},
        {withMap.Bytes().substr(0, 100), "Unexpected end of file at pixel 0\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Failure(c.bytes), c.failure) << c.bytes.size();

    // A large image claimed by a short file is refused before its pixels are allocated.
    TgaFile big = good;
    big.width = 8000;
    big.height = 8000;
    EXPECT_EQ(Failure(big.Bytes()), "Unexpected end of file at pixel 6\n");
    big.imageType = 10;
    EXPECT_EQ(Failure(big.Bytes()), "Unexpected end of file at pixel 512\n");
}

TEST(TgaReader, AFileThatCannotBeOpened)
{
    try {
        ReadTgaFile("/no/such/folder/image.tga", {});
        ADD_FAILURE();
    } catch (const IException& e) {
        EXPECT_EQ(std::string(e.GetDescription()), "File open failed 2");
    }
    // A FIFO is refused at once, without waiting for a writer.
    const tqc::testing::TestFolder folder;
    const std::string fifo = folder / "image.tga";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(ReadTgaFile(fifo.c_str(), {}), IException);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace tga_reader_test
}  // namespace Qev::base
