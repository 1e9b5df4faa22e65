// The display base as DisplayGDI-Interact brings it: its pins after each
// change of the mouse and status settings, its mouse outputs, and its frame
// path in both presentation-time modes, with the display drawing alongside.
#include "catalogs/system/display/base_display_block.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "catalogs/system/display/display_test_images.h"
#include "qev/IPoint2D.h"
#include "qev/IShapes2D.h"

namespace base_display_block_test {

using namespace Qev;
using namespace Qev::testing;

std::vector<std::string> IDs(IPinSignatureCollection<IParameterPinSignature>* pins)
{
    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < pins->GetCount(); ++i)
        ids.emplace_back(pins->GetAt(i)->GetID());
    return ids;
}

// Output ids with their datatype classes.
std::vector<std::string> Outputs(IBlock* block)
{
    std::vector<std::string> outputs;
    auto* pins = Pins(block).GetOutputs();
    for (std::int32_t i = 0; i < pins->GetCount(); ++i)
        outputs.push_back(std::string(pins->GetAt(i)->GetID()) + ":" + pins->GetAt(i)->GetDatatypeClass()->GetID());
    return outputs;
}

const std::vector<std::string> kFixed = {"QueueAlgo", "QueueMaxSize", "QueuePurge", "ParamOutputQueueStatus",
                                         "ParamOutputMouseMode", "filtering"};
std::vector<std::string> WithMouse()
{
    std::vector<std::string> ids = kFixed;
    ids.insert(ids.end(), {"ParamOutputMouseDT", "MirrorX", "MirrorY"});
    return ids;
}
const std::vector<std::string> kCounters = {"OutputDroppedImagesCounter:int", "OutputQueuedImagesCounter:int"};
std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DisplayBase, PinSetsFollowEachChangeOfTheStatusAndMouseSettings)
{
    DrivenBlock display("display_gdi", "system");
    IBlock* block = display.Block();
    EXPECT_EQ(IDs(Pins(block).GetParameters()), kFixed);
    EXPECT_EQ(Outputs(block), std::vector<std::string>{});
    EXPECT_EQ(Pins(block).GetInputs()->GetAt(0)->GetID(), std::string("input_image"));
    EXPECT_EQ(Pins(block).GetInputs()->GetCount(), 1);

    struct Step {
        const char* id;
        std::int32_t value;
        std::vector<std::string> parameters;
        std::vector<std::string> outputs;
        std::int32_t kindParameter;  // the value of ParamOutputMouseDT afterwards, -1 without it
    } steps[] = {
        {"ParamOutputQueueStatus", 1, kFixed, kCounters, -1},
        {"ParamOutputMouseMode", 1, WithMouse(), Plus(kCounters, {"OutputMouseX:int", "OutputMouseY:int"}), 0},
        {"ParamOutputMouseDT", 1, WithMouse(), Plus(kCounters, {"OutputMouseX:double", "OutputMouseY:double"}), 1},
        {"ParamOutputMouseDT", 3, WithMouse(), Plus(kCounters, {"OutputMouse:point_2d_double"}), 3},
        // Into a selection: 1 and 3 give the double rectangle, 0 and 2 the int one.
        {"ParamOutputMouseMode", 3, WithMouse(), Plus(kCounters, {"OutputMouse:rectangle_2d_double"}), 1},
        {"ParamOutputMouseDT", 0, WithMouse(), Plus(kCounters, {"OutputMouse:rectangle_2d_int"}), 0},
        // And back: the int rectangle gives kind 0, the double one kind 1.
        {"ParamOutputMouseMode", 2, WithMouse(), Plus(kCounters, {"OutputMouseX:int", "OutputMouseY:int"}), 0},
        {"ParamOutputMouseDT", 2, WithMouse(), Plus(kCounters, {"OutputMouse:point_2d_int"}), 2},
        {"ParamOutputMouseMode", 3, WithMouse(), Plus(kCounters, {"OutputMouse:rectangle_2d_int"}), 0},
        {"ParamOutputMouseDT", 1, WithMouse(), Plus(kCounters, {"OutputMouse:rectangle_2d_double"}), 1},
        {"ParamOutputMouseMode", 1, WithMouse(), Plus(kCounters, {"OutputMouseX:double", "OutputMouseY:double"}), 1},
        {"ParamOutputQueueStatus", 0, WithMouse(), {"OutputMouseX:double", "OutputMouseY:double"}, 1},
        {"ParamOutputMouseMode", 0, kFixed, {}, -1},
    };
    int changes = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.id) + " " + std::to_string(step.value));
        const bool set = std::string(step.id) == "ParamOutputQueueStatus" ? display.SetBool(step.id, step.value != 0)
                                                                           : display.SetInt(step.id, step.value);
        ASSERT_TRUE(set);
        EXPECT_EQ(display.signatureChanges, ++changes);
        EXPECT_EQ(IDs(Pins(block).GetParameters()), step.parameters);
        EXPECT_EQ(Outputs(block), step.outputs);
        if (step.kindParameter >= 0) {
            EXPECT_EQ(display.GetInt("ParamOutputMouseDT"), step.kindParameter);
        }
    }
}

