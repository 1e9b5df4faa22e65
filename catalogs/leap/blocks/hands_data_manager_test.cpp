// HandsDataManager in the kernel library: the hands each output holds frame
// after frame in a table of scenarios (sets made by the conversion of a
// controller's frames), a reset, the outputs of each hand count, and a set
// of pointables failing Init.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/leap/testing/leap_sets.h"
#include "sdk/testing/run_state.h"

namespace leap_hands_data_manager_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kManager = "HandsDataManager";

// One frame: the ids of its hands; what each output holds after it, slot 1
// first, "-" for the empty hand.
struct Step {
    std::vector<std::int32_t> hands;
    std::vector<std::string> outputs;
    bool resetBefore = false;
};
struct Scenario {
    const char* name;
    std::int32_t handsNumber;
    std::vector<Step> steps;
};
void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

class HandsDataManager : public ::testing::TestWithParam<Scenario> {};

TEST_P(HandsDataManager, KeepsEachHandOnItsOutputWhileItsLabelStays)
{
    const Scenario& s = GetParam();
    LeapFrames frames;
    DrivenBlock block(kManager, leap::kCatalogID);
    ASSERT_TRUE(block.SetInt("handsNumber", s.handsNumber));
    Pins(block.Block()).GetInputs()->GetItem("handLS")->SetDatatype(frames.hands.get());
    ASSERT_TRUE(block.Start());
    SetRunning(block, true);
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
        const Step& step = s.steps[i];
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        if (step.resetBefore) {
            ASSERT_TRUE(block.FireTrigger("reset"));
        }
        leap::FrameRecord frame;
        for (std::int32_t id : step.hands) {
            leap::HandRecord hand;
            hand.id = id;
            hand.sphereRadius = static_cast<float>(id);
            hand.pointableIDs = {id * 10};
            frame.hands.push_back(hand);
        }
        frames.Frame(frame);
        ASSERT_TRUE(block.Execute());
        std::vector<std::string> outputs;
        for (std::int32_t slot = 1; slot <= s.handsNumber; ++slot) {
            const std::string id = "hand" + std::to_string(slot);
            auto& hand = dynamic_cast<IHand&>(*block.Output(id.c_str()));
            EXPECT_TRUE(block.Renewed(id.c_str())) << id;
            const bool empty = hand.GetID() == 0 && hand.GetPointableIDs().empty() && hand.GetSphereRadius() == 0;
            outputs.push_back(empty ? "-" : std::to_string(hand.GetID()));
            // The whole hand is copied, not only its id.
            if (!empty) {
                EXPECT_EQ(hand.GetPointableIDs(), LeapIDList{std::to_string(hand.GetID() * 10)});
            }
        }
        EXPECT_EQ(outputs, step.outputs);
    }
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Table, HandsDataManager,
    ::testing::Values(
        Scenario{"FourAndSevenThenSevenAndNine", 3, {{{4, 7}, {"4", "7", "-"}}, {{7, 9}, {"9", "7", "-"}}}},
        Scenario{"TenBeforeNine", 2, {{{9, 10}, {"10", "9"}}}},
        Scenario{"AVanishingHandComesBackToItsOutput",
                 2,
                 {{{4, 7}, {"4", "7"}}, {{4}, {"4", "-"}}, {{4}, {"4", "-"}}, {{4, 7}, {"4", "7"}}}},
        Scenario{"OneOutputWithThreeAndFive", 1, {{{3, 5}, {"3"}}, {{5}, {"5"}}}},
        Scenario{"AnEmptyFirstSet",
                 3,
                 {{{}, {"-", "-", "-"}}, {{8}, {"8", "-", "-"}}, {{6, 8}, {"8", "6", "-"}}}},
        Scenario{"Reset",
                 2,
                 {{{4, 7}, {"4", "7"}}, {{4, 7}, {"-", "-"}, true}, {{7, 9}, {"7", "9"}}}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

TEST(HandsDataManagerPins, DeclaresItsOutputsFromTheHighestDown)
{
    DrivenBlock block(kManager, leap::kCatalogID);
    EXPECT_EQ(OutputIDs(block.Block()), std::vector<std::string>{"hand1"});
    ASSERT_TRUE(block.SetInt("handsNumber", 3));
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"hand3", "hand2", "hand1"}));
    ASSERT_TRUE(block.SetInt("handsNumber", 2));
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"hand2", "hand1"}));
    EXPECT_FALSE(block.SetInt("handsNumber", 5));
    EXPECT_FALSE(block.SetInt("handsNumber", 0));
    EXPECT_EQ(block.signatureChanges, 2);
}

TEST(HandsDataManagerPins, ASetOfPointablesFailsInit)
{
    LeapFrames frames;
    DrivenBlock block(kManager, leap::kCatalogID);
    Pins(block.Block()).GetInputs()->GetItem("handLS")->SetDatatype(frames.pointables.get());
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_NE(block.messages.front().find("a labelled set of Hand items"), std::string::npos);
    block.Finish();
}

}  // namespace leap_hands_data_manager_test
