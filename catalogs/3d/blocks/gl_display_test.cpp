// Display3D in the kernel library: the camera and projection switches, the
// clip refusals, and the window's side called as the display window calls
// it, on a context without a window current on the test's thread: the
// pointer drag turning the camera, the hand-over of spaces by creation time
// and the paint before the first space.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "catalogs/3d/datatypes/records_3d.h"
#include "catalogs/3d/testing/offscreen_fixture.h"
#include "catalogs/3d/testing/square_object.h"
#include "common/files/programs.h"
#include "common/files/test_folder.h"
#include "qev/IBlockOpenGLDisplayLayout.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IImage.h"
#include "qev/IShapes3D.h"
#include "qev/ISize2D.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/shared_parameters.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/image_info.h"
#include "sdk/testing/quadrant_pixels.h"

namespace gl_display_test {

using namespace Qev;
using namespace Qev::testing;

constexpr std::int32_t kPress = 0x100;
constexpr std::int32_t kRelease = 0x200;
constexpr std::int32_t kMove = 0x400;

IParameterPinSignature* Parameter(IBlock* block, const char* id) { return Pins(block).GetParameters()->GetItem(id); }
bool Has(IBlock* block, const char* id) { return Pins(block).GetParameters()->Contains(id); }
std::vector<double> Point(IBlock* block, const char* id)
{
    auto* point = dynamic_cast<IPoint3DDouble*>(Parameter(block, id)->GetDatatype());
    return point ? std::vector<double>{point->GetX(), point->GetY(), point->GetZ()} : std::vector<double>{};
}
void SetPoint(IBlock* block, const char* id, double x, double y, double z)
{
    dynamic_cast<IPoint3DDouble*>(Parameter(block, id)->GetDatatype())->SetValue(x, y, z);
}
double Double(IBlock* block, const char* id)
{
    return dynamic_cast<IDouble*>(Parameter(block, id)->GetDatatype())->GetValue();
}

TEST(GlDisplay, FieldOfViewResetsTheRotationAndFixesThePerspective)
{
    DrivenBlock display("GlDisplay", "3D");
    EXPECT_EQ(display.GetInt("CameraType"), 0);
    EXPECT_EQ(display.GetInt("ProjectionType"), 1);
    EXPECT_EQ(Point(display.Block(), "CameraPosition"), (std::vector<double>{0, 0, 3}));
    for (const char* absent : {"ClipLeft", "ViewTarget", "ViewUp", "FieldOfView", "AspectRatio"})
        EXPECT_FALSE(Has(display.Block(), absent)) << absent;
    SetPoint(display.Block(), "CameraRotation", 10, 20, 30);

    const int changes = display.signatureChanges;
    EnabledEvents enabled(display.Block());
    ASSERT_TRUE(display.SetInt("CameraType", 2));
    EXPECT_EQ(display.signatureChanges, changes + 1);
    EXPECT_EQ(Point(display.Block(), "CameraRotation"), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(Double(display.Block(), "FieldOfView"), 60.0);
    EXPECT_EQ(Double(display.Block(), "AspectRatio"), 1.3333333730697632);
    EXPECT_EQ(display.GetInt("ProjectionType"), 1);
    EXPECT_FALSE(Parameter(display.Block(), "ProjectionType")->IsEnabled());

    ASSERT_TRUE(display.SetInt("CameraType", 0));
    EXPECT_TRUE(Parameter(display.Block(), "ProjectionType")->IsEnabled());
    EXPECT_EQ(display.GetInt("ProjectionType"), 1);
    EXPECT_FALSE(Has(display.Block(), "FieldOfView"));
    EXPECT_EQ(enabled.events, (std::vector<std::string>{"ProjectionType-", "ProjectionType+"}));

    // Look at: the target and the up vector in place of the rotation, kept
    // across a switch; orthonormal brings the clip planes.
    ASSERT_TRUE(display.SetInt("CameraType", 1));
    EXPECT_FALSE(Has(display.Block(), "CameraRotation"));
    EXPECT_EQ(Point(display.Block(), "ViewUp"), (std::vector<double>{0, 1, 0}));
    SetPoint(display.Block(), "ViewTarget", 1, 2, 3);
    ASSERT_TRUE(display.SetInt("CameraType", 0));
    ASSERT_TRUE(display.SetInt("ProjectionType", 0));
    EXPECT_EQ(Double(display.Block(), "ClipLeft"), -1);
    EXPECT_EQ(Double(display.Block(), "ClipTop"), 1);
    ASSERT_TRUE(display.SetInt("CameraType", 1));
    EXPECT_EQ(Point(display.Block(), "ViewTarget"), (std::vector<double>{1, 2, 3}));
    EXPECT_FALSE(Has(display.Block(), "ClipLeft"));
}

// The parameters come in four groups, the dependent ones too when declared
// again.
TEST(GlDisplay, ParametersStandInTheirGroups)
{
    DrivenBlock display("GlDisplay", "3D");
    ASSERT_TRUE(display.SetInt("ProjectionType", 0));
    const auto expect = [&](const std::vector<std::pair<const char*, std::int32_t>>& groups) {
        for (const auto& [id, group] : groups)
            EXPECT_EQ(Parameter(display.Block(), id)->GetGroupIndex(), group) << id;
    };
    expect({{"CameraType", 0}, {"CameraPosition", 1}, {"CameraRotation", 1}, {"ProjectionType", 2},
            {"axisGrid", 2}, {"gridDims", 2}, {"GridScale", 2}, {"GridPlane", 2}, {"GridColor", 2},
            {"AxisScale", 2}, {"filtering", 2}, {"CanvasWidth", 2}, {"CanvasHeight", 2}, {"ImageFlip", 2},
            {"EnableLineSmoothing", 2}, {"EnablePointSmoothing", 2}, {"ClipNear", 3}, {"ClipFar", 3},
            {"ClipLeft", 3}, {"ClipRight", 3}, {"ClipBottom", 3}, {"ClipTop", 3}});
    ASSERT_TRUE(display.SetInt("CameraType", 2));
    expect({{"CameraRotation", 1}, {"FieldOfView", 3}, {"AspectRatio", 3}});
    ASSERT_TRUE(display.SetInt("CameraType", 1));
    expect({{"ViewTarget", 1}, {"ViewUp", 1}});
}

TEST(GlDisplay, ClipValuesOutOfOrderAreRefusedWithTheirTexts)
{
    const std::string leftRight =
        "2: Left clipping plane coordinate must be "
        "lower than right clipping plane";
    const std::string bottomTop =
        "2: Bottom clipping plane coordinate must be "
        "lower than top clipping plane";
    const std::string nearFar = "2: Near clipping plane coordinate must be lower than far clipping plane";
    const struct {
        const char* id;
        double value;
        std::string message;
    } cases[] = {
        {"ClipLeft", 1, leftRight}, {"ClipRight", -1, leftRight}, {"ClipBottom", 2, bottomTop},
        {"ClipTop", -1, bottomTop}, {"ClipNear", 10, nearFar},    {"ClipFar", 1, nearFar},
        {"ClipFar", -5, nearFar},
    };
    for (const auto& c : cases) {
        DrivenBlock display("GlDisplay", "3D");
        ASSERT_TRUE(display.SetInt("ProjectionType", 0));
        display.messages.clear();
        const double before = Double(display.Block(), c.id);
        EXPECT_FALSE(display.SetDouble(c.id, c.value)) << c.id << " " << c.value;
        EXPECT_EQ(Double(display.Block(), c.id), before) << c.id;
        EXPECT_EQ(display.messages, std::vector<std::string>{c.message}) << c.id << " " << c.value;
    }
    // No positivity check: near 0 is taken.
    DrivenBlock display("GlDisplay", "3D");
    EXPECT_TRUE(display.SetDouble("ClipNear", 0));
    EXPECT_TRUE(display.messages.empty()) << ::testing::PrintToString(display.messages);
}

// The block with the window's side at hand, drawing into the fixture's
// 64 x 48 frame buffer.
class GlDisplayWindow : public OffscreenFixture {
protected:
    void SetUp() override
    {
        OffscreenFixture::SetUp();
        m_display = std::make_unique<DrivenBlock>("GlDisplay", "3D");
        m_gl = dynamic_cast<IBlockOpenGLDisplayLayout*>(m_display->Block());
        ASSERT_NE(m_gl, nullptr);
        ASSERT_TRUE(m_display->SetInt("CanvasWidth", kWidth));
        ASSERT_TRUE(m_display->SetInt("CanvasHeight", kHeight));
        ASSERT_TRUE(m_display->SetBool("EnableLineSmoothing", false));
        ASSERT_TRUE(m_display->SetInt("ProjectionType", 0));
        ASSERT_TRUE(m_display->SetDouble("ClipLeft", -2));
        ASSERT_TRUE(m_display->SetDouble("ClipRight", 2));
        ASSERT_TRUE(m_display->SetDouble("ClipBottom", -1.5));
        ASSERT_TRUE(m_display->SetDouble("ClipTop", 1.5));
        m_input = dynamic_cast<ISpace3D*>(m_display->Feed("InputSpace", "3D_space", "3D"));
        ASSERT_NE(m_input, nullptr);
        ASSERT_TRUE(m_gl->InitOpenGL());
    }
    void OnTearDown() override
    {
        m_display->Finish();
        m_gl->DoneOpenGL();
        m_display.reset();
    }
    bool Paint() { return m_gl->DrawOpenGL({0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight}, 0); }
    // A new space on the input: the background colour, with a red square in
    // the middle when asked for, at the creation time given (0: a new one).
    void Arrive(PackedColor background, bool square, TIME created = 0)
    {
        m_input->Clear();
        m_input->SetBackgroundColor(background);
        if (square)
            AddSquare(*m_input, -0.5f, -0.5f, 0.5f, 0.5f, PackColor(255, 0, 0, 255));
        if (created)
            m_input->SetCreationTime(created);
        else
            Renew(m_input);
    }

    // The generator's space (or a space of its object) on the input, shown.
    void ShowGenerated(DrivenBlock& generator, bool space, TIME created)
    {
        m_input->Clear();
        if (space) {
            m_input->CopyFrom(dynamic_cast<ISpace3D*>(generator.Output("OutputSpace")));
        } else {
            m_input->SetBackgroundColor(PackColor(20, 20, 20, 255));
            m_input->AddObject(dynamic_cast<IObj3D*>(generator.Output("OutputObject")));
        }
        m_input->SetCreationTime(created);
        ASSERT_TRUE(m_display->Execute());
        ASSERT_TRUE(Paint());
    }

    std::unique_ptr<DrivenBlock> m_display;
    IBlockOpenGLDisplayLayout* m_gl = nullptr;
    ISpace3D* m_input = nullptr;
};

TEST_F(GlDisplayWindow, APaintBeforeInitPostsTheVoidSpaceError)
{
    m_display->messages.clear();
    EXPECT_TRUE(Paint());
    EXPECT_EQ(m_display->messages, (std::vector<std::string>{"3: 3D Display Error: void space.\n"}));
    // Nothing drawn: the buffer as it was cleared.
    EXPECT_EQ(At(0, 0), (Rgba{0, 0, 0, 0}));
}

TEST_F(GlDisplayWindow, TheNewestSpaceByCreationTimeIsShown)
{
    ASSERT_TRUE(m_display->Start());
    // The patch start: nothing new, nothing exchanged.
    ASSERT_TRUE(m_display->Execute());
    Arrive(PackColor(0, 0, 200, 255), true, 1000);
    ASSERT_TRUE(m_display->Execute());
    // The input holds the empty pending content it got in return.
    EXPECT_EQ(m_input->GetObjectCount(), 0);
    ASSERT_TRUE(Paint());
    EXPECT_EQ(At(2, 2), (Rgba{0, 0, 200, 255})) << Picture();
    EXPECT_EQ(At(32, 24), (Rgba{255, 0, 0, 255})) << Picture();

    // A space of the same creation time waits for a newer one.
    Arrive(PackColor(0, 200, 0, 255), false, 1000);
    ASSERT_TRUE(m_display->Execute());
    ASSERT_TRUE(Paint());
    EXPECT_EQ(At(2, 2), (Rgba{0, 0, 200, 255})) << Picture();
    Arrive(PackColor(0, 200, 0, 255), false, 2000);
    ASSERT_TRUE(m_display->Execute());
    ASSERT_TRUE(Paint());
    EXPECT_EQ(At(2, 2), (Rgba{0, 200, 0, 255})) << Picture();
    EXPECT_EQ(At(32, 24), (Rgba{0, 200, 0, 255})) << Picture();
    EXPECT_TRUE(m_display->messages.empty()) << ::testing::PrintToString(m_display->messages);

    // A second run in the same window starts from an empty scene.
    m_display->Finish();
    ASSERT_TRUE(m_display->Start());
    Arrive(PackColor(200, 0, 0, 255), true, 3000);
    ASSERT_TRUE(m_display->Execute());
    ASSERT_TRUE(Paint());
    EXPECT_EQ(At(2, 2), (Rgba{200, 0, 0, 255})) << Picture();
    EXPECT_TRUE(m_display->messages.empty()) << ::testing::PrintToString(m_display->messages);
}

// Quadrant pictures in each colour order as the image input of the space
// generator (the background) and of the object generator (a rectangle of 2
// x 2 in the middle), shown by the block: the four quadrants in their
// colours.
TEST_F(GlDisplayWindow, ImageTexturesOfEveryOrderShowTheirColours)
{
    constexpr std::int32_t kSide = 8;
    ASSERT_TRUE(m_display->Start());
    TIME created = 1000;
    for (const std::int32_t model : {COLOR_MODEL_BGRA, COLOR_MODEL_RGBA, COLOR_MODEL_BGR, COLOR_MODEL_RGB})
        for (const bool background : {true, false}) {
            SCOPED_TRACE(ColorModelName(model) + (background ? " background" : " rectangle"));
            DrivenBlock generator(background ? "SpaceGenerator" : "Obj3DGenerator", "3D");
            if (background) {
                ASSERT_TRUE(generator.SetBool("EnableImage", true));
                ASSERT_TRUE(generator.SetBool("BgLight", false));
            } else {
                ASSERT_TRUE(generator.SetValue("ObjSize", "size2d_double", nullptr, [](IDatatype* d) {
                    dynamic_cast<ISize2DDouble*>(d)->SetValue(2, 2);
                }, "base"));
                ASSERT_TRUE(generator.SetValue("ObjColor", "rgbcolor", nullptr, [](IDatatype* d) {
                    const RGB_COLOR_VALUE white{1, 1, 1};
                    dynamic_cast<IRGBColor*>(d)->SetValue(&white);
                }));
            }
            auto& image = dynamic_cast<IImage&>(
                *generator.Feed(background ? "InputBgImage" : "InputImage", "image", "base"));
            image.Init(ImageInfo(model, PIXEL_MODEL_8U, kSide, kSide).get());
            // The patch's start, before the picture came: the input's first
            // (black) pixels are taken.
            ASSERT_TRUE(generator.Start()) << ::testing::PrintToString(generator.messages);
            ASSERT_TRUE(generator.Execute());
            ShowGenerated(generator, background, created += 1000);
            const std::vector<std::uint8_t> picture = QuadrantBytes(model, kSide, kSide, image.GetStep());
            std::copy(picture.begin(), picture.end(), static_cast<std::uint8_t*>(image.GetBuffer()));
            Renew(&image);
            ASSERT_TRUE(generator.Execute());
            // Again without a new picture (a parameter changed while running).
            ASSERT_TRUE(generator.Execute());

            ShowGenerated(generator, background, created += 1000);
            SCOPED_TRACE(Picture());
            // The quadrants' centres: the whole frame for the background,
            // the rectangle's 32 x 32 pixels about the middle otherwise.
            const std::int32_t half = background ? kWidth / 4 : 8;
            const std::int32_t rise = background ? kHeight / 4 : 8;
            const std::int32_t xs[2] = {kWidth / 2 - half, kWidth / 2 + half - 1};
            const std::int32_t ys[2] = {kHeight / 2 - rise, kHeight / 2 + rise - 1};
            for (int q = 0; q < 4; ++q) {
                const QuadrantRgb& c = kQuadrantColours[q];
                EXPECT_EQ(At(xs[q % 2], ys[q / 2]),
                          (Rgba{std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]), 255}))
                    << kQuadrantNames[q];
            }
            generator.Finish();
        }
    EXPECT_TRUE(m_display->messages.empty()) << ::testing::PrintToString(m_display->messages);
}

