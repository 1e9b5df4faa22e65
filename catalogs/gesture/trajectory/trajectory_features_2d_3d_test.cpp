// The Kinematics2D and Kinematics3D blocks of the gesture module made by the
// kernel and driven through their hooks: movements generated here (circles
// in the plane and in a tilted plane, straight lines) against their known
// curvature and velocity, the speed thresholds, the 3D block's start of a
// point stream, its reset and its smoothness index, and the parameters that
// force, enable and refuse.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/IBlockOperations.h"
#include "qev/IGeometric3D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace trajectory_features_2d_3d_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "QevGP";
using Point = std::array<double, 3>;
using Path = std::function<Point(double)>;  // position at a time in seconds
using Ints = std::initializer_list<std::pair<const char*, std::int32_t>>;

// Kinematics2D or Kinematics3D in point mode with the int parameters given;
// Push feeds one point and Feature reads the output.
struct Features {
    Features(int axes, Ints ints, double threshold = -1.0)
        : axes(axes), block(axes == 2 ? "TrajectoryFeatures-2D" : "TrajectoryFeatures-3D", kCatalog)
    {
        for (const auto& [id, value] : ints) {
            // The 3D block spells the time mode "Time_mode".
            const char* stored = axes == 3 && std::string(id) == "Time mode" ? "Time_mode" : id;
            EXPECT_TRUE(block.SetInt(stored, value)) << stored;
        }
        if (threshold >= 0.0) {
            EXPECT_TRUE(block.SetDouble("Movement_Threshold", threshold));
        }
        input = axes == 2 ? block.Feed("InputPoint", "point_2d_double", "base")
                          : block.Feed("Input_Point", "base_geometric_point_3d_double", "base");
    }
    void Push(const Point& p)
    {
        if (axes == 2)
            dynamic_cast<IPoint2DDouble&>(*input).SetPoint(p[0], p[1]);
        else
            dynamic_cast<IGeometricPoint3DDouble&>(*input).SetPoint(p[0], p[1], p[2]);
        Renew(input);
        EXPECT_TRUE(block.Execute());
    }
    // The points of the path at `count` samples of the rate (from t = 0).
    void Follow(const Path& path, double rate, int count)
    {
        for (int n = 0; n < count; ++n)
            Push(path(n / rate));
    }
    double Magnitude() const { return dynamic_cast<IDouble&>(*block.Output("Output_Feature")).GetValue(); }
    Point Components() const
    {
        IDatatype* out = block.Output("Output_Feature");
        if (axes == 2) {
            auto& p = dynamic_cast<IPoint2DDouble&>(*out);
            return {p.GetX(), p.GetY(), 0.0};
        }
        Point p{};
        dynamic_cast<IGeometricPoint3DDouble&>(*out).GetPoint(p.data());
        return p;
    }

    int axes;
    DrivenBlock block;
    IDatatype* input = nullptr;
};

// A circle of radius r about (5, -2, 1) at angular speed w, in the plane of
// the orthonormal pair (e1, e2).
Path Circle(double r, double w, const Point& e1 = {1, 0, 0}, const Point& e2 = {0, 1, 0})
{
    return [=](double t) {
        const double c = r * std::cos(w * t), s = r * std::sin(w * t);
        return Point{5 + c * e1[0] + s * e2[0], -2 + c * e1[1] + s * e2[1], 1 + c * e1[2] + s * e2[2]};
    };
}

Path Line(const Point& velocity)
{
    return [=](double t) { return Point{1 + velocity[0] * t, 2 + velocity[1] * t, 3 + velocity[2] * t}; };
}

// A plane tilted about two axes: (e1, e2) orthonormal, neither in a
// coordinate plane.
const Point kTiltedE1{std::cos(0.4), std::sin(0.4) * std::cos(0.9), std::sin(0.4) * std::sin(0.9)};
const Point kTiltedE2{-std::sin(0.4), std::cos(0.4) * std::cos(0.9), std::cos(0.4) * std::sin(0.9)};

