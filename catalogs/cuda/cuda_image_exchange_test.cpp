// The CUDA image's picture files and encoded pictures, on the simulated
// device, with its jobs posted and waited for: the refusals of a save and
// their order, memory encoded in the format asked for, what colour model a
// picture loads as, round trips that keep every byte, float images written as
// the host image writes them, the whole image saved whatever its region of
// interest, the region forms, format detection, and broken or unreadable
// input that leaves the image as it was with FreeImage's text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "catalogs/cuda/cuda_image_interfaces.h"
#include "catalogs/cuda/testing/both_images.h"
#include "catalogs/cuda/testing/thrown.h"
#include "common/files/test_folder.h"
#include "common/files/testing/small_disk.h"
#include "common/media/freeimage_library.h"
#include "qev/ICatalog.h"
#include "qev/IException.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/testing/catalog_kernel.h"

namespace cuda_image_exchange_test {

using namespace Qev;
using namespace Qev::testing;
using media::FreeImageBitmap;
using Qev::cuda::testing::Thrown;

// Before the runtime layer chooses its backend, at its first call.
const bool kSimulated = ::setenv("QEV_CUDA_SIMULATED", "1", 1) == 0;

constexpr std::int32_t kWidth = 13;
constexpr std::int32_t kHeight = 7;

template <class I>
I& As(const Held<IDatatype>& image)
{
    return *dynamic_cast<I*>(image.get());
}

IImageExchangeFormat& Files(const Held<IDatatype>& image) { return As<IImageExchangeFormat>(image); }

void SetAsynchronous(bool asynchronous)
{
    dynamic_cast<IKernelCatalogs*>(&Services())
        ->GetCatalogs()
        ->GetByID("gpgpu")
        ->SetPropertyBool("gpgpu", "cuda_use_async_operations", asynchronous);
}

Held<IDatatype> MakeImage(const char* catalog = "gpgpu", const char* classID = "cuda_image")
{
    return Held<IDatatype>(Services().CreateDatatype(catalog, classID));
}

// An image of that class initialised in that format, its samples `fill`ed.
Held<IDatatype> MakeFilled(std::int32_t colorModel, std::int32_t pixelModel, std::int32_t width,
                           std::int32_t height, const std::vector<std::uint8_t>& samples,
                           const char* catalog = "gpgpu", const char* classID = "cuda_image")
{
    Held<IDatatype> image = MakeImage(catalog, classID);
    Qev::cuda::testing::InitImage(image.get(), {catalog, classID}, colorModel, pixelModel, width, height);
    As<IMemoryBuffer>(image).CopyFromBuffer(samples.data(), static_cast<std::uint32_t>(samples.size() / height));
    return image;
}

struct Layout {
    std::int32_t colorModel;
    std::int32_t pixelModel;
    std::int32_t width;
    std::int32_t height;
    bool operator==(const Layout&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Layout& l)
{
    return out << "{color " << l.colorModel << ", pixel " << l.pixelModel << ", " << l.width << " x " << l.height
               << "}";
}

Layout LayoutOf(IDatatypeInitInfo* info)
{
    auto& fields = dynamic_cast<IBaseImageInitInfo&>(*info);
    return {fields.GetColorModel(), fields.GetPixelModel(), fields.GetWidth(), fields.GetHeight()};
}
Layout LayoutOf(const Held<IDatatype>& image) { return LayoutOf(image->GetInitInfo()); }

std::int32_t BytesPerPixel(const Layout& layout)
{
    const std::int32_t channels = layout.colorModel == COLOR_MODEL_BW                                 ? 1
                                  : layout.colorModel == COLOR_MODEL_BGRA || layout.colorModel == COLOR_MODEL_RGBA ? 4
                                                                                                      : 3;
    return channels * (layout.pixelModel == PIXEL_MODEL_32F ? 4 : 1);
}

// The image's samples, rows packed.
std::vector<std::uint8_t> Download(const Held<IDatatype>& image)
{
    const Layout layout = LayoutOf(image);
    const std::int32_t line = layout.width * BytesPerPixel(layout);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(line) * layout.height, 0xEE);
    As<IMemoryBuffer>(image).CopyToBuffer(rows.data(), static_cast<std::uint32_t>(line));
    return rows;
}

// 8-bit samples that differ from pixel to pixel and channel to channel; the
// fourth channel, when there is one, is `alpha`.
std::vector<std::uint8_t> Bytes(std::int32_t channels, std::int32_t width, std::int32_t height, int alpha = -1)
{
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(channels) * width * height);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = channels == 4 && i % 4 == 3 && alpha >= 0 ? static_cast<std::uint8_t>(alpha)
                                                              : static_cast<std::uint8_t>(i * 37 + i / 11 + 5);
    return samples;
}

