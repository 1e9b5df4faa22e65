// The labelled-set blocks in the kernel library: a set of one shape of each
// kind appended to the space flowing through, points as axes, boxes as their
// twelve edges, the kinds made invisible by their alpha, the int block's
// truncated axis length, the inputs the count declares, and an input that
// gives no labelled set left out while the others are drawn.
#include <gtest/gtest.h>

#include <regex>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "common/files/test_folder.h"
#include "catalogs/gesture/datatypes/trajectory_datatype_interfaces.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace space_add_labelled_set_test {

using namespace Qev;
using namespace Qev::testing;

template <class I>
Held<I> Shape(const char* classID, const char* catalogID = "base")
{
    return Held<I>(dynamic_cast<I*>(Services().CreateDatatype(catalogID, classID)));
}

// The item stored under the label (the iterator AddItem makes, of no
// reference yet, held and let go).
void Add(ILabelledSet& set, const char* label, IDatatype* item)
{
    const Held<ILabelledSet::iterator_type> inserted(set.AddItem(label, item));
}

// The object at a position of the space (the reference GetObject gives
// released: the space keeps its own).
IObj3D* At(ISpace3D& space, std::int32_t index)
{
    IObj3D* object = space.GetObject(index);
    if (object)
        object->Release();
    return object;
}

// A labelled set on the input.
ILabelledSet& FeedSet(DrivenBlock& block, const char* inputID, bool integers = false)
{
    return dynamic_cast<ILabelledSet&>(*block.Feed(
        inputID, integers ? "base_geometric_labelled_set_3d_int" : "base_geometric_labelled_set_3d_double", "base"));
}
ISpace3D& FeedSpace(DrivenBlock& block)
{
    return dynamic_cast<ISpace3D&>(*block.Feed("InputSpace", "3D_space", "3D"));
}

void AddPoint(ILabelledSet& set, const char* label, double x, double y, double z)
{
    auto point = Shape<IGeometricPoint3DDouble>("base_geometric_point_3d_double");
    point->SetPoint(x, y, z);
    Add(set, label, point.get());
}

// One shape of each kind: a point, an ellipse, a triangle, a line, a
// trajectory of three points and a box.
void AddOneOfEach(ILabelledSet& set)
{
    AddPoint(set, "a point", 1, 2, 3);
    auto ellipse = Shape<IGeometricEllipse3DDouble>("base_geometric_ellipse_3d_double");
    ellipse->SetEllipse(0, 1, 0, 2, 3, 4);
    dynamic_cast<I3DRotate&>(*ellipse.get()).SetAngleZ(0.5);
    Add(set, "b ellipse", ellipse.get());
    auto triangle = Shape<IGeometricTriangle3DDouble>("base_geometric_triangle_3d_double");
    triangle->SetTriangle(0, 0, 0, 1, 0, 0, 0, 1, 0);
    Add(set, "c triangle", triangle.get());
    auto line = Shape<IGeometricLine3DDouble>("base_geometric_line_3d_double");
    line->SetLine(-1, -1, -1, 1, 1, 1);
    Add(set, "d line", line.get());
    auto trajectory = Shape<IDoubleGeometricTrajectory3D>("DoubleGeometricTrajectory3D", "QevGP");
    const Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("QevGP", "DoubleGeometricTrajectory3D"));
    trajectory->Init(info.get());
    for (double x : {0.0, 1.0, 2.0}) {
        auto point = Shape<IGeometricPoint3DDouble>("base_geometric_point_3d_double");
        point->SetPoint(x, x * x, 0);
        trajectory->AddPoint(point.get());
    }
    Add(set, "e trajectory", trajectory.get());
    auto box = Shape<IGeometricRectangle3DDouble>("base_geometric_rectangle_3d_double");
    box->SetRectangle(0, 0, 0, 2, 2, 2);
    Add(set, "f box", box.get());
}

std::vector<float> Vertex(IObj3D* object, std::int32_t index)
{
    const SObjVector& v = object->GetVertices()[index];
    return {float(v.x), float(v.y), float(v.z)};
}

