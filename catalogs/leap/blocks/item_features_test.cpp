// The hand, pointable and gesture feature blocks in the kernel library: the
// outputs of items the test makes, in a table, the outputs the activation
// parameters declare, an input of another kind failing Init, and stored
// patches restored or rebuilt.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/leap/testing/leap_sets.h"
#include "common/files/test_folder.h"

namespace leap_item_features_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kHands = "HandFeatures";
constexpr const char* kPointables = "PointableFeatures";
constexpr const char* kGestures = "GestureFeatures";

const std::vector<std::string> kHandOutputs = {"ID",           "Position",     "StabPosition", "Velocity",
                                               "SphereCenter", "SphereRadius", "TimeVisible",  "PointableIDList"};

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ",") + item;
    return "[" + text + "]";
}

// The value of an output as a text: lists as "[a,b]".
std::string OutputText(DrivenBlock& block, const std::string& id)
{
    IDatatype* output = block.Output(id.c_str());
    if (dynamic_cast<IList*>(output))
        return Joined(block.OutputList(id.c_str()));
    return ValueText(output);
}

// A feature block fed with an item of the class named.
struct ItemCase {
    const char* name;
    const char* blockClass;
    const char* itemClass;
    std::function<void(IDatatype*)> fill;
    std::vector<const char*> on;   // parameters set true before the start
    std::vector<const char*> off;  // and false
    // "output=value", in the outputs' order.
    std::vector<std::string> outputs;
};
void PrintTo(const ItemCase& c, std::ostream* out) { *out << c.name; }

class FeatureBlocks : public ::testing::TestWithParam<ItemCase> {};

TEST_P(FeatureBlocks, PutEachFeatureOfTheItemOnItsOutputAndStampIt)
{
    const ItemCase& c = GetParam();
    DrivenBlock block(c.blockClass, leap::kCatalogID);
    IDatatype* item = block.Feed(Pins(block.Block()).GetInputs()->GetAt(0)->GetID(), c.itemClass, leap::kCatalogID);
    for (const char* parameter : c.on)
        ASSERT_TRUE(block.SetBool(parameter, true)) << parameter;
    for (const char* parameter : c.off)
        ASSERT_TRUE(block.SetBool(parameter, false)) << parameter;
    ASSERT_TRUE(block.Start());
    c.fill(item);
    ASSERT_TRUE(block.Execute());
    std::vector<std::string> outputs;
    for (const std::string& id : OutputIDs(block.Block())) {
        outputs.push_back(id + "=" + OutputText(block, id));
        EXPECT_TRUE(block.Renewed(id.c_str())) << id;
    }
    EXPECT_EQ(outputs, c.outputs);
    block.Finish();
}

