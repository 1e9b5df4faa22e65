// The Kinematics1D block of the gesture module made by the kernel and driven
// through its hooks: the point buffer and the delay of the filters, the
// features in the three time modes, the curvature index's threshold, the
// parameters that correct, enable and swap pins, and the series input with
// its changes of length and its equal creation times.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ITimeSeries.h"
#include "sdk/testing/catalog_kernel.h"

namespace trajectory_features_1d_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "QevGP";
constexpr const char* kClass = "1DemptyTrajectoryFeatures";

// The block in point mode with the int parameters given, started; Push feeds
// one value (and its creation time, when given) and answers the output.
struct PointFeatures {
    explicit PointFeatures(std::initializer_list<std::pair<const char*, std::int32_t>> ints = {})
    {
        for (const auto& [id, value] : ints) {
            EXPECT_TRUE(block.SetInt(id, value)) << id;
        }
        input = &dynamic_cast<IDouble&>(*block.Feed("InputPoint", "double"));
    }
    bool Start() { return block.Start(); }
    double Push(double value, TIME created = 0)
    {
        input->SetValue(value);
        if (created)
            input->SetCreationTime(created);
        else
            Renew(input);
        EXPECT_TRUE(block.Execute());
        return Output();
    }
    double Output() const { return dynamic_cast<IDouble&>(*block.Output("Output_Feature")).GetValue(); }

    DrivenBlock block{kClass, kCatalog};
    IDouble* input = nullptr;
};

// The outputs of the block for the values f(1) .. f(count).
std::vector<double> Outputs(PointFeatures& f, int count, const std::function<double(int)>& value)
{
    std::vector<double> out;
    for (int n = 1; n <= count; ++n)
        out.push_back(f.Push(value(n)));
    return out;
}

// The block in series mode with the int parameters given, a one-channel
// series of the ramp 0 .. 19 on its input.
IDatatype* FeedRamp(DrivenBlock& block, std::initializer_list<std::pair<const char*, std::int32_t>> ints)
{
    EXPECT_TRUE(block.SetInt("InputMode", 1));
    for (const auto& [id, value] : ints) {
        EXPECT_TRUE(block.SetInt(id, value)) << id;
    }
    std::vector<double> ramp(20);
    for (int i = 0; i < 20; ++i)
        ramp[static_cast<std::size_t>(i)] = i;
    return block.FeedTemporalData("InputTrajectory", ramp, 1);
}

TEST(Kinematics1D, TheTwentiethValueFillsTheBufferAndTheFeatureIsEightSamplesBehind)
{
    PointFeatures f({{"Output_Type", 0}});
    ASSERT_TRUE(f.Start()) << ::testing::PrintToString(f.block.messages);
    const std::vector<double> smoothed = Outputs(f, 30, [](int n) { return static_cast<double>(n); });
    for (int n = 1; n <= 30; ++n) {
        // Until the buffer is full the filters run on zero series.
        const double expected = n < 20 ? 0.0 : n - 8.0;
        EXPECT_NEAR(smoothed[static_cast<std::size_t>(n - 1)], expected, 1e-9) << n;
    }
    // Written at the clock time of the activation.
    EXPECT_EQ(f.block.Output("Output_Feature")->GetCreationTime(), 30);
    EXPECT_TRUE(f.block.messages.empty()) << ::testing::PrintToString(f.block.messages);
}

