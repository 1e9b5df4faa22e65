// The conversion of frame records into the labelled sets of hands,
// pointables and gestures, over stand-ins for the kernel's services: items
// kept and updated in place under their id labels, vanished ones removed,
// the stamping of the sets, the roundings and angles, texts and ids kept
// when a record leaves them out, values that are not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/leap/extractor/frame_conversion.h"
#include "catalogs/leap/testing/leap_services.h"
#include "kernel/datatypes/test_support.h"
#include "qev/IInitInfos.h"
#include "sdk/typed_access.h"

namespace frame_conversion_test {

using namespace Qev;
using namespace Qev::leap;
using namespace Qev::testing;

counted<ILabelledSet> SetOf(const char* classID)
{
    IKernelServices& services = LeapServices();
    counted<ILabelledSet> set = CreateDatatypeAs<ILabelledSet>(&services, "kernel", "labeled_set");
    counted<ILabelledSetInitInfo> info = CreateDatatypeInitInfoAs<ILabelledSetInitInfo>(&services, "kernel", "labeled_set");
    info->SetCatalogID(kCatalogID);
    info->SetClassID(classID);
    set->Init(info.get());
    return set;
}

std::vector<std::string> Labels(ILabelledSet& set)
{
    struct Collector final : ILabelledCollectionConstVisitor<IDatatype> {
        std::vector<std::string> labels;
        bool Visit(const char* label, IDatatype*) override
        {
            labels.emplace_back(label);
            return true;
        }
    } collector;
    static_cast<const ILabelledSet&>(set).Accept(&collector);
    return collector.labels;
}

HandRecord Hand(std::int32_t id, float x = 0)
{
    HandRecord hand;
    hand.id = id;
    hand.palmPosition = {x, 100, -20};
    hand.direction = {0, 0, -1};
    hand.palmNormal = {0, -1, 0};
    return hand;
}

// Frames of hands converted in turn, the set's items and stamps after each.
struct Conversion {
    CFrameConversion conversion{&LeapServices()};
    counted<ILabelledSet> hands = SetOf(kHandClassID);
    TIME clock = 1000;

