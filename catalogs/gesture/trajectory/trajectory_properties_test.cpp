// The EmptyTrajectoryGenerator, GetTrajectoryProperties and
// SetTrajectoryProperties blocks of the gesture module, made by the kernel
// and driven through their hooks (and the generator in a patch run by the
// engine): the emptied trajectory of each kind and its period, the optional
// outputs of the properties and the copy with a new label and size policy.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/gesture/trajectory/trajectory_kinds.h"
#include "catalogs/gesture/trajectory/trajectory_test_support.h"
#include "common/files/test_folder.h"
#include "qev/IBlockOperations.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace trajectory_properties_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::trajectory_testing;
namespace kinds = Qev::trajectory_kinds;

constexpr const char* kCatalog = "QevGP";
constexpr const char* kGenerator = "EmptyTrajectoryGenerator";

bool Enabled(DrivenBlock& block, const char* id)
{
    return Pins(block.Block()).GetParameters()->GetItem(id)->IsEnabled();
}

TIME Period(DrivenBlock& block)
{
    return block.Operations().GetSchedulingInfo()->GetTimeBasedActivationInfo()->GetPeriod();
}

// ---- EmptyTrajectoryGenerator -------------------------------------------------------------

TEST(EmptyTrajectoryGenerator, ANewBlockIsAPeriodicSourceOfTheFirstKindWithItsDependentSettingsOff)
{
    DrivenBlock block(kGenerator, kCatalog);
    EXPECT_EQ(OutputIDs(block.Block()), std::vector<std::string>{"OutputTrajectory"});
    EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem("OutputTrajectory")->GetDatatypeClass()->GetID(),
                 "IntGeometricTrajectory2D");
    EXPECT_EQ(Pins(block.Block()).GetInputs()->GetCount(), 0);
    for (const char* id : {"Color", "Thickness", "MaxSize"})
        EXPECT_FALSE(Enabled(block, id)) << id;
    const IBlockSchedulingInfo* scheduling = block.Operations().GetSchedulingInfo();
    EXPECT_TRUE(scheduling->IsTimeBasedActivation());
    EXPECT_TRUE(scheduling->GetTimeBasedActivationInfo()->IsPeriodic());
    EXPECT_FALSE(scheduling->IsEventBasedActivation());
}

TEST(EmptyTrajectoryGenerator, EachKindRetypesTheOutputWithOneEventAndTheGraphicOnesEnableTheirStroke)
{
    for (std::int32_t kind = 5; kind >= 0; --kind) {
        DrivenBlock block(kGenerator, kCatalog);
        const EnabledEvents events(block.Block());
        const int changes = block.signatureChanges;
        ASSERT_TRUE(block.SetInt("TrajectoryType", kind));
        EXPECT_EQ(block.signatureChanges, changes + 1) << kind;
        EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem("OutputTrajectory")->GetDatatypeClass()->GetID(),
                     kinds::kClassIDs[static_cast<std::size_t>(kind)].trajectory);
        const std::string sign = (kind == 2 || kind == 3) ? "+" : "-";
        EXPECT_EQ(events.events, (std::vector<std::string>{"Color" + sign, "Thickness" + sign})) << kind;
        ASSERT_TRUE(block.SetValue("Color", "rgbcolor", nullptr, [](IDatatype* d) {
            const RGB_COLOR_VALUE colour{1, 0, 0.5};
            dynamic_cast<IRGBColor&>(*d).SetValue(&colour);
        }));
        ASSERT_TRUE(block.SetDouble("Thickness", 3));
        ASSERT_TRUE(block.Start()) << kind << ::testing::PrintToString(block.messages);
        IDatatype* output = block.Output("OutputTrajectory");
        EXPECT_STREQ(output->GetClass()->GetID(), kinds::kClassIDs[static_cast<std::size_t>(kind)].trajectory);
        auto* stroke = dynamic_cast<IStrokeProperties*>(output);
        EXPECT_EQ(stroke != nullptr, sign == "+") << kind;
        if (stroke) {
            EXPECT_EQ(stroke->GetRed(), 1.0);
            EXPECT_EQ(stroke->GetBlue(), 0.5);
            EXPECT_EQ(stroke->GetThickness(), 3.0);
            ASSERT_TRUE(block.SetDouble("Thickness", 5));
            EXPECT_EQ(stroke->GetThickness(), 5.0) << "running: at once";
        }
        EXPECT_TRUE(block.messages.empty()) << kind << ::testing::PrintToString(block.messages);
    }
}

