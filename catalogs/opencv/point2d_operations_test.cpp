// Point2DOperation made by the kernel from the module: its pins for each
// kind, the switch that cannot go off, and the barycentre, bounding
// rectangle and hull area of point sets built by the test.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/opencv/testing/opencv_images.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes2D.h"

namespace point2d_operations_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kClass = "Point2DOperations";
constexpr const char* kInput = "input_labeled_set";
constexpr const char* kCOG = "outputCOG";
constexpr const char* kBR = "outputBR";
constexpr const char* kArea = "outputArea";

IObjectClass* ClassOf(IBlock* block, const char* output)
{
    return Pins(block).GetOutputs()->GetItem(output)->GetDatatypeClass();
}

TEST(Point2DOperations, ThePinsFollowTheTypeAndTheSwitches)
{
    DrivenBlock block(kClass);
    EXPECT_EQ(InputIDs(block.Block()), std::vector<std::string>{kInput});
    EXPECT_EQ(OutputIDs(block.Block()), std::vector<std::string>{kCOG});
    EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem(kCOG)->GetName(), "Baricenter");
    EXPECT_STREQ(ClassOf(block.Block(), kCOG)->GetID(), "point_2d_double");
    EXPECT_STREQ(Pins(block.Block()).GetInputs()->GetItem(kInput)->GetDatatypeClass()->GetID(),
                 "geometric_labelled_set_2d_double");

    ASSERT_TRUE(block.SetBool("Area", true));
    ASSERT_TRUE(block.SetInt("type", 1));
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{kCOG, kArea}));
    EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem(kCOG)->GetName(), "Barycenter");
    EXPECT_STREQ(ClassOf(block.Block(), kCOG)->GetID(), "point_2d_int");
    EXPECT_STREQ(ClassOf(block.Block(), kArea)->GetID(), "int");
    EXPECT_STREQ(Pins(block.Block()).GetInputs()->GetItem(kInput)->GetDatatypeClass()->GetID(),
                 "geometric_labelled_set_2d_int");
    EXPECT_GE(block.signatureChanges, 2);

    ASSERT_TRUE(block.SetBool("BR", true));
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{kCOG, kArea, kBR}));
    ASSERT_TRUE(block.SetBool("Baricenter", false));
    ASSERT_TRUE(block.SetBool("BR", false));
    EXPECT_EQ(OutputIDs(block.Block()), std::vector<std::string>{kArea});
    // The last switch on stays on, with its output.
    EXPECT_FALSE(block.SetBool("Area", false));
    EXPECT_EQ(OutputIDs(block.Block()), std::vector<std::string>{kArea});
    EXPECT_EQ(block.messages, std::vector<std::string>{"2: The block must have at least one output pin\n"});
}

TEST(Point2DOperations, TheBarycentreAloneCannotBeTurnedOff)
{
    DrivenBlock block(kClass);
    EXPECT_FALSE(block.SetBool("Baricenter", false));
    EXPECT_EQ(OutputIDs(block.Block()), std::vector<std::string>{kCOG});
    EXPECT_TRUE(Posted(block, 2, "The block must have at least one output pin\n"));
}

using Points = std::vector<std::pair<double, double>>;

// A block of the kind with every switch on, fed the points (as the kind's
// points) and, when given, items of another class; Execute's answer.
struct Measured {
    Measured(bool ints, const Points& points, const char* otherClass = nullptr) : block(kClass)
    {
        EXPECT_TRUE(block.SetInt("type", ints ? 1 : 0));
        EXPECT_TRUE(block.SetBool("BR", true));
        EXPECT_TRUE(block.SetBool("Area", true));
        auto& set = dynamic_cast<ILabelledSet&>(*block.Feed(
            kInput, ints ? "geometric_labelled_set_2d_int" : "geometric_labelled_set_2d_double", "base"));
        int label = 0;
        for (const auto& [x, y] : points) {
            Held<IDatatype> item(Services().CreateDatatype(
                "base", otherClass ? otherClass : (ints ? "point_2d_int" : "point_2d_double")));
            if (!otherClass) {
                if (ints)
                    dynamic_cast<IPoint2DInt&>(*item.get()).SetPoint(static_cast<std::int32_t>(x),
                                                                    static_cast<std::int32_t>(y));
                else
                    dynamic_cast<IPoint2DDouble&>(*item.get()).SetPoint(x, y);
            }
            const std::string name = "Label " + std::to_string(label++);
            Held<ILabelledSet::iterator_type> added(set.AddItem(name.c_str(), item.get()));
        }
        EXPECT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        executed = block.Execute();
    }
    DrivenBlock block;
    bool executed = false;
};