// Texture files that cannot be read, a folder under a picture's name on the
// background and a PNG file cut short on the object generator's rectangle:
// each is said once, with its name, however often it is drawn; the
// background shows its colour and the rectangle its own.
TEST_F(GlDisplayWindow, AnUnreadableTextureIsSaidOnceWithItsFile)
{
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the ffmpeg command is missing";
    const tqc::testing::TestFolder folder;
    const std::string directory = folder / "folder.png";
    const std::string cut = folder / "cut.png";
    ASSERT_TRUE(std::filesystem::create_directory(directory));
    ASSERT_EQ(tqc::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x64", "-frames:v",
                               "1", cut}),
              0);
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
    DrivenBlock rectangle("Obj3DGenerator", "3D");
    ASSERT_TRUE(rectangle.SetValue("ObjColor", "rgbcolor", nullptr, [](IDatatype* d) {
        const RGB_COLOR_VALUE red{1, 0, 0};
        dynamic_cast<IRGBColor*>(d)->SetValue(&red);
    }));
    ASSERT_TRUE(rectangle.SetString("ObjTexture", cut));
    ASSERT_TRUE(rectangle.Start()) << ::testing::PrintToString(rectangle.messages);
    ASSERT_TRUE(m_display->Start());
    for (TIME created = 1000; created <= 3000; created += 1000) {
        SCOPED_TRACE(created);
        ASSERT_TRUE(rectangle.Execute());
        m_input->Clear();
        m_input->SetBackgroundColor(PackColor(0, 0, 200, 255));
        STextureInfo background;
        background.SetFileName(directory.c_str());
        m_input->SetBackground(&background);
        m_input->AddObject(dynamic_cast<IObj3D*>(rectangle.Output("OutputObject")));
        m_input->SetCreationTime(created);
        ASSERT_TRUE(m_display->Execute());
        ASSERT_TRUE(Paint());
        SCOPED_TRACE(Picture());
        EXPECT_EQ(At(2, 2), (Rgba{0, 0, 200, 255}));
        EXPECT_EQ(At(32, 24), (Rgba{255, 0, 0, 255}));
    }
    const auto said = [&](const std::string& file) {
        return std::count_if(m_display->messages.begin(), m_display->messages.end(), [&](const std::string& m) {
            return m.rfind("2: The texture file " + file + " cannot be read", 0) == 0;
        });
    };
    EXPECT_EQ(said(directory), 1) << ::testing::PrintToString(m_display->messages);
    EXPECT_EQ(said(cut), 1) << ::testing::PrintToString(m_display->messages);
    EXPECT_EQ(m_display->messages.size(), 2u) << ::testing::PrintToString(m_display->messages);
    rectangle.Finish();
}

