// The body blocks made by the kernel from the module, fed with silhouettes that
// the tests draw as filled rectangles: a stick figure with a head, a trunk,
// two arms held out and two legs, and variations of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/IBlob2D.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/ILabelledSet.h"
#include "qev/IList.h"
#include "qev/IPatch.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes2D.h"
#include "sdk/testing/catalog_kernel.h"

namespace body_test {

using namespace Qev;
using namespace Qev::testing;

constexpr std::int32_t kImageWidth = 200;
constexpr std::int32_t kImageHeight = 160;

// A filled rectangle of the mask (mask coordinates) and its value.
struct Fill {
    std::int32_t x, y, width, height;
    std::uint8_t value = 255;
};
using Figure = std::vector<Fill>;

// The stick figure on a mask of 61 x 100: head, trunk, the arms held out at
// the shoulders (left: smaller x), the legs.
constexpr std::int32_t kFigureWidth = 61;
constexpr std::int32_t kFigureHeight = 100;
Figure StickFigure(std::int32_t dx = 0)
{
    Figure figure = {{25, 0, 11, 12}, {20, 12, 21, 48}, {0, 15, 20, 6}, {41, 15, 20, 6}, {20, 60, 8, 40}, {33, 60, 8, 40}};
    for (Fill& fill : figure)
        fill.x += dx;
    return figure;
}

Held<IDatatypeInitInfo> BlobInfo()
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "blob2d"));
    dynamic_cast<IBlob2DInitInfo&>(*info.get()).SetImageWidth(kImageWidth);
    dynamic_cast<IBlob2DInitInfo&>(*info.get()).SetImageHeight(kImageHeight);
    return info;
}

// The blob's mask replaced by one of that size at (x, y), drawn with the
// figure.
void Draw(IBlob2D& blob, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, const Figure& figure)
{
    blob.SetPosition(x, y);
    blob.SetSize(width, height);
    for (const Fill& fill : figure)
        for (std::int32_t row = fill.y; row < fill.y + fill.height; ++row)
            for (std::int32_t column = fill.x; column < fill.x + fill.width; ++column)
                blob.GetData()[std::ptrdiff_t(row) * blob.GetStep() + column] = fill.value;
    blob.MarkChanged();
}

IBlob2D& FeedBlob(DrivenBlock& block)
{
    IDatatype* input = block.Feed("input_blob", "blob2d", "base");
    input->Init(BlobInfo().get());
    return dynamic_cast<IBlob2D&>(*input);
}

using Points = std::map<std::string, std::pair<std::int32_t, std::int32_t>>;
using RealPoints = std::map<std::string, std::pair<double, double>>;

// Calls the function with each item of the labelled set and its label, in
// the set's order.
template <class F>
void ForEachItem(IDatatype* set, F visit)
{
    auto& items = dynamic_cast<ILabelledSet&>(*set);
    const Held<ILabelledSet::iterator_type> at(items.Begin());
    const Held<ILabelledSet::iterator_type> end(items.End());
    for (; !at->IsEqual(end.get()); at->Next())
        visit(at->GetLabel(), *at->Get());
}

template <class Point, class Map>
Map PointsOf(IDatatype* output)
{
    Map points;
    ForEachItem(output, [&](const char* label, IDatatype& item) {
        auto& point = dynamic_cast<Point&>(item);
        points[label] = {point.GetX(), point.GetY()};
    });
    return points;
}
Points IntPoints(IDatatype* output) { return PointsOf<IPoint2DInt, Points>(output); }
RealPoints DoublePoints(IDatatype* output) { return PointsOf<IPoint2DDouble, RealPoints>(output); }

Points Moved(const Points& points, std::int32_t dx, std::int32_t dy)
{
    Points moved;
    for (const auto& [label, at] : points)
        moved[label] = {at.first + dx, at.second + dy};
    return moved;
}

const char* const kSwitches[] = {"COG",           "head",         "left_shoulder",  "left_elbow",    "left_forearm",
                                 "left_hand",     "right_shoulder", "right_elbow",  "right_forearm", "right_hand",
                                 "left_knee",     "left_foot",    "right_knee",     "right_foot"};

bool HasParameter(DrivenBlock& block, const char* id) { return Pins(block.Block()).GetParameters()->Contains(id); }