TEST(Kinematics2D3D, ACircleOfRadiusRGivesACurvatureIndexOfAboutOneOverR)
{
    // The cubic fit of the filters over their window of 15 samples (half
    // window h = 7 steps of angle p) bends the circle's second derivative by a
    // share of the order of (h p)^2 / 10: with 120 samples a turn at either
    // rate, about 1.3 percent.
    constexpr double kStep = 2.0 * std::numbers::pi / 120.0;
    constexpr double kTolerance = (7 * kStep) * (7 * kStep) / 10.0;
    struct Case {
        int axes;
        double radius, rate;
    };
    std::vector<Case> cases;
    for (const int axes : {2, 3})
        for (const double radius : {1.0, 10.0, 100.0})
            for (const double rate : {30.0, 100.0})
                cases.push_back({axes, radius, rate});
    for (const Case& c : cases) {
        const double w = kStep * c.rate;
        Features f(c.axes, {{"Output_Type", 4}, {"Time mode", 1}, {"Nominal_Frequency", static_cast<int>(c.rate)}});
        ASSERT_TRUE(f.block.Start()) << ::testing::PrintToString(f.block.messages);
        const Path path = c.axes == 2 ? Circle(c.radius, w) : Circle(c.radius, w, kTiltedE1, kTiltedE2);
        f.Follow(path, c.rate, 60);
        EXPECT_NEAR(f.Magnitude() * c.radius, 1.0, kTolerance)
            << c.axes << "D radius " << c.radius << " rate " << c.rate;
        EXPECT_TRUE(f.block.messages.empty()) << ::testing::PrintToString(f.block.messages);
    }
}

TEST(Kinematics2D3D, StraightAndSlowMovementsGiveNoCurvature)
{
    struct Case {
        int axes;
        Path path;
        double threshold;
        const char* what;
    };
    const double w = 0.1;  // rad/s on the unit circle: a speed of 0.1 per second
    const Case cases[] = {
        {2, Line({3, -4, 0}), 0.005, "straight line"},
        {3, Line({3, -4, 2}), 0.005, "straight line"},
        // The 2D block compares the threshold with the speed cubed (0.001).
        {2, Circle(1, w), 0.005, "speed 0.1 against the threshold 0.005"},
        {3, Circle(1, w, kTiltedE1, kTiltedE2), 0.2, "speed 0.1 below the threshold"},
    };
    for (const Case& c : cases) {
        Features f(c.axes, {{"Output_Type", 4}, {"Time mode", 1}}, c.threshold);
        ASSERT_TRUE(f.block.Start());
        f.Follow(c.path, 30.0, 40);
        EXPECT_TRUE(f.block.Renewed("Output_Feature"));
        EXPECT_NEAR(f.Magnitude(), 0.0, 1e-9) << c.axes << "D " << c.what;
    }
    // Just above the speed cubed the slow circle has its curvature again.
    Features slow(2, {{"Output_Type", 4}, {"Time mode", 1}}, 0.0009);
    ASSERT_TRUE(slow.block.Start());
    slow.Follow(Circle(1, w), 30.0, 40);
    EXPECT_NEAR(slow.Magnitude(), 1.0, 1e-4);
}

TEST(Kinematics2D3D, ComponentsWriteTheVelocityAndTheSmoothedPointOfEachAxis)
{
    const Point velocity{2, -3, 0.5};
    struct Case {
        int axes, feature;
        Point expected;
    };
    // The feature belongs to the sample 8 before the newest (the 30th).
    const Point smoothed = Line(velocity)(21 / 30.0);
    const Case cases[] = {{2, 1, {2, -3, 0}},
                          {3, 1, velocity},
                          {2, 0, {smoothed[0], smoothed[1], 0}},
                          {3, 0, smoothed},
                          {3, 2, {0, 0, 0}}};
    for (const Case& c : cases) {
        Features f(c.axes, {{"Output_Dimension", 0}, {"Output_Type", c.feature}, {"Time mode", 1}});
        ASSERT_TRUE(f.block.Start()) << ::testing::PrintToString(f.block.messages);
        f.Follow(Line(velocity), 30.0, 30);
        const Point out = f.Components();
        for (int i = 0; i < c.axes; ++i)
            EXPECT_NEAR(out[static_cast<std::size_t>(i)], c.expected[static_cast<std::size_t>(i)], 1e-9)
                << c.axes << "D feature " << c.feature << " axis " << i;
    }
}