// Float samples 0..1 of `channels` channels, as bytes.
std::vector<std::uint8_t> Floats(std::int32_t channels, std::int32_t width, std::int32_t height)
{
    std::vector<float> values(static_cast<std::size_t>(channels) * width * height);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>((i * 53 + 17) % 256) / 255.0f;
    std::vector<std::uint8_t> bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

std::string FreeImageTextStart() { return std::string("logic: FreeImage v. ") + FreeImage_GetVersion() + " error: "; }

std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A serialisation buffer made by the test.
struct Block {
    explicit Block(const std::vector<std::uint8_t>& bytes)
        : storage(sizeof(std::uint32_t) + bytes.size())
    {
        const auto size = static_cast<std::uint32_t>(bytes.size());
        std::memcpy(storage.data(), &size, sizeof size);
        if (!bytes.empty())
            std::memcpy(storage.data() + sizeof size, bytes.data(), bytes.size());
    }
    const SERIALIZATION_BUFFER* Get() const { return reinterpret_cast<const SERIALIZATION_BUFFER*>(storage.data()); }
    std::vector<std::uint8_t> storage;
};

std::vector<std::uint8_t> BlockBytes(const SERIALIZATION_BUFFER* block)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(block) + sizeof(std::uint32_t);
    return {data, data + block->size};
}

FREE_IMAGE_FORMAT FormatOfBytes(std::vector<std::uint8_t> bytes)
{
    FIMEMORY* stream = FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size()));
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(stream, 0);
    FreeImage_CloseMemory(stream);
    return format;
}

// A bitmap the test writes as a file, its rows top-down in `rows`.
FreeImageBitmap Bitmap(FREE_IMAGE_TYPE type, int bitsPerPixel, std::int32_t width, std::int32_t height,
                       const std::vector<std::uint8_t>& rows)
{
    FreeImageBitmap bitmap(FreeImage_AllocateT(type, width, height, bitsPerPixel));
    const std::size_t line = rows.size() / height;
    for (std::int32_t y = 0; y < height; ++y)
        std::memcpy(FreeImage_GetScanLine(bitmap.Get(), height - 1 - y), rows.data() + line * y, line);
    return bitmap;
}

// The file's pixels as FreeImage decodes them: type, bits per pixel, rows.
struct Decoded {
    FREE_IMAGE_TYPE type = FIT_UNKNOWN;
    unsigned bitsPerPixel = 0;
    std::vector<std::uint8_t> rows;
    bool operator==(const Decoded&) const = default;
};
Decoded Decode(const std::string& path)
{
    const FreeImageBitmap bitmap(FreeImage_Load(FreeImage_GetFileType(path.c_str(), 0), path.c_str(), 0));
    Decoded decoded;
    if (!bitmap)
        return decoded;
    decoded.type = FreeImage_GetImageType(bitmap.Get());
    decoded.bitsPerPixel = FreeImage_GetBPP(bitmap.Get());
    const unsigned line = FreeImage_GetLine(bitmap.Get());
    for (unsigned y = 0; y < FreeImage_GetHeight(bitmap.Get()); ++y) {
        const BYTE* row = FreeImage_GetScanLine(bitmap.Get(), static_cast<int>(y));
        decoded.rows.insert(decoded.rows.end(), row, row + line);
    }
    return decoded;
}

class CudaImageFiles : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() { media::StartFreeImage(); }
    static void TearDownTestSuite() { media::StopFreeImage(); }
    void SetUp() override
    {
        ASSERT_TRUE(kSimulated);
        SetAsynchronous(GetParam());
    }
    void TearDown() override { SetAsynchronous(true); }

    Held<IDatatype> Pattern(std::int32_t colorModel = COLOR_MODEL_BGR, int alpha = -1)
    {
        const std::int32_t channels = colorModel == COLOR_MODEL_BGRA ? 4 : 3;
        return MakeFilled(colorModel, PIXEL_MODEL_8U, kWidth, kHeight, Bytes(channels, kWidth, kHeight, alpha));
    }

    tqc::testing::TestFolder m_folder;
};

