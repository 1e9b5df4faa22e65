// The DirectX image displays over OpenGL, on a context without a window (EGL
// surfaceless, a frame buffer object): the texture, filter, flip and size
// tables; every texture format drawn under every flip; and both blocks made
// by the kernel with their window side called as the display window calls
// it: the refused colour spaces, the software renderer's warning, BGRA on
// the interactive display, a flip and a filter changed while running, a lost
// context, the delay's frame choice and the stored keep_aspect_ratio.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <thread>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "catalogs/system/display/display_test_images.h"
#include "catalogs/system_directx/display/frame_selection.h"
#include "catalogs/system_directx/display/gl_image_quad.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "hosts/window_qt/testing/x_screen.h"
#include "libs/gl_offscreen/offscreen_target.h"
#include "qev/IBlockOpenGLDisplayLayout.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace directx_display_test {

using namespace Qev;
using namespace Qev::directx;
using namespace Qev::testing;

constexpr int kFrame = 64;
// The image is drawn into the middle of the frame buffer; the clear colour
// shows around it.
constexpr BlockRect kDestination{16, 16, 32, 32};
using Rgb = std::array<int, 3>;

// A frame buffer of the test's own, current while this lives.
struct Target {
    gl::COffscreenTarget target{kFrame, kFrame};
    std::unique_ptr<gl::COffscreenTarget::Current> current = std::make_unique<gl::COffscreenTarget::Current>(target);
};

std::vector<std::uint8_t> ReadFrame()
{
    std::vector<std::uint8_t> pixels(std::size_t(kFrame) * kFrame * 4);
    gl::ReadFrameTopRowFirst(kFrame, kFrame, pixels.data(), kFrame * 4);
    return pixels;
}

Rgb At(const std::vector<std::uint8_t>& frame, int x, int y)
{
    const std::uint8_t* p = frame.data() + (std::size_t(y) * kFrame + std::size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

bool Near(const Rgb& a, const Rgb& b, int tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[std::size_t(i)] - b[std::size_t(i)]) > tolerance)
            return false;
    return true;
}

