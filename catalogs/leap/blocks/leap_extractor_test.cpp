// LeapExtractor in the kernel library: over the scripted controller of the
// fixture module, the outputs its parameters declare, frames taken one per
// activation from a ring that keeps the newest, the gesture kinds enabled
// on connection, a stored signature checked, frames delivered from another
// thread; over the process's own controller, the simulated hand going round
// and, with none, Start failing with its text.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/leap/blocks/leap_extractor.h"
#include "catalogs/leap/extractor/simulated_controller.h"
#include "catalogs/leap/testing/leap_sets.h"
#include "common/files/test_folder.h"
#include "sdk/testing/run_state.h"

namespace leap_extractor_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kFixtureCatalog = "leap_fixture";
constexpr const char* kScripted = "ScriptedLeapExtractor";
constexpr const char* kExtractor = "LeapExtractor";

const std::vector<std::string> kAllOutputs = {"frameID", "timestamp", "pointableLS", "handLS", "gestureLS"};

// The scripted controller of the fixture module, standing for the
// controller's thread.
struct Controller {
    Controller()
    {
        void* module = ::dlopen(QEV_LEAP_FIXTURE_MODULE, RTLD_NOW | RTLD_NOLOAD);
        if (!module)
            module = ::dlopen(QEV_LEAP_FIXTURE_MODULE, RTLD_NOW);
        connect = reinterpret_cast<bool (*)()>(::dlsym(module, "LeapFixture_Connect"));
        frame = reinterpret_cast<bool (*)(const leap::FrameRecord*)>(::dlsym(module, "LeapFixture_Frame"));
        gestures = reinterpret_cast<std::int32_t (*)(std::int32_t*, std::int32_t)>(
            ::dlsym(module, "LeapFixture_EnabledGestures"));
    }
    bool Frame(std::int64_t id, std::int64_t timestamp = 0)
    {
        leap::FrameRecord record;
        record.id = id;
        record.timestampMicroseconds = timestamp;
        return frame(&record);
    }
    std::vector<std::int32_t> Gestures() const
    {
        std::vector<std::int32_t> types(16);
        types.resize(static_cast<std::size_t>(gestures(types.data(), static_cast<std::int32_t>(types.size()))));
        return types;
    }

    bool (*connect)() = nullptr;
    bool (*frame)(const leap::FrameRecord*) = nullptr;
    std::int32_t (*gestures)(std::int32_t*, std::int32_t) = nullptr;
};

std::int32_t IntOf(DrivenBlock& block, const char* id) { return dynamic_cast<IInt&>(*block.Output(id)).GetValue(); }

std::vector<std::string> Labels(IDatatype* set)
{
    std::vector<std::string> labels;
    for (const std::string& entry : Entries(set))
        labels.push_back(entry.substr(0, entry.find('=')));
    return labels;
}

class LeapExtractor : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(controller.frame, nullptr) << ::dlerror(); }
    Controller controller;
};

// ---- Signature -----------------------------------------------------------------------------

struct Activations {
    const char* name;
    bool points, hands, gestures;
    std::vector<std::string> outputs;
};
void PrintTo(const Activations& c, std::ostream* out) { *out << c.name; }

class LeapExtractorOutputs : public LeapExtractor, public ::testing::WithParamInterface<Activations> {};