INSTANTIATE_TEST_SUITE_P(Submission, CudaImageFiles, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Posted" : "Waited"; });

// A save refuses a missing name before anything else, then a format it can
// neither take from the code nor from the name, then a format FreeImage does
// not write; 36 and codes outside the table take the name's extension.
TEST_P(CudaImageFiles, SavesRefuseInTheirOrderAndTakeTheFormatFromTheName)
{
    const std::string empty = "logic: Cannot save image: filename is empty\n";
    const std::string noFormat =
        "logic: Cannot save image: FormatType is not valid and failed to deduce it from the filename extension\n";
    const std::string notWritten = "logic: Cannot save image: this FormatType is not supported for writing\n";
    struct Case {
        std::int32_t code;
        const char* name;  // below the test's folder; null: no name at all
        std::string thrown;
        FREE_IMAGE_FORMAT written;
    } cases[] = {
        {15, nullptr, empty, FIF_UNKNOWN},
        {36, "", empty, FIF_UNKNOWN},
        {999, "", empty, FIF_UNKNOWN},
        {36, "picture", noFormat, FIF_UNKNOWN},
        {-1, "picture", noFormat, FIF_UNKNOWN},
        {9, "picture.pcd", notWritten, FIF_UNKNOWN},
        {36, "named.png", "", FIF_PNG},
        {36, "named.bmp", "", FIF_BMP},
        {999, "outside.png", "", FIF_PNG},
        {2, "code wins.png", "", FIF_BMP},
        {17, "picture", "", FIF_PBM},  // FreeImage names every portable map PBM
    };
    Held<IDatatype> image = Pattern();
    Held<IDatatype> never = MakeImage();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + (c.name ? c.name : "(null)"));
        const std::string path = c.name && *c.name ? m_folder / c.name : std::string();
        const char* name = c.name ? path.c_str() : nullptr;
        EXPECT_EQ(Thrown([&] { Files(image).SaveFile(c.code, 0.0, name); }), c.thrown);
        if (c.written != FIF_UNKNOWN) {
            EXPECT_EQ(FreeImage_GetFileType(path.c_str(), 0), c.written);
        } else if (c.name && *c.name) {
            EXPECT_FALSE(std::filesystem::exists(path));
        }
        // An image never initialised gives the same refusals first.
        if (!c.thrown.empty()) {
            EXPECT_EQ(Thrown([&] { Files(never).SaveFile(c.code, 0.0, name); }), c.thrown);
        }
    }
    // Nothing but the pictures is left in the folder.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
        ++files;
    EXPECT_EQ(files, 5u);
    image->Done();
}

// Memory is encoded in the format asked for, as FreeImage detects it and as
// GetMemoryFormat reports it; 36 and codes outside the table give JPEG.
// A picture larger than a full disk has room for, in every format: the save
// fails with the file and the system's reason, the file of that name stays
// byte for byte as it was and nothing is left beside it.
TEST_P(CudaImageFiles, OnAFullDiskEveryFormatKeepsTheFileAndTellsTheRefusal)
{
    const tqc::testing::SmallDisk disk(m_folder / "disk", 1024 * 1024);
    if (disk.Path().empty())
        GTEST_SKIP() << disk.Reason();
    constexpr std::int32_t kLargeWidth = 2000;
    constexpr std::int32_t kLargeHeight = 1500;
    std::vector<std::uint8_t> noise(std::size_t{kLargeWidth} * kLargeHeight * 3);
    std::uint32_t state = 12345;
    for (std::uint8_t& sample : noise) {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<std::uint8_t>(state >> 24);
    }
    Held<IDatatype> image = MakeFilled(COLOR_MODEL_BGR, PIXEL_MODEL_8U, kLargeWidth, kLargeHeight, noise);
    for (const char* name : {"a.png", "a.bmp", "a.tiff", "a.tga", "a.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = disk / name;
        const std::string earlier(1000, 'e');
        std::ofstream(path, std::ios::binary) << earlier;
        EXPECT_EQ(Thrown([&] { Files(image).SaveFile(36, 1.0, path.c_str()); }),
                  "logic: Failed to save FreeImage bitmap to file " + path + ": No space left on device\n");
        std::ifstream in(path, std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == earlier) << "the file changed";
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(disk.Path()))
            ++entries;
        EXPECT_EQ(entries, 1u) << "a file left beside";
        std::filesystem::remove(path);
    }
}

TEST_P(CudaImageFiles, MemoryIsEncodedInTheFormatAskedFor)
{
    struct Case {
        std::int32_t code;
        FREE_IMAGE_FORMAT detected;
        std::int32_t reported;
    } cases[] = {
        {15, FIF_PNG, 15}, {2, FIF_BMP, 2}, {17, FIF_PBM, 12},  // FreeImage names every portable map PBM {0, FIF_JPEG, 0},
        {36, FIF_JPEG, 0},  {999, FIF_JPEG, 0},
    };
    Held<IDatatype> image = Pattern(COLOR_MODEL_BGRA, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SERIALIZATION_BUFFER* block = Files(image).SaveMemory(c.code, 0.0);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(FormatOfBytes(BlockBytes(block)), c.detected);
        EXPECT_EQ(Files(image).GetMemoryFormat(block, nullptr), c.reported);
        Files(image).FreeMemory(block);
    }
    EXPECT_EQ(Thrown([&] { Files(image).SaveMemory(9, 0.0); }),
              "logic: Cannot save image: this FormatType is not supported for writing\n");
    image->Done();
}

