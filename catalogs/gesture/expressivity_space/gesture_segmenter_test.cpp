// The gesture segmenter made by the kernel and driven through its hooks on
// skeletons built as 3D labelled sets, one a second: the energy of a still
// skeleton, joints missing, items that are not 3D points and unlisted labels
// leaving it as it was, the first output at the eleventh execution, the
// noise test gating the start and not the end, the filter order kept odd,
// negative energies and skeletons that bring no time step, and the smoothing
// checked against a table of an independent least-squares smoother
// (gesture_segmenter_reference.py), and a patch that starts with nothing
// linked to the input.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace gesture_segmenter_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kInput = "Input_skeleton";
constexpr const char* kEnergy = "KineticEnergyIndexOutput";
constexpr TIME kSecond = 10000000;

struct Frame {
    std::map<std::string, std::array<double, 3>> points;
    std::vector<std::string> lines;  // labels of 3D line items
    TIME time;
};

// What one execution gave: its answer, the energy when it was written, and
// whether each trigger fired.
struct Step {
    bool executed;
    std::optional<double> energy;
    bool gesturing;
    bool started;
    bool ended;
};

struct Segmenter {
    DrivenBlock block{"GestureSegmenter", "QevGP"};
    ILabelledSet* input = nullptr;

    bool Start()
    {
        input = &dynamic_cast<ILabelledSet&>(
            *block.Feed(kInput, "base_geometric_labelled_set_3d_double", "base"));
        return block.Start();
    }
    Step Run(const Frame& frame)
    {
        input->Clear();
        for (const auto& [label, p] : frame.points) {
            Held<IDatatype> point(Services().CreateDatatype("base", "base_geometric_point_3d_double"));
            dynamic_cast<IGeometricPoint3DDouble&>(*point.get()).SetPoint(p[0], p[1], p[2]);
            Held<ILabelledSet::iterator_type> at(input->AddItem(label.c_str(), point.get()));
        }
        for (const std::string& label : frame.lines) {
            Held<IDatatype> line(Services().CreateDatatype("base", "base_geometric_line_3d_double"));
            Held<ILabelledSet::iterator_type> at(input->AddItem(label.c_str(), line.get()));
        }
        input->SetCreationTime(frame.time);
        Step step{block.Execute(), std::nullopt, false, false, false};
        if (block.Renewed(kEnergy))
            step.energy = dynamic_cast<IDouble&>(*block.Output(kEnergy)).GetValue();
        step.gesturing = dynamic_cast<IBool&>(*block.Output("Gesturing")).GetValue();
        step.started = block.Renewed("Gesture_Start");
        step.ended = block.Renewed("Gesture_End");
        return step;
    }
    std::vector<Step> Run(const std::vector<Frame>& frames)
    {
        std::vector<Step> steps;
        for (const Frame& frame : frames)
            steps.push_back(Run(frame));
        return steps;
    }
};

// A head moving along x by the function of the frame index, one frame a
// second, and the torso standing still.
std::vector<Frame> HeadMoving(int count, const std::function<double(int)>& x)
{
    std::vector<Frame> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back({{{"head", {x(i), 1.0, 2.0}}, {"torso", {0.0, 0.0, 2.0}}}, {}, (i + 1) * kSecond});
    return frames;
}

std::vector<std::optional<double>> Energies(const std::vector<Step>& steps)
{
    std::vector<std::optional<double>> energies;
    for (const Step& step : steps)
        energies.push_back(step.energy);
    return energies;
}

double Varying(int i) { return 0.3 * i + 0.2 * std::sin(1.7 * i); }

TEST(GestureSegmenter, AStillSkeletonHasNoEnergyAndNeverStarts)
{
    Segmenter s;
    ASSERT_TRUE(s.Start());
    const std::vector<Step> steps = s.Run(HeadMoving(30, [](int) { return 0.5; }));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(steps[i].executed);
        EXPECT_EQ(steps[i].energy.has_value(), i >= 10);
        if (steps[i].energy) {
            EXPECT_EQ(*steps[i].energy, 0.0);
        }
        EXPECT_FALSE(steps[i].started);
        EXPECT_FALSE(steps[i].gesturing);
    }
}