TEST(Kinematics2D3D, ASeriesOfAnotherChannelCountIsRefusedAtInit)
{
    struct Case {
        const char* classID;
        const char* mode;
        const char* input;
        std::int32_t channels;
        const char* message;
    };
    const Case cases[] = {
        {"TrajectoryFeatures-2D", "InputMode", "InputTrajectory", 1,
         "3: 2D Trajectory Features: the input time series must contain two channels.\n"},
        {"TrajectoryFeatures-3D", "Input_Mode", "Input_Trajectory", 2,
         "3: 3D Trajectory Features: the input time series must contain three channels.\n"},
    };
    for (const Case& c : cases) {
        DrivenBlock block(c.classID, kCatalog);
        ASSERT_TRUE(block.SetInt(c.mode, 1));
        block.FeedTemporalData(c.input, std::vector<double>(20 * static_cast<std::size_t>(c.channels), 1.0),
                               c.channels);
        EXPECT_FALSE(block.Start());
        ASSERT_FALSE(block.messages.empty()) << c.classID;
        EXPECT_EQ(block.messages[0], c.message);
        EXPECT_TRUE(block.Execute());
        EXPECT_FALSE(block.Renewed("Output_Feature"));
    }
}

TEST(Kinematics2D3D, ASeriesOfTheRightChannelsGivesTheCurvatureOfItsWindow)
{
    // The sender's window of the last 20 samples of a circle in the tilted
    // plane, channel after channel.
    const double rate = 100.0, radius = 10.0, w = 2.0 * std::numbers::pi / 120.0 * rate;
    const Path circle = Circle(radius, w, kTiltedE1, kTiltedE2);
    DrivenBlock block("TrajectoryFeatures-3D", kCatalog);
    ASSERT_TRUE(block.SetInt("Input_Mode", 1));
    ASSERT_TRUE(block.SetInt("Output_Type", 4));
    ASSERT_TRUE(block.SetInt("Time_mode", 1));
    ASSERT_TRUE(block.SetInt("Nominal_Frequency", 100));
    std::vector<double> samples(60);
    for (int axis = 0; axis < 3; ++axis)
        for (int n = 0; n < 20; ++n)
            samples[static_cast<std::size_t>(axis * 20 + n)] = circle(n / rate)[static_cast<std::size_t>(axis)];
    IDatatype* fed = block.FeedTemporalData("Input_Trajectory", samples, 3, rate);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    Renew(fed);
    ASSERT_TRUE(block.Execute());
    const double halfWindow = 7 * 2.0 * std::numbers::pi / 120.0;
    EXPECT_NEAR(dynamic_cast<IDouble&>(*block.Output("Output_Feature")).GetValue() * radius, 1.0,
                halfWindow * halfWindow / 10.0);
}

TEST(Kinematics3D, TheFirstPointAndThePointAfterAResetFillTheWholeBuffer)
{
    struct Case {
        std::int32_t dimension, feature;
    };
    const Case cases[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1}};
    for (const Case& c : cases) {
        Features f(3, {{"Output_Dimension", c.dimension}, {"Output_Type", c.feature}});
        ASSERT_TRUE(f.block.Start());
        const auto expect = [&](const Point& p, const char* when) {
            ASSERT_TRUE(f.block.Renewed("Output_Feature")) << when;
            if (c.dimension == 1) {
                EXPECT_NEAR(f.Magnitude(), 0.0, 1e-12) << when;
                return;
            }
            const Point out = f.Components();
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_NEAR(out[i], c.feature == 0 ? p[i] : 0.0, 1e-9) << when << " feature " << c.feature;
        };
        f.Push({1.5, -2, 7});
        expect({1.5, -2, 7}, "first point");
        f.Follow(Line({0.3, 0.2, -1}), 30.0, 25);
        // A trigger of run time only: the engine's run state.
        SetRunning(f.block, true);
        ASSERT_TRUE(f.block.FireTrigger("Reset"));
        f.Push({-4, 0.25, 9});
        expect({-4, 0.25, 9}, "after the reset");
    }
}

