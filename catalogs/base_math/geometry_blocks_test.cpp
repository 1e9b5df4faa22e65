// The 2D and 3D geometry blocks in the kernel library: their worked examples,
// the Domain switch of their pins (also while the patch runs), stored
// signatures with foreign pin types, and the sweep of the move-around-point
// block with steps that would never end it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "catalogs/base_math/math_test_matrices.h"
#include "common/files/test_folder.h"
#include "qev/IPatch.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IGeometric2D.h"
#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes2D.h"
#include "qev/IShapes3D.h"
#include "sdk/testing/catalog_kernel.h"

namespace geometry_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

template <class T>
T& As(IDatatype* datatype)
{
    return dynamic_cast<T&>(*datatype);
}
double DoubleOf(DrivenBlock& block, const char* id) { return As<IDouble>(block.Output(id)).GetValue(); }

std::string ClassOf(IBlock* block, bool input, const char* id)
{
    auto& pins = Pins(block);
    return input ? pins.GetInputs()->GetItem(id)->GetDatatypeClass()->GetID()
                 : pins.GetOutputs()->GetItem(id)->GetDatatypeClass()->GetID();
}
std::string DescriptionOf(IBlock* block, bool input, const char* id)
{
    auto& pins = Pins(block);
    return input ? pins.GetInputs()->GetItem(id)->GetDescription() : pins.GetOutputs()->GetItem(id)->GetDescription();
}

template <class T>
IPoint2D_T<T>& FeedPoint(DrivenBlock& block, const char* id, const char* classID, T x, T y)
{
    auto& point = As<IPoint2D_T<T>>(block.Feed(id, classID, "base"));
    point.SetXY(x, y);
    return point;
}
template <class T>
void FeedLine(DrivenBlock& block, const char* id, const char* classID, T x1, T y1, T x2, T y2)
{
    As<ILine2D_T<T>>(block.Feed(id, classID, "base")).SetLine(x1, y1, x2, y2);
}

// ---- Distance and area ---------------------------------------------------------------------

// A stored output that lost its in-place id is declared afresh, in place of
// its input again, for the in-place blocks of the catalog (the kernel's own
// are checked with the kernel's blocks).
TEST(StoredInPlaceBlocks, AnOutputThatLostItsInPlaceIdIsDeclaredAgain)
{
    const tqc::testing::TestFolder folder;
    const struct {
        const char *catalog, *classID, *output, *input;
    } blocks[] = {
        {"base", "AlfaFilter", "Output", "Input"},
        {"base", "RotateObject2D", "OutputObject", "InputObject"},
        {"base", "ScaleObject2D", "OutputObject", "InputObject"},
        {"base", "sort_doublematrix", "output", "input"},
        {"base", "sort_intmatrix", "output", "input"},
    };
    for (const auto& b : blocks)
        ExpectInPlaceIdRestored(b.catalog, b.classID, b.output, b.input, folder);
}

TEST(Distance2D, TheWorkedExamples)
{
    struct Case {
        double ax, ay, bx, by;
        int type;
        double distance, dx, dy;
    };
    const Case cases[] = {
        {4, 6, 1, 2, 0, 5, 3, 4}, {1, 2, 4, 6, 0, 5, -3, -4}, {1, 2, 4, 6, 1, 5, 3, 4}, {7, 7, 7, 7, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ax);
        DrivenBlock block("Distance");
        ASSERT_TRUE(block.SetInt("Type", c.type));
        FeedPoint(block, "Input X", "point_2d_double", c.ax, c.ay);
        FeedPoint(block, "Input Y", "point_2d_double", c.bx, c.by);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(DoubleOf(block, "Distance"), c.distance);
        EXPECT_EQ(DoubleOf(block, "X Distance"), c.dx);
        EXPECT_EQ(DoubleOf(block, "Y Distance"), c.dy);
        EXPECT_TRUE(block.Renewed("Y Distance"));
    }
}

TEST(Distance2D, IntegerPointsFailInitWithTheCastText)
{
    DrivenBlock block("Distance");
    FeedPoint(block, "Input X", "point_2d_int", 1, 2);
    FeedPoint(block, "Input Y", "point_2d_double", 1.0, 2.0);
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, ::testing::Contains("0: Invalid type cast.\n"));
}