TEST(DisplayBase, TheMirrorsKeepTheirValuesWhenTheMousePinsAreDeclaredAgain)
{
    DrivenBlock display("display_gdi", "system");
    ASSERT_TRUE(display.SetInt("ParamOutputMouseMode", 2));
    ASSERT_TRUE(display.SetBool("MirrorY", true));
    ASSERT_TRUE(display.SetInt("ParamOutputMouseMode", 3));
    auto mirror = [&](const char* id) {
        return dynamic_cast<IBool&>(*Pins(display.Block()).GetParameters()->GetItem(id)->GetDatatype()).GetValue();
    };
    EXPECT_FALSE(mirror("MirrorX"));
    EXPECT_TRUE(mirror("MirrorY"));
}

// ---- Mouse outputs -------------------------------------------------------------

constexpr int kWidth = 40;
constexpr int kHeight = 30;

struct MouseEvent {
    int x, y, flags;
};

struct MouseCase {
    const char* what;
    std::int32_t mode;
    std::int32_t kind;  // the value of ParamOutputMouseDT
    bool mirrors;
    std::vector<MouseEvent> events;
    std::vector<double> expected;  // x, y (and the second corner); empty: nothing written
};

std::vector<double> MouseValues(DrivenBlock& display, std::int32_t kind, bool rectangle)
{
    if (!rectangle && kind == 0)
        return {double(dynamic_cast<IInt&>(*display.Output("OutputMouseX")).GetValue()),
                double(dynamic_cast<IInt&>(*display.Output("OutputMouseY")).GetValue())};
    if (!rectangle && kind == 1)
        return {dynamic_cast<IDouble&>(*display.Output("OutputMouseX")).GetValue(),
                dynamic_cast<IDouble&>(*display.Output("OutputMouseY")).GetValue()};
    if (!rectangle && kind == 2) {
        auto& point = dynamic_cast<IPoint2D_T<std::int32_t>&>(*display.Output("OutputMouse"));
        return {double(point.GetX()), double(point.GetY())};
    }
    if (!rectangle) {
        auto& point = dynamic_cast<IPoint2D_T<double>&>(*display.Output("OutputMouse"));
        return {point.GetX(), point.GetY()};
    }
    if (kind == 0) {
        std::int32_t c[4];
        dynamic_cast<IRectangle2D_T<std::int32_t>&>(*display.Output("OutputMouse")).GetCorners(&c[0], &c[1], &c[2], &c[3]);
        return {double(c[0]), double(c[1]), double(c[2]), double(c[3])};
    }
    double c[4];
    dynamic_cast<IRectangle2D_T<double>&>(*display.Output("OutputMouse")).GetCorners(&c[0], &c[1], &c[2], &c[3]);
    return {c[0], c[1], c[2], c[3]};
}