TEST_F(GlDisplayWindow, ADragTurnsTheCameraByItsLastMoveOnly)
{
    IBlockOperations& window = m_display->Operations();
    ASSERT_TRUE(m_display->Start());
    window.OnOwnerDrawnAreaEvent(100, 50, kPress);
    window.OnOwnerDrawnAreaEvent(110, 50, kMove);
    ASSERT_TRUE(m_display->Execute());
    EXPECT_EQ(Point(m_display->Block(), "CameraRotation"), (std::vector<double>{0, -10, 0}));
    // Held still: no more turning.
    ASSERT_TRUE(m_display->Execute());
    EXPECT_EQ(Point(m_display->Block(), "CameraRotation"), (std::vector<double>{0, -10, 0}));
    // Three moves between two activations: only the last one counts.
    window.OnOwnerDrawnAreaEvent(120, 50, kMove);
    window.OnOwnerDrawnAreaEvent(125, 53, kMove);
    window.OnOwnerDrawnAreaEvent(127, 57, kMove);
    ASSERT_TRUE(m_display->Execute());
    EXPECT_EQ(Point(m_display->Block(), "CameraRotation"), (std::vector<double>{-4, -12, 0}));
    // Released: a move turns nothing.
    window.OnOwnerDrawnAreaEvent(127, 57, kRelease);
    window.OnOwnerDrawnAreaEvent(200, 57, kMove);
    ASSERT_TRUE(m_display->Execute());
    EXPECT_EQ(Point(m_display->Block(), "CameraRotation"), (std::vector<double>{-4, -12, 0}));
    m_display->Finish();

    // The look-at camera is not turned.
    ASSERT_TRUE(m_display->SetInt("CameraType", 1));
    ASSERT_TRUE(m_display->Start());
    window.OnOwnerDrawnAreaEvent(0, 0, kPress);
    window.OnOwnerDrawnAreaEvent(10, 0, kMove);
    ASSERT_TRUE(m_display->Execute());
    EXPECT_FALSE(Has(m_display->Block(), "CameraRotation"));
    EXPECT_EQ(Point(m_display->Block(), "ViewTarget"), (std::vector<double>{0, 0, 0}));
}

}  // namespace gl_display_test