TEST(SpaceAddLabelledSet, OneShapeOfEachKindIsAppendedToTheSpace)
{
    DrivenBlock block("SpaceAddLabelledSetDouble", "3D");
    ISpace3D& space = FeedSpace(block);
    AddOneOfEach(FeedSet(block, "input_labeled_set_3d"));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute()) << ::testing::PrintToString(block.messages);
    EXPECT_EQ(block.Output("OutputSpace"), &space);
    ASSERT_EQ(space.GetObjectCount(), 6);
    // The sphere of the point, red at alpha 0.8.
    IObj3D* sphere = At(space, 0);
    ASSERT_EQ(sphere->GetSphereCount(), 1);
    EXPECT_EQ(Vertex(sphere, 0), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(sphere->GetSpheres()[0].radius, 5);
    EXPECT_EQ(sphere->GetSpheres()[0].color, PackColor(255, 0, 0, 204));
    EXPECT_EQ(sphere->GetAlpha(), 1);
    IObj3D* ellipse = At(space, 1);
    ASSERT_EQ(ellipse->GetEllipseCount(), 1);
    const SObjEllipse& e = ellipse->GetEllipses()[0];
    EXPECT_EQ((std::vector<float>{e.radiusX, e.radiusY, e.radiusZ, e.angleX, e.angleY, e.angleZ}),
              (std::vector<float>{2, 3, 4, 0, 0, 0.5f}));
    EXPECT_EQ(e.color, PackColor(255, 255, 0, 204));
    IObj3D* triangle = At(space, 2);
    ASSERT_EQ(triangle->GetTriangleCount(), 1);
    EXPECT_EQ(Vertex(triangle, 1), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(triangle->GetTriangles()[0].color, PackColor(0, 255, 255, 204));
    IObj3D* line = At(space, 3);
    ASSERT_EQ(line->GetLineCount(), 1);
    EXPECT_EQ(Vertex(line, 0), (std::vector<float>{-1, -1, -1}));
    EXPECT_EQ(Vertex(line, 1), (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(line->GetLines()[0].arrows, 0);
    EXPECT_EQ(line->GetLines()[0].color, PackColor(0, 255, 0, 204));
    IObj3D* polyline = At(space, 4);
    ASSERT_EQ(polyline->GetVertexCount(), 3);
    ASSERT_EQ(polyline->GetLineCount(), 2);
    // Index 0 is the trajectory's latest point.
    EXPECT_EQ(Vertex(polyline, 0), (std::vector<float>{2, 4, 0}));
    EXPECT_EQ(Vertex(polyline, 2), (std::vector<float>{0, 0, 0}));
    IObj3D* box = At(space, 5);
    EXPECT_EQ(box->GetVertexCount(), 8);
    EXPECT_EQ(box->GetFaceCount(), 12);
    EXPECT_EQ(box->GetFaces()[0].color, PackColor(0, 0, 255, 204));
    EXPECT_TRUE(block.Renewed("OutputSpace"));
    // In place: a second activation appends again.
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(space.GetObjectCount(), 12);
    block.Finish();
}

TEST(SpaceAddLabelledSet, PointsAsAxesAndBoxesAsTheirTwelveEdges)
{
    DrivenBlock block("SpaceAddLabelledSetDouble", "3D");
    ASSERT_TRUE(block.SetInt("DefaultPointMode", 1));
    ASSERT_TRUE(block.SetInt("DefaultRectanglesMode", 1));
    ASSERT_TRUE(block.SetDouble("DefaultAxisLenght", 2));
    ASSERT_TRUE(block.SetInt("ArrowMode", 1));
    ISpace3D& space = FeedSpace(block);
    ILabelledSet& set = FeedSet(block, "input_labeled_set_3d");
    AddPoint(set, "a", 1, 1, 1);
    auto box = Shape<IGeometricRectangle3DDouble>("base_geometric_rectangle_3d_double");
    box->SetRectangle(0, 0, 0, 2, 4, 6);
    Add(set, "b", box.get());
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    ASSERT_EQ(space.GetObjectCount(), 15);
    const std::vector<std::vector<float>> ends = {{3, 1, 1}, {1, 3, 1}, {1, 1, 3}};
    const PackedColor colours[] = {PackColor(255, 0, 0, 204), PackColor(0, 255, 0, 204), PackColor(0, 0, 255, 204)};
    for (std::int32_t axis = 0; axis < 3; ++axis) {
        IObj3D* line = At(space, axis);
        EXPECT_EQ(Vertex(line, 0), (std::vector<float>{1, 1, 1})) << axis;
        EXPECT_EQ(Vertex(line, 1), ends[std::size_t(axis)]) << axis;
        // Axes end in an arrow whatever ArrowMode says.
        EXPECT_EQ(line->GetLines()[0].arrows, 2) << axis;
        EXPECT_EQ(line->GetLines()[0].width, 5) << axis;
        EXPECT_EQ(line->GetLines()[0].color, colours[axis]) << axis;
    }
    double corners[24];
    box->GetVertices(corners);
    const int edges[12][2] = {{0, 1}, {0, 3}, {0, 4}, {2, 1}, {5, 1}, {2, 6},
                              {2, 3}, {3, 7}, {4, 5}, {4, 7}, {5, 6}, {6, 7}};
    for (int k = 0; k < 12; ++k) {
        IObj3D* edge = At(space, 3 + k);
        const double* a = corners + 3 * edges[k][0];
        const double* b = corners + 3 * edges[k][1];
        EXPECT_EQ(Vertex(edge, 0), (std::vector<float>{float(a[0]), float(a[1]), float(a[2])})) << k;
        EXPECT_EQ(Vertex(edge, 1), (std::vector<float>{float(b[0]), float(b[1]), float(b[2])})) << k;
        EXPECT_EQ(edge->GetLines()[0].arrows, 0) << k;
    }
    block.Finish();
}

TEST(SpaceAddLabelledSet, AKindWhoseAlphaIsBelowOneStepIsLeftOut)
{
    const std::pair<const char*, std::int32_t> cases[] = {
        {"DefaultPointsAlpha", 5}, {"DefaultEllipseAlpha", 5}, {"DefaultTriangleAlpha", 5},
        {"DefaultBonesAlpha", 5},  {"DefaultTrajectoriesAlpha", 5}, {"DefaultRectanglesAlpha", 5},
    };
    for (const auto& [alpha, expected] : cases) {
        SCOPED_TRACE(alpha);
        DrivenBlock block("SpaceAddLabelledSetDouble", "3D");
        ASSERT_TRUE(block.SetDouble(alpha, 0.999 / 255));
        ISpace3D& space = FeedSpace(block);
        AddOneOfEach(FeedSet(block, "input_labeled_set_3d"));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(space.GetObjectCount(), expected);
        block.Finish();
    }
}

TEST(SpaceAddLabelledSet, TheIntBlockTruncatesTheAxisLength)
{
    for (const auto& [length, drawn] : {std::pair{1.9, 1.0f}, std::pair{0.5, 0.0f}, std::pair{-2.7, -2.0f}}) {
        SCOPED_TRACE(length);
        DrivenBlock block("SpaceAddLabelledSetInt", "3D");
        ASSERT_TRUE(block.SetInt("DefaultPointMode", 1));
        ASSERT_TRUE(block.SetDouble("DefaultAxisLenght", length));
        ISpace3D& space = FeedSpace(block);
        auto point = Shape<IGeometricPoint3DInt>("base_geometric_point_3d_int");
        point->SetPoint(4, 5, 6);
        Add(FeedSet(block, "input_labeled_set_3d", true), "p", point.get());
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        ASSERT_EQ(space.GetObjectCount(), 3);
        EXPECT_EQ(Vertex(At(space, 0), 1), (std::vector<float>{4 + drawn, 5, 6}));
        EXPECT_EQ(Vertex(At(space, 2), 1), (std::vector<float>{4, 5, 6 + drawn}));
        block.Finish();
    }
    // The double block keeps it in single precision.
    DrivenBlock block("SpaceAddLabelledSetDouble", "3D");
    ASSERT_TRUE(block.SetInt("DefaultPointMode", 1));
    ASSERT_TRUE(block.SetDouble("DefaultAxisLenght", 1.9));
    ISpace3D& space = FeedSpace(block);
    AddPoint(FeedSet(block, "input_labeled_set_3d"), "p", 0, 0, 0);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Vertex(At(space, 0), 1), (std::vector<float>{1.9f, 0, 0}));
    block.Finish();
}

TEST(SpaceAddLabelledSet, TheCountDeclaresTheInputsWhileThePatchIsStopped)
{
    DrivenBlock block("SpaceAddLabelledSetDouble", "3D");
    EXPECT_EQ(InputIDs(block.Block()), (std::vector<std::string>{"InputSpace", "input_labeled_set_3d"}));
    ASSERT_TRUE(block.SetInt("NumInputs", 3));
    EXPECT_EQ(InputIDs(block.Block()), (std::vector<std::string>{"InputSpace", "input_labeled_set_3d",
                                                                 "input_labeled_set_3d_1", "input_labeled_set_3d_2"}));
    ASSERT_TRUE(block.SetInt("NumInputs", 1));
    EXPECT_EQ(InputIDs(block.Block()), (std::vector<std::string>{"InputSpace", "input_labeled_set_3d"}));
    EXPECT_FALSE(block.SetInt("NumInputs", 0));
    EXPECT_FALSE(block.SetInt("NumInputs", 100000));
}

// Mode 0 activates on the space alone, mode 1 on every input it has when
// the mode is applied: inputs the count adds afterwards wait for the mode to
// be applied again.
TEST(SpaceAddLabelledSet, TheActivationModeNamesTheInputsThatActivate)
{
    DrivenBlock block("SpaceAddLabelledSetDouble", "3D");
    auto* activation = block.Operations().GetSchedulingInfo()->GetEventBasedActivationInfo();
    EXPECT_TRUE(activation->IsInputActivation("InputSpace"));
    EXPECT_FALSE(activation->IsInputActivation("input_labeled_set_3d"));
    ASSERT_TRUE(block.SetInt("ActivationMode", 1));
    EXPECT_TRUE(activation->IsInputActivation("input_labeled_set_3d"));
    ASSERT_TRUE(block.SetInt("NumInputs", 2));
    EXPECT_FALSE(activation->IsInputActivation("input_labeled_set_3d_1"));
    ASSERT_TRUE(block.SetInt("ActivationMode", 0));
    ASSERT_TRUE(block.SetInt("ActivationMode", 1));
    EXPECT_TRUE(activation->IsInputActivation("input_labeled_set_3d_1"));
    ASSERT_TRUE(block.SetInt("ActivationMode", 0));
    EXPECT_FALSE(activation->IsInputActivation("input_labeled_set_3d"));
    EXPECT_FALSE(activation->IsInputActivation("input_labeled_set_3d_1"));
    EXPECT_TRUE(activation->IsInputActivation("InputSpace"));
}

// An input whose datatype is not a labelled set: Init tells it and goes on,
// Execute tells it once and draws the shapes of the other inputs.
TEST(SpaceAddLabelledSet, AnInputThatGivesNoSetIsLeftOutAndTheOthersAreDrawn)
{
    DrivenBlock block("SpaceAddLabelledSetDouble", "3D");
    ASSERT_TRUE(block.SetInt("NumInputs", 3));
    ISpace3D& space = FeedSpace(block);
    AddPoint(FeedSet(block, "input_labeled_set_3d"), "p", 0, 0, 0);
    block.Feed("input_labeled_set_3d_1", "int");
    AddPoint(FeedSet(block, "input_labeled_set_3d_2"), "q", 1, 0, 0);
    ASSERT_TRUE(block.Start());
    block.messages.clear();
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Execute());
    ASSERT_EQ(space.GetObjectCount(), 4);
    EXPECT_EQ(Vertex(At(space, 1), 0), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(block.messages,
              (std::vector<std::string>{"0: Input input_labeled_set_3d_1 carries no labelled set: its shapes are not "
                                        "drawn.\n"}));
    block.Finish();
}

// Stored blocks of an older form, or whose output lost its in-place id,
// are declared afresh when the patch is loaded.
TEST(SpaceAddLabelledSet, AStoredOlderFormIsDeclaredAfresh)
{
    const tqc::testing::TestFolder folder;
    for (const char* classID : {"SpaceAddLabelledSetDouble", "SpaceAddLabelledSetInt"})
        ExpectInPlaceIdRestored("3D", classID, "OutputSpace", "InputSpace", folder);
    RunningPatch patch;
    IBlock* block = patch.Add("3D", "SpaceAddLabelledSetDouble", "shapes");
    ASSERT_NE(block, nullptr);
    // The older form had an int parameter PointDivs.
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "shapes.qevx", [](std::string document) {
        const std::regex arrows("<Parameter[^>]*id=\"ArrowMode\"(.|\n)*?</Parameter>");
        std::smatch found;
        EXPECT_TRUE(std::regex_search(document, found, arrows));
        const std::string older = std::regex_replace(found.str(), std::regex("id=\"ArrowMode\""), "id=\"PointDivs\"");
        return document.replace(std::size_t(found.position()), 0, older);
    });
    IBlock* again = Labelled(*loaded.get(), "shapes");
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(Pins(again).GetParameters()->Contains("PointDivs"));
    EXPECT_TRUE(Pins(again).GetParameters()->Contains("ArrowMode"));
}

}  // namespace space_add_labelled_set_test