void RunMouseCase(const MouseCase& c, const ROI_2D_INT* region = nullptr)
{
    SCOPED_TRACE(c.what);
    DrivenBlock display("display_gdi", "system");
    ASSERT_TRUE(display.SetInt("ParamOutputMouseMode", c.mode));
    ASSERT_TRUE(display.SetInt("ParamOutputMouseDT", c.kind));
    ASSERT_TRUE(display.SetBool("MirrorX", c.mirrors));
    ASSERT_TRUE(display.SetBool("MirrorY", c.mirrors));
    IDatatype* input = display.Feed("input_image", "image", "base");
    counted<IImage> frame = BgrImage(kWidth, kHeight, [](int, int) { return std::array<std::uint8_t, 3>{1, 2, 3}; });
    PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *frame);
    ASSERT_TRUE(display.Start());
    if (region) {
        // A frame whose region of interest is shown.
        PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *frame);
        AsImage(input).SetRoi(*region);
        ASSERT_TRUE(display.Execute());
        Painted(display.Block(), {0, 0, kWidth, kHeight}, kWidth, kHeight);
    }
    const bool rectangle = c.mode == 3;
    const char* watched = (!rectangle && c.kind <= 1) ? "OutputMouseX" : "OutputMouse";
    ASSERT_TRUE(display.Execute());
    display.Renewed(watched);
    for (std::size_t i = 0; i < c.events.size(); ++i) {
        display.Operations().OnOwnerDrawnAreaEvent(c.events[i].x, c.events[i].y, c.events[i].flags);
        ASSERT_TRUE(display.Execute());
        const bool last = i + 1 == c.events.size();
        EXPECT_EQ(display.Renewed(watched), last && !c.expected.empty()) << "event " << i;
    }
    if (c.expected.empty())
        return;
    const std::vector<double> values = MouseValues(display, c.kind, rectangle);
    ASSERT_EQ(values.size(), c.expected.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_DOUBLE_EQ(values[i], c.expected[i]) << i;
    display.Finish();
}

constexpr int kDown = 0x100;
constexpr int kUp = 0x200;
constexpr int kMoved = 0x400;

TEST(DisplayBase, MouseEventsBecomeOutputsOfEachKind)
{
    const MouseCase cases[] = {
        {"position, ints", 1, 0, false, {{10, 5, kMoved}}, {10, 5}},
        {"position, doubles", 1, 1, false, {{10, 6, kMoved}}, {0.25, 0.2}},
        {"position, int point, mirrored", 1, 2, true, {{10, 5, kMoved}}, {30, 25}},
        {"position ignores clicks", 1, 0, false, {{10, 5, kUp}}, {}},
        {"click, ints, mirrored at the origin", 2, 0, true, {{0, 0, kUp}}, {kWidth, kHeight}},
        {"click, doubles, mirrored at the origin", 2, 1, true, {{0, 0, kUp}}, {1.0, 1.0}},
        {"click, double point, mirrored at the origin", 2, 3, true, {{0, 0, kUp}}, {1.0, 1.0}},
        {"click, int point", 2, 2, false, {{7, 9, kMoved}, {7, 9, kDown}, {8, 9, kUp}}, {8, 9}},
        {"selection, int rectangle after the button up",
         3, 0, false, {{4, 3, kDown}, {10, 10, kMoved}, {20, 15, kUp}}, {4, 3, 20, 15}},
        {"selection, double rectangle, mirrored",
         3, 1, true, {{36, 27, kDown}, {20, 15, kUp}}, {0.1, 0.1, 0.5, 0.5}},
        {"selection, a button down alone writes nothing", 3, 0, false, {{4, 3, kDown}}, {}},
    };
    for (const MouseCase& c : cases)
        RunMouseCase(c);
}

// Through a region of interest the pixels are those of the whole image;
// normalised values are taken of them and so stay within 0 .. 1.
TEST(DisplayBase, MouseOutputsAreMappedThroughTheShownRegionInPixelsThenNormalised)
{
    const ROI_2D_INT region{20, 15, 20, 15};
    const MouseCase cases[] = {
        {"ints at the far corner", 2, 0, false, {{40, 30, kUp}}, {40, 30}},
        {"ints at the origin", 2, 0, false, {{0, 0, kUp}}, {20, 15}},
        {"doubles at the far corner", 2, 1, false, {{40, 30, kUp}}, {1.0, 1.0}},
        {"doubles at the origin", 2, 3, false, {{0, 0, kUp}}, {0.5, 0.5}},
        {"doubles mirrored at the origin", 2, 1, true, {{0, 0, kUp}}, {1.0, 1.0}},
    };
    for (const MouseCase& c : cases)
        RunMouseCase(c, &region);
}

// ---- Frame path ----------------------------------------------------------------

std::uint8_t Blue(const std::vector<std::uint8_t>& painted) { return painted[0]; }

counted<IImage> Plain(std::uint8_t blue)
{
    return BgrImage(4, 3, [blue](int, int) { return std::array<std::uint8_t, 3>{blue, 0, 0}; });
}

