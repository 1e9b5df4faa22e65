// The LabelledSetToTrajectory block of the gesture module made by the kernel
// and driven through its hooks: one trajectory a label of its input sets,
// labels added, kept and removed, the start afresh after an empty input,
// Reset, items that are no points of the kind, the size limit, the six
// kinds with their stroke, and the parameters it enables.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/gesture/trajectory/trajectory_kinds.h"
#include "catalogs/gesture/trajectory/trajectory_test_support.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/ILabelledSet.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace labelled_set_to_trajectory_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::trajectory_testing;
namespace kinds = Qev::trajectory_kinds;

constexpr const char* kCatalog = "QevGP";
constexpr const char* kClass = "GeometricTrajectoryFromPoints";
constexpr const char* kForeign = "foreign";

// A kind index of the block with the kind of the trajectories it makes.
template <std::int32_t Index, class K>
struct Row {
    static constexpr std::int32_t kIndex = Index;
    using Kind = K;
};
using Rows = ::testing::Types<Row<0, kinds::IntGraphic2D>, Row<1, kinds::DoubleGraphic2D>,
                              Row<2, kinds::IntGraphic2D>, Row<3, kinds::DoubleGraphic2D>,
                              Row<4, kinds::IntGeometric3D>, Row<5, kinds::DoubleGeometric3D>>;

// label -> the x of its trajectory's points, the latest first.
using Trajectories = std::map<std::string, std::vector<int>>;

template <class K>
struct FromSets {
    explicit FromSets(std::int32_t index)
    {
        EXPECT_TRUE(block.SetInt("TrajectoryType", index));
        const bool real = index % 2 == 1;
        IDatatype* fed =
            block.Feed("InputPoint", real ? "graphic_labeled_set_2d_double" : "graphic_labeled_set_2d_int", "base");
        fed->Init(nullptr);
        input = &dynamic_cast<ILabelledSet&>(*fed);
    }

    // One activation with the input holding a point (v, 2v...) a label, or
    // an item of another class for the value 0.
    bool Activate(const std::vector<std::pair<std::string, int>>& items)
    {
        input->Clear();
        for (const auto& [label, v] : items) {
            if (v == 0) {
                const Held<IDatatype> other(Services().CreateDatatype("base", foreignClass));
                other->Init(nullptr);
                Held<ILabelledSet::iterator_type> at(input->AddItem(label.c_str(), other.get()));
                continue;
            }
            const Held<IDatatype> made(Services().CreateDatatype("base", K::kPointClass));
            made->Init(nullptr);
            Place(dynamic_cast<typename K::Point&>(*made.get()), v);
            Held<ILabelledSet::iterator_type> at(input->AddItem(label.c_str(), made.get()));
        }
        return block.Execute();
    }
    ILabelledSet& Output() const { return dynamic_cast<ILabelledSet&>(*block.Output("OutputTrajectory")); }
    typename K::Trajectory& At(const char* label) const
    {
        return dynamic_cast<typename K::Trajectory&>(*Output().GetItem(label));
    }
    Trajectories Read() const
    {
        const Held<IDatatype> probe(Services().CreateDatatype("base", K::kPointClass));
        probe->Init(nullptr);
        auto& p = dynamic_cast<typename K::Point&>(*probe.get());
        Trajectories read;
        Held<ILabelledSet::iterator_type> at(Output().Begin());
        Held<ILabelledSet::iterator_type> end(Output().End());
        for (; !at->IsEqual(end.get()); at->Next()) {
            auto& trajectory = dynamic_cast<typename K::Trajectory&>(*at->Get());
            std::vector<int>& xs = read[at->GetLabel()];
            for (std::int32_t i = 0; i < trajectory.GetNumberOfPoints(); ++i) {
                trajectory.GetPoint(i, &p);
                xs.push_back(static_cast<int>(XY(p)[0]));
            }
        }
        return read;
    }
    TIME Stamp() const { return Output().GetCreationTime(); }

    DrivenBlock block{kClass, kCatalog};
    ILabelledSet* input = nullptr;
    const char* foreignClass = "point_2d_double";
};

template <class R>
class LabelledSetToTrajectoryKinds : public ::testing::Test {};
TYPED_TEST_SUITE(LabelledSetToTrajectoryKinds, Rows);