// What an image that is not initialised becomes: pictures FreeImage does not
// hold as 24- or 32-bit RGB are taken as its 24-bit bitmap of them (BGR);
// only a 32-bit RGB picture (every pixel opaque) gives BGRA. The samples are
// FreeImage's 24- or 32-bit bitmap of the picture, top row first.
TEST_P(CudaImageFiles, PicturesLoadAsBgrOrBgraInAnImageNotInitialised)
{
    constexpr std::int32_t w = 9, h = 5;
    const auto palette = [](FreeImageBitmap bitmap) {
        RGBQUAD* colours = FreeImage_GetPalette(bitmap.Get());
        for (int i = 0; i < 256; ++i)
            colours[i] = {static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), static_cast<BYTE>(i), 0};
        return bitmap;
    };
    const auto grey = [](FreeImageBitmap bitmap) {
        RGBQUAD* colours = FreeImage_GetPalette(bitmap.Get());
        for (int i = 0; i < 256; ++i)
            colours[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
        return bitmap;
    };
    struct Case {
        const char* name;
        FREE_IMAGE_FORMAT format;
        std::function<FreeImageBitmap()> make;
        std::int32_t colorModel;
    } cases[] = {
        {"palette.png", FIF_PNG, [&] { return palette(Bitmap(FIT_BITMAP, 8, w, h, Bytes(1, w, h))); },
         COLOR_MODEL_BGR},
        {"grey.png", FIF_PNG, [&] { return grey(Bitmap(FIT_BITMAP, 8, w, h, Bytes(1, w, h))); }, COLOR_MODEL_BGR},
        {"transparent.png", FIF_PNG, [&] { return Bitmap(FIT_BITMAP, 32, w, h, Bytes(4, w, h)); }, COLOR_MODEL_BGR},
        {"opaque.bmp", FIF_BMP, [&] { return Bitmap(FIT_BITMAP, 32, w, h, Bytes(4, w, h, 255)); }, COLOR_MODEL_BGRA},
        {"transparent.bmp", FIF_BMP, [&] { return Bitmap(FIT_BITMAP, 32, w, h, Bytes(4, w, h)); }, COLOR_MODEL_BGR},
        {"colour.bmp", FIF_BMP, [&] { return Bitmap(FIT_BITMAP, 24, w, h, Bytes(3, w, h)); }, COLOR_MODEL_BGR},
        {"deep.png", FIF_PNG, [&] { return Bitmap(FIT_RGB16, 48, w, h, Bytes(6, w, h)); }, COLOR_MODEL_BGR},
        {"grey16.png", FIF_PNG, [&] { return Bitmap(FIT_UINT16, 16, w, h, Bytes(2, w, h)); }, COLOR_MODEL_BGR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_folder / c.name;
        {
            const FreeImageBitmap bitmap = c.make();
            ASSERT_TRUE(FreeImage_Save(c.format, bitmap.Get(), path.c_str(), 0));
        }
        Held<IDatatype> image = MakeImage();
        EXPECT_EQ(Files(image).LoadFile(path.c_str(), 36), (SIZE_2D_INT{w, h}));
        EXPECT_EQ(LayoutOf(image), (Layout{c.colorModel, PIXEL_MODEL_8U, w, h}));
        // FreeImage's 8-bit bitmap of the picture, top row first.
        const FreeImageBitmap file(FreeImage_Load(c.format, path.c_str(), 0));
        FreeImageBitmap pixels;
        if (FreeImage_GetImageType(file.Get()) == FIT_UINT16)
            pixels.Reset(FreeImage_ConvertTo24Bits(FreeImageBitmap(FreeImage_ConvertToFloat(file.Get())).Get()));
        if (!pixels)
            pixels.Reset(c.colorModel == COLOR_MODEL_BGRA ? FreeImage_ConvertTo32Bits(file.Get())
                                                          : FreeImage_ConvertTo24Bits(file.Get()));
        if (FreeImage_GetImageType(file.Get()) != FIT_UINT16) {
            ASSERT_TRUE(pixels);
            std::vector<std::uint8_t> expected;
            for (int y = h - 1; y >= 0; --y) {
                const BYTE* row = FreeImage_GetScanLine(pixels.Get(), y);
                expected.insert(expected.end(), row, row + w * (c.colorModel == COLOR_MODEL_BGRA ? 4 : 3));
            }
            EXPECT_EQ(Download(image), expected);
        } else {
            // 16-bit grey: each sample's high byte, rounded, in all three channels.
            const std::vector<std::uint8_t> words = Bytes(2, w, h);
            const std::vector<std::uint8_t> got = Download(image);
            for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
                std::uint16_t value;
                std::memcpy(&value, words.data() + 2 * i, 2);
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(got[3 * i + k], value / 257.0, 1.0) << i;
            }
        }
        image->Done();
    }
}