std::string Text(const Rgb& c)
{
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

// Quadrants top-left, top-right, bottom-left, bottom-right (blue, green, red).
const Bgr kQuadrants[4] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
const Bgr kGreys[4] = {{40, 40, 40}, {100, 100, 100}, {160, 160, 160}, {220, 220, 220}};

counted<IImage> QuadrantImage(int width, int height, const Bgr* colours)
{
    return BgrImage(width, height, [=](int x, int y) { return colours[(y >= height / 2 ? 2 : 0) + (x >= width / 2)]; });
}

// An image of the model holding the BGR image, converted by the image datatype.
counted<IImage> InModel(IImage& bgr, std::int32_t model)
{
    counted<IImage> image = CreateDatatypeAs<IImage>(&Services(), "base", "image");
    image->Init(ImageInfo(model, PIXEL_MODEL_8U, bgr.GetWidth(), bgr.GetHeight()).get());
    image->ConvertFrom(&bgr, INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, 0);
    return image;
}

// What the image datatype gives back of a pixel of the image as RGB.
Rgb Expected(IImage& image, int x, int y)
{
    counted<IImage> bgr = InModel(image, COLOR_MODEL_BGR);
    const auto* p = static_cast<const std::uint8_t*>(bgr->GetBuffer()) + y * bgr->GetStep() + 3 * x;
    return {p[2], p[1], p[0]};
}

const Rgb kClear{0x7F, 0x55, 0xFF};

// The screen quadrant centres of the destination, in the order of kQuadrants.
constexpr int kCentres[4][2] = {{24, 24}, {40, 24}, {24, 40}, {40, 40}};

// ---- Tables -------------------------------------------------------------------------

TEST(DisplayTables, TextureFormatsByColourModel)
{
    struct Row {
        std::int32_t model;
        bool drawn;
        bool rgbaOnly;
        std::int32_t texture;
        std::int32_t packed;
        unsigned format;
    } rows[] = {
        {COLOR_MODEL_BW, true, false, COLOR_MODEL_BW, COLOR_MODEL_NONE, GL_RED},
        {COLOR_MODEL_RGB, true, false, COLOR_MODEL_RGB, COLOR_MODEL_NONE, GL_RGB},
        {COLOR_MODEL_BGR, true, false, COLOR_MODEL_BGR, COLOR_MODEL_NONE, GL_BGR},
        {COLOR_MODEL_BGRA, true, false, COLOR_MODEL_BGRA, COLOR_MODEL_NONE, GL_BGRA},
        {COLOR_MODEL_YUV, true, false, COLOR_MODEL_BGRA, COLOR_MODEL_YUYV, GL_BGRA},
        {COLOR_MODEL_YUYV, true, false, COLOR_MODEL_BGRA, COLOR_MODEL_YUYV, GL_BGRA},
        {COLOR_MODEL_UYVY, true, false, COLOR_MODEL_BGRA, COLOR_MODEL_UYVY, GL_BGRA},
        {COLOR_MODEL_RGBA, true, true, COLOR_MODEL_RGBA, COLOR_MODEL_NONE, GL_RGBA},
        {COLOR_MODEL_I420, false, false, 0, 0, 0},
        {COLOR_MODEL_YV12, false, false, 0, 0, 0},
        {COLOR_MODEL_HSV, false, false, 0, 0, 0},
        {COLOR_MODEL_YUVA, false, false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.model);
        const TextureFormat* format = FindTextureFormat(row.model, true);
        ASSERT_EQ(format != nullptr, row.drawn);
        EXPECT_EQ(FindTextureFormat(row.model, false) != nullptr, row.drawn && !row.rgbaOnly);
        if (!format)
            continue;
        EXPECT_EQ(format->textureModel, row.texture);
        EXPECT_EQ(format->packedModel, row.packed);
        EXPECT_EQ(format->format, row.format);
        EXPECT_EQ(format->grey, row.model == COLOR_MODEL_BW);
    }
}

TEST(DisplayTables, FiltersFlipsAndTextureSizes)
{
    EXPECT_EQ(TextureFilterFor(0).magnification, GL_NEAREST);
    EXPECT_EQ(TextureFilterFor(1).magnification, GL_LINEAR);
    EXPECT_TRUE(TextureFilterFor(2).anisotropic);
    for (int pyramidalOrGaussian : {3, 4}) {
        EXPECT_TRUE(TextureFilterFor(pyramidalOrGaussian).mipmapped);
        EXPECT_EQ(TextureFilterFor(pyramidalOrGaussian).minification, GL_LINEAR_MIPMAP_LINEAR);
    }
    for (int outside : {-1, 5, 1000}) {
        EXPECT_EQ(TextureFilterFor(outside).magnification, GL_LINEAR);
        EXPECT_FALSE(TextureFilterFor(outside).anisotropic);
    }

    const ROI_2D_INT half{0, 0, 8, 4};
    const QuadCoordinates none = PlaceQuad(half, 16, 8, 0);
    EXPECT_EQ(std::vector<float>(none.u, none.u + 4), (std::vector<float>{0, 0.5f, 0, 0.5f}));
    EXPECT_EQ(std::vector<float>(none.v, none.v + 4), (std::vector<float>{0, 0, 0.5f, 0.5f}));
    const QuadCoordinates both = PlaceQuad(half, 16, 8, 3);
    EXPECT_EQ(std::vector<float>(both.u, both.u + 4), (std::vector<float>{0.5f, 0, 0.5f, 0}));
    EXPECT_EQ(std::vector<float>(both.v, both.v + 4), (std::vector<float>{0.5f, 0.5f, 0, 0}));

    struct Size {
        std::int32_t width, height;
        bool powerOfTwo;
        std::int32_t maximum;
        std::int32_t textureWidth, textureHeight;
        bool scaled;
    } sizes[] = {
        {1280, 720, false, 16384, 1280, 720, false},
        {1280, 720, true, 16384, 2048, 1024, false},
        {12, 10, true, 16384, 16, 16, false},
        {20000, 10000, false, 8192, 8192, 4096, true},
        {100, 30000, false, 8192, 27, 8192, true},
        {0, -3, false, 8192, 1, 1, false},
    };
    for (const Size& s : sizes) {
        const TextureSize size = TextureSizeFor(s.width, s.height, s.powerOfTwo, s.maximum);
        EXPECT_EQ(size.width, s.textureWidth) << s.width << "x" << s.height;
        EXPECT_EQ(size.height, s.textureHeight) << s.width << "x" << s.height;
        EXPECT_EQ(size.scaled, s.scaled) << s.width << "x" << s.height;
    }
}

TEST(DisplayTables, FrameForATimeByItsWindow)
{
    // Frames 40 ms apart, each 40 ms long, from 1 s.
    std::vector<FrameTimes> frames;
    for (int i = 0; i < 5; ++i)
        frames.push_back({10000000 + i * 400000, 400000});
    EXPECT_EQ(SelectFrame(frames, 10000000 + 2 * 400000 + 200000), 2);  // the middle of frame 2
    EXPECT_EQ(SelectFrame(frames, 10000000 + 2 * 400000), 1);           // its start: on frame 1's window edge
    EXPECT_EQ(SelectFrame(frames, 10000000 + 2 * 400000 + 1), 2);
    EXPECT_EQ(SelectFrame(frames, 9000000), -1);  // before the first
    EXPECT_EQ(SelectFrame(frames, 50000000), 4);  // after the last
    EXPECT_EQ(SelectFrame({}, 0), -1);
    // A frame of no duration still has a 40 ms window about its time.
    const std::vector<FrameTimes> instants{{1000000, 0}, {1400000, 0}, {1800000, 0}};
    EXPECT_EQ(SelectFrame(instants, 1400000 + 150000), 1);
    EXPECT_EQ(SelectFrame(instants, 1400000 - 199999), 1);
    EXPECT_EQ(SelectFrame(instants, 1400000 + 200001), 2);  // the windows meet: past one is in the next
    EXPECT_EQ(SelectFrame(instants, 1000000 - 200001), -1);
    // Times at the ends of TIME choose without overflowing.
    EXPECT_EQ(SelectFrame(frames, SaturatingSub(0, TIME_INFINITE)), -1);
    EXPECT_EQ(SelectFrame(frames, SaturatingAdd(TIME_INFINITE, 1)), 4);
    EXPECT_EQ(SelectFrame({{TIME_INFINITE - 1, TIME_INFINITE}}, 0), -1);
    EXPECT_EQ(SaturatingSub(std::numeric_limits<TIME>::min() + 1, 2), std::numeric_limits<TIME>::min());
    // A frame without a presentation time: its creation time rounded to its duration.
    EXPECT_EQ(ActualPresentationTime(TIME_UNKNOWN, 1234567, 400000), 1200000);
    EXPECT_EQ(ActualPresentationTime(TIME_UNKNOWN, 1234567, 0), 1234567);
    EXPECT_EQ(ActualPresentationTime(800000, 1234567, 400000), 800000);
}

// ---- The texture drawn ----------------------------------------------------------------

TEST(DisplayDrawing, EveryFormatUnderEveryFlipShowsItsQuadrants)
{
    Target target;
    struct Format {
        const char* name;
        std::int32_t model;
        int tolerance;
    } formats[] = {
        {"BW", COLOR_MODEL_BW, 1},     {"RGB", COLOR_MODEL_RGB, 0},   {"BGR", COLOR_MODEL_BGR, 0},
        {"BGRA", COLOR_MODEL_BGRA, 0}, {"RGBA", COLOR_MODEL_RGBA, 0}, {"YUV", COLOR_MODEL_YUV, 12},
        {"YUYV", COLOR_MODEL_YUYV, 12}, {"UYVY", COLOR_MODEL_UYVY, 12},
    };
    for (const Format& f : formats) {
        counted<IImage> bgr = QuadrantImage(16, 16, f.model == COLOR_MODEL_BW ? kGreys : kQuadrants);
        counted<IImage> image = InModel(*bgr, f.model);
        // The colour models show the colours they were made from (the image
        // datatype's own way back from YUV to BGR is not compared: it lands
        // some 40 levels off); grey what the datatype gives back.
        Rgb expected[4];
        for (int q = 0; q < 4; ++q)
            expected[q] = f.model != COLOR_MODEL_BW ? Rgb{kQuadrants[q][2], kQuadrants[q][1], kQuadrants[q][0]}
                                                    : Expected(*image, q % 2 ? 12 : 4, q / 2 ? 12 : 4);
        for (int flip = 0; flip < 4; ++flip) {
            SCOPED_TRACE(std::string(f.name) + " flip " + std::to_string(flip));
            CGlImageQuad quad;
            ASSERT_TRUE(quad.Build(*FindTextureFormat(f.model, true), 16, 16, CGlImageQuad::Fill::Region));
            const ROI_2D_INT region = quad.Upload(image.get(), 0);
            EXPECT_EQ(region.width, 16);
            quad.Draw(region, kDestination, 0, flip);
            const std::vector<std::uint8_t> frame = ReadFrame();
            for (int q = 0; q < 4; ++q) {
                // Bit 1 mirrors left to right, bit 2 top to bottom.
                const int shown = q ^ ((flip & 1) ? 1 : 0) ^ ((flip & 2) ? 2 : 0);
                const Rgb seen = At(frame, kCentres[q][0], kCentres[q][1]);
                EXPECT_TRUE(Near(seen, expected[shown], f.tolerance))
                    << "quadrant " << q << ": " << Text(seen) << " for " << Text(expected[shown]);
            }
            EXPECT_EQ(At(frame, 4, 4), kClear);
            EXPECT_EQ(At(frame, 60, 60), kClear);
            quad.Release();
        }
    }
}

TEST(DisplayDrawing, PowerOfTwoTexturesKeepEachBlocksRule)
{
    Target target;
    counted<IImage> bgr = QuadrantImage(12, 10, kQuadrants);
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    // The interactive display: the region of interest at its place in a
    // 16 x 16 texture, and only that region shown.
    {
        CGlImageQuad quad;
        quad.ForcePowerOfTwo(true);
        ASSERT_TRUE(quad.Build(*FindTextureFormat(COLOR_MODEL_BGR, false), 12, 10, CGlImageQuad::Fill::Region));
        EXPECT_EQ(quad.TextureWidth(), 16);
        EXPECT_EQ(quad.TextureHeight(), 16);
        dynamic_cast<IImageRoi&>(*bgr).SetRoi({6, 0, 6, 10});
        const ROI_2D_INT region = quad.Upload(bgr.get(), 0);
        EXPECT_EQ(region.x, 6);
        EXPECT_EQ(region.width, 6);
        quad.Draw(region, kDestination, 0, 0);
        const std::vector<std::uint8_t> frame = ReadFrame();
        EXPECT_EQ(At(frame, 24, 24), green);  // the right half fills the destination
        EXPECT_EQ(At(frame, 40, 24), green);
        EXPECT_EQ(At(frame, 24, 40), white);
        EXPECT_EQ(At(frame, 40, 40), white);
        dynamic_cast<IImageRoi&>(*bgr).ResetRoi();
    }
    // image_display: the image stretched over the whole texture.
    {
        CGlImageQuad quad;
        quad.ForcePowerOfTwo(true);
        ASSERT_TRUE(quad.Build(*FindTextureFormat(COLOR_MODEL_BGR, true), 12, 10, CGlImageQuad::Fill::WholeTexture));
        const ROI_2D_INT region = quad.Upload(bgr.get(), 0);
        EXPECT_EQ(region.width, 16);
        EXPECT_EQ(region.height, 16);
        quad.Draw(region, kDestination, 0, 0);
        const std::vector<std::uint8_t> frame = ReadFrame();
        EXPECT_TRUE(Near(At(frame, 24, 24), red, 2)) << Text(At(frame, 24, 24));
        EXPECT_TRUE(Near(At(frame, 40, 24), green, 2)) << Text(At(frame, 40, 24));
        EXPECT_TRUE(Near(At(frame, 24, 40), blue, 2)) << Text(At(frame, 24, 40));
        EXPECT_TRUE(Near(At(frame, 40, 40), white, 2)) << Text(At(frame, 40, 40));
    }
}

// ---- The blocks ---------------------------------------------------------------------

IBlockOpenGLDisplayLayout& Gl(DrivenBlock& block)
{
    return dynamic_cast<IBlockOpenGLDisplayLayout&>(*block.Block());
}

bool HasMessage(const std::vector<std::string>& messages, const std::string& part)
{
    for (const std::string& m : messages)
        if (m.find(part) != std::string::npos)
            return true;
    return false;
}

bool SoftwareRenderer()
{
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer && std::string(renderer).find("llvmpipe") != std::string::npos;
}

constexpr BlockRect kSource{0, 0, 16, 16};

TEST(InteractiveDisplay, RefusedColourSpacesAndBgraWithoutDrawing)
{
    for (const char* classID : {"D3DImageDisplay", "image_display"}) {
        const char* input = std::string(classID) == "D3DImageDisplay" ? "InputImage" : "video_stream";
        struct Case {
            std::int32_t model;
            const char* name;
        } refused[] = {{COLOR_MODEL_I420, "I420"}, {COLOR_MODEL_YV12, "YV12"}, {COLOR_MODEL_HSV, "HSV"},
                       {COLOR_MODEL_HSVA, "HSVA"}};
        for (const Case& c : refused) {
            SCOPED_TRACE(std::string(classID) + " " + c.name);
            DrivenBlock display(classID, "system");
            IDatatype* image = display.Feed(input, "image", "base");
            AsImage(image).Done();
            AsImage(image).Init(ImageInfo(c.model, PIXEL_MODEL_8U, 16, 16).get());
            const bool hsvaOnImageDisplay = c.model == COLOR_MODEL_HSVA && std::string(classID) == "image_display";
            EXPECT_EQ(display.Start(), hsvaOnImageDisplay);
            EXPECT_EQ(HasMessage(display.messages, std::string("The ") + c.name +
                                                       " color space is not supported. Add one image converter "
                                                       "block before this block"),
                      !hsvaOnImageDisplay);
            display.Finish();
        }
    }
    // BGRA passes Init; no drawing state is made and nothing is said of it.
    Target target;
    DrivenBlock display("D3DImageDisplay", "system");
    PutFrame(display.Feed("InputImage", "image", "base"), COLOR_MODEL_BGRA, PIXEL_MODEL_8U,
             *QuadrantImage(16, 16, kQuadrants));
    ASSERT_TRUE(display.Start());
    EXPECT_TRUE(display.messages.empty()) << display.messages.front();
    EXPECT_FALSE(Gl(display).InitOpenGL());
    ASSERT_TRUE(display.Execute());
    EXPECT_FALSE(Gl(display).DrawOpenGL(kSource, kDestination, 0));
    for (const std::string& m : display.messages)
        EXPECT_NE(m.find("emulation mode"), std::string::npos) << m;
    EXPECT_TRUE(Gl(display).DoneOpenGL());
    display.Finish();
}

TEST(InteractiveDisplay, FlipAndFilterChangedWhileRunningAndALostContext)
{
    auto target = std::make_unique<Target>();
    DrivenBlock display("D3DImageDisplay", "system");
    IDatatype* input = display.Feed("InputImage", "image", "base");
    counted<IImage> quadrants = QuadrantImage(16, 16, kQuadrants);
    PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *quadrants);
    EXPECT_EQ(display.GetInt("ImageFlip"), 0);
    EXPECT_EQ(display.GetInt("filtering"), 1);
    ASSERT_TRUE(display.SetInt("filtering", 0));
    ASSERT_TRUE(display.Start());
    PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *quadrants);
    ASSERT_TRUE(Gl(display).InitOpenGL());
    // The software renderer is told once, when the window sets the drawing up.
    EXPECT_EQ(HasMessage(display.messages, "DirectX libraries will be initialized in emulation mode. Not all the "
                                           "functionalities will be available.\n"),
              SoftwareRenderer());
    const std::size_t told = display.messages.size();
    ASSERT_TRUE(display.Execute());
    ASSERT_TRUE(Gl(display).DrawOpenGL(kSource, kDestination, 0));
    std::vector<std::uint8_t> frame = ReadFrame();
    EXPECT_EQ(At(frame, 24, 24), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(frame, 40, 40), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(frame, 4, 4), kClear);

    // Both mirrors, while running: the next draw shows them.
    ASSERT_TRUE(display.SetInt("ImageFlip", 3));
    ASSERT_TRUE(Gl(display).DrawOpenGL(kSource, kDestination, 0));
    frame = ReadFrame();
    EXPECT_EQ(At(frame, 24, 24), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(frame, 40, 24), (Rgb{0, 0, 255}));
    ASSERT_TRUE(display.SetInt("ImageFlip", 0));

    // Point then linear: at the meeting of the quadrants the linear filter mixes them.
    ASSERT_TRUE(Gl(display).DrawOpenGL(kSource, kDestination, 0));
    const Rgb point = At(ReadFrame(), 32, 31);
    ASSERT_TRUE(display.SetInt("filtering", 1));
    ASSERT_TRUE(Gl(display).DrawOpenGL(kSource, kDestination, 0));
    const Rgb linear = At(ReadFrame(), 32, 31);
    EXPECT_TRUE(point == (Rgb{255, 0, 0}) || point == (Rgb{0, 255, 0})) << Text(point);
    EXPECT_TRUE(linear[0] > 20 && linear[1] > 20) << Text(linear);

    // The context goes without the window's tear-down; a new one comes.
    target.reset();
    target = std::make_unique<Target>();
    PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *QuadrantImage(16, 16, kGreys));
    ASSERT_TRUE(display.Execute());
    ASSERT_TRUE(Gl(display).DrawOpenGL(kSource, kDestination, 0));
    frame = ReadFrame();
    EXPECT_EQ(At(frame, 24, 24), (Rgb{40, 40, 40}));
    EXPECT_EQ(At(frame, 40, 40), (Rgb{220, 220, 220}));
    EXPECT_EQ(display.messages.size(), told) << display.messages.back();
    EXPECT_TRUE(Gl(display).DoneOpenGL());
    display.Finish();
}