TYPED_TEST(LabelledSetToTrajectoryKinds, KeepsOneTrajectoryALabelOfItsInput)
{
    using K = typename TypeParam::Kind;
    FromSets<K> f(TypeParam::kIndex);
    ASSERT_TRUE(f.block.Start()) << ::testing::PrintToString(f.block.messages);
    struct Step {
        std::vector<std::pair<std::string, int>> input;
        Trajectories output;
        TIME stamp;
    };
    const Step steps[] = {
        {{{"a", 1}, {"b", 2}}, {{"a", {1}}, {"b", {2}}}, 1},
        // a removed, b kept, c new.
        {{{"b", 3}, {"c", 4}}, {{"b", {3, 2}}, {"c", {4}}}, 2},
        {{{"a", 5}, {"b", 6}, {"c", 7}}, {{"a", {5}}, {"b", {6, 3, 2}}, {"c", {7, 4}}}, 3},
        // a and b at once.
        {{{"c", 8}}, {{"c", {8, 7, 4}}}, 4},
        // An empty input changes nothing, not even the time...
        {{}, {{"c", {8, 7, 4}}}, 4},
        // ...and the next starts every label afresh.
        {{{"c", 10}, {"d", 9}}, {{"c", {10}}, {"d", {9}}}, 6},
    };
    for (std::size_t s = 0; s < std::size(steps); ++s) {
        ASSERT_TRUE(f.Activate(steps[s].input));
        EXPECT_EQ(f.Read(), steps[s].output) << "step " << s;
        EXPECT_EQ(f.Stamp(), steps[s].stamp) << "step " << s;
    }
    EXPECT_STREQ(f.At("c").GetLabel(), "No label") << "the Label parameter, not the set's label";
    EXPECT_EQ(f.At("c").GetSampleRate(), 25.0);
    EXPECT_STREQ(f.Output().GetClass()->GetID(), TypeParam::kIndex % 2 ? "graphic_labeled_set_2d_double"
                                                                        : "graphic_labeled_set_2d_int");
    EXPECT_STREQ(dynamic_cast<IDatatype&>(f.At("c")).GetClass()->GetID(), K::kTrajectoryClass);
    EXPECT_TRUE(f.block.messages.empty()) << ::testing::PrintToString(f.block.messages);
}

TYPED_TEST(LabelledSetToTrajectoryKinds, GraphicTrajectoriesTakeTheStrokeOthersGoOnWithoutIt)
{
    using K = typename TypeParam::Kind;
    FromSets<K> f(TypeParam::kIndex);
    ASSERT_TRUE(f.block.SetValue("Color", "rgbcolor", nullptr, [](IDatatype* d) {
        const RGB_COLOR_VALUE red{1, 0, 0.5};
        dynamic_cast<IRGBColor&>(*d).SetValue(&red);
    }));
    ASSERT_TRUE(f.block.SetDouble("Thickness", 3));
    ASSERT_TRUE(f.block.Start()) << ::testing::PrintToString(f.block.messages);
    ASSERT_TRUE(f.Activate({{"a", 1}}));
    auto* stroke = dynamic_cast<IStrokeProperties*>(&f.At("a"));
    EXPECT_EQ(stroke != nullptr, K::kGraphic);
    if (stroke) {
        EXPECT_EQ(stroke->GetRed(), 1.0);
        EXPECT_EQ(stroke->GetBlue(), 0.5);
        EXPECT_EQ(stroke->GetThickness(), 3.0);
    }
    // Changes while running: the graphic trajectories and the ones made later
    // take them; the 3D ones go on unchanged and without a word.
    ASSERT_TRUE(f.block.SetDouble("Thickness", 5));
    ASSERT_TRUE(f.block.SetValue("Color", "rgbcolor", nullptr, [](IDatatype* d) {
        const RGB_COLOR_VALUE green{0, 1, 0};
        dynamic_cast<IRGBColor&>(*d).SetValue(&green);
    }));
    ASSERT_TRUE(f.Activate({{"a", 2}, {"b", 3}}));
    EXPECT_EQ(f.Read(), (Trajectories{{"a", {2, 1}}, {"b", {3}}}));
    for (const char* label : {"a", "b"}) {
        if (auto* s = dynamic_cast<IStrokeProperties*>(&f.At(label))) {
            EXPECT_EQ(s->GetThickness(), 5.0) << label;
            EXPECT_EQ(s->GetGreen(), 1.0) << label;
            EXPECT_EQ(s->GetRed(), 0.0) << label;
        }
    }
    EXPECT_TRUE(f.block.messages.empty()) << ::testing::PrintToString(f.block.messages);
}