TEST(Kinematics3D, TheSmoothnessIndexIsOneWhenSlowAndZeroOnAStraightLine)
{
    struct Case {
        Path path;
        int from;  // the first activation checked
        double expected;
        const char* what;
    };
    const Case cases[] = {
        {[](double) { return Point{1, 2, 3}; }, 0, 1.0, "at rest"},
        // 0.004 per second, below the threshold 0.005.
        {Line({0.0024, 0.0032, 0}), 0, 1.0, "below the threshold"},
        // Along the x axis (y and z exactly 0): no curvature at all, so the
        // index is 0 once the filters' window lies on the line.
        {[](double t) { return Point{3 * t, 0, 0}; }, 20, 0.0, "straight line above the threshold"},
    };
    for (const Case& c : cases) {
        Features f(3, {{"Output_Type", 5}, {"Time mode", 1}, {"Standard_Deviation_Lenght", 10}});
        ASSERT_TRUE(f.block.Start());
        for (int n = 0; n < 40; ++n) {
            f.Push(c.path(n / 30.0));
            ASSERT_TRUE(f.block.Renewed("Output_Feature"));
            if (n >= c.from) {
                EXPECT_EQ(f.Magnitude(), c.expected) << c.what << " " << n;
            }
        }
    }
}

TEST(Kinematics3D, ANewDeviationLengthWhileRunningStartsTheHistoriesAgain)
{
    // On a steady circle every curvature of a full history is the same, so
    // the index is the mean speed; a history started again holds zeros for a
    // while and gives more.
    const double rate = 30.0, radius = 10.0, w = 2.0 * std::numbers::pi / 120.0 * rate;
    const Path circle = Circle(radius, w, kTiltedE1, kTiltedE2);
    Features f(3, {{"Output_Type", 5}, {"Time mode", 1}, {"Standard_Deviation_Lenght", 5}});
    ASSERT_TRUE(f.block.Start());
    int n = 0;
    const auto follow = [&](int count) {
        for (int i = 0; i < count; ++i, ++n)
            f.Push(circle(n / rate));
    };
    follow(40);
    const double speed = radius * w;
    EXPECT_NEAR(f.Magnitude(), speed, 1e-3 * speed);
    SetRunning(f.block, true);
    ASSERT_TRUE(f.block.SetInt("Standard_Deviation_Lenght", 8));
    follow(3);
    EXPECT_GT(f.Magnitude(), 1.3 * speed) << "five zeros of eight in the history";
    follow(8);
    EXPECT_NEAR(f.Magnitude(), speed, 1e-3 * speed);
}

TEST(Kinematics3D, TheSmoothnessIndexForcesTheTangentialDimensionAndGivesItBack)
{
    DrivenBlock block("TrajectoryFeatures-3D", kCatalog);
    IBlockSignatureOperations& pins = Pins(block.Block());
    const auto enabled = [&](const char* id) { return pins.GetParameters()->GetItem(id)->IsEnabled(); };
    ASSERT_TRUE(block.SetInt("Output_Dimension", 0));
    EXPECT_STREQ(pins.GetOutputs()->GetItem("Output_Feature")->GetDatatypeClass()->GetID(),
                 "base_geometric_point_3d_double");
    EXPECT_FALSE(enabled("Standard_Deviation_Lenght"));
    const EnabledEvents events(block.Block());
    const int before = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("Output_Type", 5));
    EXPECT_EQ(block.GetInt("Output_Dimension"), 1);
    EXPECT_STREQ(pins.GetOutputs()->GetItem("Output_Feature")->GetDatatypeClass()->GetID(), "double");
    EXPECT_GT(block.signatureChanges, before);
    EXPECT_FALSE(enabled("Output_Dimension"));
    EXPECT_TRUE(enabled("Standard_Deviation_Lenght"));
    EXPECT_TRUE(enabled("Movement_Threshold"));
    ASSERT_TRUE(block.SetInt("Output_Type", 2));
    EXPECT_TRUE(enabled("Output_Dimension"));
    EXPECT_FALSE(enabled("Standard_Deviation_Lenght"));
    EXPECT_EQ(events.events,
              (std::vector<std::string>{"Movement_Threshold+", "Output_Dimension-", "Standard_Deviation_Lenght+",
                                        "Movement_Threshold-", "Output_Dimension+", "Standard_Deviation_Lenght-"}));
    EXPECT_TRUE(block.SetInt("Standard_Deviation_Lenght", 2));
    EXPECT_FALSE(block.SetInt("Standard_Deviation_Lenght", 1));
    EXPECT_EQ(block.GetInt("Standard_Deviation_Lenght"), 2);
}