TEST(EmptyTrajectoryGenerator, ThePeriodIsTheSamplingRatesInTicksOf100Nanoseconds)
{
    struct Case {
        double rate;
        TIME period;
    };
    for (const Case c : {Case{25.0, 400000}, Case{30.0, 333333}, Case{7.0, 1428571}}) {
        DrivenBlock block(kGenerator, kCatalog);
        ASSERT_TRUE(block.SetDouble("SamplingRate", c.rate));
        ASSERT_TRUE(block.Start());
        EXPECT_EQ(Period(block), c.period) << c.rate;
        auto& trajectory = dynamic_cast<ITrajectoryAttributes&>(*block.Output("OutputTrajectory"));
        EXPECT_EQ(trajectory.GetSampleRate(), c.rate);
    }
    // While running, the period follows the rate at once.
    DrivenBlock block(kGenerator, kCatalog);
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(Period(block), 400000);
    ASSERT_TRUE(block.SetDouble("SamplingRate", 30.0));
    EXPECT_EQ(Period(block), 333333);
    EXPECT_FALSE(block.SetDouble("SamplingRate", 0.0)) << "the rate's domain";
}

// A rate whose period is no tick of the clock (it would make the block due at
// every pass, as 1e12 Hz did) or lies beyond the clock's range (1e-12 Hz
// wrapped round to a time long past) is refused with the range's message;
// one stored in a patch fails the Init.
TEST(EmptyTrajectoryGenerator, ARateThatGivesNoPeriodOfTheClockIsRefused)
{
    const std::string message =
        "3: EmptyTrajectoryGenerator: the sampling rate 1e+12 Hz gives no period of the patch clock: it must give at "
        "least one tick of 100 ns (1e+07 Hz at most) and a period within the clock's range (about 1.1e-12 Hz at "
        "least).\n";
    struct Case {
        double rate;
        bool taken;
        TIME period;
    };
    for (const Case c : {Case{1e12, false, 0}, Case{2e7, false, 0}, Case{1e-12, false, 0}, Case{1e300, false, 0},
                         // A tick a point is taken at the clock's shortest period, 1 ms.
                         Case{1e7, true, 10000}, Case{1.1e-12, true, 9090909090909090816}}) {
        DrivenBlock block(kGenerator, kCatalog);
        EXPECT_EQ(block.SetDouble("SamplingRate", c.rate), c.taken) << c.rate;
        if (!c.taken) {
            EXPECT_EQ(block.messages.size(), 1u) << c.rate;
            continue;
        }
        ASSERT_TRUE(block.Start()) << c.rate;
        EXPECT_EQ(Period(block), c.period) << c.rate;
    }
    DrivenBlock refused(kGenerator, kCatalog);
    EXPECT_FALSE(refused.SetDouble("SamplingRate", 1e12));
    EXPECT_EQ(refused.messages, std::vector<std::string>{message});

    const tqc::testing::TestFolder folder;
    Qev::testing::RunningPatch patch;
    patch.Add(kCatalog, kGenerator, "generator");
    Held<IPatch> loaded = Qev::testing::SavedAndLoaded(patch.Patch(), folder / "rate.qevx", [](std::string text) {
        const std::string stored = "<Value>25</Value>";
        const std::size_t at = text.find(stored);
        EXPECT_NE(at, std::string::npos);
        return at == std::string::npos ? text : text.replace(at, stored.size(), "<Value>1e12</Value>");
    });
    Held<IEngine> engine(Qev::testing::TestKernel().CreateEngine());
    EXPECT_FALSE(engine->Initialize(loaded.get(), nullptr, RUN_LEVEL_PRODUCTION, 0));
    engine->Deinitialize();
}

template <class K>
class GeneratedKinds : public ::testing::Test {
};
TYPED_TEST_SUITE(GeneratedKinds, AllKinds);