    // Converts at a new time; whether the set was stamped with it.
    bool Hands(const std::vector<HandRecord>& records)
    {
        hands->SetCreationTime(0);
        conversion.ConvertHands(records, *hands, ++clock);
        return hands->GetCreationTime() == clock;
    }
    IHand* Item(const char* label)
    {
        return hands->Contains(label) ? dynamic_cast<IHand*>(hands->GetItem(label)) : nullptr;
    }
};

TEST(FrameConversion, AHandStillTrackedKeepsItsItemUpdatedInPlaceAndStampedOnce)
{
    Conversion c;
    EXPECT_TRUE(c.Hands({Hand(4, 1.5f)}));
    IHand* first = c.Item("4");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(c.Hands({Hand(4, 2.5f)}));
    EXPECT_EQ(c.Item("4"), first);
    double x = 0, y = 0, z = 0;
    first->GetPalmPosition(x, y, z);
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(Labels(*c.hands), std::vector<std::string>{"4"});
}

TEST(FrameConversion, AVanishedHandIsRemovedAndEmptyRecordsClearTheSetStampingOnce)
{
    Conversion c;
    EXPECT_TRUE(c.Hands({Hand(4), Hand(7)}));
    EXPECT_EQ(Labels(*c.hands), (std::vector<std::string>{"4", "7"}));
    EXPECT_TRUE(c.Hands({Hand(7), Hand(10)}));
    EXPECT_EQ(Labels(*c.hands), (std::vector<std::string>{"10", "7"}));
    EXPECT_TRUE(c.Hands({}));
    EXPECT_EQ(c.hands->GetCount(), 0);
    EXPECT_FALSE(c.Hands({}));
    EXPECT_FALSE(c.Hands({}));
    EXPECT_TRUE(c.Hands({Hand(12)}));
    // A first record without hands finds nothing to clear and stamps nothing.
    Conversion fresh;
    EXPECT_FALSE(fresh.Hands({}));
}

TEST(FrameConversion, AHandWithoutPointablesKeepsItsPreviousIds)
{
    Conversion c;
    HandRecord hand = Hand(3);
    hand.pointableIDs = {30, 31};
    c.Hands({hand});
    hand.pointableIDs.clear();
    c.Hands({hand});
    EXPECT_EQ(c.Item("3")->GetPointableIDs(), (LeapIDList{"30", "31"}));
    hand.pointableIDs = {-32};
    c.Hands({hand});
    EXPECT_EQ(c.Item("3")->GetPointableIDs(), LeapIDList{"-32"});
}

TEST(FrameConversion, AGestureKeepsOneItemWhoseStateGoesFromStartToStop)
{
    CFrameConversion conversion(&LeapServices());
    counted<ILabelledSet> gestures = SetOf(kGestureClassID);
    GestureRecord circle;
    circle.id = 8;
    circle.type = kGestureTypeCircle;
    circle.handIDs = {1};
    circle.pointableIDs = {11};
    std::vector<std::string> states;
    IDatatype* item = nullptr;
    TIME now = 0;
    for (std::int32_t state : {kGestureStateStart, kGestureStateUpdate, kGestureStateUpdate, kGestureStateStop}) {
        circle.state = state;
        circle.durationMicroseconds += 250999;
        conversion.ConvertGestures({circle}, *gestures, ++now);
        auto* gesture = dynamic_cast<IGesture*>(gestures->GetItem("8"));
        ASSERT_NE(gesture, nullptr);
        if (item) {
            EXPECT_EQ(gesture, item);
        }
        item = gesture;
        states.push_back(gesture->GetState());
        circle.handIDs.clear();
    }
    EXPECT_EQ(states, (std::vector<std::string>{"START", "PROGRESS", "PROGRESS", "STOP"}));
    auto& gesture = dynamic_cast<IGesture&>(*gestures->GetItem("8"));
    EXPECT_EQ(gesture.GetType(), "Circle");
    EXPECT_EQ(gesture.GetDuration(), 1003);
    EXPECT_EQ(gesture.GetHandIDs(), LeapIDList{"1"});
    EXPECT_EQ(gesture.GetPointableIDs(), LeapIDList{"11"});
    // A code without a text gives the text last given.
    circle.id = 9;
    circle.type = 2;
    circle.state = 0;
    conversion.ConvertGestures({circle}, *gestures, ++now);
    auto& other = dynamic_cast<IGesture&>(*gestures->GetItem("9"));
    EXPECT_EQ(other.GetType(), "Circle");
    EXPECT_EQ(other.GetState(), "STOP");
    EXPECT_EQ(Labels(*gestures), std::vector<std::string>{"9"});
}

// One value through a rounding.
struct RoundingCase {
    const char* name;
    std::function<double()> rounded;
    double expected;
};
void PrintTo(const RoundingCase& c, std::ostream* out) { *out << c.name; }

const RoundingCase kRoundings[] = {
    {"1.125 to hundredths", [] { return RoundToHundredths(1.125f); }, 1.13},
    {"-1.125 to hundredths", [] { return RoundToHundredths(-1.125f); }, -1.12},
    {"-2.5 whole", [] { return RoundToWhole(-2.5f); }, -3},
    {"2.5 whole", [] { return RoundToWhole(2.5f); }, 3},
    {"0.49 whole", [] { return RoundToWhole(0.49f); }, 0},
    {"pitch of (0, 0, -1)", [] { return RadiansToWholeDegrees(PitchOf({0, 0, -1})); }, 0},
    {"yaw of (0, 0, -1)", [] { return RadiansToWholeDegrees(YawOf({0, 0, -1})); }, 0},
    {"roll of (0, 0, -1)", [] { return RadiansToWholeDegrees(RollOf({0, 0, -1})); }, 180},
    {"pitch of (0, 1, 0)", [] { return RadiansToWholeDegrees(PitchOf({0, 1, 0})); }, 90},
    {"yaw of (1, 0, -1)", [] { return RadiansToWholeDegrees(YawOf({1, 0, -1})); }, 45},
};

class Rounding : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(Rounding, GivesTheStoredValue) { EXPECT_EQ(GetParam().rounded(), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Values, Rounding, ::testing::ValuesIn(kRoundings));

TEST(FrameConversion, APointableIsFilledWithItsRoundedValuesAndAngles)
{
    CFrameConversion conversion(&LeapServices());
    counted<ILabelledSet> pointables = SetOf(kPointableClassID);
    PointableRecord p;
    p.id = 21;
    p.tipPosition = {1.125f, -1.125f, 50.004f};
    p.stabilizedTipPosition = {1, 2, 3};
    p.tipVelocity = {-2.5f, 2.5f, 0.4f};
    p.timeVisible = 3.5f;
    // Single precision holds 0.335 as 0.33500000834...
    p.touchDistance = 0.335f;
    p.length = 48.6f;
    p.width = 16.2f;
    p.direction = {0, 0, -1};
    conversion.ConvertPointables({p}, *pointables, 5);
    auto& item = dynamic_cast<IPointable&>(*pointables->GetItem("21"));
    EXPECT_EQ(TextOf(item), "21;49;1;2;3;1.1299999999999999;-1.1200000000000001;50;-3;3;0;4;0.34000000000000002;16;0;180;0");
    EXPECT_EQ(pointables->GetCreationTime(), 5);
}

TEST(FrameConversion, ANaNDirectionGivesNaNAnglesAndTheRestIsConverted)
{
    Conversion c;
    HandRecord hand = Hand(5, 1.125f);
    hand.direction = {0, std::numeric_limits<float>::quiet_NaN(), -1};
    hand.palmVelocity = {std::numeric_limits<float>::infinity(), 2.5f, 0};
    hand.pointableIDs = {50};
    EXPECT_TRUE(c.Hands({hand, Hand(6)}));
    IHand* item = c.Item("5");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(std::isnan(item->GetPitch()));
    EXPECT_EQ(item->GetYaw(), 0);
    EXPECT_EQ(item->GetRoll(), 0);
    double x = 0, y = 0, z = 0;
    item->GetPalmVelocity(x, y, z);
    EXPECT_TRUE(std::isnan(x));
    EXPECT_EQ(y, 3);
    item->GetPalmPosition(x, y, z);
    EXPECT_EQ(x, 1.13);
    EXPECT_EQ(item->GetPointableIDs(), LeapIDList{"50"});
    EXPECT_NE(c.Item("6"), nullptr);
}

TEST(FrameConversion, AnItemOfAnotherClassUnderALabelRaisesTheCastException)
{
    CFrameConversion conversion(&LeapServices());
    counted<ILabelledSet> hands = SetOf(kHandClassID);
    counted<IDatatype> pointable(LeapServices().CreateDatatype(kCatalogID, kPointableClassID));
    hands->SetItem(pointable.get(), "4");
    EXPECT_EQ(ThrownText([&] { conversion.ConvertHands({Hand(4)}, *hands, 1); }), "Invalid type cast.\n");
}

}  // namespace frame_conversion_test
