// The three labelled-set extractors in the kernel library, fed with the sets
// that the conversion of a controller's frames makes (and with sets built by
// hand where the conversion cannot make them): the entries of every output
// in a table of frames, the outputs as the activation parameters declare
// them, Init refusing inputs of another class, an execution that meets an
// item of another class, and stored patches restored or rebuilt.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/leap/testing/leap_sets.h"
#include "common/files/test_folder.h"
#include "qev/IBlockOperations.h"
#include "sdk/testing/run_state.h"

namespace leap_extractors_test {

using namespace Qev;
using namespace Qev::testing;
using leap::FrameRecord;
using leap::GestureRecord;
using leap::HandRecord;
using leap::PointableRecord;

constexpr const char* kGestures = "ExtractorFromGestureLabelledSet";
constexpr const char* kHands = "ExtractorFromHandLabelledSet";
constexpr const char* kPointables = "ExtractorfromPointableLabelledSet";

const std::vector<std::string> kHandOutputs = {"Palms Position", "Stabilized Palms Position", "Palms Velocities",
                                               "Palms Sphere Radius"};
const std::vector<std::string> kPointableOutputs = {"tipPositionLS",   "stabilizedTipPositionLS", "velocityLS",
                                                    "timeVisibleLS",   "touchDistanceLS",         "widthLS",
                                                    "lengthLS"};
const std::vector<std::string> kGestureOutputs = {"type", "duration", "state"};

HandRecord Hand(std::int32_t id, float x, float radius = 40)
{
    HandRecord hand;
    hand.id = id;
    hand.palmPosition = {x, 200.125f, -3.5f};
    hand.stabilizedPalmPosition = {x + 1, 201, -3};
    hand.palmVelocity = {10.4f, -2.5f, 0};
    hand.sphereRadius = radius;
    return hand;
}

PointableRecord Pointable(std::int32_t id)
{
    PointableRecord p;
    p.id = id;
    p.tipPosition = {1.5f, 2.25f, -3};
    p.stabilizedTipPosition = {1, 2, 3};
    p.tipVelocity = {100, 0, -7};
    p.timeVisible = 2;
    p.touchDistance = 0.25f;
    p.width = 14;
    p.length = 51;
    return p;
}

GestureRecord Gesture(std::int32_t id, std::int64_t microseconds)
{
    GestureRecord g;
    g.id = id;
    g.type = leap::kGestureTypeCircle;
    g.state = leap::kGestureStateUpdate;
    g.durationMicroseconds = microseconds;
    g.handIDs = {3};
    return g;
}

// A hand of the kernel made by hand, for sets the conversion cannot make.
counted<IDatatype> MadeHand(std::int32_t id, double radius)
{
    counted<IHand> hand = CreateDatatypeAs<IHand>(&Services(), leap::kCatalogID, leap::kHandClassID);
    hand->SetID(id);
    hand->SetSphereRadius(radius);
    return counted<IDatatype>(hand.get());
}

// An extractor fed on its input with a set the test gives.
class Extractor {
public:
    Extractor(const char* classID, ILabelledSet* input) : block(classID, leap::kCatalogID)
    {
        Pins(block.Block()).GetInputs()->GetAt(0)->SetDatatype(input);
    }
    ~Extractor() { block.Finish(); }

    // The entries of every output, by output id.
    std::map<std::string, std::vector<std::string>> All()
    {
        std::map<std::string, std::vector<std::string>> all;
        for (const std::string& id : OutputIDs(block.Block()))
            all[id] = Entries(block.Output(id.c_str()));
        return all;
    }
    bool AllRenewed()
    {
        bool renewed = true;
        for (const std::string& id : OutputIDs(block.Block()))
            renewed = block.Renewed(id.c_str()) && renewed;
        return renewed;
    }

