// The kinetic energy index made by the kernel and driven through its hooks
// on skeletons built as 3D labelled sets: joints and bones, the reference
// joint, the three time modes, skeletons that bring no time step, the
// default weights against the published segment-mass fractions, and the
// list that an algorithm change lists anew or keeps.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "catalogs/gesture/testing/skeletons.h"
#include "sdk/testing/catalog_kernel.h"

namespace kinetic_energy_index_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kInput = "KineticEnergyIndexInput";
constexpr const char* kOutput = "KineticEnergyIndexOutput";
constexpr TIME kSecond = 10000000;

using Xyz = std::array<double, 3>;

struct Frame {
    std::map<std::string, Xyz> points;
    std::map<std::string, std::array<Xyz, 2>> lines;
    TIME time;
};

struct Settings {
    std::int32_t algorithm = 0;
    std::int32_t timeMode = 0;
    std::int32_t frequency = 30;
    std::string reference;
};

struct Energy {
    DrivenBlock block{"KineticEnergyIndex", "QevGP"};
    ILabelledSet* input = nullptr;

    bool Start(const Settings& settings)
    {
        EXPECT_TRUE(block.SetInt("KineticEnergyIndexAlgorithmType", settings.algorithm));
        EXPECT_TRUE(block.SetInt("KineticEnergyTimeMode", settings.timeMode));
        EXPECT_TRUE(block.SetInt("KineticEnergyNominalFreq", settings.frequency));
        EXPECT_TRUE(block.SetString("KineticEnergyReferencePoint", settings.reference));
        input = &dynamic_cast<ILabelledSet&>(*block.Feed(kInput, "base_geometric_labelled_set_3d_double", "base"));
        return block.Start();
    }
    // The energy written by the execution, if any.
    std::optional<double> Run(const Frame& frame, bool executes = true)
    {
        input->Clear();
        for (const auto& [label, p] : frame.points) {
            Held<IDatatype> point(Services().CreateDatatype("base", "base_geometric_point_3d_double"));
            dynamic_cast<IGeometricPoint3DDouble&>(*point.get()).SetPoint(p[0], p[1], p[2]);
            Held<ILabelledSet::iterator_type> at(input->AddItem(label.c_str(), point.get()));
        }
        for (const auto& [label, ends] : frame.lines) {
            Held<IDatatype> line(Services().CreateDatatype("base", "base_geometric_line_3d_double"));
            dynamic_cast<IGeometricLine3DDouble&>(*line.get())
                .SetLine(ends[0][0], ends[0][1], ends[0][2], ends[1][0], ends[1][1], ends[1][2]);
            Held<ILabelledSet::iterator_type> at(input->AddItem(label.c_str(), line.get()));
        }
        input->SetCreationTime(frame.time);
        EXPECT_EQ(block.Execute(), executes);
        if (!block.Renewed(kOutput))
            return std::nullopt;
        return dynamic_cast<IDouble&>(*block.Output(kOutput)).GetValue();
    }
    double Weight(const char* label)
    {
        return dynamic_cast<IDouble&>(*Pins(block.Block()).GetParameters()->GetItem(label)->GetDatatype()).GetValue();
    }
};

// left_hip weighs 0.1 by default, right_hip_right_knee too.
const Frame kStill{{{"left_hip", {1.0, 2.0, 3.0}}, {"torso", {0.0, 0.0, 2.0}}}, {}, kSecond};
const Frame kHipMoved{{{"left_hip", {4.0, 6.0, 3.0}}, {"torso", {0.0, 0.0, 2.0}}}, {}, 2 * kSecond};