TEST(InteractiveDisplay, AnImageAboveTheLargestTextureIsShownScaledDownWithOneWarning)
{
    Target target;
    GLint maximum = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximum);
    const int width = maximum + maximum / 2;
    DrivenBlock display("D3DImageDisplay", "system");
    IDatatype* input = display.Feed("InputImage", "image", "base");
    counted<IImage> wide = QuadrantImage(width, 4, kQuadrants);
    PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *wide);
    ASSERT_TRUE(display.Start());
    PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *wide);
    ASSERT_TRUE(Gl(display).InitOpenGL());
    ASSERT_TRUE(display.Execute());
    const BlockRect source{0, 0, double(width), 4};
    ASSERT_TRUE(Gl(display).DrawOpenGL(source, kDestination, 0));
    ASSERT_TRUE(Gl(display).DrawOpenGL(source, kDestination, 0));
    int warned = 0;
    for (const std::string& m : display.messages)
        warned += m.find("is larger than the largest texture: it is shown scaled down") != std::string::npos;
    EXPECT_EQ(warned, 1);
    const std::vector<std::uint8_t> frame = ReadFrame();
    // Two thirds of four rows: the quadrants' rows meet in the scaling.
    EXPECT_TRUE(Near(At(frame, 24, 24), Rgb{255, 0, 0}, 16)) << Text(At(frame, 24, 24));
    EXPECT_TRUE(Near(At(frame, 40, 40), Rgb{255, 255, 255}, 16)) << Text(At(frame, 40, 40));
    EXPECT_TRUE(Gl(display).DoneOpenGL());
    display.Finish();
}