// The stick figure's points in mask coordinates, worked out by hand from the
// rectangles of the hierarchy, for each silhouette type.
const Points kFullBody = {
    {"cog", {30, 45}},           {"head", {29, 11}},          {"left_shoulder", {21, 22}}, {"left_elbow", {11, 19}},
    {"left_forearm", {5, 17}},   {"left_hand", {2, 17}},      {"right_shoulder", {38, 22}}, {"right_elbow", {45, 22}},
    {"right_forearm", {52, 17}}, {"right_hand", {56, 17}},    {"left_knee", {23, 70}},     {"left_foot", {23, 84}},
    {"right_knee", {35, 70}},    {"right_foot", {36, 84}}};

// ---- Centroids Calc ----------------------------------------------------------------

struct BodyRun {
    DrivenBlock block{"centroids_calc"};
    IBlob2D* blob = nullptr;
    bool started = false;

    // The block with its parameters set (integer output unless told), the
    // figure drawn at (20, 10).
    explicit BodyRun(const Figure& figure, std::int32_t silhouette = 0, bool integer = true,
                 const std::vector<std::pair<const char*, bool>>& switches = {}, bool addComputed = false)
    {
        EXPECT_TRUE(block.SetInt("silhouette", silhouette));
        EXPECT_TRUE(block.SetInt("output_type", integer ? 1 : 0));
        EXPECT_TRUE(block.SetBool("add_computed_centroids", addComputed));
        for (const auto& [id, on] : switches)
            EXPECT_TRUE(block.SetBool(id, on)) << id;
        blob = &FeedBlob(block);
        Draw(*blob, 20, 10, kFigureWidth, kFigureHeight, figure);
        started = block.Start();
    }
    ~BodyRun() { block.Finish(); }
    Points Execute()
    {
        EXPECT_TRUE(block.Execute());
        return IntPoints(block.Output("output_list"));
    }
};

TEST(CentroidsCalc, TheStickFigureGivesItsFourteenPoints)
{
    BodyRun run(StickFigure());
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.Execute(), Moved(kFullBody, 20, 10));
    EXPECT_TRUE(run.block.Renewed("output_list"));
}

TEST(CentroidsCalc, IntermediatePointsAreAddedOnlyWhenAskedFor)
{
    std::vector<std::pair<const char*, bool>> onlyTheLeftHand;
    for (const char* id : kSwitches)
        onlyTheLeftHand.emplace_back(id, std::string(id) == "left_hand");
    const struct {
        bool addComputed;
        std::vector<const char*> labels;
    } cases[] = {
        {false, {"left_hand"}},
        {true, {"cog", "left_elbow", "left_forearm", "left_hand", "left_shoulder"}},
    };
    for (const auto& c : cases) {
        BodyRun run(StickFigure(), 0, true, onlyTheLeftHand, c.addComputed);
        ASSERT_TRUE(run.started);
        Points expected;
        for (const char* label : c.labels)
            expected[label] = kFullBody.at(label);
        EXPECT_EQ(run.Execute(), Moved(expected, 20, 10)) << c.addComputed;
    }
}

TEST(CentroidsCalc, AHalfBodyHasOnlyItsPartsAndItsCentreOnTheMissingHalfsEdge)
{
    const struct {
        std::int32_t silhouette;
        std::vector<const char*> absent;  // switches it has not
        Points points;                    // mask coordinates
    } cases[] = {
        {1,
         {"left_knee", "left_foot", "right_knee", "right_foot"},
         {{"cog", {30, 100}},
          {"head", {29, 22}},
          {"left_shoulder", {22, 45}},
          {"left_elbow", {16, 40}},
          {"left_forearm", {7, 17}},
          {"left_hand", {3, 17}},
          {"right_shoulder", {37, 44}},
          {"right_elbow", {41, 45}},
          {"right_forearm", {50, 17}},
          {"right_hand", {55, 17}}}},
        {2,
         {"head", "left_shoulder", "left_hand", "right_elbow", "right_hand"},
         {{"cog", {30, 0}}, {"left_knee", {22, 45}}, {"left_foot", {23, 70}}, {"right_knee", {37, 44}}, {"right_foot", {35, 69}}}},
        {3,
         {"head", "right_shoulder", "right_hand", "right_knee", "right_foot"},
         {{"cog", {61, 45}},
          {"left_shoulder", {30, 22}},
          {"left_elbow", {21, 22}},
          {"left_forearm", {11, 19}},
          {"left_hand", {5, 17}},
          {"left_knee", {30, 70}},
          {"left_foot", {30, 84}}}},
        {4,
         {"head", "left_shoulder", "left_hand", "left_knee", "left_foot"},
         {{"cog", {0, 45}},
          {"right_shoulder", {30, 22}},
          {"right_elbow", {38, 22}},
          {"right_forearm", {45, 22}},
          {"right_hand", {52, 17}},
          {"right_knee", {30, 70}},
          {"right_foot", {30, 84}}}},
    };
    for (const auto& c : cases) {
        // Every point computed is inserted, so nothing of the missing half
        // can hide behind a switch.
        BodyRun run(StickFigure(), c.silhouette, true, {}, true);
        ASSERT_TRUE(run.started) << c.silhouette;
        for (const char* id : c.absent)
            EXPECT_FALSE(HasParameter(run.block, id)) << c.silhouette << " " << id;
        EXPECT_TRUE(HasParameter(run.block, "COG"));
        EXPECT_EQ(run.Execute(), Moved(c.points, 20, 10)) << c.silhouette;
    }
}