TEST(GestureSegmenter, MissingJointsOtherItemsUnlistedLabelsAndRepeatedTimesAddNothing)
{
    const std::vector<Frame> baseline = HeadMoving(30, Varying);
    Segmenter reference;
    ASSERT_TRUE(reference.Start());
    const std::vector<std::optional<double>> expected = Energies(reference.Run(baseline));
    ASSERT_TRUE(expected[10].has_value());
    ASSERT_GT(*expected[29], 0.0);

    const struct {
        const char* name;
        std::function<std::vector<Frame>()> frames;
    } cases[] = {
        {"a listed joint present every other frame only",
         [&] {
             std::vector<Frame> frames = baseline;
             for (std::size_t i = 0; i < frames.size(); i += 2)
                 frames[i].points["left_hand"] = {100.0 * static_cast<double>(i), -3.0, 7.0};
             return frames;
         }},
        {"3D lines under listed and unlisted labels",
         [&] {
             std::vector<Frame> frames = baseline;
             for (Frame& frame : frames)
                 frame.lines = {"neck", "left_hand_left_elbow"};
             return frames;
         }},
        {"a moving point of an unlisted label",
         [&] {
             std::vector<Frame> frames = baseline;
             for (std::size_t i = 0; i < frames.size(); ++i)
                 frames[i].points["tail"] = {9.0 * static_cast<double>(i * i), 0.0, 0.0};
             return frames;
         }},
        {"every skeleton followed by one of the same time",
         [&] {
             std::vector<Frame> frames;
             for (const Frame& frame : baseline) {
                 frames.push_back(frame);
                 Frame again = frame;
                 again.points["head"][0] += 50.0;
                 frames.push_back(again);
             }
             return frames;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Segmenter s;
        ASSERT_TRUE(s.Start());
        std::vector<std::optional<double>> energies;
        for (const Step& step : s.Run(c.frames())) {
            EXPECT_TRUE(step.executed);
            if (step.energy) {
                EXPECT_TRUE(std::isfinite(*step.energy));
                energies.push_back(step.energy);
            } else if (energies.size() < 10) {
                energies.push_back(std::nullopt);
            }
        }
        std::vector<std::optional<double>> written(expected.begin(), expected.end());
        if (std::string(c.name).find("same time") != std::string::npos) {
            // The repeats write nothing: compare the written energies only.
            std::vector<std::optional<double>> only;
            for (const auto& e : energies)
                if (e)
                    only.push_back(e);
            std::vector<std::optional<double>> expectedOnly(expected.begin() + 10, expected.end());
            EXPECT_EQ(only, expectedOnly);
            EXPECT_TRUE(s.block.WaitForMessage("no later than the previous one"));
        } else {
            EXPECT_EQ(energies, written);
        }
    }
}

TEST(GestureSegmenter, TheNoiseTestGatesTheStartAndTheThresholdAloneEndsAGesture)
{
    // A steady head: its speeds never vary, so a positive noise threshold
    // keeps the gesture from starting and 0 lets it start at the eleventh.
    for (const double noise : {0.5, 0.0}) {
        SCOPED_TRACE(noise);
        Segmenter s;
        ASSERT_TRUE(s.block.SetDouble("Noise_Threshold", noise));
        ASSERT_TRUE(s.Start());
        const std::vector<Step> steps = s.Run(HeadMoving(30, [](int i) { return 2.0 * i; }));
        int starts = 0;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            starts += steps[i].started;
            if (steps[i].started) {
                EXPECT_EQ(i, 10u);
            }
        }
        EXPECT_EQ(starts, noise == 0.0 ? 1 : 0);
        EXPECT_EQ(steps.back().gesturing, noise == 0.0);
    }

    // Varying speeds: no start before the first variance history is full
    // (the fifteenth skeleton), then a start; a noise threshold raised while
    // running blocks no end, which comes once the head stops.
    Segmenter s;
    ASSERT_TRUE(s.block.SetDouble("Noise_Threshold", 1e-6));
    ASSERT_TRUE(s.Start());
    std::vector<Frame> frames = HeadMoving(60, [](int i) { return 10.0 * Varying(i < 30 ? i : 30); });
    // Without the still torso, whose variances (last in label order) the
    // noise test would take.
    for (Frame& frame : frames)
        frame.points.erase("torso");
    std::vector<Step> steps;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (i == 20) {
            ASSERT_TRUE(s.block.SetDouble("Noise_Threshold", 1e9));
        }
        steps.push_back(s.Run(frames[i]));
    }
    int startedAt = -1, endedAt = -1;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].started)
            startedAt = startedAt < 0 ? static_cast<int>(i) : 1000;
        if (steps[i].ended)
            endedAt = endedAt < 0 ? static_cast<int>(i) : 1000;
    }
    EXPECT_GT(*steps[10].energy, 0.1);
    EXPECT_EQ(startedAt, 14);
    EXPECT_GT(endedAt, 29);
    EXPECT_LT(endedAt, 60);
    EXPECT_TRUE(steps[20].gesturing);
    EXPECT_FALSE(steps.back().gesturing);
}