TEST(Point2DOperations, TheFeaturesOfPointSets)
{
    {
        Measured m(true, {{0, 0}, {1, 0}, {0, 1}});
        ASSERT_TRUE(m.executed);
        auto& cog = dynamic_cast<IPoint2DInt&>(*m.block.Output(kCOG));
        EXPECT_EQ(cog.GetX(), 0);
        EXPECT_EQ(cog.GetY(), 0);
        EXPECT_EQ(dynamic_cast<IInt&>(*m.block.Output(kArea)).GetValue(), 0);  // 1/2 truncated
        EXPECT_TRUE(m.block.Renewed(kCOG));
    }
    {
        Measured m(true, {{-5, -2}, {-1, -8}});
        const std::int32_t* r = dynamic_cast<IRoi2DInt&>(*m.block.Output(kBR)).GetValue();
        EXPECT_EQ(std::vector<std::int32_t>(r, r + 4), (std::vector<std::int32_t>{-5, -8, 4, 6}));
        EXPECT_EQ(dynamic_cast<IInt&>(*m.block.Output(kArea)).GetValue(), 0);
    }
    {
        Measured m(false, {{-5.5, -2.0}, {-1.0, -8.25}});
        const double* r = dynamic_cast<IRoi2DDouble&>(*m.block.Output(kBR)).GetValue();
        EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{-5.5, -8.25, 4.5, 6.25}));
    }
    const Points square = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    {
        Measured m(true, square);
        EXPECT_EQ(dynamic_cast<IInt&>(*m.block.Output(kArea)).GetValue(), 100);
        auto& cog = dynamic_cast<IPoint2DInt&>(*m.block.Output(kCOG));
        EXPECT_EQ(cog.GetX(), 15);
    }
    {
        Measured m(false, square);
        EXPECT_EQ(dynamic_cast<IDouble&>(*m.block.Output(kArea)).GetValue(), 100.0);
        EXPECT_EQ(dynamic_cast<IPoint2DDouble&>(*m.block.Output(kCOG)).GetY(), 15.0);
    }
    {
        Measured m(false, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
        EXPECT_EQ(dynamic_cast<IDouble&>(*m.block.Output(kArea)).GetValue(), 0.0);
    }
    {
        Measured m(false, {{0, 0}, {4, 0}, {0, 3}});
        EXPECT_EQ(dynamic_cast<IDouble&>(*m.block.Output(kArea)).GetValue(), 6.0);
    }
}

TEST(Point2DOperations, ASetWithoutPointsOfTheKindOutputsNothing)
{
    for (const char* other : {"rectangle_2d_int", "point_2d_double"}) {
        SCOPED_TRACE(other);
        Measured m(true, {{1, 2}, {3, 4}, {5, 1}}, other);
        EXPECT_TRUE(m.executed);
        EXPECT_FALSE(m.block.Renewed(kCOG));
        EXPECT_FALSE(m.block.Renewed(kBR));
        EXPECT_FALSE(m.block.Renewed(kArea));
    }
}

// 200 points, most of them repeated, inside a hull drawn by hand.
TEST(Point2DOperations, ADuplicateHeavySetHasTheAreaOfItsHull)
{
    const Points corners = {{0, 0}, {40, 0}, {50, 30}, {20, 45}, {-10, 25}};
    Points points;
    cv::RNG random(4);
    for (int i = 0; i < 200; ++i) {
        if (i % 40 < 5) {
            points.push_back(corners[static_cast<std::size_t>(i % 5)]);
        } else {
            // Inside: a mix of two corners and the centre of the hull.
            const auto& p = corners[static_cast<std::size_t>(random.uniform(0, 5))];
            points.push_back({(p.first + 20) / 2, (p.second + 20) / 2});
        }
    }
    // The hull by hand: the shoelace sum over the corners.
    double twice = 0.0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto& p = corners[i];
        const auto& q = corners[(i + 1) % corners.size()];
        twice += p.first * q.second - q.first * p.second;
    }
    for (const bool ints : {true, false}) {
        SCOPED_TRACE(ints);
        Measured m(ints, points);
        const double area = ints ? dynamic_cast<IInt&>(*m.block.Output(kArea)).GetValue()
                                 : dynamic_cast<IDouble&>(*m.block.Output(kArea)).GetValue();
        EXPECT_NEAR(area, std::abs(twice) / 2, ints ? 1.0 : 1e-6);
    }
}

// A stored bounding-rectangle output of another class is of no layout the
// block knows: it declares its signature afresh, the switches as stored.
TEST(Point2DOperations, AStoredRectangleOutputOfAnotherClassIsDeclaredAfresh)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add("base", kClass, "points");
    ASSERT_TRUE(SetBool(block, "BR", true));
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "points.qevx", [](std::string text) {
        const std::string stored = "class-id=\"roi2d_double\"";
        const std::size_t at = text.find(stored);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos)
            text.replace(at, stored.size(), "class-id=\"point_2d_double\"");
        return text;
    });
    IBlock* again = Labelled(*loaded.get(), "points");
    ASSERT_TRUE(again);
    EXPECT_EQ(OutputIDs(again), (std::vector<std::string>{kCOG, kBR}));
    EXPECT_STREQ(ClassOf(again, kBR)->GetID(), "roi2d_double");
}

}  // namespace point2d_operations_test