TEST(LabelledSetToTrajectory, ResetEmptiesEveryTrajectoryKeepsTheLabelsAndIgnoresItsInput)
{
    FromSets<kinds::DoubleGraphic2D> f(3);
    ASSERT_TRUE(f.block.Start());
    ASSERT_TRUE(f.Activate({{"a", 1}, {"b", 2}}));
    ASSERT_TRUE(f.Activate({{"a", 3}, {"b", 4}}));
    const TIME before = f.Stamp();
    ASSERT_TRUE(f.block.FireTrigger("Reset"));
    ASSERT_TRUE(f.Activate({{"c", 5}}));
    EXPECT_EQ(f.Read(), (Trajectories{{"a", {}}, {"b", {}}}));
    const TIME reset = f.Stamp();
    EXPECT_GT(reset, before) << "stamped by the activation that emptied it";
    ASSERT_TRUE(f.Activate({{"a", 6}, {"c", 7}}));
    EXPECT_EQ(f.Read(), (Trajectories{{"a", {6}}, {"c", {7}}}));
    EXPECT_EQ(f.Stamp(), reset + 1);
}

template <class K>
void ExpectForeignItemsSkipped(std::int32_t index, const char* foreignClass)
{
    SCOPED_TRACE(foreignClass);
    FromSets<K> f(index);
    f.foreignClass = foreignClass;
    ASSERT_TRUE(f.block.Start());
    // 0: an item that is no graphic integer point.
    ASSERT_TRUE(f.Activate({{"a", 1}, {kForeign, 0}}));
    EXPECT_EQ(f.Read(), (Trajectories{{"a", {1}}, {kForeign, {}}}));
    ASSERT_TRUE(f.Activate({{"a", 2}, {kForeign, 0}, {"new", 0}}));
    EXPECT_EQ(f.Read(), (Trajectories{{"a", {2, 1}}, {kForeign, {}}}));
    ASSERT_TRUE(f.Activate({{"a", 3}, {"b", 4}}));
    EXPECT_EQ(f.Read(), (Trajectories{{"a", {3, 2, 1}}, {"b", {4}}}));
}

TEST(LabelledSetToTrajectory, AnItemOfAnotherClassGetsAnEmptyTrajectoryOnlyInAFreshStart)
{
    ExpectForeignItemsSkipped<kinds::IntGraphic2D>(0, "point_2d_double");
    ExpectForeignItemsSkipped<kinds::IntGraphic2D>(2, "point_2d_int");
    // The 3D kinds take the 3D points of their own number type alone.
    ExpectForeignItemsSkipped<kinds::DoubleGeometric3D>(5, "base_geometric_point_3d_int");
    ExpectForeignItemsSkipped<kinds::IntGeometric3D>(4, "graphic_point_2d_int");
}

TEST(LabelledSetToTrajectory, AFixedSizeKeepsTheLatestPointsAndCanBeSwitchedOnWhileRunning)
{
    {
        FromSets<kinds::DoubleGraphic2D> f(1);
        ASSERT_TRUE(f.block.SetBool("IsSizeFixed", true));
        ASSERT_TRUE(f.block.SetInt("MaxSize", 2));
        ASSERT_TRUE(f.block.Start());
        for (int v = 1; v <= 4; ++v)
            ASSERT_TRUE(f.Activate({{"a", v}}));
        ASSERT_TRUE(f.Activate({{"a", 5}, {"b", 1}}));
        EXPECT_EQ(f.Read(), (Trajectories{{"a", {5, 4}}, {"b", {1}}}));
    }
    FromSets<kinds::DoubleGeometric3D> f(5);
    ASSERT_TRUE(f.block.SetInt("MaxSize", 3));
    ASSERT_TRUE(f.block.Start());
    for (int v = 1; v <= 5; ++v)
        ASSERT_TRUE(f.Activate({{"a", v}}));
    EXPECT_EQ(f.Read(), (Trajectories{{"a", {5, 4, 3, 2, 1}}}));
    ASSERT_TRUE(f.block.SetBool("IsSizeFixed", true));
    EXPECT_EQ(f.Read(), (Trajectories{{"a", {5, 4, 3}}})) << "trimmed to MaxSize at once";
    for (int v = 6; v <= 9; ++v)
        ASSERT_TRUE(f.Activate({{"a", v}, {"b", v}}));
    EXPECT_EQ(f.Read(), (Trajectories{{"a", {9, 8, 7}}, {"b", {9, 8, 7}}})) << "new trajectories too";
    ASSERT_TRUE(f.block.SetString("Label", "hand"));
    EXPECT_STREQ(f.At("b").GetLabel(), "hand");
    EXPECT_TRUE(f.block.messages.empty()) << ::testing::PrintToString(f.block.messages);
}

