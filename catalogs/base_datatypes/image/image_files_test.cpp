// Image files and memory streams: FreeImage's formats, the FormatType
// numbers, the module's own targa regions, and bad files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include <FreeImage.h>

#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "common/files/test_folder.h"
#include "kernel/datatypes/test_support.h"

namespace Qev::testing {
namespace image_files_test {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;

constexpr std::int32_t kWidth = 37;
constexpr std::int32_t kHeight = 23;

class ImageFilesTest : public ::testing::Test {
protected:
    // A smooth BGR or BGRA picture (JPEG keeps it close), odd-sized so that
    // rows carry padding.
    counted<CImageImpl> Picture(std::int32_t colorModel, std::uint8_t alpha = 255)
    {
        counted<CImageImpl> image = services.NewImage(colorModel, PIXEL_MODEL_8U, kWidth, kHeight);
        const std::int32_t channels = image->GetChannelCount();
        for (std::int32_t y = 0; y < kHeight; ++y)
            for (std::int32_t x = 0; x < kWidth; ++x) {
                std::uint8_t* pixel = Row(*image, y) + x * channels;
                pixel[0] = static_cast<std::uint8_t>(x * 6);
                pixel[1] = static_cast<std::uint8_t>(y * 10);
                pixel[2] = static_cast<std::uint8_t>((x + y) * 3);
                if (channels == 4)
                    pixel[3] = alpha;
            }
        return image;
    }
    static std::uint8_t* Row(CImageImpl& image, std::int32_t y)
    {
        return static_cast<std::uint8_t*>(image.GetBuffer()) + y * image.GetStep();
    }
    // The largest and the mean difference of the colour channels of two
    // images over a rectangle of the first (at the second's origin).
    struct Difference {
        int largest = 0;
        double mean = 0.0;
    };
    static Difference Compare(CImageImpl& a, CImageImpl& b, const ROI_2D_INT& rect)
    {
        Difference d;
        const std::int32_t ca = a.GetChannelCount(), cb = b.GetChannelCount();
        long total = 0, count = 0;
        for (std::int32_t y = 0; y < rect.height; ++y)
            for (std::int32_t x = 0; x < rect.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int diff = std::abs(Row(a, rect.y + y)[(rect.x + x) * ca + c] - Row(b, y)[x * cb + c]);
                    d.largest = std::max(d.largest, diff);
                    total += diff;
                    ++count;
                }
        d.mean = count ? static_cast<double>(total) / count : 0.0;
        return d;
    }
    // Every 16-bit value once in each channel of a 256 x 256 picture, the
    // channels apart by their own offset; for RGBA the RGB channels of the
    // BGRA one in their order, so that the two hold one picture.
    static constexpr std::int32_t kRampSide = 256;
    counted<CImageImpl> Ramp16(std::int32_t colorModel)
    {
        counted<CImageImpl> ramp = services.NewImage(colorModel, PIXEL_MODEL_16U, kRampSide, kRampSide);
        const std::int32_t channels = ramp->GetChannelCount();
        const bool rgb = colorModel == COLOR_MODEL_RGBA;
        for (std::int32_t y = 0; y < kRampSide; ++y)
            for (std::int32_t x = 0; x < kRampSide; ++x)
                for (std::int32_t ch = 0; ch < channels; ++ch) {
                    const std::int32_t offset = rgb && ch < 3 ? 2 - ch : ch;
                    Row16(*ramp, y)[x * channels + ch] = static_cast<std::uint16_t>(y * kRampSide + x + offset * 12345);
                }
        return ramp;
    }
    static std::uint16_t* Row16(CImageImpl& image, std::int32_t y) { return reinterpret_cast<std::uint16_t*>(Row(image, y)); }
    // The samples of the image that differ from those of the other at (x, y) on.
    static int DifferingSamples16(CImageImpl& image, CImageImpl& other, std::int32_t x0, std::int32_t y0)
    {
        const std::int32_t channels = image.GetChannelCount();
        int differing = 0;
        for (std::int32_t y = 0; y < image.GetHeight(); ++y)
            for (std::int32_t x = 0; x < image.GetWidth() * channels; ++x)
                differing += Row16(image, y)[x] != Row16(other, y0 + y)[x0 * channels + x] ? 1 : 0;
        return differing;
    }
    static int DifferingSamples8(CImageImpl& image, CImageImpl& other)
    {
        const std::int32_t channels = image.GetChannelCount();
        int differing = 0;
        for (std::int32_t y = 0; y < image.GetHeight(); ++y)
            for (std::int32_t x = 0; x < image.GetWidth() * channels; ++x)
                differing += Row(image, y)[x] != Row(other, y)[x] ? 1 : 0;
        return differing;
    }
    static std::string Failure(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const IException& e) {
            return e.GetDescription();
        }
        return {};
    }

