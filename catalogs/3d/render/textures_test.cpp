// The texture side of the drawing on Mesa: the capabilities it reports, the
// fitted sizes, uploads through records that stand for other GLs (no
// rectangle textures, no blue-first pixels), the in-memory cache's reuse and
// the file cache with masks, over PNG files the tests write.
#include <gtest/gtest.h>

#include <FreeImage.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "catalogs/3d/render/gl_capabilities.h"
#include "catalogs/3d/render/textures.h"
#include "catalogs/3d/testing/offscreen_fixture.h"

namespace textures_test {

using namespace Qev::gl3d;
using Qev::testing::OffscreenFixture;

GLCapabilities Record(GLenum target, bool bgra, std::int32_t maxSize = 4096)
{
    GLCapabilities record;
    record.textureTarget = target;
    record.rectangleLevel = target == GL_TEXTURE_RECTANGLE ? 2 : 0;
    record.bgraSupported = bgra;
    record.maxTextureSize = maxSize;
    record.maxRectangleTextureSize = maxSize;
    record.maxLights = 8;
    return record;
}

// A folder of the test's own, removed with what is in it.
class Folder {
public:
    Folder()
    {
        char name[] = "/tmp/qev_3d_textures_XXXXXX";
        m_path = mkdtemp(name);
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string File(const char* name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// A PNG of width x height pixels, each (r, g, b) as given for its row and
// column.
template <class Colour>
void WritePng(const std::string& path, int width, int height, Colour colour)
{
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
    ASSERT_NE(bitmap, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto [r, g, b] = colour(x, y);
            RGBQUAD quad{};
            quad.rgbRed = r;
            quad.rgbGreen = g;
            quad.rgbBlue = b;
            FreeImage_SetPixelColor(bitmap, x, y, &quad);
        }
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0));
    FreeImage_Unload(bitmap);
}

struct Triple {
    std::uint8_t r, g, b;
};

class Textures : public OffscreenFixture {
protected:
    void SetUp() override
    {
        OffscreenFixture::SetUp();
        ResetGLCapabilities();
    }
    void OnTearDown() override
    {
        m_files.ReleaseAll();
        m_images.ReleaseAll();
        ResetGLCapabilities();
    }
    // The size of level 0 of the texture bound to a target.
    static std::pair<GLint, GLint> BoundSize(GLenum target)
    {
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &h);
        return {w, h};
    }
    // The bound texture's pixels as RGBA.
    static std::vector<std::uint8_t> BoundPixels(GLenum target)
    {
        const auto [w, h] = BoundSize(target);
        std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    CGlTextures m_files;
    CGLTexturesDynamic m_images;
};

TEST_F(Textures, MesaOffersRectangleTexturesAndBlueFirstPixels)
{
    DetectGLCapabilities();
    const GLCapabilities& caps = Capabilities();
    EXPECT_FALSE(caps.notDetected);
    EXPECT_EQ(caps.textureTarget, GLenum(GL_TEXTURE_RECTANGLE));
    EXPECT_GE(caps.rectangleLevel, 1);
    EXPECT_TRUE(caps.bgraSupported);
    EXPECT_GE(caps.maxTextureSize, 1024);
    EXPECT_GE(caps.maxLights, 8);
}

struct FitCase {
    std::int32_t side;
    std::int32_t fitted;
};

TEST_F(Textures, SidesFitToTheNearerPowerOfTwoWithinTheMaximum)
{
    InjectGLCapabilities(Record(GL_TEXTURE_2D, true, 4096));
    const FitCase cases[] = {{640, 512}, {700, 512}, {800, 1024}, {3, 2},   {7, 8},       {1, 1},
                             {0, 1},     {5, 4},     {6, 4},      {100, 128}, {5000, 4096}, {-3, 1}};
    for (const FitCase& c : cases) {
        std::int32_t w = c.side;
        std::int32_t h = c.side;
        FitTextureSize(&w, &h);
        EXPECT_EQ(w, c.fitted) << c.side;
        EXPECT_EQ(h, c.fitted) << c.side;
    }
}

TEST_F(Textures, WithoutRectanglesAnImageUploadsOnceAtPowerOfTwoSides)
{
    InjectGLCapabilities(Record(GL_TEXTURE_2D, true));
    std::vector<std::uint8_t> pixels(640 * 480 * 3, 0x40);
    const GLenum target = m_images.GetImageTexture(640, 480, false, 1, pixels.data(), 7, GL_NEAREST);
    ASSERT_EQ(target, GLenum(GL_TEXTURE_2D));
    EXPECT_EQ(BoundSize(target), std::make_pair(512, 512));
    EXPECT_EQ(m_images.Uploader().Uploads(), 1);
    EXPECT_EQ(m_images.Uploader().ScratchSize(), 512u * 512u * 3u);
    EXPECT_EQ(TextureScratchBytes(), 512 * 512 * 3);
    // The same request again binds what is there.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_images.GetImageTexture(640, 480, false, 1, pixels.data(), 7, GL_NEAREST), target);
    EXPECT_EQ(m_images.Uploader().Uploads(), 1);
    EXPECT_EQ(m_images.Count(), 1u);
    // A new time stamp uploads into the same texture.
    GLint before = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &before);
    EXPECT_EQ(m_images.GetImageTexture(640, 480, false, 1, pixels.data(), 8, GL_NEAREST), target);
    GLint after = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &after);
    EXPECT_EQ(m_images.Uploader().Uploads(), 2);
    EXPECT_EQ(before, after);
    EXPECT_EQ(m_images.Count(), 1u);
}

