// ScalarGraph made by the kernel: the inputs and parameters that the number
// of inputs adds and removes, the lines drawn into an offscreen canvas, the
// range changed while running, the inputs without a known time, and the
// 320 x 240 canvas shrunk onto a smaller area.
#include "catalogs/system/display/scalar_graph_display_gdi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogs/system/display/display_test_images.h"
#include "qev/IBlockOperations.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/testing/run_state.h"

namespace scalar_graph_display_gdi_test {

using namespace Qev;
using namespace Qev::testing;

constexpr TIME kMillisecond = 10000;

void Put(IDatatype* input, double value, TIME presentation)
{
    dynamic_cast<IDouble&>(*input).SetValue(value);
    input->SetPresentationTime(presentation);
    Renew(input);
}

// A started graph without labels, its inputs fed.
struct Graph {
    explicit Graph(std::int32_t inputs = 1) : display("scalar_graph_display_gdi", "system")
    {
        EXPECT_TRUE(display.SetBool("Label", false));
        EXPECT_TRUE(display.SetInt("nInput", inputs));
        for (std::int32_t i = 0; i < inputs; ++i) {
            char id[32];
            std::snprintf(id, sizeof id, "InputData%03d", i);
            fed.push_back(display.Feed(id, "double"));
        }
        EXPECT_TRUE(display.Start()) << ::testing::PrintToString(display.messages);
        SetRunning(display, true);
    }
    ~Graph()
    {
        SetRunning(display, false);
        display.Finish();
    }
    // One value per input at each 10 ms from 0 to 990 ms.
    void Feed(double value)
    {
        for (int step = 0; step < 100; ++step) {
            for (IDatatype* input : fed)
                Put(input, value, step * 10 * kMillisecond);
            EXPECT_TRUE(display.Execute());
        }
    }
    std::vector<std::uint8_t> Paint(int width = 320, int height = 240)
    {
        return Painted(display.Block(), {0, 0, 320, 240}, width, height);
    }
    DrivenBlock display;
    std::vector<IDatatype*> fed;
};

TEST(ScalarGraph, TheNumberOfInputsAddsAndRemovesTheInputsWithTheirColourAndShowParameters)
{
    DrivenBlock display("scalar_graph_display_gdi", "system");
    EXPECT_EQ(InputIDs(display.Block()), std::vector<std::string>{"InputData000"});
    ASSERT_TRUE(display.SetInt("nInput", 3));
    EXPECT_EQ(InputIDs(display.Block()), (std::vector<std::string>{"InputData000", "InputData001", "InputData002"}));
    EXPECT_EQ(display.signatureChanges, 1);
    auto* parameters = Pins(display.Block()).GetParameters();
    EXPECT_STREQ(Pins(display.Block()).GetInputs()->GetItem("InputData001")->GetName(), "002 Input");
    EXPECT_STREQ(Pins(display.Block()).GetInputs()->GetItem("InputData002")->GetName(), "003 Input");
    EXPECT_STREQ(parameters->GetItem("ColorData002")->GetName(), "Color 003 Input");
    EXPECT_STREQ(parameters->GetItem("ShowData001")->GetName(), "Show 002 Input");
    for (const char* id : {"ColorData000", "ColorData001", "ColorData002"}) {
        const RGB_COLOR_VALUE* colour =
            dynamic_cast<IRGBColor&>(*parameters->GetItem(id)->GetDatatype()).GetValue();
        EXPECT_EQ(colour->red, 0) << id;
        EXPECT_EQ(colour->green, 1) << id;
        EXPECT_EQ(colour->blue, 0) << id;
    }
    for (const char* id : {"ShowData001", "ShowData002"})
        EXPECT_TRUE(dynamic_cast<IBool&>(*parameters->GetItem(id)->GetDatatype()).GetValue()) << id;

    ASSERT_TRUE(display.SetInt("nInput", 2));
    EXPECT_EQ(InputIDs(display.Block()), (std::vector<std::string>{"InputData000", "InputData001"}));
    EXPECT_FALSE(parameters->Contains("ColorData002"));
    EXPECT_FALSE(parameters->Contains("ShowData002"));
    EXPECT_TRUE(parameters->Contains("ColorData001"));
    EXPECT_EQ(display.signatureChanges, 2);

    // The domain refuses fewer than one input.
    EXPECT_FALSE(display.SetInt("nInput", 0));
    EXPECT_EQ(display.GetInt("nInput"), 2);
    EXPECT_EQ(InputIDs(display.Block()).size(), 2u);
    EXPECT_EQ(display.messages, std::vector<std::string>{});
}

TEST(ScalarGraph, AValueIsDrawnAtItsHeightInTheRangeAndARangeChangedWhileRunningAppliesToTheNextDrawing)
{
    Graph graph;
    graph.Feed(0.5);
    const std::vector<std::uint8_t> before = graph.Paint();
    const std::vector<int> high = GreenRows(before, 320, 240, 300);
    ASSERT_FALSE(high.empty());
    // 0.5 in -1 .. 1: a quarter of the height from the top.
    EXPECT_NEAR(high.front(), 60, 4);
    ASSERT_TRUE(graph.display.SetDouble("min", 0.0));
    graph.Feed(0.5);
    const std::vector<int> middle = GreenRows(graph.Paint(), 320, 240, 300);
    ASSERT_FALSE(middle.empty());
    EXPECT_NEAR(middle.front(), 120, 4);
}

// A time window of more milliseconds than an int counts is the longest one
// (a day), never one wrapped below zero or past the buffer: the values are
// still drawn.
TEST(ScalarGraph, ATimeWindowPastTheMillisecondsAnIntCountsIsTheLongest)
{
    Graph graph;
    const TIME days = (TIME{1} << 31) * kMillisecond + 5 * kMillisecond;
    ASSERT_TRUE(graph.display.SetValue("durate", "time", nullptr,
                                       [&](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(days); }));
    graph.Feed(0.5);
    EXPECT_FALSE(GreenRows(graph.Paint(), 320, 240, 300).empty());
}

TEST(ScalarGraph, AnInputWithoutAKnownTimePushesNothingOfItsOwnNorOfTheInputsAfterIt)
{
    struct Case {
        const char* name;
        std::vector<bool> known;  // per input: a known presentation time
        bool drawn;
    } cases[] = {
        {"first unknown", {false, true}, false},
        {"both known", {true, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graph graph(2);
        ASSERT_TRUE(graph.display.SetBool("ShowData000", false));
        const Repaints repaints(graph.display.Block());
        for (int step = 0; step < 50; ++step) {
            for (std::size_t i = 0; i < graph.fed.size(); ++i) {
                IDatatype* input = graph.fed[i];
                Put(input, 0.5, c.known[i] ? step * 10 * kMillisecond : TIME_UNKNOWN);
                if (!c.known[i])
                    input->SetCreationTime(TIME_UNKNOWN);
            }
            EXPECT_TRUE(graph.display.Execute());
        }
        // Only the second input's line can be seen: at 0.5 when its values
        // were pushed.
        const std::vector<std::uint8_t> painted = graph.Paint();
        bool atHalf = false;
        for (int x = 0; x < 320; ++x)
            for (int y : GreenRows(painted, 320, 240, x))
                atHalf = atHalf || std::abs(y - 60) <= 4;
        EXPECT_EQ(atHalf, c.drawn);
        // A repaint asked for at each execution that pushed its values, none otherwise.
        EXPECT_EQ(repaints.count, c.drawn ? 50 : 0);
    }
}

TEST(ScalarGraph, ADisplaySmallerThanTheCanvasShowsTheWholeCanvasShrunk)
{
    Graph graph;
    graph.Feed(0.5);
    EXPECT_EQ(graph.display.Operations().GetDocumentSize().cx, 320);
    EXPECT_EQ(graph.display.Operations().GetDocumentSize().cy, 240);
    // The display area's size does not change the canvas.
    graph.display.Operations().OnOwnerDrawnAreaSize(160, 120);
    EXPECT_EQ(graph.display.Operations().GetDocumentSize().cx, 320);
    const std::vector<std::uint8_t> small = graph.Paint(160, 120);
    const std::vector<int> rows = GreenRows(small, 160, 120, 150);
    ASSERT_FALSE(rows.empty());
    EXPECT_NEAR(rows.front(), 30, 3);
}

}  // namespace scalar_graph_display_gdi_test
