// The TrajectoryFromPoints block of the gesture module made by the kernel
// and driven through its hooks: the growing trajectory and the sliding
// window (MaxSize, Step) over each of the six kinds, the refused sizes,
// Reset, the run-time changes, the stroke of the graphic kinds and the pins
// retyped with the kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/gesture/trajectory/trajectory_kinds.h"
#include "catalogs/gesture/trajectory/trajectory_test_support.h"
#include "common/files/test_folder.h"
#include "qev/IBlockOperations.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace trajectory_from_points_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::trajectory_testing;
namespace kinds = Qev::trajectory_kinds;

constexpr const char* kCatalog = "QevGP";
constexpr const char* kStepAboveSize =
    "3: The size of the trajectory buffer should be bigger than the selected step.\n";

// The block of the kind with the settings, its point input fed.
template <class K>
struct FromPoints {
    explicit FromPoints(std::initializer_list<std::pair<const char*, std::int32_t>> ints = {},
                        bool fixed = false)
    {
        EXPECT_TRUE(block.SetInt("TrajectoryType", static_cast<std::int32_t>(K::kIndex)));
        if (fixed) {
            EXPECT_TRUE(block.SetBool("IsSizeFixed", true));
        }
        for (const auto& [id, value] : ints) {
            EXPECT_TRUE(block.SetInt(id, value)) << id;
        }
        IDatatype* fed = block.Feed("InputPoint", K::kPointClass, "base");
        fed->Init(nullptr);
        point = &dynamic_cast<typename K::Point&>(*fed);
    }

    // Feeds the points v = from .. to; the values of v after which the
    // output was written.
    std::vector<int> Run(int from, int to)
    {
        std::vector<int> written;
        for (int v = from; v <= to; ++v) {
            Place(*point, v);
            EXPECT_TRUE(block.Execute());
            if (block.Renewed("OutputTrajectory"))
                written.push_back(v);
        }
        return written;
    }
    typename K::Trajectory& Output() const
    {
        return dynamic_cast<typename K::Trajectory&>(*block.Output("OutputTrajectory"));
    }
    // The output's points by their first coordinate, the latest first.
    std::vector<int> Points() const
    {
        const Held<IDatatype> probe(Services().CreateDatatype("base", K::kPointClass));
        probe->Init(nullptr);
        auto& p = dynamic_cast<typename K::Point&>(*probe.get());
        std::vector<int> out;
        for (std::int32_t i = 0; i < Output().GetNumberOfPoints(); ++i) {
            Output().GetPoint(i, &p);
            out.push_back(static_cast<int>(XY(p)[0]));
        }
        return out;
    }

    DrivenBlock block{"TrajectoryFromPoints", kCatalog};
    typename K::Point* point = nullptr;
};

std::vector<int> Range(int from, int to, int by = 1)
{
    std::vector<int> values;
    for (int v = from; (by > 0 ? v <= to : v >= to); v += by)
        values.push_back(v);
    return values;
}

template <class K>
class TrajectoryFromPointsKinds : public ::testing::Test {};
TYPED_TEST_SUITE(TrajectoryFromPointsKinds, AllKinds);