TEST(Kinematics1D, TheFeaturesOfPolynomialInputsInTheTimeModesIgnoreAndUserDefined)
{
    // x = n^2 per sample: velocity 2t, acceleration 2, jerk 0, t the sample
    // evaluated (8 before the newest); at 100 Hz divided by 0.01 s, 0.0001 s^2.
    struct Case {
        std::int32_t feature, dimension, timeMode;
        std::function<double(int)> input;
        std::function<double(int)> expected;
    };
    const auto square = [](int n) { return static_cast<double>(n) * n; };
    const auto cube = [](int n) { return -static_cast<double>(n) * n * n; };
    const Case cases[] = {
        {0, 0, 0, square, [](int t) { return static_cast<double>(t) * t; }},
        {1, 0, 0, square, [](int t) { return 2.0 * t; }},
        {2, 0, 0, square, [](int) { return 2.0; }},
        {3, 0, 0, square, [](int) { return 0.0; }},
        {1, 0, 1, square, [](int t) { return 2.0 * t / 0.01; }},
        {2, 0, 1, square, [](int) { return 2.0 / 0.0001; }},
        {3, 0, 1, cube, [](int) { return -6.0 / 1e-6; }},
        {3, 1, 1, cube, [](int) { return 6.0 / 1e-6; }},
        {1, 1, 0, cube, [](int t) { return 3.0 * t * t; }},
        {0, 1, 0, cube, [](int t) { return static_cast<double>(t) * t * t; }},
    };
    for (const Case& c : cases) {
        PointFeatures f({{"Output_Type", c.feature},
                         {"Output_Dimension", c.dimension},
                         {"Time mode", c.timeMode},
                         {"Nominal_Frequency", 100}});
        ASSERT_TRUE(f.Start()) << ::testing::PrintToString(f.block.messages);
        const std::vector<double> out = Outputs(f, 40, c.input);
        for (int n = 20; n <= 40; ++n) {
            const double expected = c.expected(n - 8);
            EXPECT_NEAR(out[static_cast<std::size_t>(n - 1)], expected, 1e-6 * (1.0 + std::fabs(expected)))
                << "feature " << c.feature << " dim " << c.dimension << " mode " << c.timeMode << " n " << n;
        }
    }
}

TEST(Kinematics1D, AConstantGivesZeroDerivativesOnceTheBufferIsFull)
{
    for (std::int32_t feature = 1; feature <= 4; ++feature) {
        PointFeatures f({{"Output_Type", feature}, {"Filter_Order", 7}, {"Filter_Lenght", 9}});
        ASSERT_TRUE(f.Start());
        const std::vector<double> out = Outputs(f, 15, [](int) { return 3.25; });
        for (std::size_t i = 8; i < out.size(); ++i)
            EXPECT_NEAR(out[i], 0.0, 1e-12) << feature << " " << i;
    }
}

TEST(Kinematics1D, TheCurvatureIndexNeedsAVelocityAboveTheThreshold)
{
    const auto input = [](int n) { return 0.05 * n * n; };
    PointFeatures velocity({{"Output_Type", 1}});
    PointFeatures acceleration({{"Output_Type", 2}});
    ASSERT_TRUE(velocity.Start());
    ASSERT_TRUE(acceleration.Start());
    const double v = Outputs(velocity, 25, input).back();
    const double a = Outputs(acceleration, 25, input).back();
    ASSERT_NEAR(v, 0.1 * 17, 1e-9);
    ASSERT_NEAR(a, 0.1, 1e-9);
    struct Case {
        double threshold, expected;
    };
    // |a| / (1 + |v|)^(3/2): the first power of |v| inside the root.
    const Case cases[] = {{v, 0.0}, {std::nextafter(v, 0.0), std::fabs(a) / std::pow(1.0 + std::fabs(v), 1.5)},
                          {0.0, std::fabs(a) / std::pow(1.0 + std::fabs(v), 1.5)}, {10.0, 0.0}};
    for (const Case& c : cases) {
        PointFeatures f({{"Output_Type", 4}});
        ASSERT_TRUE(f.block.SetDouble("Movement_Threshold", c.threshold));
        ASSERT_TRUE(f.Start());
        EXPECT_NEAR(Outputs(f, 25, input).back(), c.expected, 1e-12) << c.threshold;
    }
}