TEST_P(LeapExtractorOutputs, TheFrameCounterAndTimeStampComeWhateverSetsAreOn)
{
    const Activations& c = GetParam();
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetBool("pointsparam", c.points));
    ASSERT_TRUE(block.SetBool("handsparam", c.hands));
    ASSERT_TRUE(block.SetBool("gesturesparam", c.gestures));
    EXPECT_EQ(OutputIDs(block.Block()), c.outputs);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(controller.connect());
    leap::FrameRecord record;
    record.id = 0x100000007;  // the low 32 bits are kept
    record.timestampMicroseconds = 12345678;
    record.hands.resize(1);
    record.hands[0].id = 4;
    ASSERT_TRUE(controller.frame(&record));
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(IntOf(block, "frameID"), 7);
    EXPECT_EQ(IntOf(block, "timestamp"), 12345);
    EXPECT_TRUE(block.Renewed("frameID"));
    EXPECT_TRUE(block.Renewed("timestamp"));
    if (c.hands) {
        EXPECT_EQ(Labels(block.Output("handLS")), std::vector<std::string>{"4"});
        EXPECT_TRUE(block.Renewed("handLS"));
    }
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Table, LeapExtractorOutputs,
    ::testing::Values(Activations{"all", true, true, true, kAllOutputs},
                      Activations{"none", false, false, false, {"frameID", "timestamp"}},
                      Activations{"hands_only", false, true, false, {"frameID", "timestamp", "handLS"}},
                      Activations{"no_hands", true, false, true, {"frameID", "timestamp", "pointableLS", "gestureLS"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LeapExtractor, ASetSwitchedOffGoesAndComesBackLastWithTheSignatureAnnounced)
{
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetBool("handsparam", false));
    EXPECT_EQ(block.signatureChanges, 1);
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"frameID", "timestamp", "pointableLS", "gestureLS"}));
    ASSERT_TRUE(block.SetBool("handsparam", true));
    EXPECT_EQ(block.signatureChanges, 2);
    EXPECT_EQ(OutputIDs(block.Block()),
              (std::vector<std::string>{"frameID", "timestamp", "pointableLS", "gestureLS", "handLS"}));
    EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem("handLS")->GetDescription(), "LabelledSet of Hands");
    // The gestures' set comes back with its own shorter text.
    EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem("gestureLS")->GetDescription(), "LabelledSet of Gestures");
    ASSERT_TRUE(block.SetBool("gesturesparam", false));
    ASSERT_TRUE(block.SetBool("gesturesparam", true));
    EXPECT_EQ(block.signatureChanges, 4);
    EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem("gestureLS")->GetDescription(), "LabelledSet of Gesture");
}

TEST_F(LeapExtractor, AStoredSignatureWithoutAnActiveSetIsDeclaredAfresh)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    patch.Add(leap::kCatalogID, kExtractor, "leap");
    constexpr const char* kFrameID = "Frame ID, a counter starting from the connection instant";
    const auto stored = [&](std::string text) { return ReplacedOnce(text, kFrameID, "frame id as stored"); };
    {
        // Whole: the stored signature is kept, its texts with it.
        const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "whole.qevx", stored);
        IBlock* back = Labelled(*loaded.get(), "leap");
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(Pins(back).GetOutputs()->GetItem("frameID")->GetDescription(), "frame id as stored");
        EXPECT_EQ(OutputIDs(back), kAllOutputs);
    }
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "no_gestures.qevx", [&](std::string text) {
        return WithoutOutput(stored(text), "gestureLS");
    });
    IBlock* back = Labelled(*loaded.get(), "leap");
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(Pins(back).GetOutputs()->GetItem("frameID")->GetDescription(), kFrameID);
    EXPECT_EQ(OutputIDs(back), kAllOutputs);
}

// ---- Frames --------------------------------------------------------------------------------

TEST_F(LeapExtractor, StartsWithAnEmptyQueueAndAnEmptyQueueLeavesTheOutputsAlone)
{
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(controller.connect());
    // No frame yet: nothing to give (no placeholder frames), and no failure.
    EXPECT_TRUE(block.Execute());
    for (const std::string& id : kAllOutputs)
        EXPECT_FALSE(block.Renewed(id.c_str())) << id;
    ASSERT_TRUE(controller.Frame(3, 40000));
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("frameID"));
    EXPECT_TRUE(block.Renewed("timestamp"));
    // An empty first frame leaves the sets as they were (nothing cleared).
    for (const char* id : {"pointableLS", "handLS", "gestureLS"})
        EXPECT_FALSE(block.Renewed(id)) << id;
    EXPECT_TRUE(block.Execute());
    EXPECT_EQ(IntOf(block, "frameID"), 3);
    EXPECT_EQ(IntOf(block, "timestamp"), 40);
    for (const std::string& id : kAllOutputs)
        EXPECT_FALSE(block.Renewed(id.c_str())) << id;
    EXPECT_TRUE(block.Messages().empty()) << block.Messages().front();
    block.Finish();
}

TEST_F(LeapExtractor, MoreFramesThanTheRingHoldsKeepTheNewestInOrder)
{
    constexpr std::int64_t kDelivered = 250;
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(controller.connect());
    for (std::int64_t id = 1; id <= kDelivered; ++id)
        ASSERT_TRUE(controller.Frame(id, id * 1000));
    std::vector<std::int32_t> ids;
    while (block.Execute() && block.Renewed("frameID"))
        ids.push_back(IntOf(block, "frameID"));
    ASSERT_EQ(ids.size(), leap::kFrameQueueCapacity);
    for (std::size_t i = 0; i < ids.size(); ++i)
        ASSERT_EQ(ids[i], static_cast<std::int32_t>(kDelivered - leap::kFrameQueueCapacity + 1 + i)) << i;
    EXPECT_TRUE(block.Messages().empty());
    block.Finish();
}

