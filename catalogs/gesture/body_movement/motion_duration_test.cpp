// The motion duration block made by the kernel and driven through its hooks:
// the phase lengths of 0/non-0 signals in frames and milliseconds, with and
// without continuous output, and the sampling rate enabled only for
// milliseconds.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace motion_duration_test {

using namespace Qev;
using namespace Qev::testing;

// What one execution wrote on each output (nothing when not renewed).
struct Written {
    std::optional<double> motion;
    std::optional<double> pause;
    bool operator==(const Written&) const = default;
};

std::vector<Written> RunSignal(const std::vector<double>& signal, std::int32_t unit, double rate, bool continuous)
{
    DrivenBlock block("MotionDuration", "QevGP");
    auto& input = dynamic_cast<IDouble&>(*block.Feed("SegmentationSignal", "double"));
    EXPECT_TRUE(block.SetInt("MeasureUnit", unit));
    EXPECT_TRUE(block.SetDouble("SamplingRate", rate));
    EXPECT_TRUE(block.SetBool("ContinuousOutput", continuous));
    EXPECT_TRUE(block.Start());
    std::vector<Written> steps;
    for (const double v : signal) {
        input.SetValue(v);
        EXPECT_TRUE(block.Execute());
        Written w;
        if (block.Renewed("MotionDuration"))
            w.motion = dynamic_cast<IDouble&>(*block.Output("MotionDuration")).GetValue();
        if (block.Renewed("PauseDuration"))
            w.pause = dynamic_cast<IDouble&>(*block.Output("PauseDuration")).GetValue();
        steps.push_back(w);
    }
    return steps;
}

constexpr std::nullopt_t none = std::nullopt;

TEST(MotionDuration, PhaseLengthsAreWrittenWhenThePhaseEnds)
{
    const struct {
        const char* name;
        std::vector<double> signal;
        std::int32_t unit;
        double rate;
        bool continuous;
        std::vector<Written> expected;
    } cases[] = {
        {"a pause of 2 then a motion of 3, in frames",
         {0, 0, 1, 1, 1, 0},
         0,
         25.0,
         false,
         {{none, none}, {none, none}, {none, 2.0}, {none, none}, {none, none}, {3.0, none}}},
        {"a motion of 3 frames at 25 Hz in milliseconds",
         {0, 1, 1, 1, 0},
         1,
         25.0,
         false,
         {{none, none}, {none, 40.0}, {none, none}, {none, none}, {120.0, none}}},
        {"any nonzero value is motion, a signal starting in motion",
         {-2.5, 0.001, 0, 7, 0},
         0,
         25.0,
         false,
         {{none, none}, {none, none}, {2.0, none}, {none, 1.0}, {1.0, none}}},
        {"the rate is not used for frames",
         {1, 0, 0, 1},
         0,
         1000.0,
         false,
         {{none, none}, {1.0, none}, {none, none}, {none, 2.0}}},
        {"continuous output: both every execution, 0 until the first change",
         {0, 0, 1, 1, 1, 0, 0},
         0,
         25.0,
         true,
         {{0.0, 0.0}, {0.0, 0.0}, {0.0, 2.0}, {0.0, 2.0}, {0.0, 2.0}, {3.0, 2.0}, {3.0, 2.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunSignal(c.signal, c.unit, c.rate, c.continuous), c.expected);
    }
}

TEST(MotionDuration, TheSamplingRateIsEnabledOnlyForMilliseconds)
{
    DrivenBlock block("MotionDuration", "QevGP");
    auto* parameters = Pins(block.Block()).GetParameters();
    EXPECT_FALSE(parameters->GetItem("SamplingRate")->IsEnabled());
    EnabledEvents events(block.Block());
    ASSERT_TRUE(block.SetInt("MeasureUnit", 1));
    EXPECT_TRUE(parameters->GetItem("SamplingRate")->IsEnabled());
    ASSERT_TRUE(block.SetInt("MeasureUnit", 0));
    EXPECT_FALSE(parameters->GetItem("SamplingRate")->IsEnabled());
    EXPECT_EQ(events.events, (std::vector<std::string>{"SamplingRate+", "SamplingRate-"}));
    EXPECT_FALSE(block.SetInt("MeasureUnit", 2)) << "the combo's domain";
}

TEST(MotionDuration, PinNamesComeFromTheModuleStringTable)
{
    DrivenBlock block("MotionDuration", "QevGP");
    auto& pins = Pins(block.Block());
    EXPECT_STREQ(pins.GetInputs()->GetItem("SegmentationSignal")->GetName(), "Input segmentation signal");
    EXPECT_STREQ(pins.GetOutputs()->GetItem("MotionDuration")->GetDescription(),
                 "The duration of the last motion phase.");
    EXPECT_STREQ(pins.GetOutputs()->GetItem("PauseDuration")->GetName(), "Pause duration");
    EXPECT_STREQ(pins.GetParameters()->GetItem("MeasureUnit")->GetName(), "Measure unit");
    EXPECT_STREQ(pins.GetParameters()->GetItem("SamplingRate")->GetName(), "Sampling rate");
    EXPECT_STREQ(pins.GetParameters()->GetItem("ContinuousOutput")->GetDescription(),
                 "If this parameter is set to false the output is returned only at the end of a motion or pause "
                 "phase. Otherwise, the last value is continuously returned.");
}

}  // namespace motion_duration_test