TEST(Area2D, WidthTimesHeight)
{
    const double regions[][5] = {{10, 20, 3, 4, 12}, {10, 20, 0, 4, 0}, {0, 0, -2, 4, -8}};
    for (const auto& r : regions) {
        DrivenBlock block("Area");
        As<IRoi2DDouble>(block.Feed("Input", "roi2d_double", "base")).SetValue(r[0], r[1], r[2], r[3]);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(DoubleOf(block, "Output"), r[4]);
    }
}

// A stored block whose inputs carry a class the block does not take goes
// back to its default pins and parameters; classes it takes load unchanged.
TEST(StoredGeometry, ForeignInputClassesResetTheBlockAndAcceptedOnesLoadUnchanged)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* distance = patch.Add("base", "Distance", "distance");
    ASSERT_TRUE(SetInt(distance, "Type", 1));
    IBlock* pointLine = patch.Add("base", "PointToLineDistance2D", "point line");
    ASSERT_TRUE(SetInt(pointLine, "Domain", 0));
    IBlock* distance3D = patch.Add("base", "Distance3D", "distance 3D");
    ASSERT_TRUE(SetInt(distance3D, "Type", 1));

    Held<IPatch> kept = SavedAndLoaded(patch.Patch(), folder / "kept.qevx");
    EXPECT_EQ(ParameterInt(Labelled(*kept.get(), "distance"), "Type"), 1);
    IBlock* pointLineBack = Labelled(*kept.get(), "point line");
    EXPECT_EQ(ClassOf(pointLineBack, true, "Input_point"), "point_2d_int");
    EXPECT_EQ(ParameterInt(pointLineBack, "Domain"), 0);

    Held<IPatch> edited = SavedAndLoaded(patch.Patch(), folder / "edited.qevx", [](std::string document) {
        const auto replace = [&](const std::string& from, const std::string& to) {
            const std::size_t at = document.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos)
                document.replace(at, from.size(), to);
        };
        replace("class-id=\"point_2d_double\" description=\"A Point 2D Coordinates\"",
                "class-id=\"line_2d_double\" description=\"A Point 2D Coordinates\"");
        replace("class-id=\"base_geometric_point_3d_double\" description=\"B Point 3D Coordinates\"",
                "class-id=\"base_geometric_point_3d_int\" description=\"B Point 3D Coordinates\"");
        return document;
    });
    IBlock* reset = Labelled(*edited.get(), "distance");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(ClassOf(reset, true, "Input X"), "point_2d_double");
    EXPECT_EQ(ParameterInt(reset, "Type"), 0);
    IBlock* accepted = Labelled(*edited.get(), "distance 3D");
    EXPECT_EQ(ClassOf(accepted, true, "Input Y"), "base_geometric_point_3d_int");
    EXPECT_EQ(ParameterInt(accepted, "Type"), 1);
}

// ---- Angle and point-to-line distance in 2D ----------------------------------------------------

