// DisplayGDI-Interact made by the kernel: which colour models it draws as
// they are, converts or refuses, what it paints into an offscreen canvas, and
// the warning for a patch stored by its older, window-based version.
#include "catalogs/system/display/gdi_image_display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "catalogs/system/display/display_test_images.h"
#include "qev/IBlockOperations.h"

namespace gdi_image_display_test {

using namespace Qev;
using namespace Qev::testing;

bool Near(const Bgr& a, const Bgr& b, int tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(a[std::size_t(i)]) - int(b[std::size_t(i)])) > tolerance)
            return false;
    return true;
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += text + "\n";
    return all;
}

TEST(ImageDisplay, ColourModelsAreDrawnAsTheyAreConvertedOrRefused)
{
    const Bgr colour{40, 120, 200};
    counted<IImage> frame = BgrImage(8, 6, [&](int, int) { return colour; });
    struct Case {
        const char* name;
        std::int32_t model;
        std::int32_t pixelModel;
        bool drawn;
        int tolerance;  // of the colour shown to the colour given (-1: the YUV models, not compared)
    } cases[] = {
        {"BW", COLOR_MODEL_BW, PIXEL_MODEL_8U, true, 1},
        {"BGR", COLOR_MODEL_BGR, PIXEL_MODEL_8U, true, 0},
        {"RGB", COLOR_MODEL_RGB, PIXEL_MODEL_8U, true, 0},
        {"YUV", COLOR_MODEL_YUV, PIXEL_MODEL_8U, true, -1},
        {"YUYV", COLOR_MODEL_YUYV, PIXEL_MODEL_8U, true, -1},
        {"UYVY", COLOR_MODEL_UYVY, PIXEL_MODEL_8U, true, -1},
        {"BGRA", COLOR_MODEL_BGRA, PIXEL_MODEL_8U, true, 0},
        {"RGBA", COLOR_MODEL_RGBA, PIXEL_MODEL_8U, true, 0},
        {"YUVA", COLOR_MODEL_YUVA, PIXEL_MODEL_8U, true, -1},
        {"BGR of 16 bits", COLOR_MODEL_BGR, PIXEL_MODEL_16U, true, 1},
        {"BW of floats", COLOR_MODEL_BW, PIXEL_MODEL_32F, true, 1},
        {"I420", COLOR_MODEL_I420, PIXEL_MODEL_8U, false, 0},
        {"YV12", COLOR_MODEL_YV12, PIXEL_MODEL_8U, false, 0},
        {"HSV", COLOR_MODEL_HSV, PIXEL_MODEL_8U, false, 0},
        {"HSVA", COLOR_MODEL_HSVA, PIXEL_MODEL_8U, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock display("display_gdi", "system");
        IDatatype* input = display.Feed("input_image", "image", "base");
        auto put = [&] {
            if (!c.drawn) {
                // Refused at Init: what the frame holds does not matter.
                AsImage(input).Done();
                AsImage(input).Init(ImageInfo(c.model, c.pixelModel, 8, 6).get());
            } else if (c.model == COLOR_MODEL_UYVY) {
                // YUYV with each pair's bytes turned about.
                PutFrame(input, COLOR_MODEL_YUYV, c.pixelModel, *frame);
                counted<IImage> yuyv = CreateDatatypeAs<IImage>(&Services(), "base", "image");
                yuyv->Init(ImageInfo(COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 8, 6).get());
                yuyv->ConvertFrom(input, INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, 0);
                IImage& image = AsImage(input);
                image.Done();
                image.Init(ImageInfo(COLOR_MODEL_UYVY, PIXEL_MODEL_8U, 8, 6).get());
                const auto* from = static_cast<const std::uint8_t*>(yuyv->GetBuffer());
                auto* to = static_cast<std::uint8_t*>(image.GetBuffer());
                for (int y = 0; y < 6; ++y)
                    for (int i = 0; i < 16; i += 2) {
                        to[y * image.GetStep() + i] = from[y * yuyv->GetStep() + i + 1];
                        to[y * image.GetStep() + i + 1] = from[y * yuyv->GetStep() + i];
                    }
                Renew(input);
            } else {
                PutFrame(input, c.model, c.pixelModel, *frame);
            }
        };
        put();
        ASSERT_EQ(display.Start(), c.drawn) << Joined(display.messages);
        if (!c.drawn) {
            const std::string name = c.name;
            // Then the block base's note that Init failed.
            ASSERT_FALSE(display.messages.empty());
            EXPECT_EQ(display.messages[0], "3: The " + name +
                                               " color space is not supported. Add one image converter block before "
                                               "this block to convert the image into one of the following color "
                                               "spaces:\r\nBW, RGB, BGR, YUV, YUYV, UYVY.\r\n");
            continue;
        }
        put();
        // What the image datatype's own conversion gives of the input
        // (which the display then takes over by swapping).
        counted<IImage> reference = CreateDatatypeAs<IImage>(&Services(), "base", "image");
        const bool grey = c.model == COLOR_MODEL_BW;
        // Alpha-last models are drawn from BGRA, the others from BGR.
        const bool alpha = IsColorModelAlphaLast(c.model);
        const std::int32_t drawn = grey ? COLOR_MODEL_BW : alpha ? COLOR_MODEL_BGRA : COLOR_MODEL_BGR;
        reference->Init(ImageInfo(drawn, PIXEL_MODEL_8U, 8, 6).get());
        reference->ConvertFrom(input, INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, 0);
        ASSERT_TRUE(display.Execute());
        const std::vector<std::uint8_t> painted = Painted(display.Block(), {0, 0, 8, 6}, 8, 6);
        const auto* expected = static_cast<const std::uint8_t*>(reference->GetBuffer());
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const std::uint8_t* e = expected + y * reference->GetStep() + x * (grey ? 1 : alpha ? 4 : 3);
                const Bgr want = grey ? Bgr{e[0], e[0], e[0]} : Bgr{e[0], e[1], e[2]};
                EXPECT_EQ(PaintedAt(painted, 8, x, y), want) << x << "," << y;
            }
        const Bgr given = grey ? Bgr{expected[0], expected[0], expected[0]} : colour;
        if (c.tolerance >= 0) {
            EXPECT_TRUE(Near(PaintedAt(painted, 8, 3, 3), given, c.tolerance));
        }
        if (grey) {
            EXPECT_NEAR(expected[0], 0.114 * 40 + 0.587 * 120 + 0.299 * 200, 2);
        }
        EXPECT_EQ(display.messages, std::vector<std::string>{});
        display.Finish();
    }
}