// ---- image_display --------------------------------------------------------------------

// Solid frames, one colour each.
const Bgr kSolids[6] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255}, {255, 0, 255}, {255, 255, 0}};
Rgb SolidRgb(int i) { return {kSolids[i][2], kSolids[i][1], kSolids[i][0]}; }
// image_display's default delay, 40 ms.
constexpr TIME kImageDisplayDelay = 400000;

TEST(DelayedDisplay, ShowsTheFrameWhoseWindowHoldsNowMinusTheDelay)
{
    for (const TIME duration : {TIME(400000), TIME(0)}) {
        SCOPED_TRACE(duration);
        Target target;
        DrivenBlock display("image_display", "system");
        EXPECT_EQ(display.GetInt("filtering"), 2);
        IDatatype* input = display.Feed("video_stream", "image", "base");
        PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *QuadrantImage(16, 16, kSolids));
        ASSERT_TRUE(display.Start());
        ASSERT_TRUE(Gl(display).InitOpenGL());
        const TIME start = 10000000;
        const TIME delay = 400000;
        for (int i = 0; i < 5; ++i) {
            PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *BgrImage(16, 16, [&](int, int) { return kSolids[i]; }),
                     start + i * 400000);
            input->SetDuration(duration);
            display.Clock().now = start + i * 400000 + delay;
            ASSERT_TRUE(display.Execute());
        }
        // Now - delay lies in frame 3's window (frame 4 has just come).
        const TIME middle = duration / 2;
        display.Clock().now = start + 3 * 400000 + middle + delay;
        ASSERT_TRUE(Gl(display).DrawOpenGL(kSource, kDestination, 0));
        EXPECT_EQ(At(ReadFrame(), 32, 32), SolidRgb(3));
        // Frames 0 to 2 left at the last Execute: a time in frame 1's window
        // finds nothing and the texture keeps frame 3.
        display.Clock().now = start + 1 * 400000 + middle + delay;
        ASSERT_TRUE(Gl(display).DrawOpenGL(kSource, kDestination, 0));
        EXPECT_EQ(At(ReadFrame(), 32, 32), SolidRgb(3));
        display.Clock().now = start + 4 * 400000 + middle + delay;
        ASSERT_TRUE(Gl(display).DrawOpenGL(kSource, kDestination, 0));
        EXPECT_EQ(At(ReadFrame(), 32, 32), SolidRgb(4));
        EXPECT_TRUE(Gl(display).DoneOpenGL());
        display.Finish();
    }
}