    ImageServices services;
    TestFolder folder;
};

TEST_F(ImageFilesTest, ABgrPictureThroughEveryFormat)
{
    counted<CImageImpl> picture = Picture(COLOR_MODEL_BGR);
    struct Case {
        std::int32_t format;
        const char* name;
        std::string magic;
        int largest;  // 0: lossless
    };
    const Case cases[] = {
        {IMAGE_FORMAT_PNG, "picture.png", "\x89PNG", 0},
        {IMAGE_FORMAT_BMP, "picture.bmp", "BM", 0},
        {IMAGE_FORMAT_TARGA, "picture.tga", "", 0},
        {IMAGE_FORMAT_JPEG, "picture.jpg", "\xFF\xD8\xFF", 40},
    };
    for (const Case& c : cases) {
        const std::string path = folder / c.name;
        picture->SaveFile(c.format, 0.0, path.c_str());
        EXPECT_THAT(ReadAll(path), StartsWith(c.magic)) << c.name;
        counted<CImageImpl> loaded = services.NewImage();
        EXPECT_EQ(loaded->LoadFile(path.c_str(), IMAGE_FORMAT_DETECT), (SIZE_2D_INT{kWidth, kHeight})) << c.name;
        EXPECT_EQ(loaded->GetColorModel(), COLOR_MODEL_BGR);
        EXPECT_EQ(loaded->GetPixelModel(), PIXEL_MODEL_8U);
        const Difference d = Compare(*picture, *loaded, {0, 0, kWidth, kHeight});
        EXPECT_LE(d.largest, c.largest) << c.name;
        EXPECT_LT(d.mean, c.largest ? 3.0 : 0.5) << c.name;
        EXPECT_EQ(services.NewImage()->GetFileFormat(path.c_str(), nullptr), c.format) << c.name;
    }
}

TEST_F(ImageFilesTest, TargaFilesThroughTheModulesOwnReader)
{
    counted<CImageImpl> picture = Picture(COLOR_MODEL_BGR);
    const std::string path = folder / "picture.tga";
    picture->SaveFile(IMAGE_FORMAT_TARGA, 0.0, path.c_str());
    // The whole image, and a region, into images of their size.
    counted<CImageImpl> whole = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, kWidth, kHeight);
    EXPECT_EQ(whole->LoadFileRegion(path.c_str(), IMAGE_FORMAT_TARGA, {0, 0, kWidth, kHeight}),
              (SIZE_2D_INT{kWidth, kHeight}));
    EXPECT_EQ(Compare(*picture, *whole, {0, 0, kWidth, kHeight}).largest, 0);
    const ROI_2D_INT region{5, 3, 10, 8};
    counted<CImageImpl> part = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, region.width, region.height);
    EXPECT_EQ(part->LoadFileRegion(path.c_str(), IMAGE_FORMAT_DETECT, region), (SIZE_2D_INT{kWidth, kHeight}));
    EXPECT_EQ(Compare(*picture, *part, region).largest, 0);
    // A region of another size is resized into the image as the loads do.
    counted<CImageImpl> other = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 4, 4);
    EXPECT_EQ(other->LoadFileRegion(path.c_str(), IMAGE_FORMAT_TARGA, region), (SIZE_2D_INT{kWidth, kHeight}));
    counted<CImageImpl> resized = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 4, 4);
    resized->Convert(part.get(), INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1);
    EXPECT_EQ(Compare(*resized, *other, {0, 0, 4, 4}).largest, 0);
    // An empty region loads the whole file through FreeImage.
    counted<CImageImpl> fresh = services.NewImage();
    EXPECT_EQ(fresh->LoadFileRegion(path.c_str(), IMAGE_FORMAT_TARGA, {0, 0, 0, 0}), (SIZE_2D_INT{kWidth, kHeight}));
    EXPECT_EQ(Compare(*picture, *fresh, {0, 0, kWidth, kHeight}).largest, 0);
    // A region needs an initialised image.
    EXPECT_EQ(Failure([&] { services.NewImage()->LoadFileRegion(path.c_str(), 1, region); }), "Image not initialized");
}