// The 2 x 2 frame at 4 x 4 by nearest pixel: each pixel a 2 x 2 block.
TEST(ImageDisplay, ATwoByTwoFrameShownAtFourByFourGivesTheSixteenPixelsOfTheNearest)
{
    const Bgr colours[2][2] = {{Bgr{255, 0, 0}, Bgr{0, 255, 0}}, {Bgr{0, 0, 255}, Bgr{10, 20, 30}}};
    DrivenBlock display("display_gdi", "system");
    IDatatype* input = display.Feed("input_image", "image", "base");
    counted<IImage> frame = BgrImage(2, 2, [&](int x, int y) { return colours[y][x]; });
    PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *frame);
    ASSERT_TRUE(display.Start());
    EXPECT_EQ(display.Operations().GetDocumentSize().cx, 2);
    EXPECT_EQ(display.Operations().GetDocumentSize().cy, 2);
    PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *frame);
    ASSERT_TRUE(display.Execute());
    const std::vector<std::uint8_t> painted = Painted(display.Block(), {0, 0, 2, 2}, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PaintedAt(painted, 4, x, y), colours[y / 2][x / 2]) << x << "," << y;
    display.Finish();
}

// A region of interest of half the image fills the whole bitmap, by each
// interpolation; nearest gives the region's pixels twice over.
TEST(ImageDisplay, AHalfSizeRegionOfInterestFillsTheBitmap)
{
    auto colour = [](int x, int y) { return Bgr{std::uint8_t(x * 30), std::uint8_t(y * 30), 100}; };
    for (std::int32_t filtering : {0, 1, 2, 3}) {
        SCOPED_TRACE(filtering);
        DrivenBlock display("display_gdi", "system");
        ASSERT_TRUE(display.SetInt("filtering", filtering));
        IDatatype* input = display.Feed("input_image", "image", "base");
        counted<IImage> frame = BgrImage(8, 6, colour);
        PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *frame);
        ASSERT_TRUE(display.Start());
        PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *frame);
        AsImage(input).SetRoi({4, 3, 4, 3});
        ASSERT_TRUE(display.Execute());
        const std::vector<std::uint8_t> painted = Painted(display.Block(), {0, 0, 8, 6}, 8, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const Bgr shown = PaintedAt(painted, 8, x, y);
                if (filtering == 0) {
                    EXPECT_EQ(shown, colour(4 + x / 2, 3 + y / 2)) << x << "," << y;
                } else {
                    // Within the region's range of colours: nothing of the
                    // rest of the image, nothing left white.
                    EXPECT_GE(shown[0], 4 * 30 - 8) << x << "," << y;
                    EXPECT_GE(shown[1], 3 * 30 - 8) << x << "," << y;
                    EXPECT_NEAR(shown[2], 100, 2) << x << "," << y;
                }
            }
        display.Finish();
    }
}

// The patch of the older version: its parameters as a stored signature holds
// them, given to a new block.
TEST(ImageDisplay, AStoredSignatureWithTheOldWindowParametersIsLoadedWithAWarningNamingThem)
{
    struct Case {
        std::vector<const char*> old;
        std::string warning;
    } cases[] = {
        {{"prm_sizex", "caption"},
         "2: \r\n Found outdated version of GDI display block, ignored parameter"
         "s list: width, caption."},
        {{"prm_posy"}, "2: \r\n Found outdated version of GDI display block, ignored parameter list: Y position."},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        const std::vector<std::string> messages = MessagesOnLoadingWith(
            "display_gdi", c.old, [](DrivenBlock& display) { EXPECT_EQ(display.GetInt("filtering"), 1); });
        EXPECT_EQ(messages, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
    }
}

}  // namespace gdi_image_display_test
