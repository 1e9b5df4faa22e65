// The impulsivity block made by the kernel and driven through its hooks:
// short gestures with enough motion give the Contraction Index's range over
// their duration on the still frame that ends them, long or weak ones 0, an
// out-of-range input warns without ending the gesture, and a frame rate of
// 0 gives 0.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace impulsivity_index_test {

using namespace Qev;
using namespace Qev::testing;

struct Sample {
    double sqom;
    double ci;
};

struct Outcome {
    std::vector<std::pair<double, double>> outputs;  // (II, Maxtime) per frame
    std::vector<std::string> messages;
};

Outcome RunImpulsivity(const std::vector<Sample>& samples, double frameRate = 25.0)
{
    DrivenBlock block("Impulsivity", "QevGP");
    auto& sqom = dynamic_cast<IDouble&>(*block.Feed("Sqom", "double"));
    auto& ci = dynamic_cast<IDouble&>(*block.Feed("CI", "double"));
    EXPECT_TRUE(block.SetDouble("Frames", frameRate));
    EXPECT_TRUE(block.Start());
    Outcome outcome;
    for (const Sample& s : samples) {
        sqom.SetValue(s.sqom);
        ci.SetValue(s.ci);
        EXPECT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("II"));
        EXPECT_TRUE(block.Renewed("Maxtime"));
        outcome.outputs.emplace_back(dynamic_cast<IDouble&>(*block.Output("II")).GetValue(),
                                     dynamic_cast<IDouble&>(*block.Output("Maxtime")).GetValue());
    }
    outcome.messages = block.messages;
    return outcome;
}

// A gesture of `frames` moving frames whose CI goes linearly from 0.3 to 0.7
// and whose QoM peaks at `peak`, then one still frame.
std::vector<Sample> Gesture(int frames, double peak)
{
    std::vector<Sample> samples;
    for (int i = 0; i < frames; ++i) {
        const double t = frames > 1 ? static_cast<double>(i) / (frames - 1) : 1.0;
        const double qom = i == frames / 2 ? peak : 0.015;
        samples.push_back({qom, 0.3 + 0.4 * t});
    }
    samples.push_back({0.0, 0.5});
    return samples;
}

TEST(Impulsivity, AShortStrongGestureGivesItsContractionRangeOverItsDuration)
{
    const struct {
        const char* name;
        std::vector<Sample> samples;
        double frameRate;
        double index;
        double maxtime;
    } cases[] = {
        {"10 frames at 25 fps, CI 0.3 to 0.7, QoM peak 0.5", Gesture(10, 0.5), 25.0, 0.4 / (11.0 / 25.0), 11.0},
        {"30 frames: longer than GesDur", Gesture(30, 0.5), 25.0, 0.0, 0.0},
        {"24 frames: n = 25 is still short enough", Gesture(24, 0.5), 25.0, 0.4 / (25.0 / 25.0), 25.0},
        {"QoM never above 0.02", Gesture(10, 0.019), 25.0, 0.0, 0.0},
        {"QoM reaching the threshold exactly", Gesture(10, 0.02), 25.0, 0.4 / (11.0 / 25.0), 11.0},
        {"a frame rate of 0: an infinite duration", Gesture(10, 0.5), 0.0, 0.0, 11.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunImpulsivity(c.samples, c.frameRate);
        ASSERT_EQ(outcome.outputs.size(), c.samples.size());
        for (std::size_t i = 0; i + 1 < outcome.outputs.size(); ++i)
            EXPECT_EQ(outcome.outputs[i], std::make_pair(0.0, 0.0)) << i;
        EXPECT_NEAR(outcome.outputs.back().first, c.index, 1e-12);
        EXPECT_EQ(outcome.outputs.back().second, c.maxtime);
        EXPECT_TRUE(outcome.messages.empty());
    }
    EXPECT_NEAR(RunImpulsivity(Gesture(10, 0.5)).outputs.back().first, 0.909, 5e-4);
}

TEST(Impulsivity, OutOfRangeInputsWarnAndLeaveTheGestureRunning)
{
    const struct {
        const char* name;
        Sample bad;
        const char* warning;
    } cases[] = {
        {"SQoM 1.5", {1.5, 0.5}, "2: \nImpulsivityIndex: input value of SQoM is out of range [0,1]"},
        {"SQoM -0.1", {-0.1, 0.5}, "2: \nImpulsivityIndex: input value of SQoM is out of range [0,1]"},
        {"CI 1.2", {0.3, 1.2}, "2: \nImpulsivityIndex: input value of CI is out of range [0,1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Sample> samples = Gesture(10, 0.5);
        samples.insert(samples.begin() + 5, c.bad);
        const Outcome outcome = RunImpulsivity(samples);
        EXPECT_EQ(outcome.outputs[5], std::make_pair(0.0, 0.0));
        ASSERT_EQ(outcome.messages.size(), 1u);
        EXPECT_EQ(outcome.messages[0], c.warning);
        // The bad frame is not counted: the gesture ends as without it.
        EXPECT_NEAR(outcome.outputs.back().first, 0.4 / (11.0 / 25.0), 1e-12);
        EXPECT_EQ(outcome.outputs.back().second, 11.0);
    }
}

}  // namespace impulsivity_index_test