void FillHand(IDatatype* item, std::int32_t id, const LeapIDList& pointables)
{
    auto& hand = dynamic_cast<IHand&>(*item);
    hand.SetID(id);
    hand.SetPalmPosition(1.5, 2, -3.25);
    hand.SetStabilizedPalmPosition(1, 2, 3);
    hand.SetPalmVelocity(-10, 0, 20);
    hand.SetSphereCenter(4, 5, 6);
    hand.SetSphereRadius(41);
    hand.SetTimeVisible(2);
    hand.SetPitch(10);
    hand.SetRoll(-20);
    hand.SetYaw(180);
    hand.SetPointableIDs(pointables);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FeatureBlocks,
    ::testing::Values(
        ItemCase{"HandMinusSeven",
                 kHands,
                 "Hand",
                 [](IDatatype* d) { FillHand(d, -7, {"12", "13", "14"}); },
                 {},
                 {},
                 {"ID=-7", "Position=1.5 2 -3.25", "StabPosition=1 2 3", "Velocity=-10 0 20", "SphereCenter=4 5 6",
                  "SphereRadius=41", "TimeVisible=2", "PointableIDList=[12,13,14]"}},
        ItemCase{"HandZeroWithoutPointablesAndWithAngles",
                 kHands,
                 "Hand",
                 [](IDatatype* d) { FillHand(d, 0, {}); },
                 {"Angles"},
                 {"stabilizedpositionparam", "velocityparam", "spherecenterparam", "sphereradiusparam"},
                 {"ID=0", "Position=1.5 2 -3.25", "TimeVisible=2", "PointableIDList=[]", "Pitch=10", "Roll=-20",
                  "Yaw=180"}},
        ItemCase{"Pointable",
                 kPointables,
                 "Pointable",
                 [](IDatatype* d) {
                     auto& p = dynamic_cast<IPointable&>(*d);
                     p.SetID(12);
                     p.SetTipPosition(1, 2, 3);
                     p.SetStabilizedTipPosition(4, 5, 6);
                     p.SetTimeVisible(7);
                     p.SetTipVelocity(8, -9, 10);
                     p.SetTouchDistance(-0.5);
                     p.SetLength(51);
                     p.SetWidth(14);
                 },
                 {},
                 {},
                 {"ID=12", "Position=1 2 3", "StabPosition=4 5 6", "TimeVisible=7", "Velocity=8 -9 10",
                  "TouchDistance=-0.5", "Length=51", "Width=14"}},
        ItemCase{"Gesture",
                 kGestures,
                 "Gesture",
                 [](IDatatype* d) {
                     auto& g = dynamic_cast<IGesture&>(*d);
                     g.SetID(7);
                     g.SetDuration(250);
                     g.SetState("START");
                     g.SetType("Circle");
                     g.SetHandIDs({"3"});
                     g.SetPointableIDs({"12", "-1"});
                 },
                 {},
                 {},
                 {"Id=7", "Duration=250", "State=START", "Type=Circle", "HandsIDList=[3]",
                  "PointablesIDList=[12,-1]"}}),
    [](const ::testing::TestParamInfo<ItemCase>& info) { return std::string(info.param.name); });

TEST(HandFeatures, TheAnglesAddThreeOutputsAndRemoveThemAgain)
{
    DrivenBlock block(kHands, leap::kCatalogID);
    EXPECT_EQ(OutputIDs(block.Block()), kHandOutputs);
    ASSERT_TRUE(block.SetBool("Angles", true));
    std::vector<std::string> withAngles = kHandOutputs;
    withAngles.insert(withAngles.end(), {"Pitch", "Roll", "Yaw"});
    EXPECT_EQ(OutputIDs(block.Block()), withAngles);
    ASSERT_TRUE(block.SetBool("Angles", false));
    EXPECT_EQ(OutputIDs(block.Block()), kHandOutputs);
    EXPECT_EQ(block.signatureChanges, 2);
    // The parameters come first, then the input.
    EXPECT_STREQ(Pins(block.Block()).GetParameters()->GetAt(0)->GetID(), "Angles");
    EXPECT_STREQ(Pins(block.Block()).GetParameters()->GetItem("timevisibileparam")->GetDescription(),
                 "If set to TRUE, the block will generate an output showing the time visibile since the Hand has been "
                 "tracked ");
}

TEST(HandFeatures, ThePositionTurnedOnAgainGoesToTheEndWithItsOtherDescription)
{
    DrivenBlock block(kHands, leap::kCatalogID);
    auto* outputs = Pins(block.Block()).GetOutputs();
    EXPECT_STREQ(outputs->GetItem("Position")->GetDescription(), "Position of the palm of the Hand ");
    ASSERT_TRUE(block.SetBool("positionparam", false));
    ASSERT_TRUE(block.SetBool("positionparam", true));
    EXPECT_EQ(OutputIDs(block.Block()).back(), "Position");
    EXPECT_STREQ(outputs->GetItem("Position")->GetDescription(), "Position of the palm of the Hand");
    ASSERT_TRUE(block.SetBool("velocityparam", false));
    ASSERT_TRUE(block.SetBool("velocityparam", true));
    EXPECT_STREQ(outputs->GetItem("Velocity")->GetDescription(), "Velocity vector of the palm of the Hand");
}