TYPED_TEST(GeneratedKinds, EveryExecutionEmptiesTheSameTrajectoryAndStampsIt)
{
    using K = TypeParam;
    DrivenBlock block(kGenerator, kCatalog);
    ASSERT_TRUE(block.SetInt("TrajectoryType", static_cast<std::int32_t>(K::kIndex)));
    ASSERT_TRUE(block.SetString("Label", "hand"));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    auto& trajectory = dynamic_cast<typename K::Trajectory&>(*block.Output("OutputTrajectory"));
    EXPECT_STREQ(trajectory.GetLabel(), "hand");
    EXPECT_FALSE(trajectory.IsSizeFixed());
    for (int round = 1; round <= 2; ++round) {
        // What a block downstream adds in place lasts until the next period.
        AddPoints<K>(trajectory, {{1, 2, 3}, {4, 5, 6}});
        EXPECT_EQ(trajectory.GetNumberOfPoints(), 2);
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(trajectory.GetNumberOfPoints(), 0);
        EXPECT_EQ(trajectory.GetLength(), 0.0);
        EXPECT_EQ(block.Output("OutputTrajectory")->GetCreationTime(), round) << "the clock's time";
        EXPECT_EQ(block.Output("OutputTrajectory"), static_cast<IDatatype*>(&trajectory));
    }
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

TEST(EmptyTrajectoryGenerator, AFixedSizeKeepsAtMostMaxSizePointsAlsoWhenSwitchedOnWhileRunning)
{
    using K = kinds::DoubleGeometric2D;
    const auto points = [](int count) {
        std::vector<std::array<double, 3>> made;
        for (int i = 0; i < count; ++i)
            made.push_back({1.0 * i, 0, 0});
        return made;
    };
    DrivenBlock fixed(kGenerator, kCatalog);
    ASSERT_TRUE(fixed.SetInt("TrajectoryType", 1));
    const EnabledEvents events(fixed.Block());
    ASSERT_TRUE(fixed.SetBool("IsSizeFixed", true));
    EXPECT_EQ(events.events, std::vector<std::string>{"MaxSize+"});
    ASSERT_TRUE(fixed.Start());
    auto& trajectory = dynamic_cast<K::Trajectory&>(*fixed.Output("OutputTrajectory"));
    AddPoints<K>(trajectory, points(150));
    EXPECT_EQ(trajectory.GetNumberOfPoints(), 100);

    // Off at Init, switched on while running: the maximum comes with the
    // flag (the trajectory's own maximum, 250, would keep all 200).
    DrivenBlock later(kGenerator, kCatalog);
    ASSERT_TRUE(later.SetInt("TrajectoryType", 1));
    ASSERT_TRUE(later.SetInt("MaxSize", 10));
    ASSERT_TRUE(later.Start());
    auto& growing = dynamic_cast<K::Trajectory&>(*later.Output("OutputTrajectory"));
    AddPoints<K>(growing, points(200));
    EXPECT_EQ(growing.GetNumberOfPoints(), 200);
    ASSERT_TRUE(later.SetBool("IsSizeFixed", true));
    EXPECT_TRUE(growing.IsSizeFixed());
    EXPECT_EQ(growing.GetMaxNumPoints(), 10);
    EXPECT_EQ(growing.GetNumberOfPoints(), 10);
    ASSERT_TRUE(later.SetInt("MaxSize", 20));
    EXPECT_EQ(growing.GetMaxNumPoints(), 20);
    ASSERT_TRUE(later.SetBool("IsSizeFixed", false));
    EXPECT_FALSE(growing.IsSizeFixed());
    ASSERT_TRUE(later.FireTrigger("Reset"));
    EXPECT_EQ(growing.GetNumberOfPoints(), 0);
}

TEST(EmptyTrajectoryGenerator, ALabelChangedWhileRunningReachesTheTrajectoryAtOnceWhileStoppedAtTheNextInit)
{
    DrivenBlock block(kGenerator, kCatalog);
    ASSERT_TRUE(block.Start());
    auto& trajectory = dynamic_cast<ITrajectoryAttributes&>(*block.Output("OutputTrajectory"));
    EXPECT_STREQ(trajectory.GetLabel(), "No label");
    ASSERT_TRUE(block.SetString("Label", "left hand"));
    EXPECT_STREQ(trajectory.GetLabel(), "left hand");
    block.Finish();
    ASSERT_TRUE(block.SetString("Label", "right hand"));
    EXPECT_STREQ(trajectory.GetLabel(), "left hand");
    ASSERT_TRUE(block.Start());
    EXPECT_STREQ(trajectory.GetLabel(), "right hand");
}

TEST(EmptyTrajectoryGenerator, InAPatchItsEmptiedTrajectoryReachesTheBlocksLinkedToIt)
{
    RunningPatch patch;
    IBlock* generator = patch.Add(kCatalog, kGenerator, "generator");
    IBlock* properties = patch.Add(kCatalog, "GetTrajectoryProperties", "properties");
    ASSERT_TRUE(SetString(generator, "Label", "hand"));
    ASSERT_TRUE(SetInt(generator, "TrajectoryType", 3));
    ASSERT_TRUE(SetParameter(generator, "SamplingRate", "double",
                             [](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(100.0); }));
    ASSERT_TRUE(
        SetParameter(properties, "OutputType", "bool", [](IDatatype* d) { dynamic_cast<IBool&>(*d).SetValue(true); }));
    ASSERT_TRUE(
        SetParameter(properties, "OutputLabel", "bool", [](IDatatype* d) { dynamic_cast<IBool&>(*d).SetValue(true); }));
    patch.Link(generator, "OutputTrajectory", properties, "InputTrajectory");
    ASSERT_TRUE(patch.Start());
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return StringOf(properties, "Label") == "hand"; }));
    EXPECT_EQ(StringOf(properties, "Type"), "Graphic Real 2D");
    const auto* size = dynamic_cast<IInt*>(Pins(properties).GetOutputs()->GetItem("Size")->GetDatatype());
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->GetValue(), 0);
    patch.Stop();
}

