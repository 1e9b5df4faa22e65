// ImageScalarGraph made by class id and driven through its hooks: samples
// with presentation times, frames that bring the histories up to their time,
// the strips of several inputs, and its parameters' changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/patch/scheduling_info_impl.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace scalar_graph_test {

using namespace Qev;
using namespace Qev::testing;

constexpr TIME kMs = 10000;

void SetRunState(DrivenBlock& block, bool running)
{
    dynamic_cast<CBlockSchedulingInfoImpl&>(*dynamic_cast<IBlockOperations&>(*block.Block()).GetSchedulingInfo())
        .SetRunState(running ? 2 : 0);
}

IImage& AsImage(IDatatype* datatype) { return dynamic_cast<IImage&>(*datatype); }

struct Graph {
    explicit Graph(int inputs = 1)
    {
        if (inputs != 1) {
            EXPECT_TRUE(block.SetInt("nInput", inputs));
        }
        for (int i = 0; i < inputs; ++i)
            data.push_back(block.Feed(("InputData0" + std::to_string(i)).c_str(), "double"));
    }
    // The background, all grey 40 (alpha 40 too), at that presentation time.
    void Frame(std::int32_t colorModel, int width, int height, TIME at)
    {
        auto info = CreateDatatypeInitInfoAs<IImageInitInfo>(&Services(), "base", "image");
        info->SetColorModel(colorModel);
        info->SetPixelModel(PIXEL_MODEL_8U);
        info->SetWidth(width);
        info->SetHeight(height);
        IImage& picture = AsImage(image);
        picture.Done();
        picture.Init(info.get());
        auto* bytes = static_cast<std::uint8_t*>(picture.GetBuffer());
        std::fill(bytes, bytes + std::size_t(picture.GetStep()) * height, std::uint8_t(40));
        image->SetPresentationTime(at);
        Renew(image);
    }
    void Sample(int input, double value, TIME at)
    {
        dynamic_cast<IDouble&>(*data[std::size_t(input)]).SetValue(value);
        data[std::size_t(input)]->SetPresentationTime(at);
        Renew(data[std::size_t(input)]);
    }
    DrivenBlock block{"DrawGraph"};
    IDatatype* image = block.Feed("InputImage", "image", "base");
    std::vector<IDatatype*> data;
};

bool Green(IImage& image, int x, int y)
{
    const auto* p = static_cast<const std::uint8_t*>(image.GetBuffer()) + y * image.GetStep() + x * 4;
    return p[0] == 0 && p[1] == 255 && p[2] == 0;
}
int Byte(IImage& image, int x, int y, int c, int size)
{
    return static_cast<const std::uint8_t*>(image.GetBuffer())[y * image.GetStep() + x * size + c];
}

TEST(ScalarGraph, AConstantInputIsAHorizontalLine)
{
    Graph graph;
    graph.Frame(COLOR_MODEL_BGRA, 320, 120, 0);
    graph.Sample(0, 0.5, 0);
    ASSERT_TRUE(graph.block.Start());
    graph.block.Renewed("OutputImage");  // as Init made it
    for (TIME t = 0; t <= 5000; t += 100) {
        graph.Sample(0, 0.5, t * kMs);
        ASSERT_TRUE(graph.block.Execute());
    }
    EXPECT_FALSE(graph.block.Renewed("OutputImage"));
    graph.Frame(COLOR_MODEL_BGRA, 320, 120, 5000 * kMs);
    ASSERT_TRUE(graph.block.Execute());
    EXPECT_TRUE(graph.block.Renewed("OutputImage"));
    IImage& out = AsImage(graph.block.Output("OutputImage"));
    // 5000 / 320 ms a column; the row h - trunc(0.75 (h - 2)) - 1 = 31. (The
    // first column, the one of time 0, runs up from the records' 0 to 0.5.)
    int line = 0;
    for (int x = 1; x < 320; ++x) {
        line += Green(out, x, 31);
        EXPECT_FALSE(Green(out, x, 30) || Green(out, x, 32)) << x;
    }
    EXPECT_EQ(line, 319);
    // The strip is black around the trace.
    EXPECT_EQ(Byte(out, 10, 60, 2, 4), 0);
    // A sample without a new frame only goes into the history.
    graph.Sample(0, -1.0, 5100 * kMs);
    ASSERT_TRUE(graph.block.Execute());
    EXPECT_FALSE(graph.block.Renewed("OutputImage"));
}