TEST(CentroidsCalc, TheFilterSmoothsInMaskCoordinatesFromTheFirstRawFrame)
{
    const struct {
        double alpha;
        std::int32_t shift;  // of the second frame's points, of the figure's 10
    } cases[] = {{1.0, 10}, {0.0, 0}, {0.5, 5}};
    for (const auto& c : cases) {
        BodyRun run(StickFigure(), 0, true);
        ASSERT_TRUE(run.block.SetBool("compute_alpha", true));
        ASSERT_TRUE(run.block.SetDouble("alpha", c.alpha));
        // A mask wide enough for the figure moved right by 10 in it.
        Draw(*run.blob, 20, 10, kFigureWidth + 10, kFigureHeight, StickFigure());
        EXPECT_EQ(run.Execute(), Moved(kFullBody, 20, 10)) << c.alpha << ": the first frame passes raw";
        // The blob moves in the image: the filter does not follow that.
        Draw(*run.blob, 50, 30, kFigureWidth + 10, kFigureHeight, StickFigure(10));
        Renew(run.blob);
        EXPECT_EQ(run.Execute(), Moved(kFullBody, 50 + c.shift, 30)) << c.alpha;
    }
}

TEST(CentroidsCalc, TheDoubleOutputDividesByTheImageSize)
{
    // A single pixel on the image's last column and row.
    DrivenBlock block("centroids_calc");
    for (const char* id : kSwitches)
        ASSERT_TRUE(block.SetBool(id, std::string(id) == "COG"));
    IBlob2D& blob = FeedBlob(block);
    Draw(blob, kImageWidth - 1, kImageHeight - 1, 1, 1, {{0, 0, 1, 1}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(DoublePoints(block.Output("output_list")),
              (RealPoints{{"cog", {double(kImageWidth - 1) / kImageWidth, double(kImageHeight - 1) / kImageHeight}}}));
    for (const char* id : kSwitches)
        ASSERT_TRUE(block.SetBool(id, true));
    Draw(blob, 20, 10, kFigureWidth, kFigureHeight, StickFigure());
    ASSERT_TRUE(block.Execute());
    const RealPoints points = DoublePoints(block.Output("output_list"));
    ASSERT_EQ(points.size(), 14u);
    for (const auto& [label, at] : kFullBody) {
        EXPECT_EQ(points.at(label).first, double(at.first + 20) / kImageWidth) << label;
        EXPECT_EQ(points.at(label).second, double(at.second + 10) / kImageHeight) << label;
    }
    block.Finish();
}

TEST(CentroidsCalc, AnEmptyRegionEndsItsBranch)
{
    // The left arm hangs beside the trunk with a gap: the forearm's centroid
    // falls on the arm's left column, and nothing lies left of it for a hand.
    Figure figure = StickFigure();
    figure[2] = {10, 12, 2, 30};
    BodyRun run(figure, 0, true, {}, true);
    const Points points = run.Execute();
    EXPECT_EQ(points.at("left_forearm"), (std::pair<std::int32_t, std::int32_t>{20 + 10, 10 + 26}));
    EXPECT_EQ(points.count("left_hand"), 0u);
    EXPECT_EQ(points.size(), 13u);
}

TEST(CentroidsCalc, MaskValuesWeightTheCentroidAndAnyNonZeroValueCounts)
{
    const struct {
        Figure figure;  // on a mask of 4 x 1
        std::int32_t x;
    } cases[] = {
        {{{0, 0, 1, 1, 255}, {3, 0, 1, 1, 255}}, 1},  // 1.5
        {{{0, 0, 1, 1, 85}, {3, 0, 1, 1, 255}}, 2},   // 3 x 255 / 340 = 2.25
        {{{0, 0, 1, 1, 255}, {3, 0, 1, 1, 85}}, 0},   // 0.75
        {{{2, 0, 1, 1, 1}}, 2},
    };
    for (const auto& c : cases) {
        DrivenBlock block("centroids_calc");
        ASSERT_TRUE(block.SetInt("output_type", 1));
        for (const char* id : kSwitches)
            ASSERT_TRUE(block.SetBool(id, std::string(id) == "COG"));
        IBlob2D& blob = FeedBlob(block);
        Draw(blob, 20, 10, 4, 1, c.figure);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(IntPoints(block.Output("output_list")), (Points{{"cog", {20 + c.x, 10}}})) << c.x;
        block.Finish();
    }
}

TEST(CentroidsCalc, ABlobWithoutMaskGivesAnEmptySetWithAFreshTime)
{
    DrivenBlock block("centroids_calc");
    FeedBlob(block);
    ASSERT_TRUE(block.Start());
    block.Renewed("output_list");
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("output_list"));
    EXPECT_TRUE(IntPoints(block.Output("output_list")).empty());
    block.Finish();
}

TEST(CentroidsCalc, TheSilhouetteTypeRedeclaresItsSwitchesTrue)
{
    DrivenBlock block("centroids_calc");
    ASSERT_TRUE(block.SetBool("head", false));
    ASSERT_TRUE(block.SetBool("left_hand", false));
    ASSERT_TRUE(block.SetInt("silhouette", 2));
    EXPECT_EQ(block.signatureChanges, 1);
    EXPECT_FALSE(HasParameter(block, "head"));
    EXPECT_FALSE(HasParameter(block, "left_hand"));
    EXPECT_TRUE(HasParameter(block, "left_knee"));
    ASSERT_TRUE(block.SetInt("silhouette", 0));
    EXPECT_EQ(block.signatureChanges, 2);
    std::vector<std::string> ids;
    auto* parameters = Pins(block.Block()).GetParameters();
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
        ids.push_back(parameters->GetAt(i)->GetID());
    const std::vector<std::string> expected = {
        "silhouette",    "output_type",    "compute_alpha", "alpha",         "add_computed_centroids",
        "COG",           "head",           "left_shoulder", "left_elbow",    "left_forearm",
        "left_hand",     "right_shoulder", "right_elbow",   "right_forearm", "right_hand",
        "left_knee",     "left_foot",      "right_knee",    "right_foot"};
    EXPECT_EQ(ids, expected);
    for (const char* id : kSwitches)
        EXPECT_TRUE(dynamic_cast<IBool&>(*parameters->GetItem(id)->GetDatatype()).GetValue()) << id;
    // The output's class follows the output type.
    ASSERT_TRUE(block.SetInt("output_type", 1));
    EXPECT_EQ(block.signatureChanges, 3);
    EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem("output_list")->GetDatatypeClass()->GetID(),
                 "geometric_labelled_set_2d_int");
    // Another parameter changes no signature.
    ASSERT_TRUE(block.SetDouble("alpha", 0.5));
    EXPECT_EQ(block.signatureChanges, 3);
}