TEST_F(LeapExtractor, TheFourGestureKindsAreEnabledOnConnectionOnlyWhenGesturesAreOn)
{
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "gestures on" : "gestures off");
        DrivenBlock block(kScripted, kFixtureCatalog);
        ASSERT_TRUE(block.SetBool("gesturesparam", on));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(controller.connect());
        EXPECT_EQ(controller.Gestures(), on ? (std::vector<std::int32_t>{4, 6, 5, 1}) : std::vector<std::int32_t>{});
        block.Finish();
        // Stopped: the controller no longer reaches the block.
        EXPECT_FALSE(controller.Frame(1));
    }
}

TEST_F(LeapExtractor, ConvertsEachKindOfTheFrameAndANaNDirectionOnlyTouchesTheAngles)
{
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(controller.connect());
    leap::FrameRecord record;
    record.id = 1;
    record.pointables.resize(2);
    record.pointables[0].id = 12;
    record.pointables[1].id = 13;
    record.hands.resize(1);
    record.hands[0].id = 5;
    record.hands[0].palmPosition = {1.125f, -1.125f, 2.0f};
    record.hands[0].palmVelocity = {-2.5f, 2.5f, 0.0f};
    record.hands[0].direction = {NAN, NAN, NAN};
    record.hands[0].pointableIDs = {12, 13};
    record.gestures.resize(1);
    record.gestures[0].id = 9;
    record.gestures[0].type = leap::kGestureTypeCircle;
    record.gestures[0].state = leap::kGestureStateStart;
    record.gestures[0].durationMicroseconds = 25000;
    ASSERT_TRUE(controller.frame(&record));
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Labels(block.Output("pointableLS")), (std::vector<std::string>{"12", "13"}));
    auto& hands = dynamic_cast<ILabelledSet&>(*block.Output("handLS"));
    ASSERT_TRUE(hands.Contains("5"));
    auto& hand = dynamic_cast<IHand&>(*hands.GetItem("5"));
    double x = 0, y = 0, z = 0;
    hand.GetPalmPosition(x, y, z);
    EXPECT_EQ(x, 1.13);
    EXPECT_EQ(y, -1.12);
    hand.GetPalmVelocity(x, y, z);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, 3);
    EXPECT_TRUE(std::isnan(hand.GetPitch()));
    EXPECT_TRUE(std::isnan(hand.GetYaw()));
    EXPECT_EQ(hand.GetRoll(), 180);  // of the palm normal (0, 0, 0): atan2(0, -0)
    EXPECT_EQ(hand.GetPointableIDs(), (LeapIDList{"12", "13"}));
    auto& gestures = dynamic_cast<ILabelledSet&>(*block.Output("gestureLS"));
    ASSERT_TRUE(gestures.Contains("9"));
    auto& gesture = dynamic_cast<IGesture&>(*gestures.GetItem("9"));
    EXPECT_EQ(gesture.GetState(), "START");
    EXPECT_EQ(gesture.GetType(), "Circle");
    EXPECT_EQ(gesture.GetDuration(), 25);
    block.Finish();
}

TEST_F(LeapExtractor, FramesFromTheControllersThreadArriveWholeAndInOrder)
{
    constexpr std::int64_t kFrames = 2000;
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(controller.connect());
    std::thread feeder([&] {
        for (std::int64_t id = 1; id <= kFrames; ++id) {
            leap::FrameRecord record;
            record.id = id;
            record.hands.resize(1 + id % 3);
            for (std::size_t h = 0; h < record.hands.size(); ++h)
                record.hands[h].id = static_cast<std::int32_t>(h + 1);
            controller.frame(&record);
        }
    });
    std::int32_t last = 0;
    bool ordered = true, whole = true;
    const bool seenLast = RunningPatch::WaitFor([&] {
        while (block.Execute() && block.Renewed("frameID")) {
            const std::int32_t id = IntOf(block, "frameID");
            ordered = ordered && id > last;
            whole = whole && Labels(block.Output("handLS")).size() == static_cast<std::size_t>(1 + id % 3);
            last = id;
        }
        return last == kFrames;
    });
    feeder.join();
    EXPECT_TRUE(seenLast) << last;
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(whole);
    block.Finish();
}