// BGR and opaque BGRA images through PNG and BMP files and memory come back
// byte for byte, into an image not yet initialised and into one of their own
// format. FreeImage writes an opaque 32-bit bitmap as a 24-bit PNG, which
// loads as BGR: the colours are kept, and an image of BGRA takes them back
// whole.
TEST_P(CudaImageFiles, RoundTripsKeepEveryByte)
{
    struct Case {
        std::int32_t colorModel;
        std::int32_t code;
        const char* name;
        std::int32_t loadsAs;
    } cases[] = {
        {COLOR_MODEL_BGR, 15, "bgr.png", COLOR_MODEL_BGR},
        {COLOR_MODEL_BGR, 2, "bgr.bmp", COLOR_MODEL_BGR},
        {COLOR_MODEL_BGRA, 15, "bgra.png", COLOR_MODEL_BGR},
        {COLOR_MODEL_BGRA, 2, "bgra.bmp", COLOR_MODEL_BGRA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Held<IDatatype> original = Pattern(c.colorModel, 255);
        const std::vector<std::uint8_t> samples = Download(original);
        std::vector<std::uint8_t> colours = samples;
        if (c.loadsAs != c.colorModel) {
            colours.clear();
            for (std::size_t i = 0; i < samples.size(); ++i)
                if (i % 4 != 3)
                    colours.push_back(samples[i]);
        }
        const std::string path = m_folder / c.name;
        Files(original).SaveFile(c.code, 0.0, path.c_str());
        EXPECT_EQ(Download(original), samples) << "saving changed the image";

        Held<IDatatype> fresh = MakeImage();
        EXPECT_EQ(Files(fresh).LoadFile(path.c_str(), c.code), (SIZE_2D_INT{kWidth, kHeight}));
        EXPECT_EQ(LayoutOf(fresh), (Layout{c.loadsAs, PIXEL_MODEL_8U, kWidth, kHeight}));
        EXPECT_EQ(Download(fresh), colours);

        Held<IDatatype> same = Pattern(c.colorModel, 0);
        Files(same).LoadFile(path.c_str(), 36);
        EXPECT_EQ(Download(same), samples);

        SERIALIZATION_BUFFER* block = Files(original).SaveMemory(c.code, 0.0);
        Held<IDatatype> decoded = MakeImage();
        EXPECT_EQ(Files(decoded).LoadMemory(block), (SIZE_2D_INT{kWidth, kHeight}));
        Held<IDatatype> decodedSame = Pattern(c.colorModel, 0);
        Files(decodedSame).LoadMemory(block);
        Files(original).FreeMemory(block);
        EXPECT_EQ(Download(decoded), colours);
        EXPECT_EQ(Download(decodedSame), samples);
        for (const auto* image : {&original, &fresh, &same, &decoded, &decodedSame})
            (*image)->Done();
    }
}

// Images that are neither BGR nor BGRA are converted into the bitmap: the
// file holds what the host image writes for the same samples, and reads back
// alike.
TEST_P(CudaImageFiles, OtherFormatsAreWrittenAsTheHostImageWritesThem)
{
    struct Case {
        std::int32_t colorModel;
        std::int32_t pixelModel;
        std::int32_t code;
        const char* name;
    } cases[] = {
        {COLOR_MODEL_RGB, PIXEL_MODEL_32F, 15, "rgb float.png"},
        {COLOR_MODEL_RGB, PIXEL_MODEL_32F, 2, "rgb float.bmp"},
        {COLOR_MODEL_BW, PIXEL_MODEL_32F, 15, "bw float.png"},
        {COLOR_MODEL_BW, PIXEL_MODEL_32F, 2, "bw float.bmp"},
        {COLOR_MODEL_RGB, PIXEL_MODEL_8U, 15, "rgb.png"},
        {COLOR_MODEL_RGBA, PIXEL_MODEL_8U, 15, "rgba.png"},
        {COLOR_MODEL_BW, PIXEL_MODEL_8U, 0, "bw.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t channels = c.colorModel == COLOR_MODEL_BW ? 1 : c.colorModel == COLOR_MODEL_RGB ? 3 : 4;
        const std::vector<std::uint8_t> samples = c.pixelModel == PIXEL_MODEL_32F
                                                      ? Floats(channels, kWidth, kHeight)
                                                      : Bytes(channels, kWidth, kHeight, 255);
        Held<IDatatype> ours = MakeFilled(c.colorModel, c.pixelModel, kWidth, kHeight, samples);
        Held<IDatatype> theirs = MakeFilled(c.colorModel, c.pixelModel, kWidth, kHeight, samples, "base", "image");
        const std::string mine = m_folder / (std::string("cuda ") + c.name);
        const std::string host = m_folder / (std::string("host ") + c.name);
        Files(ours).SaveFile(c.code, 0.0, mine.c_str());
        Files(theirs).SaveFile(c.code, 0.0, host.c_str());
        const Decoded written = Decode(mine);
        EXPECT_NE(written.type, FIT_UNKNOWN);
        EXPECT_EQ(written, Decode(host));
        EXPECT_EQ(Download(ours), samples) << "saving changed the image";

        Held<IDatatype> back = MakeImage();
        Held<IDatatype> hostBack = MakeImage();
        Files(back).LoadFile(mine.c_str(), 36);
        Files(hostBack).LoadFile(host.c_str(), 36);
        EXPECT_EQ(LayoutOf(back), LayoutOf(hostBack));
        EXPECT_EQ(Download(back), Download(hostBack));
        for (const auto* image : {&ours, &back, &hostBack})
            (*image)->Done();
    }
}

// A region of interest does not narrow what is saved: the file holds the
// whole image, downloaded or converted, and the region is the image's again
// afterwards.
TEST_P(CudaImageFiles, TheWholeImageIsSavedWhateverItsRegion)
{
    struct Case {
        std::int32_t colorModel;
        std::int32_t pixelModel;
    } cases[] = {{COLOR_MODEL_BGR, PIXEL_MODEL_8U}, {COLOR_MODEL_RGB, PIXEL_MODEL_32F}};
    const ROI_2D_INT region{2, 1, 5, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorModel);
        const std::vector<std::uint8_t> samples =
            c.pixelModel == PIXEL_MODEL_32F ? Floats(3, kWidth, kHeight) : Bytes(3, kWidth, kHeight);
        Held<IDatatype> whole = MakeFilled(c.colorModel, c.pixelModel, kWidth, kHeight, samples);
        Held<IDatatype> narrowed = MakeFilled(c.colorModel, c.pixelModel, kWidth, kHeight, samples);
        As<IImageRoi>(narrowed).SetRoi(region);
        const std::string expected = m_folder / "whole.png";
        const std::string path = m_folder / "narrowed.png";
        Files(whole).SaveFile(15, 0.0, expected.c_str());
        Files(narrowed).SaveFile(15, 0.0, path.c_str());
        EXPECT_EQ(Decode(path), Decode(expected));
        SERIALIZATION_BUFFER* block = Files(narrowed).SaveMemory(15, 0.0);
        Held<IDatatype> back = MakeImage();
        Files(back).LoadMemory(block);
        Files(narrowed).FreeMemory(block);
        Held<IDatatype> expectedBack = MakeImage();
        Files(expectedBack).LoadFile(expected.c_str(), 15);
        EXPECT_EQ(Download(back), Download(expectedBack));
        ROI_2D_INT after;
        As<IImageRoi>(narrowed).GetRequestedRoi(&after);
        EXPECT_EQ(after, region);
        for (const auto* image : {&whole, &narrowed, &back, &expectedBack})
            (*image)->Done();
    }
}

// The region forms load the picture's region, converted into the image's
// format and size as Convert from the picture with that region would; an
// image not initialised takes the whole picture as the plain form does.
TEST_P(CudaImageFiles, RegionFormsLoadThePicturesRegionConverted)
{
    constexpr std::int32_t w = 2 * kWidth, h = 2 * kHeight;
    Held<IDatatype> picture = MakeFilled(COLOR_MODEL_BGR, PIXEL_MODEL_8U, w, h, Bytes(3, w, h));
    const std::string path = m_folder / "large.png";
    Files(picture).SaveFile(15, 0.0, path.c_str());
    SERIALIZATION_BUFFER* block = Files(picture).SaveMemory(15, 0.0);

    // What Convert makes of the picture's region in a small float RGB image,
    // whose region becomes where the region lands.
    const auto convertedRegion = [&](const ROI_2D_INT& region, ROI_2D_INT* placed) {
        Held<IDatatype> expected = MakeFilled(COLOR_MODEL_RGB, PIXEL_MODEL_32F, kWidth, kHeight,
                                              Floats(3, kWidth, kHeight));
        As<IImageRoi>(picture).SetRoi(region);
        As<IImageConversion>(expected).Convert(picture.get(), INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1);
        As<IImageRoi>(picture).ResetRoi();
        As<IImageRoi>(expected).GetRequestedRoi(placed);
        As<IImageRoi>(expected).ResetRoi();
        const std::vector<std::uint8_t> bytes = Download(expected);
        expected->Done();
        return bytes;
    };
    ROI_2D_INT wholePlaced{};
    const std::vector<std::uint8_t> converted = convertedRegion(ROI_2D_INT{0, 0, w, h}, &wholePlaced);

    for (const ROI_2D_INT region : {ROI_2D_INT{1, 1, 4, 3}, ROI_2D_INT{0, 0, w, h}}) {
        ROI_2D_INT placed{};
        const std::vector<std::uint8_t> expected = convertedRegion(region, &placed);
        Held<IDatatype> small = MakeFilled(COLOR_MODEL_RGB, PIXEL_MODEL_32F, kWidth, kHeight,
                                           Floats(3, kWidth, kHeight));
        EXPECT_EQ(Files(small).LoadFileRegion(path.c_str(), 36, region), (SIZE_2D_INT{w, h}));
        EXPECT_EQ(LayoutOf(small), (Layout{COLOR_MODEL_RGB, PIXEL_MODEL_32F, kWidth, kHeight}));
        ROI_2D_INT got{};
        As<IImageRoi>(small).GetRequestedRoi(&got);
        EXPECT_EQ(got, placed);
        As<IImageRoi>(small).ResetRoi();
        EXPECT_EQ(Download(small), expected);
        small->Done();
    }
    // A region smaller than the picture is not the whole picture resized.
    ROI_2D_INT placed{};
    EXPECT_NE(convertedRegion(ROI_2D_INT{1, 1, 4, 3}, &placed), converted);
    Held<IDatatype> fromMemory = MakeFilled(COLOR_MODEL_RGB, PIXEL_MODEL_32F, kWidth, kHeight,
                                            Floats(3, kWidth, kHeight));
    EXPECT_EQ(Files(fromMemory).LoadMemoryConverted(block), (SIZE_2D_INT{w, h}));
    As<IImageRoi>(fromMemory).ResetRoi();
    EXPECT_EQ(Download(fromMemory), converted);

    // An empty region is the plain form, and so is any region into an image
    // not initialised.
    for (const ROI_2D_INT region : {ROI_2D_INT{0, 0, 0, 0}, ROI_2D_INT{2, 2, 5, 5}}) {
        Held<IDatatype> fresh = MakeImage();
        EXPECT_EQ(Files(fresh).LoadFileRegion(path.c_str(), 15, region), (SIZE_2D_INT{w, h}));
        EXPECT_EQ(LayoutOf(fresh), (Layout{COLOR_MODEL_BGR, PIXEL_MODEL_8U, w, h}));
        EXPECT_EQ(Download(fresh), Download(picture));
        fresh->Done();
    }
    Held<IDatatype> fresh = MakeImage();
    EXPECT_EQ(Files(fresh).LoadMemoryConverted(block), (SIZE_2D_INT{w, h}));
    EXPECT_EQ(Download(fresh), Download(picture));
    Files(picture).FreeMemory(block);
    for (const auto* image : {&picture, &fromMemory, &fresh})
        (*image)->Done();
}

// The detected format, and the layout a picture loads as given to an init
// info; a null block is 36 and leaves the init info alone, bytes of no
// format give 36 and the defaults.
TEST_P(CudaImageFiles, FormatsAreDetectedWithThePicturesLayout)
{
    Held<IDatatype> image = Pattern(COLOR_MODEL_BGRA, 255);
    const std::string png = m_folder / "picture.png";
    Files(image).SaveFile(15, 0.0, png.c_str());
    SERIALIZATION_BUFFER* bmp = Files(image).SaveMemory(2, 0.0);
    const Block noise(std::vector<std::uint8_t>(64, 0x5A));

    const auto info = [] {
        Held<IDatatypeInitInfo> made(Services().CreateDatatypeInitInfo("gpgpu", "cuda_image"));
        auto& fields = dynamic_cast<IBaseImageInitInfo&>(*made.get());
        fields.SetColorModel(COLOR_MODEL_RGB);
        fields.SetPixelModel(PIXEL_MODEL_32F);
        fields.SetWidth(3);
        fields.SetHeight(2);
        return made;
    };
    const Layout given{COLOR_MODEL_RGB, PIXEL_MODEL_32F, 3, 2};
    // The opaque picture: a 24-bit PNG, a 32-bit BMP.
    const Layout picture{COLOR_MODEL_BGRA, PIXEL_MODEL_8U, kWidth, kHeight};
    const Layout pngPicture{COLOR_MODEL_BGR, PIXEL_MODEL_8U, kWidth, kHeight};
    const Layout defaults = LayoutOf(Held<IDatatypeInitInfo>(
                                         Services().CreateDatatypeInitInfo("gpgpu", "cuda_image"))
                                         .get());

    Held<IDatatypeInitInfo> a = info();
    EXPECT_EQ(Files(image).GetFileFormat(png.c_str(), a.get()), 15);
    EXPECT_EQ(LayoutOf(a.get()), pngPicture);
    EXPECT_EQ(Files(image).GetFileFormat(png.c_str(), nullptr), 15);

    Held<IDatatypeInitInfo> b = info();
    EXPECT_EQ(Files(image).GetMemoryFormat(bmp, b.get()), 2);
    EXPECT_EQ(LayoutOf(b.get()), picture);

    Held<IDatatypeInitInfo> c = info();
    EXPECT_EQ(Files(image).GetMemoryFormat(nullptr, c.get()), 36);
    EXPECT_EQ(LayoutOf(c.get()), given);

    Held<IDatatypeInitInfo> d = info();
    EXPECT_EQ(Files(image).GetMemoryFormat(noise.Get(), d.get()), 36);
    EXPECT_EQ(LayoutOf(d.get()), defaults);

    // A file of no format the temporary image can load raises its failure.
    const std::string text = m_folder.Write("notes.txt", "not a picture");
    Held<IDatatypeInitInfo> e = info();
    EXPECT_EQ(Files(image).GetFileFormat(text.c_str(), nullptr), 36);
    EXPECT_EQ(Thrown([&] { Files(image).GetFileFormat(text.c_str(), e.get()); }).rfind(FreeImageTextStart(), 0),
              0u);
    EXPECT_EQ(LayoutOf(e.get()), given);
    Files(image).FreeMemory(bmp);
    image->Done();
}

// Broken or unreadable input raises a clear text and leaves the image as it
// was: a truncated PNG in memory gives FreeImage's text, the same text the
// host image gives for it.
TEST_P(CudaImageFiles, BrokenInputLeavesTheImageAsItWas)
{
    Held<IDatatype> image = Pattern();
    const std::vector<std::uint8_t> samples = Download(image);
    SERIALIZATION_BUFFER* png = Files(image).SaveMemory(15, 0.0);
    std::vector<std::uint8_t> bytes = BlockBytes(png);
    Files(image).FreeMemory(png);
    bytes.resize(bytes.size() / 2);
    const Block truncated(bytes);

    Held<IDatatype> host = MakeFilled(COLOR_MODEL_BGR, PIXEL_MODEL_8U, kWidth, kHeight, samples, "base", "image");
    const std::string hostText = Thrown([&] { Files(host).LoadMemory(truncated.Get()); });
    ASSERT_EQ(hostText.rfind(FreeImageTextStart(), 0), 0u) << hostText;
    EXPECT_NE(hostText.find("PNG - "), std::string::npos) << hostText;

    const std::string missing = m_folder / "missing.png";
    const std::string folder = m_folder.MakeFolder("folder.png");
    const std::string fifo = m_folder / "fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string empty = m_folder.Write("empty.png", "");
    const std::string half = m_folder / "half.png";
    std::ofstream(half, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string starts;
    } cases[] = {
        {"truncated memory", [&] { Files(image).LoadMemory(truncated.Get()); }, hostText},
        {"truncated memory, converted", [&] { Files(image).LoadMemoryConverted(truncated.Get()); }, hostText},
        {"null memory", [&] { Files(image).LoadMemory(nullptr); },
         FreeImageTextStart() + "null pointer to memory buffer\n"},
        {"truncated file", [&] { Files(image).LoadFile(half.c_str(), 36); }, FreeImageTextStart()},
        {"empty file", [&] { Files(image).LoadFile(empty.c_str(), 15); }, FreeImageTextStart()},
        {"missing file", [&] { Files(image).LoadFile(missing.c_str(), 36); },
         "logic: Cannot load image " + missing + ": No such file or directory\n"},
        {"folder", [&] { Files(image).LoadFileRegion(folder.c_str(), 36, {0, 0, 4, 4}); },
         "logic: Cannot load image " + folder + ": not a regular file\n"},
        {"FIFO", [&] { Files(image).LoadFile(fifo.c_str(), 36); },
         "logic: Cannot load image " + fifo + ": not a regular file\n"},
        {"FIFO format", [&] { Files(image).GetFileFormat(fifo.c_str(), nullptr); },
         "logic: Cannot load image " + fifo + ": not a regular file\n"},
        {"no name", [&] { Files(image).LoadFile("", 36); }, "logic: Cannot load image: filename is empty\n"},
        {"saved to a FIFO", [&] { Files(image).SaveFile(15, 0.0, fifo.c_str()); },
         "logic: Cannot save image " + fifo + ": the path is a FIFO\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string thrown = Thrown(c.call);
        EXPECT_EQ(thrown.rfind(c.starts, 0), 0u) << thrown;
        EXPECT_EQ(LayoutOf(image), (Layout{COLOR_MODEL_BGR, PIXEL_MODEL_8U, kWidth, kHeight}));
        EXPECT_EQ(Download(image), samples);
    }
    // An image never initialised that fails to load stays so.
    Held<IDatatype> never = MakeImage();
    EXPECT_EQ(Thrown([&] { Files(never).LoadMemory(truncated.Get()); }), hostText);
    EXPECT_EQ(LayoutOf(never).width, 0);
    EXPECT_FALSE(Thrown([&] { Files(never).SaveMemory(15, 0.0); }).empty());
    image->Done();
    host->Done();
}

}  // namespace cuda_image_exchange_test