TEST(CentroidsCalc, AStoredSilhouetteComboOfOtherThanFiveItemsIsRefused)
{
    // A refused stored signature is declared afresh, with the stored values.
    auto items = [](IPatch& patch) {
        IBlock* block = Labelled(patch, "body");
        EXPECT_NE(block, nullptr);
        auto& layout = dynamic_cast<IBlockLayoutOperations&>(*dynamic_cast<IBlockOperations&>(*block).GetLayout());
        return dynamic_cast<IComboDatatypeLayout&>(*layout.GetParameterLayout("silhouette")).GetItemCount();
    };
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* body = patch.Add("base", "centroids_calc", "body");
    ASSERT_TRUE(SetInt(body, "silhouette", 3));
    const std::string items5 = "Full Body;Upper Half;Lower Half;Left Half;Right Half";
    const struct {
        const char* name;
        std::string combo;
        std::int32_t loaded;
    } cases[] = {
        {"five", items5, 5},
        {"four", "Full Body;Upper Half;Lower Half;Left Half", 5},
        {"six", items5 + ";Other", 5},
    };
    for (const auto& c : cases) {
        Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / (std::string(c.name) + ".qevx"), [&](std::string text) {
            const std::size_t at = text.find(items5);
            EXPECT_NE(at, std::string::npos);
            return at == std::string::npos ? text : text.replace(at, items5.size(), c.combo);
        });
        EXPECT_EQ(items(*loaded.get()), c.loaded) << c.name;
        EXPECT_EQ(ParameterInt(Labelled(*loaded.get(), "body"), "silhouette"), 3) << c.name;
    }
}