TEST(KineticEnergyIndex, EdgeCases)
{
    const Frame translated{{{"left_hip", {8.0, 0.0, 3.0}}, {"torso", {7.0, -2.0, 2.0}}}, {}, 2 * kSecond};
    const Frame boneBefore{{}, {{"right_hip_right_knee", {Xyz{0.0, 0.0, 0.0}, Xyz{0.0, 1.0, 0.0}}}}, kSecond};
    const Frame boneAfter{{}, {{"right_hip_right_knee", {Xyz{2.0, 0.0, 0.0}, Xyz{0.0, 1.0, 4.0}}}}, 2 * kSecond};
    const Frame halfSecond{kHipMoved.points, {}, kSecond + kSecond / 2};
    const struct {
        const char* name;
        Settings settings;
        std::vector<Frame> frames;
        double expected;
    } cases[] = {
        {"ignore: (3, 4, 0) with weight 0.1", {}, {kStill, kHipMoved}, 1.25},
        {"user defined at 30 Hz", {0, 1, 30, ""}, {kStill, kHipMoved}, 1125.0},
        {"user defined at 0 Hz", {0, 1, 0, ""}, {kStill, kHipMoved}, 0.0},
        {"automatic, half a second", {0, 2, 30, ""}, {kStill, halfSecond}, 0.1 * 0.5 * 100.0},
        {"a common translation with the reference joint", {0, 0, 30, "torso"}, {kStill, translated}, 0.0},
        {"the same translation without a reference",
         {},
         {kStill, translated},
         0.1 * 0.5 * (49.0 + 4.0) + 0.216 * 0.5 * (49.0 + 4.0)},
        {"a reference missing in the input: absolute coordinates", {0, 0, 30, "nobody"}, {kStill, kHipMoved}, 1.25},
        {"bones at 2 and 4 units per step", {1, 0, 30, ""}, {boneBefore, boneAfter}, 0.1 * 0.5 * 9.0},
        {"points with the bones algorithm", {1, 0, 30, ""}, {kStill, kHipMoved}, 0.0},
        {"bones with the points algorithm", {}, {boneBefore, boneAfter}, 0.0},
        {"a listed joint missing in the previous skeleton", {}, {Frame{{}, {}, kSecond}, kHipMoved}, 0.0},
        {"joints leaving and coming back, then the same joints again",
         {},
         {kStill,
          Frame{{{"left_hip", {4.0, 6.0, 3.0}}}, {}, 2 * kSecond},
          Frame{{{"left_hip", {4.0, 9.0, 7.0}}, {"torso", {0.0, 0.0, 2.0}}}, {}, 3 * kSecond},
          Frame{{{"left_hip", {7.0, 13.0, 7.0}}, {"torso", {0.0, 0.0, 2.0}}}, {}, 4 * kSecond}},
         1.25},
        {"a bone and a joint of one skeleton, the bones algorithm",
         {1, 0, 30, ""},
         {Frame{kStill.points, boneBefore.lines, kSecond}, Frame{kHipMoved.points, boneAfter.lines, 2 * kSecond},
          Frame{kStill.points, boneBefore.lines, 3 * kSecond}},
         0.1 * 0.5 * 9.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Energy e;
        ASSERT_TRUE(e.Start(c.settings));
        std::optional<double> last;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            last = e.Run(c.frames[i]);
            ASSERT_TRUE(last.has_value());
            if (i == 0) {
                EXPECT_EQ(*last, 0.0) << "the first skeleton has nothing to compare with";
            }
        }
        EXPECT_NEAR(*last, c.expected, 1e-9 * (1.0 + c.expected));
    }
}

TEST(KineticEnergyIndex, AutomaticTimeSkipsSkeletonsThatDoNotAdvance)
{
    for (const TIME repeated : {2 * kSecond, kSecond / 2}) {
        SCOPED_TRACE(repeated);
        Energy e;
        ASSERT_TRUE(e.Start({0, 2, 30, ""}));
        EXPECT_EQ(e.Run({kStill.points, {}, 2 * kSecond}), 0.0);
        Frame again = kHipMoved;
        again.time = repeated;
        EXPECT_EQ(e.Run(again), std::nullopt) << "skipped: nothing written";
        EXPECT_TRUE(e.block.WaitForMessage("no later than the previous one"));
        // The next one is measured from the last skeleton taken.
        const std::optional<double> next = e.Run({kHipMoved.points, {}, 3 * kSecond});
        ASSERT_TRUE(next.has_value());
        EXPECT_DOUBLE_EQ(*next, 1.25);
    }
}