TEST(Kinematics1D, AutomaticTimeMeasuresTheStepAndHoldsTheOutputForEqualCreationTimes)
{
    // One-channel series of a ramp (slope 1 per sample), 20 samples, moved
    // on by one sample at each activation, 10 ms apart.
    DrivenBlock block(kClass, kCatalog);
    IDatatype* fed = FeedRamp(block, {{"Time mode", 2}});
    auto& series = dynamic_cast<ITimeSeries&>(*fed);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    const auto output = [&] { return dynamic_cast<IDouble&>(*block.Output("Output_Feature")).GetValue(); };
    const auto advance = [&](TIME created) {
        double* x = series.GetChannelData(0);
        const double newest = x[19] + 1.0;
        std::move(x + 1, x + 20, x);
        x[19] = newest;
        fed->SetCreationTime(created);
        EXPECT_TRUE(block.Execute());
    };
    // The first activation measures from 0: the whole creation time, 5 s.
    fed->SetCreationTime(50'000'000);
    ASSERT_TRUE(block.Execute());
    EXPECT_NEAR(output(), 1.0 / 5.0, 1e-9);
    advance(50'100'000);
    EXPECT_NEAR(output(), 100.0, 1e-6);
    // Equal creation times: no step, the output as it was, one Debug message.
    const TIME written = block.Output("Output_Feature")->GetCreationTime();
    advance(50'100'000);
    advance(50'100'000);
    EXPECT_EQ(output(), output());
    EXPECT_NEAR(output(), 100.0, 1e-6);
    EXPECT_FALSE(std::isnan(output()) || std::isinf(output()));
    EXPECT_EQ(block.Output("Output_Feature")->GetCreationTime(), written);
    ASSERT_EQ(block.messages.size(), 1u) << ::testing::PrintToString(block.messages);
    EXPECT_EQ(block.messages[0].rfind("0: 1D Features: ", 0), 0u) << block.messages[0];
    // The filters kept pace with the stream meanwhile.
    advance(50'200'000);
    EXPECT_NEAR(output(), 100.0, 1e-6);
}

TEST(Kinematics1D, ASeriesThatChangesItsLengthAfterInitGetsInternalSeriesOfTheNewLength)
{
    DrivenBlock block(kClass, kCatalog);
    IDatatype* fed = FeedRamp(block, {{"Output_Type", 0}});
    ASSERT_TRUE(block.Start());
    Renew(fed);
    ASSERT_TRUE(block.Execute());
    const auto output = [&] { return dynamic_cast<IDouble&>(*block.Output("Output_Feature")).GetValue(); };
    EXPECT_NEAR(output(), 19.0 - 8.0, 1e-9);
    for (const std::int32_t samples : {45, 16}) {
        fed->Done();
        Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "temporal_data"));
        auto& shape = dynamic_cast<ITimeSeriesInitInfo&>(*info.get());
        shape.SetSamplingRate(100);
        shape.SetNumSamples(samples);
        shape.SetNumChannels(1);
        fed->Init(info.get());
        auto& series = dynamic_cast<ITimeSeries&>(*fed);
        for (std::int32_t i = 0; i < samples; ++i)
            series.GetChannelData(0)[i] = 100.0 + i;
        Renew(fed);
        ASSERT_TRUE(block.Execute());
        EXPECT_NEAR(output(), 100.0 + samples - 1 - 8, 1e-9) << samples;
    }
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

TEST(Kinematics1D, ASeriesOfTwoChannelsIsRefusedAtInit)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("InputMode", 1));
    block.FeedTemporalData("InputTrajectory", std::vector<double>(40, 1.0), 2);
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages[0], "3: 1D Features: the input time series must contain one channel.\n");
}

TEST(Kinematics1D, AnEvenFilterOrderIsStoredOddWithASignatureChange)
{
    DrivenBlock block(kClass, kCatalog);
    EXPECT_EQ(block.GetInt("Filter_Order"), 15);
    const int before = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("Filter_Order", 16));
    EXPECT_EQ(block.GetInt("Filter_Order"), 17);
    EXPECT_EQ(block.signatureChanges, before + 1);
    ASSERT_TRUE(block.SetInt("Filter_Order", 9));
    EXPECT_EQ(block.GetInt("Filter_Order"), 9);
    EXPECT_EQ(block.signatureChanges, before + 1);
    EXPECT_FALSE(block.SetInt("Filter_Order", 4)) << "5 or more";
}

TEST(Kinematics1D, AnEvenFilterOrderStoredInAPatchFailsInitWithTheFilterMessage)
{
    // As a patch file may hold it: the value set without the block's
    // correction.
    DrivenBlock block(kClass, kCatalog);
    dynamic_cast<IInt&>(*Pins(block.Block()).GetParameters()->GetItem("Filter_Order")->GetDatatype()).SetValue(16);
    block.Feed("InputPoint", "double");
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages[0],
              "3: Trajectory Features: error initializing the internal filter for zero dervative component.\n");
    // Executions after the failed Init write nothing.
    EXPECT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("Output_Feature"));
}