TEST(LineMeasures2D, TheWorkedExamples)
{
    const double quarter = std::numbers::pi / 2 * 180 / 3.14159265359;
    const double a170 = 170 * std::numbers::pi / 180;
    struct Case {
        const char* block;
        int domain;
        double line[4];
        double second[4];  // a line, or a point in the first two
        double expected;
    };
    const Case cases[] = {
        {"AngleBetweenLines-2D", 1, {0, 0, 1, 0}, {0, 0, 0, 1}, quarter},
        {"AngleBetweenLines-2D", 1, {0, 0, 0, 1}, {0, 0, 1, 0}, -quarter},
        {"AngleBetweenLines-2D", 1, {0, 0, std::cos(a170), std::sin(a170)}, {0, 0, std::cos(a170), -std::sin(a170)},
         -340 * std::numbers::pi / 3.14159265359},
        {"AngleBetweenLines-2D", 1, {3, 3, 3, 3}, {0, 0, 0, 1}, quarter},  // atan2(0, 0) = 0
        {"AngleBetweenLines-2D", 0, {0, 0, 2, 2}, {0, 0, -2, 2}, quarter},
        {"PointToLineDistance2D", 1, {0, 0, 10, 0}, {3, 4}, 4},
        {"PointToLineDistance2D", 1, {0, 0, 10, 0}, {30, -4}, 4},
        {"PointToLineDistance2D", 0, {0, 0, 10, 0}, {30, -4}, 4},
        {"PointToLineDistance2D", 1, {2, 2, 2, 2}, {3, 4}, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.block) + " " + std::to_string(c.expected));
        DrivenBlock block(c.block);
        const bool angle = std::string(c.block) == "AngleBetweenLines-2D";
        if (c.domain == 0) {
            ASSERT_TRUE(block.SetInt("Domain", 0));
            FeedLine<int>(block, "Input_line", "line_2d_int", c.line[0], c.line[1], c.line[2], c.line[3]);
            if (angle)
                FeedLine<int>(block, "Input_point", "line_2d_int", c.second[0], c.second[1], c.second[2],
                              c.second[3]);
            else
                FeedPoint<int>(block, "Input_point", "point_2d_int", c.second[0], c.second[1]);
        } else {
            FeedLine(block, "Input_line", "line_2d_double", c.line[0], c.line[1], c.line[2], c.line[3]);
            if (angle)
                FeedLine(block, "Input_point", "line_2d_double", c.second[0], c.second[1], c.second[2], c.second[3]);
            else
                FeedPoint(block, "Input_point", "point_2d_double", c.second[0], c.second[1]);
        }
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        const double result = DoubleOf(block, angle ? "AngleBetweenLines" : "PointToLineDistance");
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(result));
        else
            EXPECT_NEAR(result, c.expected, 1e-9);
        EXPECT_THAT(block.messages, IsEmpty());
    }
}

TEST(LineMeasures2D, DomainRetypesBothInputsWhichStillActivateTheBlock)
{
    DrivenBlock angle("AngleBetweenLines-2D");
    EXPECT_EQ(ClassOf(angle.Block(), true, "Input_point"), "line_2d_double");
    ASSERT_TRUE(angle.SetInt("Domain", 0));
    EXPECT_EQ(ClassOf(angle.Block(), true, "Input_line"), "line_2d_int");
    EXPECT_EQ(ClassOf(angle.Block(), true, "Input_point"), "line_2d_int");
    EXPECT_EQ(angle.signatureChanges, 1);
    auto* activation = angle.Operations().GetSchedulingInfo()->GetEventBasedActivationInfo();
    EXPECT_TRUE(activation->IsInputActivation("Input_line"));
    EXPECT_TRUE(activation->IsInputActivation("Input_point"));

    DrivenBlock distance("PointToLineDistance2D");
    ASSERT_TRUE(distance.SetInt("Domain", 0));
    EXPECT_EQ(ClassOf(distance.Block(), true, "Input_point"), "point_2d_int");
    EXPECT_EQ(DescriptionOf(distance.Block(), true, "Input_point"), "2D Point");
    ASSERT_TRUE(distance.SetInt("Domain", 1));
    EXPECT_EQ(ClassOf(distance.Block(), true, "Input_line"), "line_2d_double");
    EXPECT_EQ(distance.signatureChanges, 2);
}

// A Domain changed while the patch runs retypes the pins, and the block goes
// on computing with the objects that Init bound until the next Init.
TEST(LineMeasures2D, ADomainChangedWhileRunningKeepsThePathThatInitBound)
{
    DrivenBlock block("PointToLineDistance2D");
    FeedLine(block, "Input_line", "line_2d_double", 0.0, 0.0, 10.0, 0.0);
    FeedPoint(block, "Input_point", "point_2d_double", 3.0, 2.5);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.SetInt("Domain", 0));
    EXPECT_EQ(ClassOf(block.Block(), true, "Input_point"), "point_2d_int");
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(DoubleOf(block, "PointToLineDistance"), 2.5);
    block.Finish();
    FeedLine<int>(block, "Input_line", "line_2d_int", 0, 0, 10, 0);
    FeedPoint<int>(block, "Input_point", "point_2d_int", 3, -7);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(DoubleOf(block, "PointToLineDistance"), 7);
}

TEST(LineMeasures2D, AnInputOfTheOtherDomainFailsInit)
{
    DrivenBlock block("AngleBetweenLines-2D");
    FeedLine<int>(block, "Input_line", "line_2d_int", 0, 0, 1, 1);
    FeedLine(block, "Input_point", "line_2d_double", 0.0, 0.0, 1.0, 1.0);
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, ::testing::Contains("0: Invalid type cast.\n"));
}