TEST_F(Textures, RectangleTexturesKeepTheirSizeUnderTheMaximumAndAreFittedAtIt)
{
    InjectGLCapabilities(Record(GL_TEXTURE_RECTANGLE, true, 4096));
    std::vector<std::uint8_t> small(640 * 480 * 3, 0x20);
    GLenum target = m_images.GetImageTexture(640, 480, false, 1, small.data(), 0, GL_LINEAR);
    ASSERT_EQ(target, GLenum(GL_TEXTURE_RECTANGLE));
    EXPECT_EQ(BoundSize(target), std::make_pair(640, 480));
    // Wide: a row of 4096 three-byte pixels, each row its own grey.
    std::vector<std::uint8_t> wide(4096 * 100 * 3);
    for (int y = 0; y < 100; ++y)
        std::fill_n(&wide[std::size_t(y) * 4096 * 3], 4096 * 3, std::uint8_t(y));
    target = m_images.GetImageTexture(4096, 100, false, 1, wide.data(), 0, GL_LINEAR);
    ASSERT_EQ(target, GLenum(GL_TEXTURE_RECTANGLE));
    EXPECT_EQ(BoundSize(target), std::make_pair(4096, 128));
    std::int32_t w = 0, h = 0;
    m_images.UploadedSize(wide.data(), &w, &h);
    EXPECT_EQ(w, 4096);
    EXPECT_EQ(h, 128);
    // Nearest neighbour: the first and last rows come from the first and
    // last rows of the image.
    const std::vector<std::uint8_t> read = BoundPixels(target);
    EXPECT_EQ(read[0], 0);
    EXPECT_EQ(read[(std::size_t(127) * 4096) * 4], 99);
}

struct SwapCase {
    const char* name;
    bool hasAlpha;
    bool bgra;
    bool resized;
};
void PrintTo(const SwapCase& c, std::ostream* out) { *out << c.name; }