TEST(KineticEnergyIndex, DefaultWeightsAreTheSegmentMassFractions)
{
    // The fraction of the body's mass of each segment, and the joints of the
    // 24-joint list that stand for it.
    const struct {
        const char* segment;
        double fraction;
        std::vector<const char*> joints;
    } segments[] = {
        {"hand", 0.006, {"left_hand", "right_hand"}},
        {"forearm", 0.016, {"left_wrist", "right_wrist"}},
        {"upper arm", 0.028, {"left_elbow", "right_elbow"}},
        {"thigh", 0.100, {"left_hip", "right_hip", "left_knee", "right_knee"}},
        {"leg", 0.0465, {"left_ankle", "right_ankle"}},
        {"foot", 0.0145, {"left_foot", "right_foot"}},
        {"head and neck", 0.081, {"head", "neck"}},
        {"thorax", 0.216, {"torso"}},
        {"abdomen", 0.139, {"waist"}},
    };
    Energy e;
    EXPECT_EQ(e.block.GetInt("KineticEnergyIndexPointNumber"), 24);
    for (const auto& s : segments)
        for (const char* joint : s.joints)
            EXPECT_DOUBLE_EQ(e.Weight(joint), s.fraction) << s.segment << " " << joint;
}

TEST(KineticEnergyIndex, AnAlgorithmChangeListsThePresetAnewOrKeepsTheCustomList)
{
    Energy e;
    ASSERT_TRUE(e.block.SetDouble("left_hip", 0.5));
    ASSERT_TRUE(e.block.SetInt("KineticEnergyIndexAlgorithmType", 1));
    EXPECT_EQ(e.block.GetInt("KineticEnergyIndexPointNumber"), 12);
    EXPECT_DOUBLE_EQ(e.Weight("neck_torso"), 0.35);
    EXPECT_FALSE(Pins(e.block.Block()).GetParameters()->Contains("left_hip"));
    ASSERT_TRUE(e.block.SetInt("KineticEnergyIndexInputType", 1));
    EXPECT_EQ(e.block.GetInt("KineticEnergyIndexPointNumber"), 17);
    ASSERT_TRUE(e.block.SetInt("KineticEnergyIndexAlgorithmType", 0));
    EXPECT_EQ(e.block.GetInt("KineticEnergyIndexPointNumber"), 20);
    ASSERT_TRUE(e.block.SetInt("KineticEnergyIndexInputType", 0));
    EXPECT_DOUBLE_EQ(e.Weight("left_hip"), 0.1) << "the defaults again";

    // A custom list stays through the change, with its weights, and is read
    // as bones.
    ASSERT_TRUE(e.block.SetString("PointName", "right_hip_right_knee"));
    ASSERT_TRUE(e.block.FireTrigger("PointAdd"));
    ASSERT_EQ(e.block.GetInt("KineticEnergyIndexInputType"), 2);
    ASSERT_TRUE(e.block.SetDouble("right_hip_right_knee", 0.2));
    ASSERT_TRUE(e.block.SetInt("KineticEnergyIndexAlgorithmType", 1));
    EXPECT_EQ(e.block.GetInt("KineticEnergyIndexPointNumber"), 25);
    EXPECT_DOUBLE_EQ(e.Weight("right_hip_right_knee"), 0.2);
    ASSERT_TRUE(e.Start({1, 0, 30, ""}));
    const Frame before{{}, {{"right_hip_right_knee", {Xyz{0.0, 0.0, 0.0}, Xyz{0.0, 1.0, 0.0}}}}, kSecond};
    const Frame after{{}, {{"right_hip_right_knee", {Xyz{2.0, 0.0, 0.0}, Xyz{0.0, 1.0, 4.0}}}}, 2 * kSecond};
    e.Run(before);
    EXPECT_DOUBLE_EQ(*e.Run(after), 0.2 * 0.5 * 9.0);
}

TEST(KineticEnergyIndex, TheNominalFrequencyIsEnabledOnlyWhenUserDefined)
{
    Energy e;
    auto* parameters = Pins(e.block.Block()).GetParameters();
    EXPECT_FALSE(parameters->GetItem("KineticEnergyNominalFreq")->IsEnabled());
    EnabledEvents events(e.block.Block());
    for (const std::int32_t mode : {1, 2, 1, 0})
        ASSERT_TRUE(e.block.SetInt("KineticEnergyTimeMode", mode));
    EXPECT_EQ(events.events, (std::vector<std::string>{"KineticEnergyNominalFreq+", "KineticEnergyNominalFreq-",
                                                       "KineticEnergyNominalFreq+", "KineticEnergyNominalFreq-"}));
}