// ---- Polyline appender ------------------------------------------------------------------------

std::vector<int> VerticesOf(IDatatype* polyline)
{
    auto& p = As<IPolyline2D_T<std::int32_t>>(polyline);
    std::vector<int> xy;
    for (std::int32_t i = 0; i < p.GetVertexCount(); ++i) {
        std::int32_t x = 0, y = 0;
        p.GetVertex(i, &x, &y);
        xy.push_back(x);
        xy.push_back(y);
    }
    return xy;
}

TEST(PolylineAppender, GrowsByOnePointPerActivationUntilResetOrARestart)
{
    DrivenBlock block("AddPointInPolyline");
    auto& point = FeedPoint<int>(block, "Input", "point_2d_int", 1, 2);
    EXPECT_TRUE(block.FireTrigger("Reset"));  // before Init: nothing
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(VerticesOf(block.Output("Output")), ElementsAre(1, 2));
    point.SetXY(3, 4);
    ASSERT_TRUE(block.Execute());
    point.SetXY(5, 6);
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(VerticesOf(block.Output("Output")), ElementsAre(1, 2, 3, 4, 5, 6));
    EXPECT_TRUE(block.Renewed("Output"));
    ASSERT_TRUE(block.FireTrigger("Reset"));
    ASSERT_TRUE(block.Execute());
    EXPECT_THAT(VerticesOf(block.Output("Output")), ElementsAre(5, 6));
    block.Finish();
    EXPECT_TRUE(block.FireTrigger("Reset"));  // after Done: nothing
    EXPECT_THAT(VerticesOf(block.Output("Output")), ElementsAre(5, 6));
    ASSERT_TRUE(block.Start());
    EXPECT_THAT(VerticesOf(block.Output("Output")), IsEmpty());
}

TEST(PolylineAppender, TheTypeRetypesThePinsAtDesignTimeOnly)
{
    DrivenBlock block("AddPointInPolyline");
    EXPECT_EQ(DescriptionOf(block.Block(), true, "Input"), "Point to be added in the polyline");
    ASSERT_TRUE(block.SetInt("Type", 3));
    EXPECT_EQ(ClassOf(block.Block(), true, "Input"), "graphic_point_2d_double");
    EXPECT_EQ(DescriptionOf(block.Block(), true, "Input"), "Double Graphic Point");
    EXPECT_EQ(ClassOf(block.Block(), false, "Output"), "graphic_polyline_2d_double");
    EXPECT_EQ(DescriptionOf(block.Block(), false, "Output"), "Double Graphic Polyline");
    EXPECT_EQ(block.signatureChanges, 1);
    ASSERT_TRUE(block.SetInt("Type", 2));
    auto& point = FeedPoint<int>(block, "Input", "graphic_point_2d_int", 7, 8);
    auto& stroke = As<IStrokeProperties>(&point);
    stroke.SetRed(0.25);
    stroke.SetThickness(3);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    stroke.SetRed(0.75);
    stroke.SetBlue(0.5);
    ASSERT_TRUE(block.Execute());
    auto& line = As<IStrokeProperties>(block.Output("Output"));
    EXPECT_EQ(line.GetRed(), 0.75);
    EXPECT_EQ(line.GetBlue(), 0.5);
    EXPECT_EQ(line.GetThickness(), 3);
    EXPECT_THAT(VerticesOf(block.Output("Output")), ElementsAre(7, 8, 7, 8));
}

// ---- Move around point ---------------------------------------------------------------------

double RadiansOf(double degrees) { return degrees / 360 * 2 * 3.14; }

bool SetPoints(DrivenBlock& block, int rows, const std::vector<double>& items)
{
    const int columns = rows ? static_cast<int>(items.size()) / rows : 0;
    return block.SetValue("matrix", "double-matrix", MatrixInitInfo("double-matrix", rows, columns).get(),
                          [&](IDatatype* m) {
                              if (!items.empty())
                                  Fill(m, items);
                          });
}