TEST(Kinematics1D, TheCurvatureIndexEnablesTheThresholdAndUserDefinedTimeTheFrequency)
{
    DrivenBlock block(kClass, kCatalog);
    IBlockSignatureOperations& pins = Pins(block.Block());
    EXPECT_FALSE(pins.GetParameters()->GetItem("Movement_Threshold")->IsEnabled());
    EXPECT_FALSE(pins.GetParameters()->GetItem("Nominal_Frequency")->IsEnabled());
    const EnabledEvents events(block.Block());
    ASSERT_TRUE(block.SetInt("Output_Type", 4));
    ASSERT_TRUE(block.SetInt("Output_Type", 2));
    ASSERT_TRUE(block.SetInt("Time mode", 1));
    ASSERT_TRUE(block.SetInt("Time mode", 2));
    EXPECT_EQ(events.events, (std::vector<std::string>{"Movement_Threshold+", "Movement_Threshold-",
                                                        "Nominal_Frequency+", "Nominal_Frequency-"}));
    EXPECT_FALSE(pins.GetParameters()->GetItem("Movement_Threshold")->IsEnabled());
}

TEST(Kinematics1D, TheInputModeSwapsTheInputAndTheDimensionRenamesTheFeatures)
{
    DrivenBlock block(kClass, kCatalog);
    IBlockSignatureOperations& pins = Pins(block.Block());
    const auto items = [&] {
        auto* layout = dynamic_cast<IBlockLayoutOperations*>(block.Operations().GetLayout());
        auto* combo = layout ? dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout("Output_Type")) : nullptr;
        std::vector<std::string> texts;
        for (int i = 0; combo && i < combo->GetItemCount(); ++i)
            texts.emplace_back(combo->GetItem(i));
        return texts;
    };
    EXPECT_EQ(items(), (std::vector<std::string>{"Smoothed Value", "Velocity", "Acceleration", "Jerk",
                                                  "Curvature Index"}));
    const int before = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("InputMode", 1));
    EXPECT_FALSE(pins.GetInputs()->Contains("InputPoint"));
    ASSERT_TRUE(pins.GetInputs()->Contains("InputTrajectory"));
    EXPECT_STREQ(pins.GetInputs()->GetItem("InputTrajectory")->GetDatatypeClass()->GetID(), "temporal_data");
    EXPECT_STREQ(pins.GetInputs()->GetItem("InputTrajectory")->GetDescription(), "a Timeserie ");
    EXPECT_FALSE(pins.GetParameters()->GetItem("Filter_Lenght")->IsEnabled());
    ASSERT_TRUE(block.SetInt("InputMode", 0));
    EXPECT_FALSE(pins.GetInputs()->Contains("InputTrajectory"));
    ASSERT_TRUE(pins.GetInputs()->Contains("InputPoint"));
    EXPECT_STREQ(pins.GetInputs()->GetItem("InputPoint")->GetDescription(), "A double value");
    EXPECT_STREQ(pins.GetParameters()->GetItem("InputMode")->GetDescription(), "The Datatype given as input");
    EXPECT_TRUE(pins.GetParameters()->GetItem("Filter_Lenght")->IsEnabled());
    ASSERT_TRUE(block.SetInt("Output_Dimension", 1));
    EXPECT_EQ(block.signatureChanges, before + 3);
    EXPECT_EQ(items(), (std::vector<std::string>{"Smmothed Value", "Velocity Module", "Acceleration Module",
                                                  "Jerk Module", "Curvature Index"}));
    ASSERT_TRUE(block.SetInt("Output_Dimension", 0));
    EXPECT_EQ(items(), (std::vector<std::string>{"Smmothed Value", "Velocity", "Acceleration", "Jerk",
                                                  "Curvature Index"}));
    // The point input activates the block again.
    PointFeatures f({{"InputMode", 1}, {"InputMode", 0}, {"Output_Type", 0}});
    ASSERT_TRUE(f.Start());
    EXPECT_NEAR(Outputs(f, 20, [](int n) { return 2.0 * n; }).back(), 24.0, 1e-9);
}

}  // namespace trajectory_features_1d_test