// ---- GetTrajectoryProperties --------------------------------------------------------------

TEST(GetTrajectoryProperties, ANewBlockGivesTheSizeAloneWhichCannotBeSwitchedOffAlone)
{
    DrivenBlock block("GetTrajectoryProperties", kCatalog);
    EXPECT_EQ(OutputIDs(block.Block()), std::vector<std::string>{"Size"});
    EXPECT_FALSE(block.SetBool("OutputSize", false));
    EXPECT_EQ(block.messages, std::vector<std::string>{"3: The block must have at least one output.\n"});
    EXPECT_EQ(OutputIDs(block.Block()), std::vector<std::string>{"Size"});

    const int changes = block.signatureChanges;
    ASSERT_TRUE(block.SetBool("OutputIsSizeFixed", true));
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"Size", "IsSizeFixed", "MaxSize"}));
    EXPECT_EQ(block.signatureChanges, changes + 1);
    ASSERT_TRUE(block.SetBool("OutputSize", false)) << "another output is on";
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"IsSizeFixed", "MaxSize"}));
    EXPECT_FALSE(block.SetBool("OutputIsSizeFixed", false));
    ASSERT_TRUE(block.SetBool("OutputLabel", true));
    ASSERT_TRUE(block.SetBool("OutputIsSizeFixed", false));
    EXPECT_EQ(OutputIDs(block.Block()), std::vector<std::string>{"Label"});
    EXPECT_EQ(block.signatureChanges, changes + 4);
}

// Every output switched on.
void AllOutputs(DrivenBlock& block)
{
    for (const char* flag : {"OutputType", "OutputLabel", "OutputSamplingRate", "OutputIsSizeFixed"})
        ASSERT_TRUE(block.SetBool(flag, true)) << flag;
}

TEST(GetTrajectoryProperties, GivesTheKindAndTheAttributesOfEachKind)
{
    const char* texts[] = {"Geometric Integer 2D", "Geometric Real 2D",    "Graphic Integer 2D",
                           "Graphic Real 2D",      "Geometric Integer 3D", "Geometric Real 3D"};
    for (std::size_t kind = 0; kind < kinds::kKindCount; ++kind) {
        SCOPED_TRACE(kind);
        DrivenBlock block("GetTrajectoryProperties", kCatalog);
        AllOutputs(block);
        const char* classID = kinds::kClassIDs[kind].trajectory;
        IDatatype* fed = block.Feed("InputTrajectory", classID, kCatalog);
        fed->Init(Held<IDatatypeInitInfo>(Services().CreateDatatypeInitInfo(kCatalog, classID)).get());
        auto& trajectory = dynamic_cast<ITrajectoryAttributes&>(*fed);
        trajectory.SetLabel("hand");
        trajectory.SetSampleRate(50.0);
        trajectory.SetMaxNumPoints(30);
        trajectory.SetSizeFixed(true);
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.OutputString("Type"), texts[kind]);
        EXPECT_EQ(block.OutputString("Label"), "hand");
        EXPECT_EQ(dynamic_cast<IDouble&>(*block.Output("SamplingRate")).GetValue(), 50.0);
        EXPECT_TRUE(dynamic_cast<IBool&>(*block.Output("IsSizeFixed")).GetValue());
        EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("MaxSize")).GetValue(), 30);
        EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("Size")).GetValue(), 0);
        for (const char* id : {"Type", "Label", "SamplingRate", "IsSizeFixed", "MaxSize", "Size"})
            EXPECT_EQ(block.Output(id)->GetCreationTime(), 1) << id;
        // A size no longer fixed: its maximum is no longer given.
        trajectory.SetSizeFixed(false);
        trajectory.SetMaxNumPoints(40);
        ASSERT_TRUE(block.Execute());
        EXPECT_FALSE(dynamic_cast<IBool&>(*block.Output("IsSizeFixed")).GetValue());
        EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("MaxSize")).GetValue(), 30);
        EXPECT_EQ(block.Output("MaxSize")->GetCreationTime(), 1);
        EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
    }
}