TEST(MoveAroundPoint, TheOutputGoesOppositeTheCandidateFarthestFromThePoints)
{
    DrivenBlock block("movearoundpoint");
    ASSERT_TRUE(SetPoints(block, 2, {1, 0}));  // one point at (1, 0)
    ASSERT_TRUE(block.SetDouble("angle", 180));
    ASSERT_TRUE(block.SetDouble("range", 90));
    FeedPoint(block, "input_point", "point_2d_double", 0.0, 0.0);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    auto& out = As<IPoint2DDouble>(block.Output("output_point"));
    // The farthest candidate lies near pi, so the output lies near (r, 0).
    EXPECT_NEAR(out.GetX(), 0.1, 1e-5);
    EXPECT_NEAR(out.GetY(), 0.0, 1e-3);
    EXPECT_NEAR(std::hypot(out.GetX(), out.GetY()), 0.1, 1e-15);
    EXPECT_TRUE(block.Renewed("output_point"));
}

// Defaults: the sweep runs over "range" degrees about "angle" (45 +- 10, with
// 3.14 for pi) by half degrees; the output lies opposite the winner.
TEST(MoveAroundPoint, TheDefaultsSweepTwentyDegreesAboutFortyFive)
{
    DrivenBlock block("movearoundpoint");
    FeedPoint(block, "input_point", "point_2d_double", 0.2, 0.3);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    auto& out = As<IPoint2DDouble>(block.Output("output_point"));
    const double chosen = std::atan2(0.3 - out.GetY(), 0.2 - out.GetX());
    const double halfWindow = 20.0 / 360 * 3.14;
    const double halfStep = 1.0 / 360 * 3.14;
    EXPECT_GE(chosen, RadiansOf(45) - halfWindow - 1e-12);
    EXPECT_LT(chosen, RadiansOf(45) + halfWindow);
    // The candidates lie on the grid of half degrees from the window's start.
    const double steps = (chosen - (RadiansOf(45) - halfWindow)) / halfStep;
    EXPECT_NEAR(steps, std::round(steps), 1e-6);
    EXPECT_NEAR(std::hypot(out.GetX() - 0.2, out.GetY() - 0.3), 0.1, 1e-15);
}

TEST(MoveAroundPoint, WithoutAWinnerTheOutputGoesOppositeTheKeptAngle)
{
    struct Case {
        const char* what;
        double range;
        int rows;
        std::vector<double> points;
    };
    const Case cases[] = {{"empty window", 0, 2, {0, 0.5, 0, 0.5}},
                          {"negative window", -10, 2, {0, 0.5, 0, 0.5}},
                          {"no columns", 20, 2, {}},
                          {"one row only", 20, 1, {3, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrivenBlock block("movearoundpoint");
        ASSERT_TRUE(block.SetDouble("angle", 90));
        ASSERT_TRUE(block.SetDouble("range", c.range));
        ASSERT_TRUE(SetPoints(block, c.rows, c.points));
        FeedPoint(block, "input_point", "point_2d_double", 1.0, 1.0);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        auto& out = As<IPoint2DDouble>(block.Output("output_point"));
        EXPECT_DOUBLE_EQ(out.GetX(), 1 - std::cos(RadiansOf(90)) * 0.1);
        EXPECT_DOUBLE_EQ(out.GetY(), 1 - std::sin(RadiansOf(90)) * 0.1);
    }
}

TEST(MoveAroundPoint, ResetCentresTheNextSweepOnTheAngleParameter)
{
    DrivenBlock block("movearoundpoint");
    ASSERT_TRUE(block.SetDouble("range", 0));
    FeedPoint(block, "input_point", "point_2d_double", 0.0, 0.0);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.SetDouble("angle", 0));  // no effect before reset
    ASSERT_TRUE(block.Execute());
    auto& out = As<IPoint2DDouble>(block.Output("output_point"));
    EXPECT_DOUBLE_EQ(out.GetX(), -std::cos(RadiansOf(45)) * 0.1);
    ASSERT_TRUE(block.SetDouble("range", 20));
    ASSERT_TRUE(block.FireTrigger("reset"));
    ASSERT_TRUE(block.Execute());
    // Swept about 0 now: the output lies on the left half of the circle.
    EXPECT_LT(out.GetX(), -0.09);
}

// A step of 0 or less is refused; one too small to move the direction, or
// one that would need billions of candidates, ends the sweep.
TEST(MoveAroundPoint, TheSweepAlwaysEnds)
{
    DrivenBlock block("movearoundpoint");
    EXPECT_FALSE(block.SetDouble("step", 0));
    EXPECT_FALSE(block.SetDouble("step", -1));
    FeedPoint(block, "input_point", "point_2d_double", 0.25, 0.25);
    ASSERT_TRUE(block.Start());
    for (double step : {1e-15, 1e-9}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(block.SetDouble("step", step));
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(block.Execute());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        auto& out = As<IPoint2DDouble>(block.Output("output_point"));
        EXPECT_NEAR(std::hypot(out.GetX() - 0.25, out.GetY() - 0.25), 0.1, 1e-12);
    }
}

// ---- 2D transformations ---------------------------------------------------------------------

TEST(Transform2D, TheWorkedExamples)
{
    struct Case {
        const char* block;
        const char* p1;
        double v1;
        const char* p2;
        double v2;
        bool compute;
        double x, y;      // the point fed
        double ex, ey;    // its vertices after one activation
        double matrix[6];  // the transformation it then carries
    };
    const Case cases[] = {
        {"ScaleObject2D", "ScalingFactorX", 2, "ScalingFactorY", 3, true, 1, 1, 2, 3, {1, 0, 0, 1, 0, 0}},
        {"TranslateObject2D", nullptr, 0, nullptr, 0, true, 0, 0, 1, 1, {1, 0, 0, 1, 0, 0}},
        {"TranslateObject2D", nullptr, 0, nullptr, 0, false, 0, 0, 0, 0, {1, 0, 0, 1, 1, 1}},
        {"RotateObject2D", nullptr, 0, nullptr, 0, false, 2, 5, 2, 5, {1, 0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.block) + (c.compute ? " compute" : ""));
        DrivenBlock block(c.block);
        if (c.p1) {
            ASSERT_TRUE(block.SetDouble(c.p1, c.v1));
            ASSERT_TRUE(block.SetDouble(c.p2, c.v2));
        }
        ASSERT_TRUE(block.SetBool("Compute", c.compute));
        auto& point = FeedPoint(block, "InputObject", "point_2d_double", c.x, c.y);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.Output("OutputObject"), &point);
        EXPECT_EQ(point.GetX(), c.ex);
        EXPECT_EQ(point.GetY(), c.ey);
        double matrix[6];
        As<ITransformations2D>(&point).GetTransformationMatrix(matrix);
        EXPECT_THAT(matrix, ::testing::ElementsAreArray(c.matrix));
        EXPECT_TRUE(block.Renewed("OutputObject"));
    }
}

