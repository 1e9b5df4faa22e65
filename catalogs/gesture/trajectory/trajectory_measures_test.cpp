// The measure blocks of the gesture module (GetTrajectoryFeatures,
// GetAverageCurvatue, GetKinematicalFeatures) made by the kernel and driven
// through their hooks over the six trajectory kinds: the values they give,
// the messages of what cannot be measured, their pictures, the curvature
// settings they hand to the trajectory and VTK's warnings in the kernel's log.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "catalogs/gesture/registration/gesture_icons.h"
#include "catalogs/gesture/trajectory/trajectory_kinds.h"
#include "catalogs/gesture/trajectory/trajectory_test_support.h"
#include "common/files/test_folder.h"
#include "kernel/objects/module_bitmaps.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes2D.h"
#include "qev/IShapes3D.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/kernel_log.h"

namespace trajectory_measures_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::trajectory_testing;
namespace kinds = Qev::trajectory_kinds;

constexpr const char* kCatalog = "QevGP";
using Points = std::vector<std::array<double, 3>>;

double OutputDouble(DrivenBlock& block, const char* id) { return dynamic_cast<IDouble&>(*block.Output(id)).GetValue(); }

// The module picture the block's layout shows, by its colour (0: none).
std::uint32_t ShownPicture(IBlock* block)
{
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(dynamic_cast<IBlockOperations&>(*block).GetLayout());
    if (!layout || !layout->GetBitmap())
        return 0;
    const auto own = layout->GetBitmap()->picture.pixel(1, 1);
    for (std::uint32_t id : {gesture::kVelocityBitmap, gesture::kAccelerationBitmap, gesture::kDirectionBitmap,
                             gesture::kDirectnessBitmap, gesture::kLengthBitmap}) {
        const auto colour = gesture::IconColour(id);
        if (own.b == colour[0] && own.g == colour[1] && own.r == colour[2])
            return id;
    }
    return 1;
}

// ---- GetTrajectoryFeatures ----------------------------------------------------------------

template <class K>
class MeasuredKinds : public ::testing::Test {
};
TYPED_TEST_SUITE(MeasuredKinds, AllKinds);