TEST(LabelledSetToTrajectory, EnablesTheStrokeForTheGraphicKindsAndMaxSizeWithTheFixedSize)
{
    DrivenBlock block(kClass, kCatalog);
    auto& parameters = *Pins(block.Block()).GetParameters();
    EXPECT_TRUE(parameters.GetItem("Color")->IsEnabled());
    EXPECT_TRUE(parameters.GetItem("Thickness")->IsEnabled());
    EXPECT_FALSE(parameters.GetItem("MaxSize")->IsEnabled());
    const EnabledEvents events(block.Block());
    for (std::int32_t kind : {2, 0, 3, 1, 4, 5}) {
        ASSERT_TRUE(block.SetInt("TrajectoryType", kind));
        const bool graphic = kind == 2 || kind == 3;
        EXPECT_EQ(parameters.GetItem("Color")->IsEnabled(), graphic) << kind;
        EXPECT_EQ(parameters.GetItem("Thickness")->IsEnabled(), graphic) << kind;
    }
    ASSERT_TRUE(block.SetBool("IsSizeFixed", true));
    EXPECT_TRUE(parameters.GetItem("MaxSize")->IsEnabled());
    ASSERT_TRUE(block.SetBool("IsSizeFixed", false));
    EXPECT_FALSE(parameters.GetItem("MaxSize")->IsEnabled());
    EXPECT_EQ(events.events.size(), 6u * 2 + 2);
    EXPECT_EQ(events.events.front(), "Color+");
}

TEST(LabelledSetToTrajectory, TheNumberTypeOfTheKindRetypesBothPinsWithOneEvent)
{
    DrivenBlock block(kClass, kCatalog);
    auto& pins = Pins(block.Block());
    auto classOf = [&](bool input) {
        return std::string(input ? pins.GetInputs()->GetItem("InputPoint")->GetDatatypeClass()->GetID()
                                 : pins.GetOutputs()->GetItem("OutputTrajectory")->GetDatatypeClass()->GetID());
    };
    EXPECT_EQ(classOf(true), "graphic_labeled_set_2d_int");
    EXPECT_EQ(classOf(false), "graphic_labeled_set_2d_int");
    const std::string name = pins.GetInputs()->GetItem("InputPoint")->GetName();
    int before = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("TrajectoryType", 1));
    EXPECT_EQ(block.signatureChanges, before + 1);
    EXPECT_EQ(classOf(true), "graphic_labeled_set_2d_double");
    EXPECT_EQ(classOf(false), "graphic_labeled_set_2d_double");
    EXPECT_EQ(pins.GetInputs()->GetItem("InputPoint")->GetName(), name);
    ASSERT_TRUE(block.SetInt("TrajectoryType", 2));
    EXPECT_EQ(classOf(true), "graphic_labeled_set_2d_int");
    EXPECT_FALSE(block.SetInt("TrajectoryType", 6)) << "the combo's domain";
    const IBlockSchedulingInfo* scheduling = block.Operations().GetSchedulingInfo();
    EXPECT_TRUE(scheduling->IsEventBasedActivation());
    EXPECT_TRUE(scheduling->GetEventBasedActivationInfo()->IsInputActivation("InputPoint"));
}

}  // namespace labelled_set_to_trajectory_test