// The apply operation of a later block also applies what earlier ones left
// on the object; a parameter change runs the block again on the same object.
TEST(Transform2D, ComposedTransformationsAndRunsOnParameterChanges)
{
    DrivenBlock translate("TranslateObject2D");
    ASSERT_TRUE(translate.SetBool("Compute", true));
    auto& point = FeedPoint(translate, "InputObject", "point_2d_double", 1.0, 0.0);
    As<ITransformations2D>(&point).Rotate(std::numbers::pi / 2);  // left by a Rotate block without Compute
    ASSERT_TRUE(translate.Start());
    ASSERT_TRUE(translate.Execute());
    EXPECT_NEAR(point.GetX(), 1.0, 1e-12);
    EXPECT_NEAR(point.GetY(), 2.0, 1e-12);

    DrivenBlock rotate("RotateObject2D");
    auto& object = FeedPoint(rotate, "InputObject", "point_2d_double", 1.0, 0.0);
    ASSERT_TRUE(rotate.SetDouble("RotationAngle", 0.25));
    ASSERT_TRUE(rotate.Start());
    ASSERT_TRUE(rotate.Execute());
    ASSERT_TRUE(rotate.SetDouble("RotationAngle", 0.5));
    ASSERT_TRUE(rotate.Execute());
    double m[6];
    As<ITransformations2D>(&object).GetTransformationMatrix(m);
    EXPECT_NEAR(std::atan2(m[1], m[0]), 0.75, 1e-12);
    EXPECT_EQ(object.GetX(), 1.0);
}

TEST(Transform2D, AnObjectWithoutTheTransformationsFailsInit)
{
    DrivenBlock block("ScaleObject2D");
    EXPECT_FALSE(block.SetDouble("ScalingFactorX", 0));
    block.Feed("InputObject", "double");
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, ::testing::Contains("0: Invalid type cast.\n"));
}

// ---- 3D distance, angle, point to line ---------------------------------------------------------