TYPED_TEST(MeasuredKinds, TrajectoryFeaturesGiveTheLengthAndTheDirectnessIndexOrKeepTheOutput)
{
    using K = TypeParam;
    struct Case {
        const char* what;
        Points points;  // oldest first
        double length;
        double directness;  // NaN: the message instead
        std::string message;
    };
    const Case cases[] = {
        {"a bend", {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, 7.0, 5.0 / 7.0, ""},
        {"points that coincide",
         {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
         0.0,
         NAN,
         "0: CKRTrajectoryBase_T::DirectnessIndex -- The length of the trajectory is zero. Directness Index cannot be "
         "computed.\n"},
        {"one point",
         {{2, 5, 0}},
         0.0,
         NAN,
         "0: CKRTrajectoryBase_T::DirectnessIndex -- The trajectory has just one point.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrivenBlock block("GetTrajectoryFeatures", kCatalog);
        AddPoints<K>(FeedTrajectory<K>(block), c.points);
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("OutputFeature"));
        EXPECT_DOUBLE_EQ(OutputDouble(block, "OutputFeature"), c.length);
        ASSERT_TRUE(block.SetInt("FeatureToExtract", 1));
        ASSERT_TRUE(block.Execute());
        if (c.message.empty()) {
            EXPECT_TRUE(block.Renewed("OutputFeature"));
            EXPECT_DOUBLE_EQ(OutputDouble(block, "OutputFeature"), c.directness);
            EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
        } else {
            EXPECT_FALSE(block.Renewed("OutputFeature"));
            EXPECT_EQ(OutputDouble(block, "OutputFeature"), c.length) << "the length stays";
            EXPECT_EQ(block.messages, std::vector<std::string>{c.message});
        }
    }
}

TEST(TrajectoryFeatures, ThePictureFollowsTheFeatureStoppedOrRunning)
{
    DrivenBlock block("GetTrajectoryFeatures", kCatalog);
    const int changes = block.bitmapChanges;
    ASSERT_TRUE(block.SetInt("FeatureToExtract", 1));
    EXPECT_EQ(ShownPicture(block.Block()), gesture::kDirectnessBitmap);
    ASSERT_TRUE(block.SetInt("FeatureToExtract", 0));
    EXPECT_EQ(ShownPicture(block.Block()), gesture::kLengthBitmap);
    EXPECT_EQ(block.bitmapChanges, changes + 2);
    FeedTrajectory<kinds::DoubleGeometric2D>(block);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.SetInt("FeatureToExtract", 1));
    EXPECT_EQ(ShownPicture(block.Block()), gesture::kDirectnessBitmap);
    EXPECT_EQ(block.bitmapChanges, changes + 3);
    EXPECT_FALSE(block.SetInt("FeatureToExtract", 2)) << "the combo's domain";
}

TEST(TrajectoryMeasures, WhatIsNoTrajectoryFailsInitWithTheBlocksText)
{
    struct Case {
        const char* block;
        std::string message;
    };
    const Case cases[] = {
        {"GetTrajectoryFeatures",
         "3: CGetTrajectoryFeaturesImpl::Init -- The provided input datatype is not a trajectory.\n"},
        {"GetKinematicalFeatures",
         "3: GetKinematicalFeaturesBaseImpl::CreateInstance -- The provided input datatype is not a trajectory.\n"},
        {"GetAverageCurvatue", "0: Invalid type cast.\n"},
    };
    for (const Case& c : cases) {
        DrivenBlock block(c.block, kCatalog);
        block.Feed("InputTrajectory", "point_2d_int", "base")->Init(nullptr);
        EXPECT_FALSE(block.Start()) << c.block;
        ASSERT_FALSE(block.messages.empty()) << c.block;
        EXPECT_EQ(block.messages.front(), c.message);
        const std::size_t posted = block.messages.size();
        EXPECT_TRUE(block.Execute()) << "nothing to measure: " << c.block;
        EXPECT_EQ(block.messages.size(), posted) << c.block;
    }
}

// ---- GetAverageCurvatue -------------------------------------------------------------------

// Points spread evenly over a sphere of the radius (a Fibonacci lattice).
Points Sphere(double radius, int count)
{
    Points points;
    const double golden = std::numbers::pi * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < count; ++i) {
        const double z = 1.0 - 2.0 * (i + 0.5) / count;
        const double r = std::sqrt(1.0 - z * z);
        points.push_back({radius * r * std::cos(golden * i), radius * r * std::sin(golden * i), radius * z});
    }
    return points;
}

template <class K>
class PlaneKinds : public ::testing::Test {
};
using Kinds2D =
    ::testing::Types<kinds::IntGeometric2D, kinds::DoubleGeometric2D, kinds::IntGraphic2D, kinds::DoubleGraphic2D>;
TYPED_TEST_SUITE(PlaneKinds, Kinds2D);

TYPED_TEST(PlaneKinds, AverageCurvatureOfA2DTrajectoryIsNeverWrittenAndSaysSo)
{
    using K = TypeParam;
    DrivenBlock block("GetAverageCurvatue", kCatalog);
    AddPoints<K>(FeedTrajectory<K>(block), {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}});
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(block.Execute());
        EXPECT_FALSE(block.Renewed("OutputCurvature")) << i;
    }
    // Posted by every execution; the block base's repeat filter lets the
    // repeated text through once.
    EXPECT_EQ(block.messages, std::vector<std::string>{"0: CKRTrajectoryBase_T::AverageCurvature -- This method is "
                                                       "not yet implemented for 2D trajectories.\n"});
}