TEST(DelayedDisplay, ALostContextIsRebuiltAtTheNextDrawKeepingThePendingFrames)
{
    auto target = std::make_unique<Target>();
    DrivenBlock display("image_display", "system");
    IDatatype* input = display.Feed("video_stream", "image", "base");
    PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *QuadrantImage(16, 16, kSolids));
    ASSERT_TRUE(display.Start());
    ASSERT_TRUE(Gl(display).InitOpenGL());
    const std::size_t told = display.messages.size();
    const TIME start = 10000000;
    for (int i = 0; i < 2; ++i) {
        PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *BgrImage(16, 16, [&](int, int) { return kSolids[i]; }),
                 start + i * 400000);
        input->SetDuration(400000);
        display.Clock().now = start + i * 400000;
        ASSERT_TRUE(display.Execute());
    }
    // The context goes before the frames are drawn; a new one comes.
    target.reset();
    target = std::make_unique<Target>();
    display.Clock().now = start + 400000 + 200000 + kImageDisplayDelay;
    ASSERT_TRUE(Gl(display).DrawOpenGL(kSource, kDestination, 0));
    EXPECT_EQ(At(ReadFrame(), 32, 32), SolidRgb(1));
    EXPECT_EQ(display.messages.size(), told) << display.messages.back();
    EXPECT_TRUE(Gl(display).DoneOpenGL());
    display.Finish();
}