// ---- Centroids To Lines -------------------------------------------------------------

using Lines = std::map<std::string, std::vector<double>>;  // x1, y1, x2, y2

// Distinct points for the labels, in the input set of the block.
std::map<std::string, std::pair<double, double>> FeedPoints(DrivenBlock& block, const std::vector<const char*>& labels)
{
    IDatatype* input = block.Feed("input_blob", "geometric_labelled_set_2d_double", "base");
    std::map<std::string, std::pair<double, double>> points;
    double k = 1;
    for (const char* label : labels) {
        Held<IDatatype> point(Services().CreateDatatype("base", "point_2d_double"));
        const std::pair<double, double> at{0.01 * k, 0.5 - 0.02 * k};
        dynamic_cast<IPoint2DDouble&>(*point.get()).SetPoint(at.first, at.second);
        Held<ILabelledSet::iterator_type>(dynamic_cast<ILabelledSet&>(*input).AddItem(label, point.get()));
        points[label] = at;
        ++k;
    }
    return points;
}

Lines LinesOf(IDatatype* output)
{
    Lines lines;
    ForEachItem(output, [&](const char* label, IDatatype& item) {
        auto& line = dynamic_cast<IGraphicLine2DDouble&>(item);
        lines[label] = {line.GetX1(), line.GetY1(), line.GetX2(), line.GetY2()};
    });
    return lines;
}

const std::vector<const char*> kAllLabels = {"cog",           "head",           "left_shoulder", "left_elbow",
                                             "left_forearm",  "left_hand",      "right_shoulder", "right_elbow",
                                             "right_forearm", "right_hand",     "left_knee",      "left_foot",
                                             "right_knee",    "right_foot"};

TEST(CentroidsToLines, CentralJoinsEveryPointToTheCentreAndHierarchicalDrawsTheSkeleton)
{
    const std::vector<std::pair<const char*, std::vector<const char*>>> kBones = {
        {"cog_head", {"cog", "head"}},
        {"cog_left_knee", {"cog", "left_knee"}},
        {"cog_right_knee", {"cog", "right_knee"}},
        {"left_knee_left_foot", {"left_knee", "left_foot"}},
        {"right_knee_right_foot", {"right_knee", "right_foot"}},
        {"right_shoulder_left_shoulder", {"right_shoulder", "left_shoulder"}},
        {"left_elbow_left_shoulder", {"left_elbow", "left_shoulder"}},
        {"right_elbow_right_shoulder", {"right_elbow", "right_shoulder"}},
        {"left_elbow_left_forearm", {"left_elbow", "left_forearm"}},
        {"right_elbow_right_forearm", {"right_elbow", "right_forearm"}},
        {"left_hand_left_forearm", {"left_hand", "left_forearm"}},
        {"right_hand_right_forearm", {"right_hand", "right_forearm"}},
    };
    const struct {
        const char* name;
        std::int32_t drawType;
        std::vector<const char*> labels;
        // Central: the labels of lines to the centre; Hierarchical: the bones.
        std::vector<const char*> lines;
    } cases[] = {
        {"empty, central", 0, {}, {}},
        {"empty, hierarchical", 1, {}, {}},
        {"the centre alone", 0, {"cog"}, {}},
        {"a label of no body part", 0, {"cog", "nose"}, {"nose"}},
        {"no centre", 0, {"head", "left_hand"}, {}},
        {"the whole body, central", 0, kAllLabels, std::vector<const char*>(kAllLabels.begin() + 1, kAllLabels.end())},
        {"the whole body, hierarchical", 1, kAllLabels,
         {"cog_head", "cog_left_knee", "cog_right_knee", "left_knee_left_foot", "right_knee_right_foot",
          "right_shoulder_left_shoulder", "left_elbow_left_shoulder", "right_elbow_right_shoulder",
          "left_elbow_left_forearm", "right_elbow_right_forearm", "left_hand_left_forearm",
          "right_hand_right_forearm"}},
        {"the left arm without its shoulder", 1, {"left_elbow", "left_forearm", "left_hand"},
         {"left_elbow_left_forearm", "left_hand_left_forearm"}},
        {"no centre, hierarchical", 1, {"head", "left_knee", "left_foot"}, {"left_knee_left_foot"}},
    };
    for (const auto& c : cases) {
        DrivenBlock block("centroids_to_lines");
        ASSERT_TRUE(block.SetInt("draw_type", c.drawType)) << c.name;
        const auto points = FeedPoints(block, c.labels);
        ASSERT_TRUE(block.Start()) << c.name;
        block.Renewed("output_list");
        ASSERT_TRUE(block.Execute()) << c.name;
        EXPECT_TRUE(block.Renewed("output_list")) << c.name;
        Lines expected;
        for (const char* label : c.lines) {
            std::pair<double, double> from, to;
            if (c.drawType == 0) {
                from = points.at(label);
                to = points.at("cog");
            } else {
                for (const auto& [bone, ends] : kBones)
                    if (std::string(bone) == label) {
                        from = points.at(ends[0]);
                        to = points.at(ends[1]);
                    }
            }
            expected[label] = {from.first, from.second, to.first, to.second};
        }
        EXPECT_EQ(LinesOf(block.Output("output_list")), expected) << c.name;
        block.Finish();
    }
}