    DrivenBlock block;
};

// ---- The entries of each frame ----------------------------------------------------------

struct FrameCase {
    const char* name;
    const char* classID;
    // Parameters set false before the start.
    std::vector<const char*> off;
    FrameRecord frame;
    std::map<std::string, std::vector<std::string>> outputs;
};
void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

class ExtractorFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ExtractorFrames, GiveOneEntryPerItemAndFeatureLabelledByItsIdAndStampEveryOutput)
{
    const FrameCase& c = GetParam();
    LeapFrames frames;
    ILabelledSet* input = std::string(c.classID) == kHands        ? frames.hands.get()
                          : std::string(c.classID) == kPointables ? frames.pointables.get()
                                                                  : frames.gestures.get();
    Extractor extractor(c.classID, input);
    for (const char* parameter : c.off)
        ASSERT_TRUE(extractor.block.SetBool(parameter, false)) << parameter;
    ASSERT_TRUE(extractor.block.Start());
    // A first frame with other items, which the case's frame replaces.
    FrameRecord before;
    before.hands = {Hand(77, 1)};
    before.pointables = {Pointable(77)};
    before.gestures = {Gesture(77, 1000)};
    frames.Frame(before);
    ASSERT_TRUE(extractor.block.Execute());
    frames.Frame(c.frame);
    ASSERT_TRUE(extractor.block.Execute());
    EXPECT_EQ(extractor.All(), c.outputs);
    EXPECT_TRUE(extractor.AllRenewed());
}