TEST(TrajectoryProperties, WhatIsNoTrajectoryFailsInitWithTheBlocksText)
{
    struct Case {
        const char* block;
        std::string message;
    };
    const Case cases[] = {
        {"GetTrajectoryProperties",
         "3: CGetTrajectoryPropertiesImpl::Init -- The provided input datatype is not a trajectory.\n"},
        {"SetTrajectoryProperties",
         "3: CSetTrajectoryPropertiesImpl::Init -- The provided input datatype is not a trajectory.\n"},
    };
    for (const Case& c : cases) {
        DrivenBlock block(c.block, kCatalog);
        block.Feed("InputTrajectory", "int")->Init(nullptr);
        EXPECT_FALSE(block.Start()) << c.block;
        ASSERT_FALSE(block.messages.empty()) << c.block;
        EXPECT_EQ(block.messages.front(), c.message);
    }
}

// ---- SetTrajectoryProperties --------------------------------------------------------------

TEST(SetTrajectoryProperties, CopiesTheInputWithTheNewLabelAndSizePolicy)
{
    using K = kinds::IntGraphic2D;
    struct Case {
        const char* what;
        bool inputFixed;
        std::int32_t inputMaximum;
        bool modifyLabel;
        bool modifySize;
        bool fixed;
        std::int32_t maxSize;
        // The copy:
        const char* label;
        bool copyFixed;
        std::int32_t copyMaximum;
        std::int32_t count;
    };
    const Case cases[] = {
        {"nothing to modify", false, 250, false, false, false, 10, "No label", false, 250, 25},
        {"a new label", false, 250, true, false, false, 10, "hand", false, 250, 25},
        {"fixed to 10 of 250", false, 250, false, true, true, 10, "No label", true, 10, 10},
        // The maximum goes before the flag: the input's own maximum of 5
        // trims nothing (set the other way round the copy kept only 5).
        {"fixed to 10, the input's maximum 5", false, 5, false, true, true, 10, "No label", true, 10, 10},
        {"not fixed", false, 250, false, true, false, 10, "No label", false, 10, 25},
        {"no longer fixed", true, 30, false, true, false, 10, "No label", false, 10, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrivenBlock block("SetTrajectoryProperties", kCatalog);
        auto& input = FeedTrajectory<K>(block);
        std::vector<std::array<double, 3>> points;
        for (int v = 1; v <= 25; ++v)
            points.push_back({1.0 * v, 0, 0});
        AddPoints<K>(input, points);
        input.SetMaxNumPoints(c.inputMaximum);
        input.SetSizeFixed(c.inputFixed);
        ASSERT_TRUE(block.SetBool("ModifyLabel", c.modifyLabel));
        ASSERT_TRUE(block.SetString("Label", "hand"));
        ASSERT_TRUE(block.SetBool("ModifySize", c.modifySize));
        ASSERT_TRUE(block.SetBool("IsSizeFixed", c.fixed));
        ASSERT_TRUE(block.SetInt("MaxSize", c.maxSize));
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("OutputTrajectory2"));
        auto& copy = dynamic_cast<K::Trajectory&>(*block.Output("OutputTrajectory2"));
        EXPECT_NE(static_cast<IDatatype*>(&copy), static_cast<IDatatype*>(&input));
        EXPECT_STREQ(copy.GetLabel(), c.label);
        EXPECT_EQ(copy.IsSizeFixed(), c.copyFixed);
        EXPECT_EQ(copy.GetMaxNumPoints(), c.copyMaximum);
        ASSERT_EQ(copy.GetNumberOfPoints(), c.count);
        // The latest points, the latest first.
        const Held<IDatatype> probe(Services().CreateDatatype("base", K::kPointClass));
        probe->Init(nullptr);
        auto& point = dynamic_cast<K::Point&>(*probe.get());
        copy.GetLatestPoint(&point);
        EXPECT_EQ(point.GetX(), 25);
        copy.GetOldestPoint(&point);
        EXPECT_EQ(point.GetX(), 26 - c.count);
        EXPECT_EQ(input.GetNumberOfPoints(), c.inputFixed ? std::min(25, c.inputMaximum) : 25) << "the input stays";
        if (!c.modifyLabel && !c.modifySize) {
            EXPECT_TRUE(copy.IsEqual(&input));
        }
        EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
    }
}