TEST(DelayedDisplay, StoredKeepAspectRatioBecomesTheLetterboxMode)
{
    for (const bool keep : {true, false}) {
        Held<IBlock> stored(Services().CreateBlock("system", "image_display"));
        auto& storedOperations = dynamic_cast<IBlockOperations&>(*stored.get());
        storedOperations.InitInstance(nullptr, nullptr, nullptr);
        auto& signature = dynamic_cast<IBlockSignatureOperations&>(*storedOperations.GetSignature());
        // The older block had the bool in place of the letterbox mode.
        signature.RemoveParameter("letterbox_mode");
        signature.AddParameterEx("keep_aspect_ratio", "keep_aspect_ratio", "", "kernel", "bool", "", "", nullptr, 0);
        dynamic_cast<IBool&>(*Pins(stored.get()).GetParameters()->GetItem("keep_aspect_ratio")->GetDatatype())
            .SetValue(keep);
        DrivenBlock display("image_display", "system");
        display.Operations().InitInstance(storedOperations.GetSignature(), storedOperations.GetLayout(), nullptr);
        EXPECT_EQ(display.GetInt("letterbox_mode"), keep ? 1 : 0) << keep;
        EXPECT_FALSE(Pins(display.Block()).GetParameters()->Contains("keep_aspect_ratio"));
    }
}