TEST(AverageCurvature, OfASphereIsTheTrajectorysOwnValueForTheBlocksRadius)
{
    using K = kinds::DoubleGeometric3D;
    const Points sphere = Sphere(100.0, 300);
    // The trajectory's own value, for the same points and radius.
    const Held<IDatatype> reference(Services().CreateDatatype(kCatalog, K::kTrajectoryClass));
    reference->Init(Held<IDatatypeInitInfo>(Services().CreateDatatypeInitInfo(kCatalog, K::kTrajectoryClass)).get());
    auto& own = dynamic_cast<K::Trajectory&>(*reference.get());
    AddPoints<K>(own, sphere);
    own.Set3DCurvatureSearchRadius(30.0);
    const double expected = own.AverageCurvature();
    ASSERT_GT(expected, 0.1) << "a curved surface";

    DrivenBlock block("GetAverageCurvatue", kCatalog);
    auto& trajectory = FeedTrajectory<K>(block);
    AddPoints<K>(trajectory, sphere);
    ASSERT_TRUE(block.SetDouble("Radius", 30.0));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("OutputCurvature"));
    // Neighbours come from the locator in its own order: a tolerance.
    EXPECT_NEAR(OutputDouble(block, "OutputCurvature"), expected, 1e-12 * expected);
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

TEST(AverageCurvature, WithoutToleranceOfInvalidValuesTheFirstGivesTheInvalidValue)
{
    using K = kinds::DoubleGeometric3D;
    struct Case {
        double fraction;
        bool invalid;
    };
    for (const Case c : {Case{0.0, true}, Case{1.0, false}}) {
        DrivenBlock block("GetAverageCurvatue", kCatalog);
        AddPoints<K>(FeedTrajectory<K>(block), {{0, 0, 0}, {1, 2, 0}, {2, 0, 1}, {std::nan(""), 0, 0}});
        ASSERT_TRUE(block.SetDouble("NaNFrac", c.fraction));
        ASSERT_TRUE(block.SetDouble("NaNValue", -5.0));
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(OutputDouble(block, "OutputCurvature") == -5.0, c.invalid) << c.fraction;
    }
    DrivenBlock block("GetAverageCurvatue", kCatalog);
    EXPECT_FALSE(block.SetDouble("NaNFrac", 1.5)) << "the fraction's domain";
    EXPECT_FALSE(block.SetDouble("Radius", 0.0)) << "the radius's domain";
}

TEST(AverageCurvature, TheSettingsReachTheTrajectoryAtInitAndWhileRunningOnly)
{
    using K = kinds::IntGeometric3D;
    DrivenBlock block("GetAverageCurvatue", kCatalog);
    auto& trajectory = FeedTrajectory<K>(block);
    ASSERT_TRUE(block.SetDouble("Radius", 20.0));
    ASSERT_TRUE(block.SetDouble("NaNValue", 7.0));
    EXPECT_EQ(trajectory.Get3DCurvatureSearchRadius(), 100.0) << "stopped: not yet";
    EXPECT_EQ(trajectory.Get3DCurvatureInvalidValue(), 999.0);
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(trajectory.Get3DCurvatureSearchRadius(), 20.0);
    EXPECT_EQ(trajectory.Get3DCurvatureInvalidValue(), 7.0);
    EXPECT_EQ(trajectory.Get3DCurvatureNaNFraction(), 0.5);
    ASSERT_TRUE(block.SetDouble("NaNFrac", 0.25));
    EXPECT_EQ(trajectory.Get3DCurvatureNaNFraction(), 0.25) << "running: at once";
    block.Finish();
    ASSERT_TRUE(block.SetDouble("Radius", 50.0));
    EXPECT_EQ(trajectory.Get3DCurvatureSearchRadius(), 20.0);
}

TEST(AverageCurvature, VtksWarningsReachTheKernelsLogWithTheSwitchOnOnly)
{
    using K = kinds::DoubleGeometric3D;
    // Points farther apart than the radius: each one alone in its
    // neighbourhood, whose plane VTK's eigen-solver cannot fit (a warning).
    const Points apart = {{0, 0, 0}, {300, 0, 0}, {0, 300, 0}};
    const auto run = [&](bool on) {
        DrivenBlock block("GetAverageCurvatue", kCatalog);
        AddPoints<K>(FeedTrajectory<K>(block), apart);
        EXPECT_TRUE(block.SetBool("ShowVtkDebugWindow", on));
        EXPECT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        EXPECT_TRUE(block.Execute());
        EXPECT_EQ(OutputDouble(block, "OutputCurvature"), 0.0);
        block.Finish();
    };
    const std::size_t before = Occurrences(KernelLog(), "Jacobi");
    run(false);
    EXPECT_EQ(Occurrences(KernelLog(), "Jacobi"), before) << KernelLog();
    run(true);
    EXPECT_EQ(Occurrences(KernelLog(), "Jacobi"), before + apart.size()) << KernelLog();
    run(false);
    EXPECT_EQ(Occurrences(KernelLog(), "Jacobi"), before + apart.size());
}

