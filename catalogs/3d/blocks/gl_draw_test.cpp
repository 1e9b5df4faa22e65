// glDraw in the kernel library: the camera and projection switches with the
// parameters they remove and declare, the clip refusals, and pictures drawn
// off screen on Mesa (top row first, two blocks on one thread, an image whose
// rows are padded).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "catalogs/3d/testing/square_object.h"
#include "common/files/test_folder.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes3D.h"
#include "sdk/testing/catalog_kernel.h"

namespace gl_draw_test {

using namespace Qev;
using namespace Qev::testing;

bool Has(IBlock* block, const char* id) { return Pins(block).GetParameters()->Contains(id); }

std::vector<double> Point(IBlock* block, const char* id)
{
    auto* point = dynamic_cast<IPoint3DDouble*>(Pins(block).GetParameters()->GetItem(id)->GetDatatype());
    if (!point)
        return {};
    return {point->GetX(), point->GetY(), point->GetZ()};
}

double Double(IBlock* block, const char* id)
{
    return dynamic_cast<IDouble*>(Pins(block).GetParameters()->GetItem(id)->GetDatatype())->GetValue();
}

bool Enabled(IBlock* block, const char* id) { return Pins(block).GetParameters()->GetItem(id)->IsEnabled(); }

TEST(GlDraw, AFreshBlockHasTheFreeCameraWithItsRotation)
{
    DrivenBlock draw("glDraw", "3D");
    EXPECT_EQ(draw.GetInt("ParameterCameraType"), 0);
    EXPECT_EQ(draw.GetInt("ParameterProjectionType"), 1);
    EXPECT_EQ(Point(draw.Block(), "ParameterCameraRot"), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(Point(draw.Block(), "ParameterCameraPos"), (std::vector<double>{0, 0, 3}));
    for (const char* absent : {"ClipLeft", "ClipRight", "ClipBottom", "ClipTop", "CameraTarget", "UpVector", "FOV",
                               "AspectRatio"})
        EXPECT_FALSE(Has(draw.Block(), absent)) << absent;
    EXPECT_TRUE(Has(draw.Block(), "Axis/Grid enable"));
    // The first block brought the module's implementation part with OpenGL.
    const std::string mapped = MappedFiles();
    EXPECT_NE(mapped.find("Qev3D_impl"), std::string::npos);
    EXPECT_NE(mapped.find("libOpenGL"), std::string::npos);
}

TEST(GlDraw, LookAtSetsPerspectiveDisablesItAndSwapsTheCameraParameters)
{
    DrivenBlock draw("glDraw", "3D");
    ASSERT_TRUE(draw.SetInt("ParameterProjectionType", 0));
    EXPECT_TRUE(Has(draw.Block(), "ClipLeft"));
    EXPECT_EQ(Double(draw.Block(), "ClipLeft"), -1);
    EXPECT_EQ(Double(draw.Block(), "ClipTop"), 1);
    ASSERT_TRUE(draw.SetDouble("ClipLeft", -2));
    const int changes = draw.signatureChanges;
    EnabledEvents enabled(draw.Block());
    ASSERT_TRUE(draw.SetInt("ParameterCameraType", 1));
    EXPECT_GT(draw.signatureChanges, changes);
    EXPECT_EQ(draw.GetInt("ParameterProjectionType"), 1);
    EXPECT_FALSE(Enabled(draw.Block(), "ParameterProjectionType"));
    EXPECT_EQ(enabled.events, (std::vector<std::string>{"ParameterProjectionType-"}));
    for (const char* absent : {"ParameterCameraRot", "ClipLeft", "ClipRight", "ClipBottom", "ClipTop", "FOV"})
        EXPECT_FALSE(Has(draw.Block(), absent)) << absent;
    EXPECT_EQ(Point(draw.Block(), "CameraTarget"), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(Point(draw.Block(), "UpVector"), (std::vector<double>{0, 1, 0}));

    // Back to free: enabled again, the rotation at zero, no target.
    ASSERT_TRUE(draw.SetInt("ParameterCameraType", 0));
    EXPECT_TRUE(Enabled(draw.Block(), "ParameterProjectionType"));
    EXPECT_EQ(Point(draw.Block(), "ParameterCameraRot"), (std::vector<double>{0, 0, 0}));
    EXPECT_FALSE(Has(draw.Block(), "CameraTarget"));
    // Orthonormal again: the clip planes as they were.
    ASSERT_TRUE(draw.SetInt("ParameterProjectionType", 0));
    EXPECT_EQ(Double(draw.Block(), "ClipLeft"), -2);
}

TEST(GlDraw, FieldOfViewDeclaresItsParametersAndKeepsTheirValues)
{
    DrivenBlock draw("glDraw", "3D");
    ASSERT_TRUE(draw.SetInt("ParameterCameraType", 2));
    EXPECT_EQ(Double(draw.Block(), "FOV"), 60);
    EXPECT_EQ(Double(draw.Block(), "AspectRatio"), 1.3333333730697632);
    EXPECT_TRUE(Has(draw.Block(), "ParameterCameraRot"));
    ASSERT_TRUE(draw.SetDouble("FOV", 45));
    ASSERT_TRUE(draw.SetInt("ParameterCameraType", 0));
    EXPECT_FALSE(Has(draw.Block(), "FOV"));
    ASSERT_TRUE(draw.SetInt("ParameterCameraType", 2));
    EXPECT_EQ(Double(draw.Block(), "FOV"), 45);
}

struct Refusal {
    const char* id;
    double value;
    std::vector<std::string> messages;
};

TEST(GlDraw, ClipValuesOutOfOrderAreRefusedWithTheirTexts)
{
    const std::string nearFar = "Near clipping plane coordinate must be lower than far clipping plane";
    const std::string leftRight = "Left clipping plane coordinate must be lower than right clipping plane";
    const std::string bottomTop = "Bottom clipping plane coordinate must be lower than top clipping plane";
    const Refusal cases[] = {
        {"ZNear", 0, {"Near clipping plane coordinate must be greater than zero"}},
        {"ZNear", 20, {nearFar}},
        {"ZFar", 0.5, {nearFar}},
        // Wrong on its own: the far plane's text alone, not the near one's.
        {"ZFar", -1, {"Far clipping plane coordinate must be greater than zero"}},
        {"ZFar", 0, {"Far clipping plane coordinate must be greater than zero"}},
        {"ClipRight", -1, {leftRight}},
        {"ClipLeft", 3, {leftRight}},
        {"ClipTop", -1, {bottomTop}},
        {"ClipBottom", 1, {bottomTop}},
    };
    for (const Refusal& c : cases) {
        DrivenBlock draw("glDraw", "3D");
        ASSERT_TRUE(draw.SetInt("ParameterProjectionType", 0));
        draw.messages.clear();
        const double before = Double(draw.Block(), c.id);
        EXPECT_FALSE(draw.SetDouble(c.id, c.value)) << c.id << " " << c.value;
        EXPECT_EQ(Double(draw.Block(), c.id), before) << c.id;
        std::vector<std::string> expected;
        for (const std::string& m : c.messages)
            expected.push_back("2: " + m);
        EXPECT_EQ(draw.messages, expected) << c.id << " " << c.value;
    }
    DrivenBlock draw("glDraw", "3D");
    EXPECT_TRUE(draw.SetDouble("ZNear", 0.5));
    EXPECT_TRUE(draw.SetDouble("ZFar", 100));
    EXPECT_TRUE(draw.messages.empty());
}

struct Pixel {
    std::uint8_t r, g, b, a;
    bool operator==(const Pixel&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    return out << '(' << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ')';
}

Pixel At(IDatatype* output, std::int32_t x, std::int32_t y)
{
    auto* image = dynamic_cast<IImage*>(output);
    const auto* row = static_cast<const std::uint8_t*>(image->GetBuffer()) + std::ptrdiff_t(y) * image->GetStep();
    return {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
}

constexpr Pixel kRed{255, 0, 0, 255};

// A block drawing, without axes, a space of the background colour with a
// red square in the upper half, through an orthonormal view of 4 x 3 units.
ISpace3D& Prepare(DrivenBlock& draw, PackedColor background, std::int32_t width = 64, std::int32_t height = 48)
{
    EXPECT_TRUE(draw.SetBool("Axis/Grid enable", false));
    EXPECT_TRUE(draw.SetInt("ImageWidth", width));
    EXPECT_TRUE(draw.SetInt("ImageHeight", height));
    EXPECT_TRUE(draw.SetBool("EnableLineSmoothing", false));
    EXPECT_TRUE(draw.SetInt("ParameterProjectionType", 0));
    EXPECT_TRUE(draw.SetDouble("ClipLeft", -2));
    EXPECT_TRUE(draw.SetDouble("ClipRight", 2));
    EXPECT_TRUE(draw.SetDouble("ClipBottom", -1.5));
    EXPECT_TRUE(draw.SetDouble("ClipTop", 1.5));
    auto& space = dynamic_cast<ISpace3D&>(*draw.Feed("Input3DSpace", "3D_space", "3D"));
    space.SetBackgroundColor(background);
    AddSquare(space, -1, 0.25f, 1, 1.25f, PackColor(255, 0, 0, 255));
    return space;
}

TEST(GlDraw, TheOutputIsAnRgbaImageWithTheTopRowFirst)
{
    DrivenBlock draw("glDraw", "3D");
    Prepare(draw, PackColor(10, 20, 30, 255));
    ASSERT_TRUE(draw.Start());
    ASSERT_TRUE(draw.Execute());
    auto* image = dynamic_cast<IImage*>(draw.Output("OutputImage"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetColorModel(), COLOR_MODEL_RGBA);
    EXPECT_EQ(image->GetWidth(), 64);
    EXPECT_EQ(image->GetHeight(), 48);
    EXPECT_TRUE(draw.Renewed("OutputImage"));
    // The square spans rows 4 to 20 of 48 (y from 1.25 down to 0.25).
    EXPECT_EQ(At(image, 32, 10), kRed);
    EXPECT_EQ(At(image, 32, 36), (Pixel{10, 20, 30, 255}));
    EXPECT_EQ(At(image, 0, 0), (Pixel{10, 20, 30, 255}));
    // With ImageFlip the square is at the bottom.
    draw.Finish();
    ASSERT_TRUE(draw.SetBool("ImageFlip", true));
    ASSERT_TRUE(draw.Start()) << ::testing::PrintToString(draw.messages);
    ASSERT_TRUE(draw.Execute());
    image = dynamic_cast<IImage*>(draw.Output("OutputImage"));
    EXPECT_EQ(At(image, 32, 37), kRed);
    EXPECT_EQ(At(image, 32, 10), (Pixel{10, 20, 30, 255}));
    draw.Finish();
}

// A background texture file that cannot be read (a folder under a picture's
// name) is said once, with its name, however often it is drawn; the
// background shows its colour.
TEST(GlDraw, AnUnreadableTextureIsSaidOnceWithItsFile)
{
    const tqc::testing::TestFolder folder;
    const std::string directory = folder / "folder.png";
    ASSERT_TRUE(std::filesystem::create_directory(directory));
    DrivenBlock draw("glDraw", "3D");
    ISpace3D& space = Prepare(draw, PackColor(10, 20, 30, 255));
    STextureInfo background;
    background.SetFileName(directory.c_str());
    space.SetBackground(&background);
    ASSERT_TRUE(draw.Start()) << ::testing::PrintToString(draw.messages);
    for (int frame = 0; frame < 3; ++frame) {
        Renew(&space);
        ASSERT_TRUE(draw.Execute());
        EXPECT_EQ(At(dynamic_cast<IImage*>(draw.Output("OutputImage")), 0, 0), (Pixel{10, 20, 30, 255}));
    }
    const std::vector<std::string> expected = {"2: The texture file " + directory +
                                               " cannot be read (it is not a picture file, or it is cut short): the "
                                               "plain colour is drawn in its place\n"};
    EXPECT_EQ(draw.messages, expected);
    draw.Finish();
}

TEST(GlDraw, TwoBlocksOnOneThreadEachDrawTheirOwnScene)
{
    DrivenBlock first("glDraw", "3D");
    DrivenBlock second("glDraw", "3D");
    Prepare(first, PackColor(0, 0, 200, 255));
    Prepare(second, PackColor(0, 200, 0, 255));
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(first.Execute());
        ASSERT_TRUE(second.Execute());
        EXPECT_EQ(At(first.Output("OutputImage"), 2, 40), (Pixel{0, 0, 200, 255})) << round;
        EXPECT_EQ(At(second.Output("OutputImage"), 2, 40), (Pixel{0, 200, 0, 255})) << round;
        EXPECT_EQ(At(first.Output("OutputImage"), 32, 10), kRed) << round;
    }
    second.Finish();
    first.Finish();
}

TEST(GlDraw, RowsPaddedBeyondTheirPixelsAreNotSheared)
{
    // 30 pixels: 120 bytes a row, whatever step the image takes.
    DrivenBlock draw("glDraw", "3D");
    ISpace3D& space = Prepare(draw, PackColor(10, 20, 30, 255), 30, 24);
    AddSquare(space, -2, -1.5f, 0, 0, PackColor(0, 0, 255, 255));
    ASSERT_TRUE(draw.Start());
    ASSERT_TRUE(draw.Execute());
    auto* image = dynamic_cast<IImage*>(draw.Output("OutputImage"));
    ASSERT_NE(image, nullptr);
    RecordProperty("step", image->GetStep());
    for (std::int32_t y = 13; y < 24; ++y) {
        EXPECT_EQ(At(image, 2, y), (Pixel{0, 0, 255, 255})) << y;
        EXPECT_EQ(At(image, 27, y), (Pixel{10, 20, 30, 255})) << y;
    }
    draw.Finish();
}

}  // namespace gl_draw_test

namespace gl_draw_test {

TEST(GlDraw, AnImpossibleSizeFailsInitWithAnError)
{
    // The largest sides a set takes make a picture past the largest buffer;
    // a side past them is held as a patch file written without it holds it.
    for (const auto& [width, height] :
         {std::pair{0, 48}, std::pair{64, -1}, std::pair{32767, 32767}, std::pair{100000, 100000}}) {
        DrivenBlock draw("glDraw", "3D");
        if (width > 32767) {
            EXPECT_FALSE(draw.SetInt("ImageWidth", width));
            draw.HoldInt("ImageWidth", width);
            draw.HoldInt("ImageHeight", height);
        } else {
            ASSERT_TRUE(draw.SetInt("ImageWidth", width));
            ASSERT_TRUE(draw.SetInt("ImageHeight", height));
        }
        draw.Feed("Input3DSpace", "3D_space", "3D");
        EXPECT_FALSE(draw.Start()) << width << " x " << height;
        EXPECT_FALSE(draw.messages.empty()) << width << " x " << height;
        RecordProperty("message", draw.messages.empty() ? "" : draw.messages[0]);
        draw.Finish();
    }
}

}  // namespace gl_draw_test

namespace gl_draw_test {

// Without an OpenGL driver (EGL finds no vendor library) the block's Init
// fails with the context text, in a process of its own.
TEST(GlDraw, WithoutADriverInitFailsWithTheContextText)
{
    ::setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/no_vendor.json", 1);
    InOwnProcess([] {
        DrivenBlock draw("glDraw", "3D");
        draw.Feed("Input3DSpace", "3D_space", "3D");
        EXPECT_FALSE(draw.Start());
        EXPECT_NE(::testing::PrintToString(draw.messages).find("Error initializing glew\\n"), std::string::npos)
            << ::testing::PrintToString(draw.messages);
        draw.Finish();
    });
    ::unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
}

}  // namespace gl_draw_test