TEST(Kinematics2D3D, TheirIdsAndDefaultsAreThoseThatPatchesStore)
{
    struct Case {
        const char* classID;
        std::vector<std::string> parameters;
        const char* input;
    };
    const Case cases[] = {
        {"TrajectoryFeatures-2D",
         {"InputMode", "Output_Dimension", "Output_Type", "Time mode", "Nominal_Frequency", "Filter_Order",
          "Filter_Lenght", "Movement_Threshold"},
         "InputPoint"},
        {"TrajectoryFeatures-3D",
         {"Reset", "Input_Mode", "Output_Dimension", "Output_Type", "Time_mode", "Nominal_Frequency", "Filter_Order",
          "Filter_Lenght", "Movement_Threshold", "Standard_Deviation_Lenght"},
         "Input_Point"},
    };
    for (const Case& c : cases) {
        DrivenBlock block(c.classID, kCatalog);
        IBlockSignatureOperations& pins = Pins(block.Block());
        std::vector<std::string> ids;
        for (int i = 0; i < pins.GetParameters()->GetCount(); ++i)
            ids.emplace_back(pins.GetParameters()->GetAt(i)->GetID());
        EXPECT_EQ(ids, c.parameters) << c.classID;
        EXPECT_TRUE(pins.GetInputs()->Contains(c.input));
        EXPECT_EQ(block.GetInt("Output_Dimension"), 1);
        EXPECT_EQ(block.GetInt("Output_Type"), 1);
        EXPECT_EQ(block.GetInt("Filter_Lenght"), 20);
        // An even order is stored odd.
        ASSERT_TRUE(block.SetInt("Filter_Order", 16));
        EXPECT_EQ(block.GetInt("Filter_Order"), 17);
    }
}

// Stored in a patch and loaded again: the settings under their stored ids,
// the pins they chose, and the combos the loaded blocks check.
TEST(StoredKinematics2D3D, LoadWithTheirSettingsAndPins)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* planar = patch.Add(kCatalog, "TrajectoryFeatures-2D", "planar");
    ASSERT_TRUE(SetInt(planar, "InputMode", 1));
    ASSERT_TRUE(SetInt(planar, "Output_Dimension", 0));
    ASSERT_TRUE(SetInt(planar, "Time mode", 2));
    IBlock* spatial = patch.Add(kCatalog, "TrajectoryFeatures-3D", "spatial");
    ASSERT_TRUE(SetInt(spatial, "Output_Dimension", 0));
    ASSERT_TRUE(SetInt(spatial, "Output_Type", 5));
    ASSERT_TRUE(SetInt(spatial, "Time_mode", 1));
    ASSERT_TRUE(SetInt(spatial, "Standard_Deviation_Lenght", 7));

    Held<IPatch> kept = SavedAndLoaded(patch.Patch(), folder / "kinematics.qevx");
    IBlock* planarBack = Labelled(*kept.get(), "planar");
    IBlock* spatialBack = Labelled(*kept.get(), "spatial");
    ASSERT_NE(planarBack, nullptr);
    ASSERT_NE(spatialBack, nullptr);
    auto& planarPins = Pins(planarBack);
    EXPECT_TRUE(planarPins.GetInputs()->Contains("InputTrajectory"));
    EXPECT_FALSE(planarPins.GetInputs()->Contains("InputPoint"));
    EXPECT_STREQ(planarPins.GetOutputs()->GetItem("Output_Feature")->GetDatatypeClass()->GetID(), "point_2d_double");
    EXPECT_EQ(ParameterInt(planarBack, "Time mode"), 2);
    auto& spatialPins = Pins(spatialBack);
    EXPECT_STREQ(spatialPins.GetOutputs()->GetItem("Output_Feature")->GetDatatypeClass()->GetID(), "double");
    EXPECT_EQ(ParameterInt(spatialBack, "Output_Dimension"), 1);
    EXPECT_EQ(ParameterInt(spatialBack, "Output_Type"), 5);
    EXPECT_EQ(ParameterInt(spatialBack, "Time_mode"), 1);
    EXPECT_EQ(ParameterInt(spatialBack, "Standard_Deviation_Lenght"), 7);
}

}  // namespace trajectory_features_2d_3d_test