TEST_F(LeapExtractor, TheEngineRunsTheBlockForEveryFrameOfABurst)
{
    constexpr std::int64_t kBurst = 150;  // fewer than the ring holds: none dropped
    RunningPatch run;
    IBlock* block = run.Add(kFixtureCatalog, kScripted, "leap");
    ASSERT_TRUE(run.Start());
    IDatatype* frameID = Pins(block).GetOutputs()->GetItem("frameID")->GetDatatype();
    ASSERT_NE(frameID, nullptr);
    ASSERT_TRUE(controller.connect());
    for (std::int64_t id = 1; id <= kBurst; ++id)
        ASSERT_TRUE(controller.Frame(id));
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return dynamic_cast<IInt&>(*frameID).GetValue() == kBurst; }))
        << dynamic_cast<IInt&>(*frameID).GetValue();
    run.Stop();
    // Stopped: the controller no longer reaches the block.
    EXPECT_FALSE(controller.Frame(kBurst + 1));
}

// ---- The process's controller --------------------------------------------------------------

TEST(LeapExtractorWithoutController, StartFailsWithItsTextAndInitStillWorks)
{
    ::unsetenv("QEV_LEAP_SIMULATED");
    DrivenBlock block(kExtractor, leap::kCatalogID);
    EXPECT_FALSE(block.Start());
    const std::vector<std::string> messages = block.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), std::string("3: ") + leap::kSdkNotAvailable);
    // Init went through: the sets are typed.
    auto* info = dynamic_cast<ILabelledSetInitInfo*>(block.Output("handLS")->GetInitInfo());
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->GetClassID(), "Hand");
    block.Finish();
}

TEST(LeapExtractorSimulated, OneHandGoesRoundWithFiveFingersAndOneCircleATurn)
{
    ::setenv("QEV_LEAP_SIMULATED", "1", 1);
    DrivenBlock block(kExtractor, leap::kCatalogID);
    ::unsetenv("QEV_LEAP_SIMULATED");
    ASSERT_TRUE(block.Start());
    // The first turn and the first frame of the next.
    constexpr std::int32_t kFrames = leap::kSimulatedFramesPerTurn + 1;
    std::int32_t last = 0;
    std::map<std::string, std::vector<std::string>> states;  // by gesture label
    double farthest = 0, nearest = 1e9;
    bool fingers = true;
    const bool done = RunningPatch::WaitFor([&] {
        while (last < kFrames && block.Execute() && block.Renewed("frameID")) {
            last = IntOf(block, "frameID");
            auto& hands = dynamic_cast<ILabelledSet&>(*block.Output("handLS"));
            if (!hands.Contains("1") || hands.GetCount() != 1) {
                fingers = false;
                continue;
            }
            auto& hand = dynamic_cast<IHand&>(*hands.GetItem("1"));
            double x = 0, y = 0, z = 0;
            hand.GetPalmPosition(x, y, z);
            const double r = std::hypot(x, z);
            farthest = std::max(farthest, r);
            nearest = std::min(nearest, r);
            fingers = fingers && hand.GetPointableIDs() == LeapIDList{"10", "11", "12", "13", "14"} &&
                      Labels(block.Output("pointableLS")) == std::vector<std::string>{"10", "11", "12", "13", "14"};
            auto& gestures = dynamic_cast<ILabelledSet&>(*block.Output("gestureLS"));
            for (const std::string& label : Labels(&gestures)) {
                const std::string state = dynamic_cast<IGesture&>(*gestures.GetItem(label.c_str())).GetState();
                if (states[label].empty() || states[label].back() != state)
                    states[label].push_back(state);
            }
        }
        return last >= kFrames;
    });
    block.Finish();
    ASSERT_TRUE(done) << last;
    EXPECT_TRUE(fingers);
    EXPECT_NEAR(farthest, leap::kSimulatedRadius, 0.01);
    EXPECT_NEAR(nearest, leap::kSimulatedRadius, 0.01);
    EXPECT_EQ(states["1"], (std::vector<std::string>{"START", "PROGRESS", "STOP"}));
    EXPECT_EQ(states["2"], (std::vector<std::string>{"START"}));
}

}  // namespace leap_extractor_test