// What comes back of a BGRA picture through FreeImage: BGR (alpha dropped,
// colours kept) whenever FreeImage reports the bitmap as having alpha, which
// its PNG reader does even for an opaque picture; an opaque targa file stays
// BGRA. The module's own targa reader keeps all four channels.
TEST_F(ImageFilesTest, BgraPictures)
{
    struct Case {
        std::uint8_t alpha;
        std::int32_t format;
        const char* name;
        std::int32_t loadedModel;
    };
    const Case cases[] = {
        {255, IMAGE_FORMAT_PNG, "opaque.png", COLOR_MODEL_BGR},
        {255, IMAGE_FORMAT_TARGA, "opaque.tga", COLOR_MODEL_BGRA},
        {128, IMAGE_FORMAT_PNG, "translucent.png", COLOR_MODEL_BGR},
        {128, IMAGE_FORMAT_TARGA, "translucent.tga", COLOR_MODEL_BGR},
    };
    for (const Case& c : cases) {
        counted<CImageImpl> picture = Picture(COLOR_MODEL_BGRA, c.alpha);
        const std::string path = folder / c.name;
        picture->SaveFile(c.format, 0.0, path.c_str());
        counted<CImageImpl> loaded = services.NewImage();
        loaded->LoadFile(path.c_str(), IMAGE_FORMAT_DETECT);
        EXPECT_EQ(loaded->GetColorModel(), c.loadedModel) << c.name;
        EXPECT_EQ(Compare(*picture, *loaded, {0, 0, kWidth, kHeight}).largest, 0) << c.name;
        if (c.format == IMAGE_FORMAT_TARGA) {
            counted<CImageImpl> own = services.NewImage(COLOR_MODEL_BGRA, PIXEL_MODEL_8U, kWidth, kHeight);
            own->LoadFileRegion(path.c_str(), IMAGE_FORMAT_TARGA, {0, 0, kWidth, kHeight});
            EXPECT_EQ(Compare(*picture, *own, {0, 0, kWidth, kHeight}).largest, 0) << c.name;
            EXPECT_EQ(std::lround(own->GetPixel(kHeight - 1, kWidth - 1, 3) * 255), c.alpha) << c.name;
        }
    }
}

TEST_F(ImageFilesTest, GreyPicturesAreWrittenAsGreyBitmaps)
{
    counted<CImageImpl> grey = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, kWidth, kHeight);
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kWidth; ++x)
            Row(*grey, y)[x] = static_cast<std::uint8_t>(x * 3 + y * 5);
    for (const char* name : {"grey.png", "grey.bmp", "grey.tga", "grey.jpg"}) {
        const std::string path = folder / name;
        grey->SaveFile(IMAGE_FORMAT_DETECT, 0.0, path.c_str());
        counted<CImageImpl> loaded = services.NewImage();
        loaded->LoadFile(path.c_str(), IMAGE_FORMAT_DETECT);
        const bool jpeg = std::string(name).ends_with(".jpg");
        int largest = 0;
        for (std::int32_t y = 0; y < kHeight; ++y)
            for (std::int32_t x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    largest = std::max(largest, std::abs(Row(*loaded, y)[x * 3 + c] - Row(*grey, y)[x]));
        EXPECT_LE(largest, jpeg ? 16 : 0) << name;
    }
}