TEST(ScalarGraph, EachInputHasItsStripAndTheRestKeepsTheBackground)
{
    {
        Graph graph(2);
        graph.Frame(COLOR_MODEL_BGR, 100, 240, 0);
        ASSERT_TRUE(graph.block.Start());
        for (TIME t = 0; t <= 5000; t += 50) {
            graph.Sample(0, 1.0, t * kMs);
            graph.Sample(1, -1.0, t * kMs);
            ASSERT_TRUE(graph.block.Execute());
        }
        graph.Frame(COLOR_MODEL_BGR, 100, 240, 5000 * kMs);
        ASSERT_TRUE(graph.block.Execute());
        IImage& out = AsImage(graph.block.Output("OutputImage"));
        ASSERT_EQ(out.GetColorModel(), COLOR_MODEL_BGR);
        // Strips of 120 rows: 1.0 at the first's row 1, -1.0 at the second's bottom row.
        EXPECT_EQ(Byte(out, 50, 1, 1, 3), 255);
        EXPECT_EQ(Byte(out, 50, 1, 2, 3), 0);
        EXPECT_EQ(Byte(out, 50, 239, 1, 3), 255);
        EXPECT_EQ(Byte(out, 50, 121, 1, 3), 0);
    }
    Graph graph(3);
    graph.Frame(COLOR_MODEL_BGRA, 50, 100, 0);
    ASSERT_TRUE(graph.block.Start());
    graph.Frame(COLOR_MODEL_BGRA, 50, 100, 1000 * kMs);
    ASSERT_TRUE(graph.block.Execute());
    IImage& out = AsImage(graph.block.Output("OutputImage"));
    // Three strips of 33 rows: row 99 keeps the background.
    EXPECT_EQ(Byte(out, 10, 99, 2, 4), 40);
    EXPECT_EQ(Byte(out, 10, 98, 2, 4), 0);
}

TEST(ScalarGraph, TheRangeChangesWhileRunningAndMayBeGivenReversed)
{
    Graph graph;
    ASSERT_TRUE(graph.block.SetDouble("Min", 2.0));
    ASSERT_TRUE(graph.block.SetDouble("Max", 0.0));
    graph.Frame(COLOR_MODEL_BGRA, 100, 42, 0);
    ASSERT_TRUE(graph.block.Start());
    for (TIME t = 0; t <= 5000; t += 50) {
        graph.Sample(0, 1.5, t * kMs);
        ASSERT_TRUE(graph.block.Execute());
    }
    graph.Frame(COLOR_MODEL_BGRA, 100, 42, 5000 * kMs);
    ASSERT_TRUE(graph.block.Execute());
    // 1.5 in [0, 2] on 42 rows: 42 - trunc(0.75 x 40) - 1 = 11.
    EXPECT_TRUE(Green(AsImage(graph.block.Output("OutputImage")), 80, 11));
    SetRunState(graph.block, true);
    ASSERT_TRUE(graph.block.SetDouble("Min", 3.0));
    graph.Frame(COLOR_MODEL_BGRA, 100, 42, 5050 * kMs);
    ASSERT_TRUE(graph.block.Execute());
    // In [0, 3]: 42 - trunc(0.5 x 40) - 1 = 21.
    EXPECT_TRUE(Green(AsImage(graph.block.Output("OutputImage")), 80, 21));
}

TEST(ScalarGraph, TheInputsFollowTheirNumberAndTheDurationIsAtLeastAMillisecond)
{
    DrivenBlock block("DrawGraph");
    auto* inputs = Pins(block.Block()).GetInputs();
    ASSERT_TRUE(block.SetInt("nInput", 3));
    ASSERT_EQ(inputs->GetCount(), 4);
    EXPECT_STREQ(inputs->GetAt(3)->GetID(), "InputData02");
    EXPECT_STREQ(inputs->GetAt(3)->GetName(), "Input 3");
    EXPECT_EQ(block.signatureChanges, 1);
    ASSERT_TRUE(block.SetInt("nInput", 1));
    EXPECT_EQ(inputs->GetCount(), 2);
    EXPECT_EQ(block.signatureChanges, 2);

    Graph graph;
    ASSERT_TRUE(graph.block.SetValue("Durate", "time", nullptr,
                                     [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(9999); }));
    graph.Frame(COLOR_MODEL_BGRA, 10, 10, 0);
    EXPECT_FALSE(graph.block.Start());
    ASSERT_FALSE(graph.block.messages.empty());
    EXPECT_NE(graph.block.messages.front().find("at least 1 ms"), std::string::npos);
}

}  // namespace scalar_graph_test