TEST(GestureSegmenter, TheFilterOrderStaysOddAndAtLeastFive)
{
    const struct {
        std::int32_t set;
        bool accepted;
        std::int32_t kept;
    } cases[] = {{16, true, 17}, {5, true, 5}, {4, false, 15}, {6, true, 7}, {15, true, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        Segmenter s;
        EXPECT_EQ(s.block.SetInt("Filter_Order", c.set), c.accepted);
        EXPECT_EQ(s.block.GetInt("Filter_Order"), c.kept);
        EXPECT_TRUE(s.Start());
        EXPECT_TRUE(s.Run(HeadMoving(11, Varying)).back().energy.has_value());
    }
}

TEST(GestureSegmenter, AnEnergyOfMinusOneIsAValue)
{
    // Weight -2 and a step of 1 a second: every energy is exactly -1.0.
    Segmenter s;
    ASSERT_TRUE(s.block.SetDouble("head", -2.0));
    ASSERT_TRUE(s.block.SetDouble("torso", 0.0));
    ASSERT_TRUE(s.Start());
    const std::vector<Step> steps = s.Run(HeadMoving(25, [](int i) { return 1.0 * i; }));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(steps[i].executed);
        EXPECT_EQ(steps[i].energy.has_value(), i >= 10);
    }
    // Once the history holds -1.0 only, the smoothed energy is -1.0.
    EXPECT_NEAR(*steps.back().energy, -1.0, 1e-9);
}

// x of the head, the smoothed energy, and whether the block writes it.
struct Reference {
    double x;
    double smoothed;
    bool written;
};
constexpr Reference kReference[] = {
    {0, 0.0, false},
    {0.085383959938439835, 0.0, false},
    {0.17110418122382809, 0.0, false},
    {0.25365790317690784, 0.0, false},
    {0.3298572479883437, 0.0, false},
    {0.3969692902376068, 0.0, false},
    {0.45283613663620631, 0.0, false},
    {0.49596973991103244, 0.0, false},
    {0.52561728087923043, 0.0, false},
    {0.54179424594585224, 0.0, false},
    {0.54528374665954948, 0.0047358077625216446, true},
    {0.53760211122378831, 0.0038939883415239022, true},
    {0.52093225980963276, 0.003053445137034789, true},
    {0.49802779103696782, 0.0022475448460737698, true},
    {0.47209199388870826, 0.001553957947286956, true},
    {0.44663710105314053, 0.0010182425552588798, true},
    {0.42532996784504817, 0.00065104919047434616, true},
    {0.41183095729150171, 0.00043333220907219259, true},
    {0.40963311047689455, 0.00032829187619238132, true},
    {0.42190866870803245, 0.00029747478915926825, true},
    {0.45136969103456476, 0.00031763816741041666, true},
    {0.50014889133591345, 0.00039478500234161245, true},
    {0.56970593077510179, 0.00057224156773652915, true},
    {0.66076328295762587, 0.00093069834151764499, true},
    {0.77327448976295654, 0.0015795880060773288, true},
    {0.90642620262936324, 0.0026407754780149871, true},
    {1.0586739196017374, 0.0042270023259541514, true},
    {1.2278098479219131, 0.0064186000784380529, true},
    {1.4110599104034185, 0.0092424693054335844, true},
    {1.6052056333080182, 0.012657120584234597, true},
    {1.8067255601937398, 0.016546713967872096, true},
    {2.0119499782686132, 0.020725653922256781, true},
    {2.217222158857199, 0.02495362606694413, true},
    {2.4190590273687889, 0.028959280984196777, true},
    {2.6143042032228219, 0.03246936253804808, true},
    {2.800266685437153, 0.035239181580302668, true},
    {2.9748390902881674, 0.037080101982979161, true},
    {3.1365902458962402, 0.037880173339580561, true},
    {3.2848280752998793, 0.037615132919960541, true},
    {3.4196300050512876, 0.036348522858525842, true},
};

TEST(GestureSegmenter, SmoothsTheEnergiesAsTheIndependentSmootherDoes)
{
    Segmenter s;
    ASSERT_TRUE(s.block.SetInt("Skeleton_Mode", 2));
    ASSERT_TRUE(s.block.SetString("PointName", "head"));
    ASSERT_TRUE(s.block.FireTrigger("PointAdd"));
    ASSERT_TRUE(s.block.SetDouble("head", 2.0));
    ASSERT_TRUE(s.Start());
    TIME time = 0;
    for (const Reference& r : kReference) {
        SCOPED_TRACE(time);
        time += kSecond;
        const Step step = s.Run(Frame{{{"head", {r.x, 0.5, 1.5}}}, {}, time});
        ASSERT_EQ(step.energy.has_value(), r.written);
        if (r.written) {
            EXPECT_NEAR(*step.energy, r.smoothed, 1e-12 + 1e-9 * std::fabs(r.smoothed));
        }
    }
}

TEST(GestureSegmenter, StartsInAPatchWithNothingOnItsInput)
{
    RunningPatch patch;
    IBlock* segmenter = patch.Add("QevGP", "GestureSegmenter", "segmenter");
    ASSERT_NE(segmenter, nullptr);
    EXPECT_TRUE(patch.Start());
    patch.Stop();
}

}  // namespace gesture_segmenter_test