TEST_F(ImageFilesTest, FormatTypesAndFileNames)
{
    counted<CImageImpl> picture = Picture(COLOR_MODEL_BGR);
    // Detect from the extension; the FormatType wins over the extension.
    picture->SaveFile(IMAGE_FORMAT_DETECT, 0.0, (folder / "a.png").c_str());
    EXPECT_THAT(ReadAll(folder / "a.png"), StartsWith("\x89PNG"));
    picture->SaveFile(IMAGE_FORMAT_PNG, 0.0, (folder / "a.jpg").c_str());
    EXPECT_THAT(ReadAll(folder / "a.jpg"), StartsWith("\x89PNG"));
    picture->SaveFile(99, 0.0, (folder / "b.bmp").c_str());
    EXPECT_THAT(ReadAll(folder / "b.bmp"), StartsWith("BM"));
    struct Case {
        std::int32_t format;
        std::string name;
        const char* failure;
    };
    const Case cases[] = {
        {IMAGE_FORMAT_DETECT, folder / "a.xyz",
         "Cannot save image: FormatType is not valid and failed to deduce it from the filename extension\n"},
        {-1, folder / "noextension",
         "Cannot save image: FormatType is not valid and failed to deduce it from the filename extension\n"},
        {IMAGE_FORMAT_PNG, "", "Cannot save image: filename is empty\n"},
        // FreeImage reads these formats only.
        {9, folder / "a.pcd", "Cannot save image: this FormatType is not supported for writing\n"},
        {IMAGE_FORMAT_PNG, folder / "no/such/folder/a.png", nullptr},
    };
    for (const Case& c : cases) {
        const std::string failure = Failure([&] { picture->SaveFile(c.format, 0.0, c.name.c_str()); });
        if (c.failure)
            EXPECT_EQ(failure, c.failure) << c.name;
        else
            EXPECT_EQ(failure, "Failed to save FreeImage bitmap to file " + c.name + ": the folder \"" +
                                   (folder / "no/such/folder") + "\" does not exist\n");
    }
    EXPECT_EQ(Failure([&] { picture->SaveFile(IMAGE_FORMAT_PNG, 0.0, nullptr); }),
              "Cannot save image: filename is empty\n");
    EXPECT_EQ(Failure([&] { services.NewImage()->SaveFile(IMAGE_FORMAT_PNG, 0.0, (folder / "c.png").c_str()); }),
              "Image not initialized");
    // Another pixel model goes through the conversions of its family.
    counted<CImageImpl> floats = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_32F, 4, 4);
    EXPECT_EQ(Failure([&] { floats->SaveFile(IMAGE_FORMAT_TIFF, 0.0, (folder / "f.tif").c_str()); }), "");
}

// A save that the file system takes only in part (here a file size limit of
// 100 bytes, as a full disk does) says why and leaves the file it would
// replace as it was, where the encoder's unchecked writes left an empty file
// and the save said done.
TEST_F(ImageFilesTest, ASaveWrittenOnlyInPartSaysWhyAndLeavesTheOldFile)
{
    counted<CImageImpl> picture = Picture(COLOR_MODEL_BGR);
    const std::string path = folder / "kept.png";
    picture->SaveFile(IMAGE_FORMAT_PNG, 0.0, path.c_str());
    const std::string old = ReadAll(path);
    ASSERT_GT(old.size(), 100u);
    struct rlimit limit;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit small = {100, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    counted<CImageImpl> other = Picture(COLOR_MODEL_BGR, 255);
    Row(*other, 0)[0] = 1;
    const std::string failure = Failure([&] { other->SaveFile(IMAGE_FORMAT_PNG, 0.0, path.c_str()); });
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousSignal);
    EXPECT_THAT(failure, StartsWith("Failed to save FreeImage bitmap to file " + path + ": "));
    EXPECT_THAT(failure, HasSubstr("\"" + path + "\" is too large"));
    EXPECT_EQ(ReadAll(path), old);
}