// ---- In the console's window -------------------------------------------------------

// QevConsole shows a matrix whose upper half is ones and lower half zeros,
// mapped onto the value of pure red hues (MapMatrixToImage), through
// image_display: its window, at the picture's size, shows red above and
// black below, the picture's way up.
TEST(DelayedDisplayInTheConsole, TheWindowShowsTheMatrixPicture)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no X server (qev_directx_display_xvfb_test runs the case on one)";
    qev_window_test::XScreen screen(display);
    ASSERT_TRUE(screen.IsOpen());
    const tqc::testing::TestFolder folder;
    const std::string path = folder / "matrix_picture.qevx";
    {
        RunningPatch patch;
        IBlock* matrix = patch.Add("kernel", "doublematrix_generator", "matrix");
        ASSERT_TRUE(SetParameter(matrix, "value", "double-matrix", [&](IDatatype* d) {
            d->Init(MatrixInitInfo("double-matrix", 4, 4).get());
            auto& values = dynamic_cast<IMatrix<double>&>(*d);
            for (std::int32_t r = 0; r < 4; ++r)
                for (std::int32_t c = 0; c < 4; ++c)
                    values.SetValue(r, c, r < 2 ? 1.0 : 0.0);
        }));
        ASSERT_TRUE(SetBool(matrix, "continuous_output", true));
        IBlock* picture = patch.Add("base", "MatrixDisplay", "picture");
        ASSERT_TRUE(SetInt(picture, "Mode", 2));  // the values on V; hue 0, saturation 1
        IBlock* show = patch.Add("system", "image_display", "show");
        patch.Link(matrix, "output", picture, "InputMatrix");
        patch.Link(picture, "OutputImage", show, "video_stream");
        SavedAndLoaded(patch.Patch(), path);
    }
    tqc::testing::TestProcess console(
        {QEV_CONSOLE, "--kernel=" + ConsoleKernelLibrary(), path, "--max-execution-time", "120"},
        folder / "console.out", folder / "console.err",
        {std::string("DISPLAY=") + display, "QT_QPA_PLATFORM=xcb", "LIBGL_ALWAYS_SOFTWARE=1",
         "ASAN_OPTIONS=detect_leaks=0", "DBUS_SESSION_BUS_ADDRESS=disabled:"});
    ASSERT_TRUE(console.Started());
    // MapMatrixToImage's picture is 352 x 288, and so is the window.
    std::optional<qev_window_test::WindowOnScreen> window;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < deadline && !console.HasEnded()) {
        for (const qev_window_test::WindowOnScreen& w : screen.Windows())
            if (w.width == 352 && w.height == 288)
                window = w;
        shown = window && screen.Shows({window->x + 176 - 8, window->y + 36 - 8, 16, 16}, {255, 0, 0, 255}) &&
                screen.Shows({window->x + 176 - 8, window->y + 252 - 8, 16, 16}, {0, 0, 0, 255});
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(shown) << console.Out() << console.Err();
    if (window) {
        EXPECT_TRUE(screen.Keep("directx_image_display.png", {window->x, window->y, window->width, window->height}));
    }
    console.Signal(SIGINT);
    console.Wait();
}

}  // namespace directx_display_test