class SoftwareSwap : public Textures, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(SoftwareSwap, BlueFirstPixelsArriveRedFirst)
{
    const SwapCase& c = GetParam();
    InjectGLCapabilities(Record(c.resized ? GL_TEXTURE_2D : GL_TEXTURE_RECTANGLE, c.bgra));
    const int channels = c.hasAlpha ? 4 : 3;
    // 3 x 2 pixels (resized to 4 x 2 without rectangles) of blue 10, green
    // 20, red 30 and alpha 40.
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 6; ++i) {
        pixels.insert(pixels.end(), {10, 20, 30});
        if (c.hasAlpha)
            pixels.push_back(40);
    }
    const GLenum target = m_images.GetImageTexture(3, 2, c.hasAlpha, kBlueFirst, pixels.data(), 0, GL_NEAREST);
    ASSERT_NE(target, 0u);
    const std::vector<std::uint8_t> read = BoundPixels(target);
    ASSERT_GE(read.size(), 4u);
    EXPECT_EQ(read[0], 30);
    EXPECT_EQ(read[1], 20);
    EXPECT_EQ(read[2], 10);
    EXPECT_EQ(read[3], c.hasAlpha ? 40 : 255);
    // The caller's pixels stay as they were.
    EXPECT_EQ(pixels[0], 10);
    EXPECT_EQ(pixels[std::size_t(channels) * 5], 10);
}