template <class T>
void FeedLine3D(DrivenBlock& block, const char* id, const char* classID, std::vector<T> e)
{
    As<IGeometricLine3D_T<T>>(block.Feed(id, classID, "base")).SetLine(e[0], e[1], e[2], e[3], e[4], e[5]);
}
template <class T>
IGeometricPoint3D_T<T>& FeedPoint3D(DrivenBlock& block, const char* id, const char* classID, T x, T y, T z)
{
    auto& point = As<IGeometricPoint3D_T<T>>(block.Feed(id, classID, "base"));
    point.SetPoint(x, y, z);
    return point;
}

TEST(Distance3D, TheWorkedExamples)
{
    struct Case {
        double a[3], b[3];
        int type;
        double expected[4];
    };
    const Case cases[] = {{{1, 2, 3}, {4, 6, 3}, 0, {5, -3, -4, 0}},
                          {{1, 2, 3}, {4, 6, 3}, 1, {5, 3, 4, 0}},
                          {{4, 6, 3}, {1, 2, 3}, 0, {5, 3, 4, 0}},
                          {{2, 2, 2}, {2, 2, 2}, 0, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        DrivenBlock block("Distance3D");
        ASSERT_TRUE(block.SetInt("Type", c.type));
        FeedPoint3D(block, "Input X", "base_geometric_point_3d_double", c.a[0], c.a[1], c.a[2]);
        FeedPoint3D(block, "Input Y", "base_geometric_point_3d_double", c.b[0], c.b[1], c.b[2]);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(DoubleOf(block, "Distance"), c.expected[0]);
        EXPECT_EQ(DoubleOf(block, "X Distance"), c.expected[1]);
        EXPECT_EQ(DoubleOf(block, "Y Distance"), c.expected[2]);
        EXPECT_EQ(DoubleOf(block, "Z Distance"), c.expected[3]);
    }
    DrivenBlock block("Distance3D");
    FeedPoint3D(block, "Input X", "base_geometric_point_3d_int", 1, 2, 3);
    FeedPoint3D(block, "Input Y", "base_geometric_point_3d_double", 1.0, 2.0, 3.0);
    EXPECT_FALSE(block.Start());
    EXPECT_THAT(block.messages, ::testing::Contains("0: Invalid type cast.\n"));
}

TEST(AngleBetweenLines3D, TheWorkedExamples)
{
    const double toDegrees = 180 / 3.14159265359;
    struct Case {
        const char* what;
        std::vector<double> a, b;
        double angle;
        double axis[3];
    };
    const Case cases[] = {
        {"same direction", {0, 0, 0, 2, 0, 0}, {1, 1, 1, 5, 1, 1}, 0, {0, 0, 1}},
        {"perpendicular", {0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 3, 0}, std::numbers::pi / 2 * toDegrees, {0, 0, 1}},
        {"points exchanged", {0, 0, 0, 1, 0, 0}, {0, 3, 0, 0, 0, 0}, std::numbers::pi / 2 * toDegrees, {0, 0, -1}},
        // Opposite: the first direction turned by 0.5 about Y, crossed with the second.
        {"opposite", {0, 0, 0, 1, 0, 0}, {0, 0, 0, -1, 0, 0}, std::numbers::pi * toDegrees, {0, std::sin(0.5), 0}},
        {"opposite along Y", {0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, -1, 0}, std::numbers::pi * toDegrees, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrivenBlock block("AngleBetweenLines");
        FeedLine3D(block, "Input_line", "base_geometric_line_3d_double", c.a);
        FeedLine3D(block, "Input_point", "base_geometric_line_3d_double", c.b);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_NEAR(DoubleOf(block, "AngleBetweenLines"), c.angle, 1e-9);
        auto& axis = As<IVector3DDouble>(block.Output("Axis"));
        EXPECT_NEAR(axis.GetX(), c.axis[0], 1e-12);
        EXPECT_NEAR(axis.GetY(), c.axis[1], 1e-12);
        EXPECT_NEAR(axis.GetZ(), c.axis[2], 1e-12);
        EXPECT_TRUE(block.Renewed("Axis"));
    }
}

TEST(PointToLineDistance3D, TheWorkedExamplesInBothDomains)
{
    {
        DrivenBlock block("PointToLineDistance");
        FeedLine3D<double>(block, "Input_line", "base_geometric_line_3d_double", {0, 0, 0, 2, 0, 0});
        auto& p = FeedPoint3D(block, "Input_point", "base_geometric_point_3d_double", 5.0, 3.0, 4.0);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(DoubleOf(block, "PointToLineDistance"), 5);
        p.SetPoint(-7, 0, 0);
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(DoubleOf(block, "PointToLineDistance"), 0);
    }
    DrivenBlock block("PointToLineDistance");
    ASSERT_TRUE(block.SetInt("Domain", 0));
    EXPECT_EQ(ClassOf(block.Block(), true, "Input_line"), "base_geometric_line_3d_int");
    EXPECT_EQ(DescriptionOf(block.Block(), true, "Input_line"), "Line 3D");
    EXPECT_EQ(ClassOf(block.Block(), true, "Input_point"), "base_geometric_point_3d_int");
    EXPECT_TRUE(block.Operations().GetSchedulingInfo()->GetEventBasedActivationInfo()->IsInputActivation("Input_point"));
    FeedLine3D<int>(block, "Input_line", "base_geometric_line_3d_int", {1, 1, 1, 1, 1, 1});
    FeedPoint3D<int>(block, "Input_point", "base_geometric_point_3d_int", 0, 0, 0);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(std::isnan(DoubleOf(block, "PointToLineDistance")));
}

// ---- Ellipsoid fit ----------------------------------------------------------------------------

ILabelledSet& FeedSet(DrivenBlock& block, const std::vector<std::array<double, 3>>& points)
{
    auto& set = As<ILabelledSet>(block.Feed("input", "base_geometric_labelled_set_3d_double", "base"));
    int label = 0;
    for (const auto& p : points) {
        Held<IDatatype> point(Services().CreateDatatype("base", "base_geometric_point_3d_double"));
        As<IGeometricPoint3DDouble>(point.get()).SetPoint(p[0], p[1], p[2]);
        Held<ILabelledSet::iterator_type> added(set.AddItem(("p" + std::to_string(label++)).c_str(), point.get()));
    }
    return set;
}

TEST(Ellipsoid3D, TheCubeGivesTheSphereThroughItsCornersAndOtherItemsAreSkipped)
{
    DrivenBlock block("ellipsoid_3d");
    std::vector<std::array<double, 3>> corners;
    for (double x : {-1, 1})
        for (double y : {-1, 1})
            for (double z : {-1, 1})
                corners.push_back({x, y, z});
    ILabelledSet& set = FeedSet(block, corners);
    Held<IDatatype> line(Services().CreateDatatype("base", "base_geometric_line_3d_double"));
    As<IGeometricLine3DDouble>(line.get()).SetLine(50, 50, 50, 60, 60, 60);
    Held<ILabelledSet::iterator_type> added(set.AddItem("zz", line.get()));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    auto& e = As<IGeometricEllipse3DDouble>(block.Output("output"));
    EXPECT_NEAR(e.GetX(), 0, 1e-12);
    EXPECT_NEAR(e.GetRadiusX(), std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(e.GetRadiusY(), std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(e.GetRadiusZ(), std::sqrt(3.0), 1e-12);
    EXPECT_TRUE(block.Renewed("output"));
}

TEST(Ellipsoid3D, AnEmptySetOrAFlatOneFailsTheActivationAndKeepsTheOutput)
{
    DrivenBlock block("ellipsoid_3d");
    ILabelledSet& set = FeedSet(block, {});
    ASSERT_TRUE(block.Start());
    EXPECT_FALSE(block.Execute());
    EXPECT_FALSE(block.Renewed("output"));
    for (int k = 0; k < 6; ++k) {
        Held<IDatatype> point(Services().CreateDatatype("base", "base_geometric_point_3d_double"));
        As<IGeometricPoint3DDouble>(point.get()).SetPoint(k, k * k, 0);
        Held<ILabelledSet::iterator_type> added(set.AddItem(("q" + std::to_string(k)).c_str(), point.get()));
    }
    EXPECT_FALSE(block.Execute());
    EXPECT_FALSE(block.Renewed("output"));
    EXPECT_THAT(block.messages, ::testing::Contains(::testing::HasSubstr("singular")));
}

}  // namespace geometry_blocks_test