TEST(CentroidsToLines, TheDrawingModeMayChangeWhileRunning)
{
    DrivenBlock block("centroids_to_lines");
    FeedPoints(block, {"cog", "head"});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(LinesOf(block.Output("output_list")).count("head"), 1u);
    ASSERT_TRUE(block.SetInt("draw_type", 1));
    ASSERT_TRUE(block.Execute());
    const Lines lines = LinesOf(block.Output("output_list"));
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.count("cog_head"), 1u);
    block.Finish();
}

// ---- Blob Sub-regions ---------------------------------------------------------------

using Rect = std::vector<std::int32_t>;  // x, y, width, height in the image

struct SubRegionsRun {
    DrivenBlock block{"BlobSubRegionsId"};
    IBlob2D* blob = nullptr;

    SubRegionsRun(std::int32_t x, std::int32_t y, const Figure& figure, double armPercentage = 0.8)
    {
        EXPECT_TRUE(block.SetDouble("arm_percentage", armPercentage));
        blob = &FeedBlob(block);
        Draw(*blob, x, y, kFigureWidth, kFigureHeight, figure);
    }
    ~SubRegionsRun() { block.Finish(); }
    // The list's blobs in order; each must hold the silhouette's pixels of its
    // rectangle.
    std::vector<Rect> Regions()
    {
        EXPECT_TRUE(block.Execute());
        std::int32_t origin[4];
        blob->GetBoundingRect(origin);
        std::vector<Rect> rects;
        auto& list = dynamic_cast<IList&>(*block.Output("bloblistoutput"));
        const Held<IList::iterator> at(list.Begin());
        const Held<IList::iterator> end(list.End());
        for (; !at->IsEqual(end.get()); at->Next()) {
            auto& region = dynamic_cast<IBlob2D&>(*at->Get());
            std::int32_t rect[4];
            region.GetBoundingRect(rect);
            rects.push_back({rect[0], rect[1], rect[2], rect[3]});
            std::int32_t pixels = 0;
            for (std::int32_t y = 0; y < rect[3]; ++y)
                for (std::int32_t x = 0; x < rect[2]; ++x) {
                    const std::uint8_t silhouette = blob->GetData()[std::ptrdiff_t(rect[1] - origin[1] + y) * blob->GetStep() +
                                                                    (rect[0] - origin[0] + x)];
                    EXPECT_EQ(region.GetData()[std::ptrdiff_t(y) * region.GetStep() + x], silhouette);
                    pixels += silhouette == 255;
                }
            EXPECT_EQ(region.GetPixelCount(), pixels);
            std::int32_t width = 0, height = 0;
            region.GetImageSize(&width, &height);
            EXPECT_EQ(width, kImageWidth);
            EXPECT_EQ(height, kImageHeight);
        }
        return rects;
    }
};