TEST(PointableFeatures, TheStabilizedPositionTurnedOffAndOnComesBackAtTheEnd)
{
    DrivenBlock block(kPointables, leap::kCatalogID);
    ASSERT_TRUE(block.SetBool("StabilizedPosition", false));
    EXPECT_FALSE(Pins(block.Block()).GetOutputs()->Contains("StabPosition"));
    ASSERT_TRUE(block.SetBool("StabilizedPosition", true));
    EXPECT_EQ(OutputIDs(block.Block()),
              (std::vector<std::string>{"ID", "Position", "TimeVisible", "Velocity", "TouchDistance", "Length", "Width",
                                        "StabPosition"}));
}

TEST(FeatureBlocksSignature, AParameterThatActivatesNothingAnnouncesNothing)
{
    DrivenBlock block(kGestures, leap::kCatalogID);
    ASSERT_NE(Pins(block.Block()).AddParameter("note", "kernel", "int", "", "", nullptr, 0), nullptr);
    ASSERT_TRUE(block.SetInt("note", 3));
    EXPECT_EQ(block.signatureChanges, 0);
    ASSERT_TRUE(block.SetBool("stateparam", false));
    EXPECT_EQ(block.signatureChanges, 1);
}

struct WrongInput {
    const char* blockClass;
    const char* catalogID;
    const char* classID;
};
void PrintTo(const WrongInput& c, std::ostream* out) { *out << c.blockClass << " given " << c.classID; }

class FeatureBlocksRefuse : public ::testing::TestWithParam<WrongInput> {};

TEST_P(FeatureBlocksRefuse, AnInputOfAnotherKindWithTheCastError)
{
    const WrongInput& c = GetParam();
    DrivenBlock block(c.blockClass, leap::kCatalogID);
    block.Feed(Pins(block.Block()).GetInputs()->GetAt(0)->GetID(), c.classID, c.catalogID);
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_NE(block.messages.front().find("Invalid type cast."), std::string::npos) << block.messages.front();
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(Table, FeatureBlocksRefuse,
                         ::testing::Values(WrongInput{kHands, "leap_catalog", "Pointable"},
                                           WrongInput{kPointables, "kernel", "double"},
                                           WrongInput{kGestures, "leap_catalog", "Hand"}));

TEST(HandFeatures, AStoredPatchWithTheAnglesRestoresAndOneThatLostYawIsDeclaredAfresh)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add(leap::kCatalogID, kHands, "hand");
    ASSERT_TRUE(SetBool(block, "Angles", true));
    std::vector<std::string> withAngles = kHandOutputs;
    withAngles.insert(withAngles.end(), {"Pitch", "Roll", "Yaw"});
    {
        const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "angles.qevx");
        IBlock* back = Labelled(*loaded.get(), "hand");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(OutputIDs(back), withAngles);
        EXPECT_TRUE(dynamic_cast<IBool&>(*Pins(back).GetParameters()->GetItem("Angles")->GetDatatype()).GetValue());
    }
    constexpr const char* kRadius = "Estimated radius of the virtual sphere created by the curled fingers";
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "no_yaw.qevx", [&](std::string text) {
        return WithoutOutput(ReplacedOnce(text, kRadius, "radius as stored"), "Yaw");
    });
    IBlock* back = Labelled(*loaded.get(), "hand");
    ASSERT_NE(back, nullptr);
    // Declared afresh (the stored texts not kept); the stored true of
    // "Angles", given back as every stored value is, declares the three again.
    EXPECT_STREQ(Pins(back).GetOutputs()->GetItem("SphereRadius")->GetDescription(), kRadius);
    EXPECT_EQ(OutputIDs(back), withAngles);
}

}  // namespace leap_item_features_test