namespace gl_display_test {

// A display stored before it had "filtering" comes back with it at Linear;
// the stored signature of the older form that had "DisplaySize" is refused
// (the kernel declares the block afresh).
TEST(GlDisplay, AStoredBlockWithoutFilteringGainsItAndTheOlderFormIsDeclaredAfresh)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* display = patch.Add("3D", "GlDisplay", "display");
    ASSERT_NE(display, nullptr);
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "display.qevx",
                                         [](std::string document) { return WithoutParameter(document, "filtering"); });
    ASSERT_TRUE(loaded);
    IBlock* again = Labelled(*loaded.get(), "display");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(dynamic_cast<IInt*>(Parameter(again, "filtering")->GetDatatype())->GetValue(), 1);

    Held<IPatch> older = SavedAndLoaded(patch.Patch(), folder / "older.qevx", [](std::string document) {
        // A copy of the stored ImageFlip under the older id, beside it.
        const std::size_t at = document.find("id=\"ImageFlip\"");
        EXPECT_NE(at, std::string::npos);
        if (at == std::string::npos)
            return document;
        const std::size_t begin = document.rfind("<Parameter ", at);
        const std::size_t end = document.find("</Parameter>", at) + std::string("</Parameter>").size();
        std::string copy = document.substr(begin, end - begin);
        copy.replace(copy.find("id=\"ImageFlip\""), std::string("id=\"ImageFlip\"").size(), "id=\"DisplaySize\"");
        document.insert(end, copy);
        return document;
    });
    ASSERT_TRUE(older);
    IBlock* fresh = Labelled(*older.get(), "display");
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(Has(fresh, "DisplaySize"));
    EXPECT_TRUE(Has(fresh, "ImageFlip"));
}

TEST(GlDisplay, ACanvasWithoutPixelsFailsInitWithAnError)
{
    for (const auto& [width, height] : {std::pair{0, 48}, std::pair{64, -1}}) {
        DrivenBlock display("GlDisplay", "3D");
        ASSERT_TRUE(display.SetInt("CanvasWidth", width));
        ASSERT_TRUE(display.SetInt("CanvasHeight", height));
        display.Feed("InputSpace", "3D_space", "3D");
        display.messages.clear();
        EXPECT_FALSE(display.Start()) << width << " x " << height;
        ASSERT_FALSE(display.messages.empty()) << width << " x " << height;
        RecordProperty("messages", ::testing::PrintToString(display.messages));
        EXPECT_EQ(display.messages[0].rfind("3: The canvas of ", 0), 0u) << display.messages[0];
        display.Finish();
    }
}

}  // namespace gl_display_test