INSTANTIATE_TEST_SUITE_P(Paths, SoftwareSwap,
                         ::testing::Values(SwapCase{"ThreeChannelsSoftware", false, false, false},
                                           SwapCase{"FourChannelsSoftware", true, false, false},
                                           SwapCase{"ThreeChannelsResizedSoftware", false, false, true},
                                           SwapCase{"FourChannelsResizedSoftware", true, false, true},
                                           SwapCase{"FourChannelsHardware", true, true, false},
                                           SwapCase{"ThreeChannelsHardware", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Textures, NothingIsUploadedForNoPixelsOrNoSize)
{
    std::uint8_t pixel[3] = {};
    EXPECT_EQ(m_images.GetImageTexture(0, 1, false, 1, pixel, 0, GL_LINEAR), 0u);
    EXPECT_EQ(m_images.GetImageTexture(1, -1, false, 1, pixel, 0, GL_LINEAR), 0u);
    EXPECT_EQ(m_images.GetImageTexture(1, 1, false, 1, nullptr, 0, GL_LINEAR), 0u);
    EXPECT_EQ(m_files.GetFileTexture(nullptr, "", nullptr, nullptr, GL_LINEAR), 0u);
    EXPECT_EQ(m_images.Count() + m_files.Count(), 0u);
}

TEST_F(Textures, AnImageWithAMaskTakesTheMaskInvertedGreyAsAlpha)
{
    const Folder folder;
    const std::string image = folder.File("image.png");
    const std::string mask = folder.File("mask.png");
    WritePng(image, 4, 2, [](int x, int) { return Triple{std::uint8_t(200), std::uint8_t(x * 10), 0}; });
    // Grey (r + g + b) / 3 = 60 on the left half, 0 on the right.
    WritePng(mask, 4, 2, [](int x, int) { return x < 2 ? Triple{30, 60, 90} : Triple{0, 0, 0}; });
    std::int32_t w = 0, h = 0;
    const GLenum target = m_files.GetFileTexture(image.c_str(), mask.c_str(), &w, &h, GL_NEAREST);
    ASSERT_EQ(target, GLenum(GL_TEXTURE_RECTANGLE));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    const std::vector<std::uint8_t> read = BoundPixels(target);
    ASSERT_EQ(read.size(), 4u * 2u * 4u);
    for (int x = 0; x < 4; ++x) {
        const std::uint8_t* p = &read[std::size_t(x) * 4];
        EXPECT_EQ(p[0], 200) << x;
        EXPECT_EQ(p[1], x * 10) << x;
        EXPECT_EQ(p[2], 0) << x;
        EXPECT_EQ(p[3], x < 2 ? 255 - 60 : 255) << x;
    }
    // Loaded once.
    EXPECT_EQ(m_files.GetFileTexture(image.c_str(), mask.c_str(), &w, &h, GL_NEAREST), target);
    EXPECT_EQ(m_files.Uploader().Uploads(), 1);
}

TEST_F(Textures, AMaskAloneIsWhiteWithItsAlphaAndAnotherEntryThanTheSameNameAsImage)
{
    const Folder folder;
    const std::string name = folder.File("grey.png");
    WritePng(name, 2, 2, [](int, int) { return Triple{90, 90, 90}; });
    std::int32_t w = 0, h = 0;
    GLenum target = m_files.GetFileTexture(nullptr, name.c_str(), &w, &h, GL_LINEAR);
    ASSERT_NE(target, 0u);
    std::vector<std::uint8_t> read = BoundPixels(target);
    EXPECT_EQ(std::vector<std::uint8_t>(read.begin(), read.begin() + 4), (std::vector<std::uint8_t>{255, 255, 255, 165}));
    target = m_files.GetFileTexture(name.c_str(), nullptr, &w, &h, GL_LINEAR);
    ASSERT_NE(target, 0u);
    read = BoundPixels(target);
    EXPECT_EQ(std::vector<std::uint8_t>(read.begin(), read.begin() + 4), (std::vector<std::uint8_t>{90, 90, 90, 255}));
    EXPECT_EQ(m_files.Count(), 2u);
}

TEST_F(Textures, AMaskOfAnotherSizeIsScaledOntoTheImage)
{
    const Folder folder;
    const std::string image = folder.File("image.png");
    const std::string mask = folder.File("mask.png");
    WritePng(image, 8, 8, [](int, int) { return Triple{10, 20, 30}; });
    // A 2 x 2 mask: its left column black (alpha 255), its right white (0).
    WritePng(mask, 2, 2, [](int x, int) { return x == 0 ? Triple{0, 0, 0} : Triple{255, 255, 255}; });
    std::int32_t w = 0, h = 0;
    const GLenum target = m_files.GetFileTexture(image.c_str(), mask.c_str(), &w, &h, GL_NEAREST);
    ASSERT_NE(target, 0u);
    EXPECT_EQ(w, 8);
    const std::vector<std::uint8_t> read = BoundPixels(target);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(read[std::size_t(x) * 4 + 3], x < 4 ? 255 : 0) << x;
}

TEST_F(Textures, FilesThatCannotBeReadGiveNoTextureAndNoEntryWithoutWaiting)
{
    const Folder folder;
    const std::string fifo = folder.File("fifo.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string text = folder.File("text.png");
    std::FILE* file = std::fopen(text.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not a picture", file);
    std::fclose(file);
    const std::string empty = folder.File("empty.png");
    std::fclose(std::fopen(empty.c_str(), "w"));
    const std::string missing = folder.File("missing.png");
    std::int32_t w = 5, h = 6;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& name : {fifo, text, empty, missing, folder.File("")}) {
        EXPECT_EQ(m_files.GetFileTexture(name.c_str(), nullptr, &w, &h, GL_LINEAR), 0u) << name;
        EXPECT_EQ(m_files.GetFileTexture(nullptr, name.c_str(), &w, &h, GL_LINEAR), 0u) << name;
        std::int32_t lw = 3, lh = 4;
        EXPECT_EQ(LoadImageFile24(name.c_str(), &lw, &lh), nullptr) << name;
        EXPECT_EQ(lw, 3);
        EXPECT_EQ(lh, 4);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(m_files.Count(), 0u);
}

TEST_F(Textures, TheLoaderGivesPackedRowsBottomFirst)
{
    const Folder folder;
    const std::string image = folder.File("rows.png");
    // Five pixels a row (rows of 15 bytes, padded to 16 in the bitmap).
    WritePng(image, 5, 3, [](int x, int y) { return Triple{std::uint8_t(y), std::uint8_t(x), 7}; });
    std::int32_t w = 0, h = 0;
    const auto pixels = LoadImageFile24(image.c_str(), &w, &h);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(w, 5);
    ASSERT_EQ(h, 3);
    ASSERT_EQ(pixels->size(), 45u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const std::uint8_t* p = &(*pixels)[std::size_t(y * 5 + x) * 3];
            EXPECT_EQ(p[FI_RGBA_RED], y);
            EXPECT_EQ(p[FI_RGBA_GREEN], x);
            EXPECT_EQ(p[FI_RGBA_BLUE], 7);
        }
}

}  // namespace textures_test