TEST(KineticEnergyIndex, AReferenceThatIsNotAPointFailsTheExecution)
{
    Energy e;
    ASSERT_TRUE(e.Start({0, 0, 30, "bone"}));
    EXPECT_EQ(e.Run({{{"left_hip", {1.0, 2.0, 3.0}}}, {{"bone", {Xyz{}, Xyz{}}}}, kSecond}, false), std::nullopt);
    ASSERT_FALSE(e.block.messages.empty());
    EXPECT_EQ(e.block.messages.front(), "3: Invalid type cast.\n") << "the cast exception, posted as an error";
}

// The listed joints that are points of the set, by label.
std::map<std::string, Xyz> ListedPoints(Energy& e, ILabelledSet& set)
{
    std::map<std::string, Xyz> points;
    auto* parameters = Pins(e.block.Block()).GetParameters();
    Held<ILabelledSet::iterator_type> at(set.Begin());
    Held<ILabelledSet::iterator_type> end(set.End());
    for (; !at->IsEqual(end.get()); at->Next())
        if (auto* p = dynamic_cast<IGeometricPoint3DDouble*>(at->Get()); p && parameters->Contains(at->GetLabel()))
            points[at->GetLabel()] = {p->GetX(), p->GetY(), p->GetZ()};
    return points;
}

// The skeleton changed between two frames in place, or by items stored anew,
// of another kind, added, removed or relabelled: each energy is the one of
// the joints the two skeletons share, as they are.
TEST(KineticEnergyIndex, EveryChangeOfTheSkeletonsItemsBetweenFramesIsSeen)
{
    using Change = std::function<void(ILabelledSet&)>;
    const auto move = [](ILabelledSet& set, const char* label, const Xyz& p) {
        dynamic_cast<IGeometricPoint3DDouble&>(*set.GetItem(label)).SetPoint(p[0], p[1], p[2]);
    };
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"nothing", [](ILabelledSet&) {}},
        {"a joint moved in place", [&](ILabelledSet& s) { move(s, "head", {0.5, 3.0, -1.0}); }},
        {"a joint stored anew", [](ILabelledSet& s) { s.SetItem(NewJoint(2.0, 2.0, 2.0).get(), "torso"); }},
        {"a joint replaced by a line",
         [](ILabelledSet& s) {
             Held<IDatatype> line(Services().CreateDatatype("base", "base_geometric_line_3d_double"));
             s.SetItem(line.get(), "left_hip");
         }},
        {"a joint added",
         [](ILabelledSet& s) { Held<ILabelledSet::iterator_type>(s.AddItem("neck", NewJoint(1, 1, 1).get())); }},
        {"a joint removed", [](ILabelledSet& s) { s.Remove("head"); }},
        {"a joint relabelled",
         [](ILabelledSet& s) { RelabelJoint(s, "left_hip", "right_hip"); }},
        {"the items exchanged with another skeleton's",
         [](ILabelledSet& s) { s.Swap(NewSkeleton({{"torso", {5, 5, 5}}, {"waist", {0, 4, 0}}}).get()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Energy e;
        ASSERT_TRUE(e.Start({}));
        ILabelledSet& set = *e.input;
        for (const char* label : {"head", "left_hip", "torso"})
            Held<ILabelledSet::iterator_type>(set.AddItem(label, NewJoint(0.0, 0.0, 0.0).get()));
        std::map<std::string, Xyz> before;
        double step = 0.0;
        // Frames moved in place, the change, then moved in place again.
        for (int frame = 0; frame < 5; ++frame) {
            if (frame == 2)
                c.change(set);
            step += 1.0;
            for (const auto& [label, p] : ListedPoints(e, set))
                move(set, label.c_str(), {p[0] + step, p[1] - 0.5 * step, p[2] + label.size()});
            const std::map<std::string, Xyz> now = ListedPoints(e, set);
            double expected = 0.0;
            if (frame > 0)
                for (const auto& [label, p] : now)
                    if (before.count(label)) {
                        const Xyz& q = before.at(label);
                        const double d2 = (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                          (p[2] - q[2]) * (p[2] - q[2]);
                        expected += e.Weight(label.c_str()) * 0.5 * d2;
                    }
            Renew(&set);
            ASSERT_TRUE(e.block.Execute());
            ASSERT_TRUE(e.block.Renewed(kOutput));
            EXPECT_NEAR(dynamic_cast<IDouble&>(*e.block.Output(kOutput)).GetValue(), expected, 1e-12 * (1 + expected))
                << "frame " << frame;
            before = now;
        }
    }
}

}  // namespace kinetic_energy_index_test