TEST(DisplayBase, IgnoringTheTimeTheNewestFrameIsShownAndEachCounted)
{
    DrivenBlock display("display_gdi", "system");
    ASSERT_TRUE(display.SetBool("ParamOutputQueueStatus", true));
    IDatatype* input = display.Feed("input_image", "image", "base");
    PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *Plain(10));
    ASSERT_TRUE(display.Start());
    for (std::uint8_t blue : {20, 30, 40}) {
        PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *Plain(blue));
        ASSERT_TRUE(display.Execute());
        EXPECT_EQ(dynamic_cast<IInt&>(*display.Output("OutputDroppedImagesCounter")).GetValue(), 1);
        EXPECT_EQ(dynamic_cast<IInt&>(*display.Output("OutputQueuedImagesCounter")).GetValue(), 0);
    }
    EXPECT_EQ(Blue(Painted(display.Block(), {0, 0, 4, 3}, 4, 3)), 40);
    // Without a new frame nothing is counted, and the frame stays.
    display.Renewed("OutputDroppedImagesCounter");
    ASSERT_TRUE(display.Execute());
    EXPECT_FALSE(display.Renewed("OutputDroppedImagesCounter"));
    EXPECT_EQ(Blue(Painted(display.Block(), {0, 0, 4, 3}, 4, 3)), 40);
    display.Finish();
}

TEST(DisplayBase, RespectingTheTimeFramesWaitInTheQueueAndPastOnesArePruned)
{
    DrivenBlock display("display_gdi", "system");
    ASSERT_TRUE(display.SetBool("ParamOutputQueueStatus", true));
    ASSERT_TRUE(display.SetInt("QueueAlgo", 1));
    IDatatype* input = display.Feed("input_image", "image", "base");
    PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *Plain(10));
    ASSERT_TRUE(display.Start());
    auto dropped = [&] { return dynamic_cast<IInt&>(*display.Output("OutputDroppedImagesCounter")).GetValue(); };
    auto queued = [&] { return dynamic_cast<IInt&>(*display.Output("OutputQueuedImagesCounter")).GetValue(); };
    // The clock reads 1, 2, 3 at these executions: a frame far ahead waits,
    // two past ones leave one.
    PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *Plain(90), 1'000'000);
    ASSERT_TRUE(display.Execute());
    EXPECT_EQ(queued(), 1);
    PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *Plain(20), 0);
    ASSERT_TRUE(display.Execute());
    PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *Plain(30), 1);
    ASSERT_TRUE(display.Execute());
    EXPECT_EQ(dropped(), 1);
    EXPECT_EQ(queued(), 2);
    // The drawing takes the past frame; the one ahead waits.
    EXPECT_EQ(Blue(Painted(display.Block(), {0, 0, 4, 3}, 4, 3)), 30);
    // The purge is served by the next execution, new frame or not.
    ASSERT_TRUE(display.FireTrigger("QueuePurge"));
    PutFrame(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, *Plain(50), 2'000'000);
    ASSERT_TRUE(display.Execute());
    EXPECT_EQ(dropped(), 1 + 1);  // the shown frame, then the waiting one purged
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(Blue(Painted(display.Block(), {0, 0, 4, 3}, 4, 3)), 30);
    display.Finish();
}

// A stream of frames with the display drawing them on a thread of its own,
// in both modes (the sanitizer build checks the sharing).
TEST(DisplayBase, AFrameStreamWithTheDisplayDrawingConcurrently)
{
    for (std::int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        DrivenBlock display("display_gdi", "system");
        ASSERT_TRUE(display.SetInt("QueueAlgo", mode));
        ASSERT_TRUE(display.SetInt("ParamOutputMouseMode", 1));
        IDatatype* input = display.Feed("input_image", "image", "base");
        PutFrame(input, COLOR_MODEL_YUYV, PIXEL_MODEL_8U, *Plain(0));
        ASSERT_TRUE(display.Start());
        std::atomic<bool> done{false};
        std::atomic<int> drawings{0};
        std::thread window([&] {
            while (!done) {
                Painted(display.Block(), {0, 0, 4, 3}, 8, 6);
                display.Operations().OnOwnerDrawnAreaEvent(1, 1, 0x400);
                ++drawings;
            }
        });
        for (int i = 0; i < 300; ++i) {
            PutFrame(input, COLOR_MODEL_YUYV, PIXEL_MODEL_8U, *Plain(std::uint8_t(i)), i);
            ASSERT_TRUE(display.Execute());
        }
        while (drawings < 10)
            std::this_thread::yield();
        done = true;
        window.join();
        display.Finish();
    }
}

}  // namespace base_display_block_test