// A 16-bit or float image goes to a file in the deepest form its format holds,
// so that it reads back as it was within that form's precision: float TIFF
// and 16-bit PNG exactly, 8-bit BMP, PNG and targa to 8 bits.
TEST_F(ImageFilesTest, DeepImagesReadBackWithinTheirFormatsPrecision)
{
    struct Case {
        std::int32_t colorModel, pixelModel, format;
        const char* name;
        double tolerance;
    };
    const Case cases[] = {
        {COLOR_MODEL_BGR, PIXEL_MODEL_32F, IMAGE_FORMAT_PNG, "f.png", 1.0 / 255 + 1e-6},
        {COLOR_MODEL_BGR, PIXEL_MODEL_32F, IMAGE_FORMAT_TIFF, "f.tif", 1e-7},
        {COLOR_MODEL_BGR, PIXEL_MODEL_32F, IMAGE_FORMAT_BMP, "f.bmp", 1.0 / 255 + 1e-6},
        {COLOR_MODEL_BGR, PIXEL_MODEL_32F, IMAGE_FORMAT_TARGA, "f.tga", 1.0 / 255 + 1e-6},
        {COLOR_MODEL_BW, PIXEL_MODEL_32F, IMAGE_FORMAT_TIFF, "g.tif", 1e-7},
        {COLOR_MODEL_BW, PIXEL_MODEL_32F, IMAGE_FORMAT_PNG, "g.png", 1.0 / 255 + 1e-6},
        {COLOR_MODEL_BGR, PIXEL_MODEL_16U, IMAGE_FORMAT_BMP, "w.bmp", 1.0 / 255 + 1e-6},
        {COLOR_MODEL_BGR, PIXEL_MODEL_16U, IMAGE_FORMAT_PNG, "w.png", 1e-7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        counted<CImageImpl> image = services.NewImage(c.colorModel, c.pixelModel, 4, 4);
        const std::int32_t channels = image->GetChannelCount();
        for (std::int32_t y = 0; y < 4; ++y)
            for (std::int32_t x = 0; x < 4; ++x)
                for (std::int32_t ch = 0; ch < channels; ++ch)
                    image->SetPixel(x, y, ch, c.pixelModel == PIXEL_MODEL_16U ? 0.25 : 0.25 + 0.03 * x + 0.1 * y - 0.05 * ch);
        const std::string path = folder / c.name;
        EXPECT_EQ(Failure([&] { image->SaveFile(c.format, 0.0, path.c_str()); }), "");
        counted<CImageImpl> loaded = services.NewImage(c.colorModel, PIXEL_MODEL_32F, 4, 4);
        ASSERT_EQ(Failure([&] { loaded->LoadFile(path.c_str(), IMAGE_FORMAT_DETECT); }), "");
        double largest = 0.0;
        for (std::int32_t y = 0; y < 4; ++y)
            for (std::int32_t x = 0; x < 4; ++x)
                for (std::int32_t ch = 0; ch < channels; ++ch)
                    largest = std::max(largest, std::abs(loaded->GetPixel(x, y, ch) - image->GetPixel(x, y, ch)));
        EXPECT_LE(largest, c.tolerance);
        // Into an image that is not initialised: the 8-bit picture of it.
        counted<CImageImpl> plain = services.NewImage();
        EXPECT_EQ(plain->LoadFile(path.c_str(), IMAGE_FORMAT_DETECT), (SIZE_2D_INT{4, 4}));
        EXPECT_EQ(plain->GetPixelModel(), PIXEL_MODEL_8U);
        EXPECT_NEAR(plain->GetPixel(0, 0, 0), image->GetPixel(0, 0, 0), 1.0 / 255 + 1e-6);
    }
}

// Ramps of every 16-bit value, grey and colour, each channel its own, go to
// 16-bit PNG and TIFF files and read back into 16-bit images equal to the last
// bit, also as a region; into an image of 8 bits (a grey one among them,
// which FreeImage makes no 24-bit picture of) each sample is the 8-bit value
// the image's own conversion gives it.
TEST_F(ImageFilesTest, SixteenBitPngAndTiffRampsReadBackEqualToTheLastBit)
{
    struct Case {
        std::int32_t colorModel;
        std::int32_t format;
        const char* name;
    };
    const Case cases[] = {
        {COLOR_MODEL_BW, IMAGE_FORMAT_PNG, "grey.png"},
        {COLOR_MODEL_BW, IMAGE_FORMAT_TIFF, "grey.tif"},
        {COLOR_MODEL_BGR, IMAGE_FORMAT_PNG, "colour.png"},
        {COLOR_MODEL_BGR, IMAGE_FORMAT_TIFF, "colour.tif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        counted<CImageImpl> ramp = Ramp16(c.colorModel);
        const std::string path = folder / c.name;
        ASSERT_EQ(Failure([&] { ramp->SaveFile(c.format, 0.0, path.c_str()); }), "");

        counted<CImageImpl> loaded = services.NewImage(c.colorModel, PIXEL_MODEL_16U, kRampSide, kRampSide);
        ASSERT_EQ(Failure([&] { loaded->LoadFile(path.c_str(), IMAGE_FORMAT_DETECT); }), "");
        EXPECT_EQ(DifferingSamples16(*loaded, *ramp, 0, 0), 0);
        // A region of the file, into an image of its size.
        counted<CImageImpl> part = services.NewImage(c.colorModel, PIXEL_MODEL_16U, 64, 32);
        ASSERT_EQ(Failure([&] { part->LoadFileRegion(path.c_str(), IMAGE_FORMAT_DETECT, {100, 200, 64, 32}); }), "");
        EXPECT_EQ(DifferingSamples16(*part, *ramp, 100, 200), 0);

        counted<CImageImpl> bytes = services.NewImage(c.colorModel, PIXEL_MODEL_8U, kRampSide, kRampSide);
        ASSERT_EQ(Failure([&] { bytes->LoadFile(path.c_str(), IMAGE_FORMAT_DETECT); }), "");
        counted<CImageImpl> converted = services.NewImage(c.colorModel, PIXEL_MODEL_8U, kRampSide, kRampSide);
        converted->Convert(ramp.get(), INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1);
        EXPECT_EQ(DifferingSamples8(*bytes, *converted), 0);
    }
}

// A 16-bit PNG and TIFF with alpha (RGBA, as FreeImage writes them) read into
// 16-bit BGRA and RGBA images equal to the last bit.
TEST_F(ImageFilesTest, SixteenBitFilesWithAlphaReadIntoFourChannelImagesEqualToTheLastBit)
{
    counted<CImageImpl> rgba = Ramp16(COLOR_MODEL_RGBA);
    counted<CImageImpl> bgra = Ramp16(COLOR_MODEL_BGRA);
    for (const auto& [format, name] : {std::pair{FIF_PNG, "alpha.png"}, std::pair{FIF_TIFF, "alpha.tif"}}) {
        SCOPED_TRACE(name);
        FIBITMAP* bitmap = FreeImage_AllocateT(FIT_RGBA16, kRampSide, kRampSide);
        ASSERT_NE(bitmap, nullptr);
        for (std::int32_t y = 0; y < kRampSide; ++y) {
            // FreeImage's rows lie bottom-up.
            auto* row = reinterpret_cast<std::uint16_t*>(FreeImage_GetScanLine(bitmap, kRampSide - 1 - y));
            std::memcpy(row, Row16(*rgba, y), kRampSide * 4 * sizeof(std::uint16_t));
        }
        const std::string path = folder / name;
        const bool saved = FreeImage_Save(format, bitmap, path.c_str(), 0);
        FreeImage_Unload(bitmap);
        ASSERT_TRUE(saved);
        for (CImageImpl* expected : {rgba.get(), bgra.get()}) {
            counted<CImageImpl> loaded =
                services.NewImage(expected->GetColorModel(), PIXEL_MODEL_16U, kRampSide, kRampSide);
            ASSERT_EQ(Failure([&] { loaded->LoadFile(path.c_str(), IMAGE_FORMAT_DETECT); }), "");
            EXPECT_EQ(DifferingSamples16(*loaded, *expected, 0, 0), 0) << expected->GetColorModel();
        }
    }
}

// A small file that claims a huge picture is refused on its header, before a
// decoder allocates for it (a 118-byte targa of 65535 x 65535 pixels would take
// 17 GB), from a file as from memory.
TEST_F(ImageFilesTest, AHeaderPastTheCapIsRefusedBeforeDecoding)
{
    std::string targa(18, '\0');
    targa[2] = 2;  // uncompressed true colour
    targa[12] = targa[13] = targa[14] = targa[15] = '\xFF';
    targa[16] = 24;
    targa += std::string(100, '\x7F');
    ASSERT_EQ(targa.size(), 118u);
    std::string bitmap = "BM" + std::string(52, '\0');
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bitmap[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put32(2, 54 + 64);
    put32(10, 54);
    put32(14, 40);
    put32(18, 40000);  // width
    put32(22, 40000);  // height
    bitmap[26] = 1;    // planes
    bitmap[28] = 24;   // bits per pixel
    bitmap += std::string(64, '\x10');
    struct Case {
        std::string name, bytes;
        std::int32_t format;
        const char* pixels;
    };
    const Case cases[] = {
        {"huge.tga", targa, IMAGE_FORMAT_TARGA, "65535 x 65535"},
        {"huge.bmp", bitmap, IMAGE_FORMAT_DETECT, "40000 x 40000"},
        {"huge2.bmp", bitmap, IMAGE_FORMAT_BMP, "40000 x 40000"},
    };
    for (const Case& c : cases) {
        const std::string path = folder.Write(c.name, c.bytes);
        counted<CImageImpl> image = services.NewImage();
        EXPECT_EQ(Failure([&] { image->LoadFile(path.c_str(), c.format); }),
                  "Cannot load image " + path + ": its " + c.pixels +
                      " pixels take more than the 1073741824 bytes an image may hold\n")
            << c.name;
        EXPECT_EQ(image->GetDispatcher(), nullptr);
    }
    const BlockHolder block(bitmap);
    EXPECT_EQ(Failure([&] { services.NewImage()->LoadMemory(block.block); }),
              "Cannot load image from memory: its 40000 x 40000 pixels take more than the 1073741824 bytes an image "
              "may hold\n");
}

TEST_F(ImageFilesTest, MemoryStreamsAreJpeg)
{
    counted<CImageImpl> picture = Picture(COLOR_MODEL_BGRA);
    for (const std::int32_t format : {IMAGE_FORMAT_PNG, IMAGE_FORMAT_JPEG, IMAGE_FORMAT_DETECT}) {
        SERIALIZATION_BUFFER* block = picture->SaveMemory(format, 0.9);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::memcmp(SerializationBufferData(block), "\xFF\xD8\xFF", 3), 0) << format;
        counted<CImageImpl> loaded = services.NewImage();
        EXPECT_EQ(loaded->GetMemoryFormat(block, nullptr), IMAGE_FORMAT_JPEG);
        counted<CImageInitInfoImpl> layout = services.NewInitInfo(COLOR_MODEL_NONE, 0, 0, 0);
        EXPECT_EQ(loaded->GetMemoryFormat(block, layout.get()), IMAGE_FORMAT_JPEG);
        EXPECT_EQ(layout->GetColorModel(), COLOR_MODEL_BGR);
        EXPECT_EQ(layout->GetWidth(), kWidth);
        EXPECT_EQ(loaded->LoadMemory(block), (SIZE_2D_INT{kWidth, kHeight}));
        EXPECT_EQ(loaded->GetColorModel(), COLOR_MODEL_BGR);
        EXPECT_LE(Compare(*picture, *loaded, {0, 0, kWidth, kHeight}).largest, 40);
        // Into an image of that layout.
        counted<CImageImpl> converted = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, kWidth, kHeight);
        EXPECT_EQ(converted->LoadMemoryConverted(block), (SIZE_2D_INT{kWidth, kHeight}));
        EXPECT_TRUE(converted->IsEqual(loaded.get()));
        picture->FreeMemory(block);
    }
    // No block, a block that holds no image.
    counted<CImageImpl> image = services.NewImage();
    EXPECT_EQ(image->GetMemoryFormat(nullptr, nullptr), IMAGE_FORMAT_DETECT);
    const BlockHolder garbage(std::string(64, 'q'));
    counted<CImageInitInfoImpl> layout = services.NewInitInfo(COLOR_MODEL_BGR, 0, 5, 5);
    EXPECT_EQ(image->GetMemoryFormat(garbage.block, layout.get()), IMAGE_FORMAT_DETECT);
    EXPECT_EQ(layout->GetColorModel(), COLOR_MODEL_NONE);
    EXPECT_EQ(layout->GetWidth(), 0);
    EXPECT_THAT(Failure([&] { image->LoadMemory(nullptr); }),
                ::testing::MatchesRegex("FreeImage v\\. [0-9.]+ error: null pointer to memory buffer\n"));
    EXPECT_THAT(Failure([&] { image->LoadMemory(garbage.block); }), StartsWith("FreeImage v. "));
    EXPECT_EQ(image->GetDispatcher(), nullptr);
}

TEST_F(ImageFilesTest, MemoryStreamsFollowTheQualityAsked)
{
    counted<CImageImpl> picture = Picture(COLOR_MODEL_BGR);
    std::vector<std::size_t> sizes;
    std::vector<double> mean;
    for (const double quality : {0.0, 0.1, 0.5, 0.8, 1.0}) {
        SERIALIZATION_BUFFER* block = picture->SaveMemory(IMAGE_FORMAT_JPEG, quality);
        ASSERT_NE(block, nullptr);
        sizes.push_back(block->size);
        counted<CImageImpl> loaded = services.NewImage();
        loaded->LoadMemory(block);
        mean.push_back(Compare(*picture, *loaded, {0, 0, kWidth, kHeight}).mean);
        picture->FreeMemory(block);
    }
    // Better quality, more bytes; the lowest far from the picture, the best
    // close to it (its colours subsampled all the same).
    for (std::size_t i = 1; i < sizes.size(); ++i) EXPECT_GT(sizes[i], sizes[i - 1]) << i;
    EXPECT_GT(mean.front(), 2.0 * mean.back());
    EXPECT_LT(mean.back(), 4.0);
}

TEST_F(ImageFilesTest, BadFilesGetClearErrors)
{
    const std::string folderPath = folder.MakeFolder("a folder.png");
    const std::string fifo = folder / "fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string empty = folder.Write("empty.png", "");
    const std::string text = folder.Write("text.png", "this is no picture");
    const std::string truncated = folder / "truncated.png";
    Picture(COLOR_MODEL_BGR)->SaveFile(IMAGE_FORMAT_PNG, 0.0, truncated.c_str());
    folder.Write("truncated.png", ReadAll(truncated).substr(0, 100));
    struct Case {
        std::string path;
        std::string failure;
    };
    const Case cases[] = {
        {folder / "missing.png", "Cannot load image " + folder / "missing.png" + ": No such file or directory\n"},
        {folderPath, "Cannot load image " + folderPath + ": not a regular file\n"},
        {fifo, "Cannot load image " + fifo + ": not a regular file\n"},
        {"", "Cannot load image: filename is empty\n"},
        {empty, "FreeImage v. "},
        {text, "FreeImage v. "},
        {truncated, "FreeImage v. "},
    };
    for (const Case& c : cases) {
        counted<CImageImpl> image = services.NewImage();
        EXPECT_THAT(Failure([&] { image->LoadFile(c.path.c_str(), IMAGE_FORMAT_DETECT); }), StartsWith(c.failure))
            << c.path;
        EXPECT_THAT(Failure([&] { image->GetFileFormat(c.path.c_str(), nullptr); }),
                    c.failure.starts_with("Cannot") ? StartsWith(c.failure) : StartsWith(""));
        EXPECT_EQ(image->GetDispatcher(), nullptr) << c.path;
    }
    EXPECT_EQ(services.NewImage()->GetFileFormat(text.c_str(), nullptr), IMAGE_FORMAT_DETECT);
    counted<CImageImpl> initialised = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 4, 4);
    EXPECT_THAT(Failure([&] { initialised->LoadFileRegion(fifo.c_str(), IMAGE_FORMAT_TARGA, {0, 0, 2, 2}); }),
                StartsWith("Cannot load image " + fifo + ": not a regular file\n"));
    EXPECT_EQ(Failure([&] { initialised->LoadFileRegion(text.c_str(), IMAGE_FORMAT_TARGA, {0, 0, 2, 2}); }),
              "Can only handle image type 2 and 10");
}

}  // namespace image_files_test
}  // namespace Qev::testing