FrameRecord WithHands(std::vector<HandRecord> hands)
{
    FrameRecord frame;
    frame.hands = std::move(hands);
    return frame;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtractorFrames,
    ::testing::Values(
        FrameCase{"EmptyHands",
                  kHands,
                  {},
                  {},
                  {{"Palms Position", {}}, {"Stabilized Palms Position", {}}, {"Palms Velocities", {}},
                   {"Palms Sphere Radius", {}}}},
        FrameCase{"HandsMinusSevenTenAndNineInLabelOrder",
                  kHands,
                  {},
                  WithHands({Hand(9, 9), Hand(-7, -7), Hand(10, 10, 41.5f)}),
                  {{"Palms Position", {"-7=-7 200.13 -3.5", "10=10 200.13 -3.5", "9=9 200.13 -3.5"}},
                   {"Stabilized Palms Position", {"-7=-6 201 -3", "10=11 201 -3", "9=10 201 -3"}},
                   {"Palms Velocities", {"-7=10 -3 0", "10=10 -3 0", "9=10 -3 0"}},
                   {"Palms Sphere Radius", {"-7=40", "10=42", "9=40"}}}},
        FrameCase{"OnlyPositions",
                  kHands,
                  {"Stabilized Positions Parameter", "Velocities Parameter", "Sphere Radius Parameter"},
                  WithHands({Hand(4, 2.5f)}),
                  {{"Palms Position", {"4=2.5 200.13 -3.5"}}}},
        FrameCase{"AllActivationsOff",
                  kHands,
                  {"Positions Parameter", "Stabilized Positions Parameter", "Velocities Parameter",
                   "Sphere Radius Parameter"},
                  WithHands({Hand(4, 2.5f)}),
                  {}},
        FrameCase{"Pointables",
                  kPointables,
                  {},
                  [] {
                      FrameRecord frame;
                      frame.pointables = {Pointable(12), Pointable(-3)};
                      return frame;
                  }(),
                  {{"tipPositionLS", {"-3=1.5 2.25 -3", "12=1.5 2.25 -3"}},
                   {"stabilizedTipPositionLS", {"-3=1 2 3", "12=1 2 3"}},
                   {"velocityLS", {"-3=100 0 -7", "12=100 0 -7"}},
                   {"timeVisibleLS", {"-3=2", "12=2"}},
                   {"touchDistanceLS", {"-3=0.25", "12=0.25"}},
                   {"widthLS", {"-3=14", "12=14"}},
                   {"lengthLS", {"-3=51", "12=51"}}}},
        FrameCase{"GesturesWithDurationsInMilliseconds",
                  kGestures,
                  {"state_param"},
                  [] {
                      FrameRecord frame;
                      frame.gestures = {Gesture(7, 250000), Gesture(8, 1999)};
                      return frame;
                  }(),
                  {{"type", {"7=Circle", "8=Circle"}}, {"duration", {"7=250", "8=1"}}}},
        FrameCase{"EmptyGestures", kGestures, {}, {}, {{"type", {}}, {"duration", {}}, {"state", {}}}}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// Sets the conversion cannot make: labels that are not the items' ids.
TEST(HandExtractor, LabelsEntriesByTheItemsIdsAndKeepsTheLaterOfTwoItemsOfOneId)
{
    counted<ILabelledSet> hands = SetOf(leap::kCatalogID, leap::kHandClassID);
    hands->SetItem(MadeHand(3, 30).get(), "left");
    hands->SetItem(MadeHand(5, 1).get(), "a");
    hands->SetItem(MadeHand(5, 2).get(), "b");
    Extractor extractor(kHands, hands.get());
    ASSERT_TRUE(extractor.block.Start());
    ASSERT_TRUE(extractor.block.Execute());
    EXPECT_EQ(Entries(extractor.block.Output("Palms Sphere Radius")), (std::vector<std::string>{"3=30", "5=2"}));
    // Every entry is a value of its own, not one shared between outputs or labels.
    auto& radii = dynamic_cast<ILabelledSet&>(*extractor.block.Output("Palms Sphere Radius"));
    EXPECT_NE(radii.GetItem("3"), radii.GetItem("5"));
}

// The outputs' element types, as Init gives them.
TEST(Extractors, InitGivesTheOutputsTheirElementTypes)
{
    LeapFrames frames;
    Extractor hands(kHands, frames.hands.get());
    Extractor gestures(kGestures, frames.gestures.get());
    ASSERT_TRUE(hands.block.Start());
    ASSERT_TRUE(gestures.block.Start());
    const auto element = [](DrivenBlock& block, const char* output) {
        auto* info = dynamic_cast<ILabelledSetInitInfo*>(block.Output(output)->GetInitInfo());
        return info ? std::string(info->GetCatalogID()) + "/" + info->GetClassID() : std::string("none");
    };
    EXPECT_EQ(element(hands.block, "Palms Velocities"), "base/vector_3d_double");
    EXPECT_EQ(element(hands.block, "Palms Sphere Radius"), "kernel/double");
    EXPECT_EQ(element(gestures.block, "type"), "kernel/string");
    EXPECT_EQ(element(gestures.block, "duration"), "kernel/int");
    EXPECT_STREQ(hands.block.Output("Palms Position")->GetClass()->GetID(), "base_geometric_labelled_set_3d_double");
}

// ---- Inputs Init refuses ------------------------------------------------------------------

struct RefusedCase {
    const char* name;
    const char* classID;
    // Null: a kernel set not initialised; "": a 3D geometric set, which
    // reports no init info.
    const char* elementCatalog;
    const char* elementClass;
};
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class ExtractorRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ExtractorRefused, InitFailsAndThePatchDoesNotStart)
{
    const RefusedCase& c = GetParam();
    counted<ILabelledSet> input =
        !c.elementCatalog ? CreateDatatypeAs<ILabelledSet>(&Services(), "kernel", "labeled_set")
        : !c.elementClass ? CreateDatatypeAs<ILabelledSet>(&Services(), "base", "base_geometric_labelled_set_3d_double")
                          : SetOf(c.elementCatalog, c.elementClass);
    Extractor extractor(c.classID, input.get());
    EXPECT_FALSE(extractor.block.Start());
    const std::string classID = c.classID;
    const char* element = classID == kGestures ? "Gesture" : classID == kHands ? "Hand" : "Pointable";
    const std::string needed =
        "a labelled set of " + std::string(element) + " items of catalog \"leap_catalog\" is needed";
    bool told = false;
    for (const std::string& message : extractor.block.messages)
        told = told || message.find(needed) != std::string::npos;
    EXPECT_TRUE(told) << ::testing::PrintToString(extractor.block.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtractorRefused,
    ::testing::Values(RefusedCase{"GesturesGivenHands", kGestures, "leap_catalog", "Hand"},
                      RefusedCase{"HandsGivenPointables", kHands, "leap_catalog", "Pointable"},
                      RefusedCase{"PointablesOfAnotherCatalog", kPointables, "base", "Pointable"},
                      RefusedCase{"HandsOfAnotherCase", kHands, "leap_catalog", "hand"},
                      RefusedCase{"HandsOfNoElementClass", kHands, nullptr, nullptr},
                      RefusedCase{"HandsInASetWithoutInitInfo", kHands, "", nullptr}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// ---- An item of another class -------------------------------------------------------------

TEST(Extractors, AnItemOfAnotherClassEndsTheExecutionWithTheEntriesBeforeIt)
{
    counted<ILabelledSet> hands = SetOf(leap::kCatalogID, leap::kHandClassID);
    hands->SetItem(MadeHand(1, 10).get(), "1");
    hands->SetItem(CreateDatatypeAs<IDatatype>(&Services(), "kernel", "int").get(), "2");
    hands->SetItem(MadeHand(3, 30).get(), "3");
    Extractor extractor(kHands, hands.get());
    ASSERT_TRUE(extractor.block.Start());
    ASSERT_TRUE(extractor.block.Execute());
    EXPECT_EQ(Entries(extractor.block.Output("Palms Sphere Radius")), std::vector<std::string>{"1=10"});
    EXPECT_FALSE(extractor.block.Renewed("Palms Sphere Radius"));

    // The gesture extractor stamps each entry it stores.
    counted<ILabelledSet> gestures = SetOf(leap::kCatalogID, leap::kGestureClassID);
    counted<IGesture> gesture = CreateDatatypeAs<IGesture>(&Services(), leap::kCatalogID, leap::kGestureClassID);
    gesture->SetID(1);
    gesture->SetType("Swipe");
    gestures->SetItem(gesture.get(), "1");
    gestures->SetItem(MadeHand(2, 0).get(), "2");
    Extractor gestureExtractor(kGestures, gestures.get());
    ASSERT_TRUE(gestureExtractor.block.Start());
    ASSERT_TRUE(gestureExtractor.block.Execute());
    EXPECT_EQ(Entries(gestureExtractor.block.Output("type")), std::vector<std::string>{"1=Swipe"});
    EXPECT_TRUE(gestureExtractor.block.Renewed("type"));
}

// ---- The outputs the parameters declare -------------------------------------------------

TEST(Extractors, DeclareTheirPinsInTableOrder)
{
    DrivenBlock hands(kHands, leap::kCatalogID);
    DrivenBlock pointables(kPointables, leap::kCatalogID);
    DrivenBlock gestures(kGestures, leap::kCatalogID);
    EXPECT_EQ(InputIDs(hands.Block()), std::vector<std::string>{"Input Hands"});
    EXPECT_EQ(InputIDs(pointables.Block()), std::vector<std::string>{"pointablesLS"});
    EXPECT_EQ(InputIDs(gestures.Block()), std::vector<std::string>{"gestureLS"});
    EXPECT_EQ(OutputIDs(hands.Block()), kHandOutputs);
    EXPECT_EQ(OutputIDs(pointables.Block()), kPointableOutputs);
    EXPECT_EQ(OutputIDs(gestures.Block()), kGestureOutputs);
    auto* parameter = Pins(pointables.Block()).GetParameters()->GetItem("timevisibleparam");
    EXPECT_STREQ(parameter->GetName(), "Activate Times Visible");
    EXPECT_TRUE(parameter->IsDesignTime());
    EXPECT_FALSE(parameter->IsRunTime());
    EXPECT_STREQ(Pins(hands.Block()).GetInputs()->GetAt(0)->GetName(), "Hands LabelledSet");
    EXPECT_STREQ(Pins(pointables.Block()).GetOutputs()->GetItem("tipPositionLS")->GetName(), "TipPositionLS");
}

TEST(PointableExtractor, AnOutputTurnedOnAgainGoesToTheEndNamedByItsId)
{
    DrivenBlock block(kPointables, leap::kCatalogID);
    ASSERT_TRUE(block.SetBool("tp_param", false));
    EXPECT_EQ(OutputIDs(block.Block()),
              (std::vector<std::string>{"stabilizedTipPositionLS", "velocityLS", "timeVisibleLS", "touchDistanceLS",
                                        "widthLS", "lengthLS"}));
    ASSERT_TRUE(block.SetBool("width_param", false));
    ASSERT_TRUE(block.SetBool("tp_param", true));
    ASSERT_TRUE(block.SetBool("width_param", true));
    EXPECT_EQ(OutputIDs(block.Block()),
              (std::vector<std::string>{"stabilizedTipPositionLS", "velocityLS", "timeVisibleLS", "touchDistanceLS",
                                        "lengthLS", "tipPositionLS", "widthLS"}));
    auto* outputs = Pins(block.Block()).GetOutputs();
    EXPECT_STREQ(outputs->GetItem("tipPositionLS")->GetName(), "tipPositionLS");
    EXPECT_STREQ(outputs->GetItem("tipPositionLS")->GetDescription(), "LabelledSet of Tips Positions");
    EXPECT_STREQ(outputs->GetItem("widthLS")->GetDescription(), "LabelledSet of Widths(Double)");
    EXPECT_EQ(block.signatureChanges, 4);
}

TEST(HandExtractor, TheSphereRadiusTurnedOffAndOnTakesItsOtherDescription)
{
    DrivenBlock block(kHands, leap::kCatalogID);
    auto* outputs = Pins(block.Block()).GetOutputs();
    EXPECT_STREQ(outputs->GetItem("Palms Sphere Radius")->GetDescription(),
                 "LabelledSet of Palms Spheres Radius(Double)");
    ASSERT_TRUE(block.SetBool("Sphere Radius Parameter", false));
    EXPECT_FALSE(outputs->Contains("Palms Sphere Radius"));
    ASSERT_TRUE(block.SetBool("Sphere Radius Parameter", true));
    EXPECT_STREQ(outputs->GetItem("Palms Sphere Radius")->GetName(), "Palms Spheres Radius");
    EXPECT_STREQ(outputs->GetItem("Palms Sphere Radius")->GetDescription(),
                 "LabelledSet of Palms Sphere Radius(Double)");
}

TEST(Extractors, AnyParameterChangeAnnouncesTheSignatureAndNoneChangesWhileRunning)
{
    LeapFrames frames;
    Extractor extractor(kGestures, frames.gestures.get());
    DrivenBlock& block = extractor.block;
    // A parameter that is no activation parameter (a later version's, say).
    ASSERT_NE(Pins(block.Block()).AddParameter("note", "kernel", "int", "", "", nullptr, 0), nullptr);
    ASSERT_TRUE(block.SetInt("note", 3));
    EXPECT_EQ(block.signatureChanges, 1);
    EXPECT_EQ(OutputIDs(block.Block()), kGestureOutputs);
    ASSERT_TRUE(block.Start());
    SetRunning(block, true);
    EXPECT_FALSE(block.SetBool("type_param", false));
    EXPECT_EQ(OutputIDs(block.Block()), kGestureOutputs);
}

// ---- Stored patches -----------------------------------------------------------------------

// The stored output's description, which a block that declares its signature
// afresh gives back as its own.
constexpr const char* kStoredDescription = "LabelledSet of Types(String)";
constexpr const char* kEditedDescription = "types as stored";

TEST(GestureExtractor, AStoredPatchWithoutItsInactiveOutputRestoresAsStored)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add(leap::kCatalogID, kGestures, "gestures");
    ASSERT_TRUE(SetBool(block, "duration_param", false));
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "gestures.qevx", [](std::string text) {
        return ReplacedOnce(text, kStoredDescription, kEditedDescription);
    });
    IBlock* back = Labelled(*loaded.get(), "gestures");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(OutputIDs(back), (std::vector<std::string>{"type", "state"}));
    EXPECT_STREQ(Pins(back).GetOutputs()->GetItem("type")->GetDescription(), kEditedDescription);
    auto& duration = dynamic_cast<IBool&>(*Pins(back).GetParameters()->GetItem("duration_param")->GetDatatype());
    EXPECT_FALSE(duration.GetValue());
}

TEST(GestureExtractor, AStoredPatchThatLostTheOutputOfAnActiveFeatureIsDeclaredAfresh)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add(leap::kCatalogID, kGestures, "gestures");
    ASSERT_TRUE(SetBool(block, "state_param", false));
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "gestures.qevx", [&](std::string text) {
        return WithoutOutput(ReplacedOnce(text, "LabelledSet of Durations(Double)", "durations as stored"), "type");
    });
    IBlock* back = Labelled(*loaded.get(), "gestures");
    ASSERT_NE(back, nullptr);
    // Declared afresh, then given the stored values: "state" removed again,
    // the stored texts of "duration" not kept.
    EXPECT_EQ(OutputIDs(back), (std::vector<std::string>{"type", "duration"}));
    EXPECT_STREQ(Pins(back).GetOutputs()->GetItem("duration")->GetDescription(), "LabelledSet of Durations(Double)");
    EXPECT_STREQ(Pins(back).GetOutputs()->GetItem("type")->GetDescription(), kStoredDescription);
}

}  // namespace leap_extractors_test