TYPED_TEST(TrajectoryFromPointsKinds, GrowsFromTheFirstPointWithTheLabelAndRateGiven)
{
    using K = TypeParam;
    FromPoints<K> f;
    ASSERT_TRUE(f.block.SetString("Label", "hand"));
    ASSERT_TRUE(f.block.SetDouble("SamplingRate", 50));
    ASSERT_TRUE(f.block.Start()) << ::testing::PrintToString(f.block.messages);
    EXPECT_STREQ(f.block.Output("OutputTrajectory")->GetClass()->GetID(), K::kTrajectoryClass);
    EXPECT_EQ(f.Run(1, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(f.Points(), (std::vector<int>{3, 2, 1}));
    EXPECT_STREQ(f.Output().GetLabel(), "hand");
    EXPECT_EQ(f.Output().GetSampleRate(), 50.0);
    EXPECT_FALSE(f.Output().IsSizeFixed());
    // Written at the clock time of the activation: the third after Start.
    EXPECT_EQ(f.block.Output("OutputTrajectory")->GetCreationTime(), 3);
    EXPECT_TRUE(f.block.messages.empty()) << ::testing::PrintToString(f.block.messages);
}

TYPED_TEST(TrajectoryFromPointsKinds, AFixedWindowIsWrittenOnceFullThenEveryStepPoints)
{
    using K = TypeParam;
    struct Case {
        std::int32_t maxSize;
        std::int32_t step;
        int points;
        std::vector<int> written;
    };
    const Case cases[] = {
        {100, 1, 102, {100, 101, 102}},
        {100, 10, 125, {100, 110, 120}},
        {5, 5, 16, {5, 10, 15}},
    };
    for (const Case& c : cases) {
        FromPoints<K> f({{"MaxSize", c.maxSize}, {"Step", c.step}}, true);
        ASSERT_TRUE(f.block.Start()) << ::testing::PrintToString(f.block.messages);
        EXPECT_EQ(f.Run(1, c.points), c.written) << c.maxSize << " " << c.step;
        // The latest window: the MaxSize points up to the last output.
        EXPECT_EQ(f.Points(), Range(c.written.back(), c.written.back() - c.maxSize + 1, -1))
            << c.maxSize << " " << c.step;
        EXPECT_EQ(f.block.Output("OutputTrajectory")->GetCreationTime(), c.written.back());
    }
}

TEST(TrajectoryFromPoints, RefusesAMaximumBelowTheStepAndAStepAboveTheMaximum)
{
    DrivenBlock block("TrajectoryFromPoints", kCatalog);
    ASSERT_TRUE(block.SetBool("IsSizeFixed", true));
    ASSERT_TRUE(block.SetInt("Step", 5));
    ASSERT_TRUE(block.SetInt("MaxSize", 5)) << "a window of the step's size";
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
    EXPECT_FALSE(block.SetInt("MaxSize", 4));
    EXPECT_EQ(block.messages, std::vector<std::string>{kStepAboveSize});
    EXPECT_FALSE(block.SetInt("Step", 6));
    EXPECT_EQ(block.messages, std::vector<std::string>{kStepAboveSize}) << "the block base posts a text once";
    EXPECT_EQ(block.GetInt("MaxSize"), 5);
    EXPECT_EQ(block.GetInt("Step"), 5);
    EXPECT_FALSE(block.SetInt("MaxSize", 1)) << "the domain: 2 or more";
}

TEST(TrajectoryFromPoints, ResetEmptiesTheWindowAndTheOutputsKeepTheirPace)
{
    FromPoints<kinds::IntGeometric2D> f({{"MaxSize", 4}, {"Step", 2}}, true);
    ASSERT_TRUE(f.block.Start());
    EXPECT_EQ(f.Run(1, 6), (std::vector<int>{4, 6}));
    ASSERT_TRUE(f.block.FireTrigger("Reset"));
    EXPECT_EQ(f.Run(7, 10), (std::vector<int>{8, 10}));
    EXPECT_EQ(f.Points(), (std::vector<int>{10, 9, 8, 7}));
    f.Run(11, 11);
    ASSERT_TRUE(f.block.FireTrigger("Reset"));
    EXPECT_EQ(f.Run(12, 12), (std::vector<int>{12}));
    EXPECT_EQ(f.Points(), (std::vector<int>{12}));
}

TEST(TrajectoryFromPoints, SwitchingTheFixedSizeOnWhileRunningTakesTheMaximumWithIt)
{
    FromPoints<kinds::DoubleGeometric2D> f;
    ASSERT_TRUE(f.block.SetInt("MaxSize", 3));
    ASSERT_TRUE(f.block.Start());
    EXPECT_EQ(f.Run(1, 5), Range(1, 5));
    ASSERT_TRUE(f.block.SetBool("IsSizeFixed", true));
    EXPECT_EQ(f.Run(6, 7), (std::vector<int>{6, 7}));
    EXPECT_EQ(f.Points(), (std::vector<int>{7, 6, 5})) << "a window of MaxSize, not of the trajectory's own 250";
    EXPECT_EQ(f.Output().GetMaxNumPoints(), 3);
    ASSERT_TRUE(f.block.SetInt("MaxSize", 2));
    f.Run(8, 8);
    EXPECT_EQ(f.Points(), (std::vector<int>{8, 7}));
    EXPECT_TRUE(f.block.messages.empty()) << ::testing::PrintToString(f.block.messages);
}

TEST(TrajectoryFromPoints, TheGraphicKindsTakeColourAndThicknessTheOthersIgnoreThem)
{
    for (std::int32_t kind = 0; kind < 6; ++kind) {
        DrivenBlock block("TrajectoryFromPoints", kCatalog);
        const EnabledEvents events(block.Block());
        ASSERT_TRUE(block.SetInt("TrajectoryType", kind));
        const bool graphic = kind == 2 || kind == 3;
        const std::string sign = graphic ? "+" : "-";
        EXPECT_EQ(events.events, (std::vector<std::string>{"Color" + sign, "Thickness" + sign})) << kind;
        ASSERT_TRUE(block.SetValue("Color", "rgbcolor", nullptr, [](IDatatype* d) {
            const RGB_COLOR_VALUE red{1, 0, 0.5};
            dynamic_cast<IRGBColor&>(*d).SetValue(&red);
        })) << kind;
        ASSERT_TRUE(block.SetDouble("Thickness", 3)) << kind;
        block.Feed("InputPoint", kinds::kClassIDs[static_cast<std::size_t>(kind)].point, "base")->Init(nullptr);
        ASSERT_TRUE(block.Start()) << kind << ::testing::PrintToString(block.messages);
        ASSERT_TRUE(block.Execute());
        auto* stroke = dynamic_cast<IStrokeProperties*>(block.Output("OutputTrajectory"));
        EXPECT_EQ(stroke != nullptr, graphic) << kind;
        if (stroke) {
            EXPECT_EQ(stroke->GetRed(), 1.0);
            EXPECT_EQ(stroke->GetBlue(), 0.5);
            EXPECT_EQ(stroke->GetThickness(), 3.0);
        }
        // A change while running: the graphic kinds take it with the next
        // output; the others go on without a word.
        ASSERT_TRUE(block.SetDouble("Thickness", 5)) << kind;
        ASSERT_TRUE(block.Execute());
        if (stroke) {
            EXPECT_EQ(stroke->GetThickness(), 5.0);
        }
        EXPECT_TRUE(block.messages.empty()) << kind << ::testing::PrintToString(block.messages);
    }
}

TEST(TrajectoryFromPoints, ChangingTheKindRetypesBothPinsWithOneEvent)
{
    DrivenBlock block("TrajectoryFromPoints", kCatalog);
    auto& pins = Pins(block.Block());
    EXPECT_STREQ(pins.GetInputs()->GetItem("InputPoint")->GetDatatypeClass()->GetID(), "point_2d_int");
    EXPECT_STREQ(pins.GetOutputs()->GetItem("OutputTrajectory")->GetDatatypeClass()->GetID(),
                 "IntGeometricTrajectory2D");
    const int before = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("TrajectoryType", 4));
    EXPECT_EQ(block.signatureChanges, before + 1);
    EXPECT_STREQ(pins.GetInputs()->GetItem("InputPoint")->GetDatatypeClass()->GetID(),
                 "base_geometric_point_3d_int");
    EXPECT_STREQ(pins.GetOutputs()->GetItem("OutputTrajectory")->GetDatatypeClass()->GetID(),
                 "IntGeometricTrajectory3D");
    EXPECT_FALSE(block.SetInt("TrajectoryType", 6)) << "the combo's domain";
}

TEST(TrajectoryFromPoints, OnlyANewPointActivatesIt)
{
    DrivenBlock block("TrajectoryFromPoints", kCatalog);
    const IBlockSchedulingInfo* scheduling = block.Operations().GetSchedulingInfo();
    EXPECT_TRUE(scheduling->IsEventBasedActivation());
    EXPECT_TRUE(scheduling->GetEventBasedActivationInfo()->IsInputActivation("InputPoint"));
}

// Stored in a patch and loaded again: the kind with its retyped pins, the
// window's settings (of LabelledSetToTrajectory too) and GetPoint's mode, and the in-place outputs of AddPoint
// and RemovePoint declared afresh when the stored text lost their in-place id.
TEST(StoredTrajectoryBlocks, LoadWithTheirKindSettingsAndInPlaceOutputs)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* window = patch.Add(kCatalog, "TrajectoryFromPoints", "window");
    ASSERT_TRUE(SetInt(window, "TrajectoryType", 5));
    ASSERT_TRUE(SetParameter(window, "IsSizeFixed", "bool", [](IDatatype* d) {
        dynamic_cast<IBool&>(*d).SetValue(true);
    }));
    ASSERT_TRUE(SetInt(window, "MaxSize", 10));
    ASSERT_TRUE(SetInt(window, "Step", 5));
    IBlock* get = patch.Add(kCatalog, "GetPoint", "get");
    ASSERT_TRUE(SetInt(get, "GetPointMode", 2));
    ASSERT_TRUE(SetInt(get, "Index", 3));
    IBlock* sets = patch.Add(kCatalog, "GeometricTrajectoryFromPoints", "sets");
    ASSERT_TRUE(SetInt(sets, "TrajectoryType", 5));
    ASSERT_TRUE(SetInt(sets, "MaxSize", 10));

    Held<IPatch> kept = SavedAndLoaded(patch.Patch(), folder / "kept.qevx");
    IBlock* windowBack = Labelled(*kept.get(), "window");
    ASSERT_NE(windowBack, nullptr);
    auto& pins = Pins(windowBack);
    EXPECT_STREQ(pins.GetInputs()->GetItem("InputPoint")->GetDatatypeClass()->GetID(),
                 "base_geometric_point_3d_double");
    EXPECT_STREQ(pins.GetOutputs()->GetItem("OutputTrajectory")->GetDatatypeClass()->GetID(),
                 "DoubleGeometricTrajectory3D");
    EXPECT_EQ(ParameterInt(windowBack, "MaxSize"), 10);
    EXPECT_EQ(ParameterInt(windowBack, "Step"), 5);
    // The loaded block still refuses a maximum below its step.
    EXPECT_FALSE(SetInt(windowBack, "MaxSize", 4));
    IBlock* getBack = Labelled(*kept.get(), "get");
    ASSERT_NE(getBack, nullptr);
    EXPECT_EQ(ParameterInt(getBack, "GetPointMode"), 2);
    EXPECT_EQ(ParameterInt(getBack, "Index"), 3);
    IBlock* setsBack = Labelled(*kept.get(), "sets");
    ASSERT_NE(setsBack, nullptr);
    EXPECT_STREQ(Pins(setsBack).GetInputs()->GetItem("InputPoint")->GetDatatypeClass()->GetID(),
                 "graphic_labeled_set_2d_double");
    EXPECT_STREQ(Pins(setsBack).GetOutputs()->GetItem("OutputTrajectory")->GetDatatypeClass()->GetID(),
                 "graphic_labeled_set_2d_double");
    EXPECT_EQ(ParameterInt(setsBack, "MaxSize"), 10);

    ExpectInPlaceIdRestored(kCatalog, "AddPoint", "OutputTrajectory", "InputTrajectory", folder);
    ExpectInPlaceIdRestored(kCatalog, "RemovePoint", "OutputTrajectory", "InputTrajectory", folder);
}

}  // namespace trajectory_from_points_test