// ---- GetKinematicalFeatures ---------------------------------------------------------------

// The vector class that each kind's features fill, in kind order.
constexpr const char* kVectorClasses[] = {"vector_2d_int",    "vector_2d_double", "vector_2d_int",
                                          "vector_2d_double", "vector_3d_int",    "vector_3d_double"};

std::array<double, 2> OutputXY(DrivenBlock& block)
{
    IDatatype* output = block.Output("OutputFeature");
    if (auto* v = dynamic_cast<IVector2DInt*>(output))
        return {1.0 * v->GetX(), 1.0 * v->GetY()};
    if (auto* v = dynamic_cast<IVector2DDouble*>(output))
        return {v->GetX(), v->GetY()};
    if (auto* v = dynamic_cast<IVector3DInt*>(output))
        return {1.0 * v->GetX(), 1.0 * v->GetY()};
    auto& v = dynamic_cast<IVector3DDouble&>(*output);
    return {v.GetX(), v.GetY()};
}

TYPED_TEST(MeasuredKinds, KinematicalFeaturesFillAVectorOfTheKindWithEachFeature)
{
    using K = TypeParam;
    struct Case {
        std::int32_t feature;
        std::int32_t derivative;
        Points points;  // oldest first, at 25 Hz
        std::array<double, 2> expected;
        std::string message;  // instead of a value
    };
    const Case cases[] = {
        {0, 0, {{8, 0, 0}, {10, 0, 0}}, {50, 0}, ""},
        {0,
         1,
         {{8, 0, 0}, {10, 0, 0}},
         {0, 0},
         "0: In order to compute velocity the trajectory must contain at least 3 points.\n"},
        {0, 0, {{4, 0, 0}, {8, 0, 0}, {10, 0, 0}}, {50, 0}, ""},
        {0, 1, {{4, 0, 0}, {8, 0, 0}, {10, 0, 0}}, {75, 0}, ""},
        {1, 0, {{4, 0, 0}, {8, 0, 0}, {10, 0, 0}}, {-1250, 0}, ""},
        {1,
         0,
         {{8, 0, 0}, {10, 0, 0}},
         {0, 0},
         "0: In order to compute acceleration the trajectory must contain at least 3 points.\n"},
        {2, 0, {{4, 1, 0}, {8, 0, 0}, {10, 1, 0}}, {1, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.feature << " " << c.derivative << " " << c.points.size());
        DrivenBlock block("GetKinematicalFeatures", kCatalog);
        AddPoints<K>(FeedTrajectory<K>(block), c.points);
        ASSERT_TRUE(block.SetInt("FeatureToExtract", c.feature));
        ASSERT_TRUE(block.SetInt("NumericDerivative", c.derivative));
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        EXPECT_STREQ(block.Output("OutputFeature")->GetClass()->GetID(), kVectorClasses[K::kIndex]);
        block.Renewed("OutputFeature");  // the vector that Init made
        ASSERT_TRUE(block.Execute());
        if (c.message.empty()) {
            EXPECT_TRUE(block.Renewed("OutputFeature"));
            EXPECT_EQ(OutputXY(block), c.expected);
            EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
        } else {
            EXPECT_FALSE(block.Renewed("OutputFeature"));
            EXPECT_EQ(block.messages, std::vector<std::string>{c.message});
        }
    }
}

TEST(KinematicalFeatures, TheNumericDerivativeFollowsTheBlockIntoTheTrajectory)
{
    using K = kinds::DoubleGeometric2D;
    DrivenBlock block("GetKinematicalFeatures", kCatalog);
    auto& trajectory = FeedTrajectory<K>(block);
    AddPoints<K>(trajectory, {{4, 0, 0}, {8, 0, 0}, {10, 0, 0}});
    ASSERT_TRUE(block.SetInt("NumericDerivative", 1));
    EXPECT_EQ(trajectory.GetNumericDerivative(), 0) << "stopped: not yet";
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(trajectory.GetNumericDerivative(), 1);
    ASSERT_TRUE(block.SetInt("NumericDerivative", 0));
    EXPECT_EQ(trajectory.GetNumericDerivative(), 0) << "running: at once";
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(OutputXY(block), (std::array<double, 2>{50, 0}));
}

TEST(KinematicalFeatures, AccelerationAndDirectionDisableTheDerivativeAndEachFeatureShowsItsPicture)
{
    DrivenBlock block("GetKinematicalFeatures", kCatalog);
    const auto enabled = [&] { return Pins(block.Block()).GetParameters()->GetItem("NumericDerivative")->IsEnabled(); };
    EXPECT_TRUE(enabled());
    const EnabledEvents events(block.Block());
    struct Step {
        std::int32_t feature;
        bool enabled;
        std::uint32_t picture;
    };
    const Step steps[] = {{1, false, gesture::kAccelerationBitmap},
                          {2, false, gesture::kDirectionBitmap},
                          {0, true, gesture::kVelocityBitmap},
                          {2, false, gesture::kDirectionBitmap}};
    std::vector<std::string> expected;
    int changes = block.bitmapChanges;
    for (const Step& step : steps) {
        ASSERT_TRUE(block.SetInt("FeatureToExtract", step.feature));
        expected.push_back(std::string("NumericDerivative") + (step.enabled ? "+" : "-"));
        EXPECT_EQ(events.events, expected) << step.feature;
        EXPECT_EQ(enabled(), step.enabled);
        EXPECT_EQ(ShownPicture(block.Block()), step.picture);
        EXPECT_EQ(block.bitmapChanges, ++changes);
    }
}

TEST(TrajectoryMeasures, OnlyANewTrajectoryActivatesThem)
{
    for (const char* classID : {"GetTrajectoryFeatures", "GetAverageCurvatue", "GetKinematicalFeatures"}) {
        DrivenBlock block(classID, kCatalog);
        const IBlockSchedulingInfo* scheduling = block.Operations().GetSchedulingInfo();
        EXPECT_TRUE(scheduling->IsEventBasedActivation()) << classID;
        EXPECT_TRUE(scheduling->GetEventBasedActivationInfo()->IsInputActivation("InputTrajectory")) << classID;
    }
}

TEST(TrajectoryMeasures, LoadedBlocksShowThePictureOfTheirFeature)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* features = patch.Add(kCatalog, "GetTrajectoryFeatures", "features");
    ASSERT_TRUE(SetInt(features, "FeatureToExtract", 1));
    IBlock* kinematics = patch.Add(kCatalog, "GetKinematicalFeatures", "kinematics");
    ASSERT_TRUE(SetInt(kinematics, "FeatureToExtract", 2));
    IBlock* curvature = patch.Add(kCatalog, "GetAverageCurvatue", "curvature");
    ASSERT_TRUE(
        SetParameter(curvature, "Radius", "double", [](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(7.5); }));

    Held<IPatch> kept = SavedAndLoaded(patch.Patch(), folder / "kept.qevx");
    EXPECT_EQ(ShownPicture(Labelled(*kept.get(), "features")), gesture::kDirectnessBitmap);
    IBlock* kinematicsBack = Labelled(*kept.get(), "kinematics");
    EXPECT_EQ(ShownPicture(kinematicsBack), gesture::kDirectionBitmap);
    EXPECT_FALSE(Pins(kinematicsBack).GetParameters()->GetItem("NumericDerivative")->IsEnabled());
    IBlock* curvatureBack = Labelled(*kept.get(), "curvature");
    ASSERT_NE(curvatureBack, nullptr);
    EXPECT_EQ(dynamic_cast<IDouble&>(*Pins(curvatureBack).GetParameters()->GetItem("Radius")->GetDatatype()).GetValue(),
              7.5);
}

}  // namespace trajectory_measures_test