TEST(SetTrajectoryProperties, TheLabelAndTheSizeSettingsFollowTheirSwitches)
{
    DrivenBlock block("SetTrajectoryProperties", kCatalog);
    EXPECT_FALSE(Enabled(block, "Label"));
    EXPECT_TRUE(Enabled(block, "IsSizeFixed")) << "declared enabled";
    EXPECT_FALSE(Enabled(block, "MaxSize"));
    const EnabledEvents events(block.Block());
    ASSERT_TRUE(block.SetBool("ModifySize", false));
    ASSERT_TRUE(block.SetBool("ModifyLabel", true));
    ASSERT_TRUE(block.SetBool("ModifySize", true));
    ASSERT_TRUE(block.SetBool("IsSizeFixed", true));
    ASSERT_TRUE(block.SetBool("ModifySize", false));
    EXPECT_EQ(events.events, (std::vector<std::string>{"IsSizeFixed-", "MaxSize-", "Label+", "IsSizeFixed+", "MaxSize-",
                                                       "MaxSize+", "IsSizeFixed-", "MaxSize-"}));
    EXPECT_FALSE(block.SetInt("MaxSize", 1)) << "the maximum's domain";
}

TEST(SetTrajectoryProperties, OnlyANewTrajectoryActivatesIt)
{
    for (const char* classID : {"GetTrajectoryProperties", "SetTrajectoryProperties"}) {
        DrivenBlock block(classID, kCatalog);
        const IBlockSchedulingInfo* scheduling = block.Operations().GetSchedulingInfo();
        EXPECT_TRUE(scheduling->IsEventBasedActivation()) << classID;
        EXPECT_TRUE(scheduling->GetEventBasedActivationInfo()->IsInputActivation("InputTrajectory")) << classID;
    }
}

TEST(StoredPropertyBlocks, LoadWithTheirKindAndTheirOptionalOutputs)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* generator = patch.Add(kCatalog, kGenerator, "generator");
    ASSERT_TRUE(SetInt(generator, "TrajectoryType", 3));
    IBlock* properties = patch.Add(kCatalog, "GetTrajectoryProperties", "properties");
    ASSERT_TRUE(SetParameter(properties, "OutputIsSizeFixed", "bool",
                             [](IDatatype* d) { dynamic_cast<IBool&>(*d).SetValue(true); }));

    Held<IPatch> kept = SavedAndLoaded(patch.Patch(), folder / "kept.qevx");
    IBlock* generatorBack = Labelled(*kept.get(), "generator");
    ASSERT_NE(generatorBack, nullptr);
    EXPECT_STREQ(Pins(generatorBack).GetOutputs()->GetItem("OutputTrajectory")->GetDatatypeClass()->GetID(),
                 "DoubleGraphicTrajectory2D");
    EXPECT_TRUE(Pins(generatorBack).GetParameters()->GetItem("Color")->IsEnabled());
    IBlock* propertiesBack = Labelled(*kept.get(), "properties");
    ASSERT_NE(propertiesBack, nullptr);
    EXPECT_EQ(OutputIDs(propertiesBack), (std::vector<std::string>{"Size", "IsSizeFixed", "MaxSize"}));
}

}  // namespace trajectory_properties_test