TEST(BlobSubRegions, TheStickFigureGivesItsSixRegionsInOrder)
{
    // Right leg, left leg, trunk, right arm, left arm, head; the right side is
    // that of smaller x. The left leg stops before the last foreground column
    // of the legs (40), the trunk ends where the legs begin (row 56 of the
    // mask).
    SubRegionsRun run(5, 5, StickFigure());
    ASSERT_TRUE(run.block.Start());
    EXPECT_EQ(run.Regions(), (std::vector<Rect>{{25, 61, 10, 44},
                                                {35, 61, 10, 44},
                                                {27, 16, 16, 45},
                                                {5, 20, 22, 6},
                                                {43, 20, 23, 6},
                                                {27, 5, 16, 11}}));
    EXPECT_TRUE(run.block.Renewed("bloblistoutput"));
}

TEST(BlobSubRegions, TheBandAndTheArmsFollowTheSilhouette)
{
    Figure armsDown = StickFigure();
    armsDown[2] = {14, 12, 4, 40};
    armsDown[3] = {43, 12, 4, 40};
    const struct {
        const char* name;
        std::int32_t x, y;
        Figure figure;
        double armPercentage;
        std::vector<Rect> regions;
    } cases[] = {
        {"a narrow band of two columns", 5, 5, StickFigure(), 0.5,
         {{25, 61, 10, 44}, {35, 61, 10, 44}, {34, 14, 2, 47}, {5, 20, 29, 46}, {36, 20, 30, 46}, {34, 5, 2, 9}}},
        // right <= left: no trunk, no head, and the arm strips overlap.
        {"an inverted band", 5, 5, StickFigure(), 0.4,
         {{25, 61, 10, 44}, {35, 61, 10, 44}, {5, 20, 32, 46}, {33, 20, 33, 46}}},
        {"the arms held down", 5, 5, armsDown, 0.8,
         {{25, 61, 10, 44}, {35, 61, 10, 44}, {26, 16, 18, 45}, {26, 5, 18, 11}}},
        // The image's first column and row belong to the image.
        {"at the image's corner", 0, 0, StickFigure(), 0.8,
         {{20, 56, 10, 44}, {30, 56, 10, 44}, {22, 11, 16, 45}, {0, 15, 22, 6}, {38, 15, 23, 6}, {22, 0, 16, 11}}},
        // The sums never reach their target: the band is the whole mask.
        {"an arm percentage above 1", 5, 5, StickFigure(), 1.5,
         {{25, 61, 10, 44}, {35, 61, 10, 44}, {5, 28, 61, 33}, {5, 5, 61, 23}}},
    };
    for (const auto& c : cases) {
        SubRegionsRun run(c.x, c.y, c.figure, c.armPercentage);
        ASSERT_TRUE(run.block.Start()) << c.name;
        EXPECT_EQ(run.Regions(), c.regions) << c.name;
    }
}

TEST(BlobSubRegions, EachSwitchLeavesItsRegionOut)
{
    const std::vector<Rect> all = {{25, 61, 10, 44}, {35, 61, 10, 44}, {27, 16, 16, 45},
                                   {5, 20, 22, 6},   {43, 20, 23, 6},   {27, 5, 16, 11}};
    const char* const switches[] = {"extractrightlegparameter", "extractleftlegparameter", "extracttrunkparameter",
                                    "extractrightarmparameter", "extractleftarmparameter", "extractheadparameter"};
    for (std::size_t off = 0; off < 6; ++off) {
        SubRegionsRun run(5, 5, StickFigure());
        ASSERT_TRUE(run.block.SetBool(switches[off], false));
        ASSERT_TRUE(run.block.Start());
        std::vector<Rect> expected = all;
        expected.erase(expected.begin() + std::ptrdiff_t(off));
        EXPECT_EQ(run.Regions(), expected) << switches[off];
    }
}

TEST(BlobSubRegions, AMaskWithoutAFullPixelGivesAnEmptyList)
{
    Figure grey = StickFigure();
    for (Fill& fill : grey)
        fill.value = 128;
    for (const Figure& figure : {grey, Figure{}}) {
        SubRegionsRun run(5, 5, figure);
        ASSERT_TRUE(run.block.Start());
        run.block.Renewed("bloblistoutput");
        EXPECT_TRUE(run.Regions().empty());
        EXPECT_TRUE(run.block.Renewed("bloblistoutput"));
    }
}

}  // namespace body_test
