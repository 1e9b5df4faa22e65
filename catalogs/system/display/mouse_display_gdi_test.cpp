// MouseClickDisplay made by the kernel, its window's mouse operations played
// as the window's thread plays them: mirrored clicks, the selection written
// on the button's release, the external sync, the frames handed to the
// window once each, the pins of its modes, and the window parameters that
// follow the window.
#include "catalogs/system/display/mouse_display_gdi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogs/system/display/display_test_images.h"
#include "catalogs/system/display/kr_video_window.h"
#include "qev/IBlockOperations.h"
#include "qev/IPoint2D.h"
#include "qev/IShapes2D.h"
#include "sdk/testing/run_state.h"

namespace mouse_display_gdi_test {

using namespace Qev;
using namespace Qev::testing;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

std::vector<std::string> ParameterIDs(IBlock* block)
{
    std::vector<std::string> ids;
    auto* parameters = Pins(block).GetParameters();
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
        ids.push_back(parameters->GetAt(i)->GetID());
    return ids;
}

bool HasParameter(IBlock* block, const char* id) { return Pins(block).GetParameters()->Contains(id); }

std::int32_t IntOutput(DrivenBlock& display, const char* id)
{
    return dynamic_cast<IInt&>(*display.Output(id)).GetValue();
}

// A display set up by the settings, started on a BGR frame of 64 x 48.
struct ClickDisplay {
    explicit ClickDisplay(const std::vector<std::pair<const char*, std::int32_t>>& ints,
                          const std::vector<std::pair<const char*, bool>>& bools = {},
                          std::int32_t model = COLOR_MODEL_BGR)
        : display("mouse_display_gdi", "system")
    {
        for (const auto& [id, value] : bools)
            EXPECT_TRUE(display.SetBool(id, value)) << id;
        for (const auto& [id, value] : ints)
            EXPECT_TRUE(display.SetInt(id, value)) << id;
        input = display.Feed("input_image", "image", "base");
        if (Pins(display.Block()).GetInputs()->Contains("Sync"))
            sync = display.Feed("Sync", "int");
        frame = BgrImage(kWidth, kHeight, [](int x, int y) {
            return std::array<std::uint8_t, 3>{std::uint8_t(x * 4), std::uint8_t(y * 5), 90};
        });
        PutFrame(input, model, PIXEL_MODEL_8U, *frame);
        EXPECT_TRUE(display.Start()) << ::testing::PrintToString(display.messages);
        SetRunning(display, true);
        window = dynamic_cast<KRLibs::KRVideoWindow*>(display.Block());
    }
    ~ClickDisplay()
    {
        SetRunning(display, false);
        display.Finish();
    }
    DrivenBlock display;
    IDatatype* input = nullptr;
    IDatatype* sync = nullptr;
    counted<IImage> frame;
    KRLibs::KRVideoWindow* window = nullptr;
};

TEST(MouseClickDisplay, AClickGivesTheClientPointMirroredAsTheParametersSay)
{
    struct Case {
        bool mirrorX;
        bool mirrorY;
        int x;
        int y;
        std::int32_t outX;
        std::int32_t outY;
    } cases[] = {
        {true, true, 0, 0, kWidth - 1, kHeight - 1},
        {false, false, 10, 5, 10, 5},
        {true, false, 10, 5, kWidth - 11, 5},
        {false, true, 10, 5, 10, kHeight - 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mirrorX << c.mirrorY << " " << c.x << "," << c.y);
        ClickDisplay d({{"Mode", CMouseDisplayGDI::kClickMouse}}, {{"MirrorX", c.mirrorX}, {"MirrorY", c.mirrorY}});
        ASSERT_NE(d.window, nullptr);
        // The window opens at the image's size the first time.
        EXPECT_EQ(d.window->ClientWidth(), kWidth);
        EXPECT_EQ(d.display.GetInt("prm_sizex"), kWidth);
        EXPECT_EQ(d.display.GetInt("prm_sizey"), kHeight);
        ASSERT_TRUE(d.display.Execute());
        d.display.Renewed("OutputX");
        // A move writes nothing in this mode.
        d.window->OnMouseMove(30, 30, false, false, false, false, false);
        ASSERT_TRUE(d.display.Execute());
        EXPECT_FALSE(d.display.Renewed("OutputX"));
        d.window->OnLButtonUp(c.x, c.y, false, false, true, false, false);
        ASSERT_TRUE(d.display.Execute());
        EXPECT_TRUE(d.display.Renewed("OutputX"));
        EXPECT_EQ(IntOutput(d.display, "OutputX"), c.outX);
        EXPECT_EQ(IntOutput(d.display, "OutputY"), c.outY);
    }
}

TEST(MouseClickDisplay, ASelectionIsWrittenOnTheButtonsReleaseOnly)
{
    ClickDisplay d({{"Mode", CMouseDisplayGDI::kSelectMouse}});
    ASSERT_TRUE(d.display.Execute());
    d.display.Renewed("OutputRect");
    d.window->OnLButtonDown(5, 6, false, false, true, false, false);
    d.window->OnMouseMove(12, 14, false, false, true, false, false);
    ASSERT_TRUE(d.display.Execute());
    EXPECT_FALSE(d.display.Renewed("OutputRect"));
    d.window->OnLButtonUp(20, 30, false, false, false, false, false);
    ASSERT_TRUE(d.display.Execute());
    EXPECT_TRUE(d.display.Renewed("OutputRect"));
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    dynamic_cast<IRectangle2D_T<std::int32_t>&>(*d.display.Output("OutputRect")).GetCorners(&x1, &y1, &x2, &y2);
    EXPECT_EQ((std::vector<std::int32_t>{x1, y1, x2, y2}), (std::vector<std::int32_t>{5, 6, 20, 30}));
}

TEST(MouseClickDisplay, WithExternalSyncTheLastPositionIsWrittenOncePerNewSyncValue)
{
    ClickDisplay d({{"Type", CMouseDisplayGDI::kPoint}}, {{"SyncExt", true}});
    ASSERT_NE(d.sync, nullptr);
    Renew(d.sync);
    ASSERT_TRUE(d.display.Execute());
    d.display.Renewed("OutputPoint");
    d.window->OnMouseMove(3, 4, false, false, false, false, false);
    d.window->OnMouseMove(7, 8, false, false, false, false, false);
    ASSERT_TRUE(d.display.Execute());
    EXPECT_FALSE(d.display.Renewed("OutputPoint"));
    Renew(d.sync);
    ASSERT_TRUE(d.display.Execute());
    EXPECT_TRUE(d.display.Renewed("OutputPoint"));
    auto& point = dynamic_cast<IPoint2DInt&>(*d.display.Output("OutputPoint"));
    EXPECT_EQ(point.GetX(), 7);
    EXPECT_EQ(point.GetY(), 8);
    // The same sync value again: nothing more.
    d.window->OnMouseMove(9, 9, false, false, false, false, false);
    ASSERT_TRUE(d.display.Execute());
    EXPECT_FALSE(d.display.Renewed("OutputPoint"));
}

TEST(MouseClickDisplay, AFrameWithThePreviousCreationTimeIsNotHandedToTheWindowAgain)
{
    struct Case {
        const char* name;
        std::int32_t model;
        tqc::draw::PixelFormat shown;
    } cases[] = {
        {"BGR", COLOR_MODEL_BGR, tqc::draw::PixelFormat::Bgr24},
        {"BW", COLOR_MODEL_BW, tqc::draw::PixelFormat::Gray8},
        {"RGB", COLOR_MODEL_RGB, tqc::draw::PixelFormat::Bgrx32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickDisplay d({}, {}, c.model);
        ASSERT_TRUE(d.display.Execute());
        EXPECT_TRUE(d.window->IsDirty());
        EXPECT_EQ(d.window->BufferView().format, c.shown);
        std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
        tqc::draw::CTQImageCanvas canvas({pixels.data(), kWidth, kHeight, kWidth * 4, tqc::draw::PixelFormat::Bgrx32});
        d.window->Blit(canvas);
        EXPECT_FALSE(d.window->IsDirty());
        // The same frame again.
        ASSERT_TRUE(d.display.Execute());
        EXPECT_FALSE(d.window->IsDirty());
        // A new one.
        Renew(d.input);
        ASSERT_TRUE(d.display.Execute());
        EXPECT_TRUE(d.window->IsDirty());
        canvas.detach();
    }
}

TEST(MouseClickDisplay, TheModeAndTypeDeclareTheirOutputsAndSelectionBackToMoveRestoresCoordinates)
{
    DrivenBlock display("mouse_display_gdi", "system");
    EXPECT_EQ(OutputIDs(display.Block()), (std::vector<std::string>{"OutputX", "OutputY"}));
    EXPECT_EQ(ParameterIDs(display.Block()),
              (std::vector<std::string>{"Type", "Mode", "MirrorX", "MirrorY", "SyncExt", "Coord", "prm_posx",
                                        "prm_posy", "prm_sizex", "prm_sizey", "caption"}));
    ASSERT_TRUE(display.SetInt("Type", CMouseDisplayGDI::kPoint));
    EXPECT_EQ(OutputIDs(display.Block()), std::vector<std::string>{"OutputPoint"});
    ASSERT_TRUE(display.SetInt("Mode", CMouseDisplayGDI::kSelectMouse));
    EXPECT_EQ(OutputIDs(display.Block()), std::vector<std::string>{"OutputRect"});
    EXPECT_FALSE(HasParameter(display.Block(), "Type"));
    ASSERT_TRUE(display.SetInt("Mode", CMouseDisplayGDI::kMoveMouse));
    EXPECT_EQ(OutputIDs(display.Block()), (std::vector<std::string>{"OutputX", "OutputY"}));
    ASSERT_TRUE(HasParameter(display.Block(), "Type"));
    EXPECT_EQ(display.GetInt("Type"), 0);
    // Colour of pixel changes no pin.
    ASSERT_TRUE(display.SetInt("Mode", CMouseDisplayGDI::kColorOfPixel));
    EXPECT_EQ(OutputIDs(display.Block()), (std::vector<std::string>{"OutputX", "OutputY"}));
    ASSERT_TRUE(display.SetBool("SyncExt", true));
    EXPECT_EQ(InputIDs(display.Block()), (std::vector<std::string>{"input_image", "Sync"}));
    ASSERT_TRUE(display.SetBool("SyncExt", false));
    EXPECT_EQ(InputIDs(display.Block()), std::vector<std::string>{"input_image"});
    EXPECT_EQ(display.messages, std::vector<std::string>{});
}

TEST(MouseClickDisplay, TheWindowParametersFollowTheWindowAndTheCaptionTitlesIt)
{
    DrivenBlock display("mouse_display_gdi", "system");
    EXPECT_EQ(ParameterText(display.Block(), "caption"), "Click Display");
    EXPECT_EQ(display.GetInt("prm_posx"), 100);
    EXPECT_EQ(display.GetInt("prm_sizey"), 400);
    // Outside a run a new caption waits for the next Init.
    ASSERT_TRUE(display.SetString("caption", "Clicks"));
    auto* window = dynamic_cast<KRLibs::KRVideoWindow*>(display.Block());
    ASSERT_NE(window, nullptr);
    EXPECT_STRNE(window->Title(), "Clicks");
    IDatatype* input = display.Feed("input_image", "image", "base");
    counted<IImage> frame = BgrImage(kWidth, kHeight, [](int, int) { return std::array<std::uint8_t, 3>{1, 2, 3}; });
    PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *frame);
    ASSERT_TRUE(display.Start());
    SetRunning(display, true);
    EXPECT_STREQ(window->Title(), "Clicks");
    // While running the caption retitles at once.
    ASSERT_TRUE(display.SetString("caption", "Pointer"));
    EXPECT_STREQ(window->Title(), "Pointer");
    // The user's moves and sizes, as the window reports them.
    window->OnMove(210, 120);
    window->OnSize(300, 200);
    EXPECT_EQ(display.GetInt("prm_posx"), 210);
    EXPECT_EQ(display.GetInt("prm_posy"), 120);
    EXPECT_EQ(display.GetInt("prm_sizex"), 300);
    EXPECT_EQ(display.GetInt("prm_sizey"), 200);
    SetRunning(display, false);
    display.Finish();
}

}  // namespace mouse_display_gdi_test
