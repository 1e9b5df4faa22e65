// The hand, pointable and gesture datatypes of catalog "leap_catalog" over
// stand-ins for the kernel's services: the worked texts both ways, the
// layouts of their binary forms byte by byte, the texts and blocks they
// refuse (and what a refusal leaves), ids and texts longer than the room the
// stored layout sets aside, the special values, copies and comparisons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/leap/datatypes/leap_forms.h"
#include "catalogs/leap/testing/leap_services.h"
#include "kernel/datatypes/test_support.h"

namespace leap_datatypes_test {

using namespace Qev;
using namespace Qev::testing;

// ---- Bytes of blocks

std::string Int(std::int32_t value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); }
std::string Double(double value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); }
std::string Doubles(std::size_t count, double value = 0.0)
{
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes += Double(value);
    return bytes;
}
std::string Zeros(std::size_t count) { return std::string(count, '\0'); }
std::string Text(const std::string& text) { return text + '\0'; }

bool Read(ISerialize& value, const std::string& bytes)
{
    BlockHolder block(bytes);
    return value.Unserialize(block.block);
}

std::vector<std::string> Split(const std::string& text) { return leap::SplitItems(text.c_str()); }

const double kNegativeZero = -0.0;

// ---- Hand

// The hand of the worked text: id 5, palm position (1.5, 200, -3.25), the
// pointables 12 and 13.
constexpr const char* kWorkedHandText = "5;1.5;200;-3.25;0;0;0;2;12;13;0;0;0;0;0;0;0;0;0;0;0";

counted<IHand> WorkedHand()
{
    counted<IHand> hand = NewHand();
    hand->SetID(5);
    hand->SetPalmPosition(1.5, 200, -3.25);
    hand->AddPointableID("12");
    hand->AddPointableID("13");
    return hand;
}

// A hand with every field set to a value of its own.
counted<IHand> FullHand()
{
    counted<IHand> hand = NewHand();
    hand->SetID(-7);
    hand->SetPalmPosition(1.25, 2.5, -3.75);
    hand->SetPalmVelocity(4, -5, 6);
    hand->SetPointableIDs({"21", "22", "-23"});
    hand->SetSphereCenter(7, 8, 9);
    hand->SetSphereRadius(10);
    hand->SetStabilizedPalmPosition(11.5, 12.5, 13.5);
    hand->SetTimeVisible(14);
    hand->SetPitch(15);
    hand->SetRoll(-16);
    hand->SetYaw(0.1);
    return hand;
}

struct HandNumbers {
    std::int32_t id;
    double palm[3], velocity[3], sphere[3], radius, stabilized[3], time, pitch, roll, yaw;
};
HandNumbers NumbersOf(IHand& hand)
{
    HandNumbers n{};
    n.id = hand.GetID();
    hand.GetPalmPosition(n.palm[0], n.palm[1], n.palm[2]);
    hand.GetPalmVelocity(n.velocity[0], n.velocity[1], n.velocity[2]);
    hand.GetSphereCenter(n.sphere[0], n.sphere[1], n.sphere[2]);
    n.radius = hand.GetSphereRadius();
    hand.GetStabilizedPalmPosition(n.stabilized[0], n.stabilized[1], n.stabilized[2]);
    n.time = hand.GetTimeVisible();
    n.pitch = hand.GetPitch();
    n.roll = hand.GetRoll();
    n.yaw = hand.GetYaw();
    return n;
}
bool SameNumbers(const HandNumbers& a, const HandNumbers& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Hand, TheWorkedHandWritesItsTextAndReadsItBack)
{
    counted<IHand> hand = WorkedHand();
    EXPECT_EQ(TextOf(*hand), kWorkedHandText);
    EXPECT_EQ(Split(kWorkedHandText).size(), 21u);
    counted<IHand> read = NewHand();
    ASSERT_TRUE(read->UnserializeFromText(kWorkedHandText));
    EXPECT_EQ(read->GetID(), 5);
    double x = 0, y = 0, z = 0;
    read->GetPalmPosition(x, y, z);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(z, -3.25);
    EXPECT_EQ(read->GetPointableIDs(), (LeapIDList{"12", "13"}));
    EXPECT_TRUE(read->IsEqual(hand.get()));
}

TEST(Hand, ANewHandIs144ZeroBytesAnd19ZeroItems)
{
    counted<IHand> hand = NewHand();
    const Payload payload = PayloadOf(*hand);
    ASSERT_TRUE(payload.present);
    EXPECT_EQ(payload.bytes, Zeros(144));
    EXPECT_EQ(Split(TextOf(*hand)), std::vector<std::string>(19, "0"));
    EXPECT_EQ(hand->GetInitInfo(), nullptr);
}

TEST(Hand, TwoIdsTake48BytesOfWhichThe44AfterTheYawAreZero)
{
    counted<IHand> hand = FullHand();
    hand->SetPointableIDs({"3", "4"});
    const Payload payload = PayloadOf(*hand);
    ASSERT_EQ(payload.bytes.size(), 192u);
    const std::string expected = Int(-7) + Double(1.25) + Double(2.5) + Double(-3.75) + Double(4) + Double(-5) +
                                 Double(6) + Int(2) + Text("3") + Text("4") + Double(7) + Double(8) + Double(9) +
                                 Double(10) + Double(11.5) + Double(12.5) + Double(13.5) + Double(14) + Double(15) +
                                 Double(-16) + Double(0.1) + Zeros(44);
    EXPECT_EQ(payload.bytes, expected);
    counted<IHand> read = NewHand();
    ASSERT_TRUE(Read(*read, payload.bytes));
    EXPECT_TRUE(read->IsEqual(hand.get()));
}

// The block given back is used again for the next form: the smaller one
// made in it holds its own bytes and zeros, nothing of the larger one before
// (nor what its reader wrote into it).
TEST(Hand, ABlockUsedAgainHoldsNothingOfTheOneBefore)
{
    counted<IHand> hand = FullHand();
    hand->SetPointableIDs({std::string(30, 'x'), std::string(40, 'y'), std::string(50, 'z')});
    SERIALIZATION_BUFFER* large = hand->Serialize();
    ASSERT_NE(large, nullptr);
    ASSERT_GT(large->size, 192u);
    std::memset(SerializationBufferData(large), 0xA5, large->size);
    hand->FreeSerializeBuffer(large);
    hand->SetPointableIDs({"3", "4"});
    counted<IHand> fresh = FullHand();
    fresh->SetPointableIDs({"3", "4"});
    EXPECT_EQ(PayloadOf(*hand).bytes, PayloadOf(*fresh).bytes);
    EXPECT_TRUE(hand->IsEqual(fresh.get()));
}

TEST(Hand, EveryFieldGoesThroughBothForms)
{
    counted<IHand> hand = FullHand();
    counted<IHand> fromBlock = NewHand(), fromText = NewHand();
    ASSERT_TRUE(Read(*fromBlock, PayloadOf(*hand).bytes));
    ASSERT_TRUE(fromText->UnserializeFromText(TextOf(*hand).c_str()));
    for (IHand* read : {fromBlock.get(), fromText.get()}) {
        EXPECT_TRUE(SameNumbers(NumbersOf(*read), NumbersOf(*hand)));
        EXPECT_EQ(read->GetPointableIDs(), (LeapIDList{"21", "22", "-23"}));
    }
    // 0.1 has no shorter text that reads back to it.
    EXPECT_EQ(Split(TextOf(*hand)).back(), "0.10000000000000001");
}

TEST(Hand, ResetZeroesEveryField)
{
    counted<IHand> hand = FullHand();
    hand->Reset();
    EXPECT_EQ(PayloadOf(*hand).bytes, Zeros(144));
}

// A text read into the full hand: accepted or not, and what the hand holds then.
struct HandTextCase {
    const char* name;
    std::string text;
    bool accepted;
    std::function<void(IHand&, const HandNumbers& before)> check;
};
void PrintTo(const HandTextCase& c, std::ostream* out) { *out << c.name; }

std::string Joined(const std::vector<std::string>& items) { return leap::JoinItems(items); }

const std::vector<std::string> kTwentyOne = Split(kWorkedHandText);

std::vector<std::string> Replaced(std::vector<std::string> items, std::size_t at, const std::string& item)
{
    items[at] = item;
    return items;
}

const HandTextCase kHandTexts[] = {
    {"count 2 with 20 items",
     Joined({kTwentyOne.begin(), kTwentyOne.end() - 1}), false,
     [](IHand& hand, const HandNumbers& before) {
         EXPECT_TRUE(SameNumbers(NumbersOf(hand), before));
         EXPECT_EQ(hand.GetPointableIDs(), (LeapIDList{"21", "22", "-23"}));
     }},
    {"count 2 with 21 items", kWorkedHandText, true,
     [](IHand& hand, const HandNumbers&) {
         EXPECT_EQ(hand.GetPointableIDs(), (LeapIDList{"12", "13"}));
         EXPECT_EQ(hand.GetID(), 5);
         EXPECT_EQ(hand.GetYaw(), 0);
     }},
    {"18 items", Joined(std::vector<std::string>(18, "0")), false,
     [](IHand& hand, const HandNumbers& before) { EXPECT_TRUE(SameNumbers(NumbersOf(hand), before)); }},
    {"a negative count", Joined(Replaced(std::vector<std::string>(19, "0"), 7, "-1")), false,
     [](IHand& hand, const HandNumbers& before) { EXPECT_TRUE(SameNumbers(NumbersOf(hand), before)); }},
    {"a count that is no number", Joined(Replaced(std::vector<std::string>(19, "0"), 7, "x")), false,
     [](IHand& hand, const HandNumbers& before) { EXPECT_TRUE(SameNumbers(NumbersOf(hand), before)); }},
    {"an empty palm y", Joined(Replaced(kTwentyOne, 2, "")), false,
     [](IHand& hand, const HandNumbers& before) {
         // Id and palm x were assigned; palm y on is as it was, the ids emptied.
         const HandNumbers after = NumbersOf(hand);
         EXPECT_EQ(after.id, 5);
         EXPECT_EQ(after.palm[0], 1.5);
         EXPECT_EQ(after.palm[1], before.palm[1]);
         EXPECT_EQ(after.yaw, before.yaw);
         EXPECT_TRUE(hand.GetPointableIDs().empty());
     }},
    {"a yaw of letters", Joined(Replaced(kTwentyOne, 20, "north")), false,
     [](IHand& hand, const HandNumbers& before) {
         EXPECT_EQ(hand.GetPointableIDs(), (LeapIDList{"12", "13"}));
         EXPECT_EQ(hand.GetRoll(), 0);
         EXPECT_EQ(hand.GetYaw(), before.yaw);
     }},
    {"a blank before a number", Joined(Replaced(kTwentyOne, 0, " 5")), false,
     [](IHand& hand, const HandNumbers& before) { EXPECT_EQ(hand.GetID(), before.id); }},
    {"an id past 32 bits", Joined(Replaced(kTwentyOne, 0, "2147483648")), false,
     [](IHand& hand, const HandNumbers& before) { EXPECT_EQ(hand.GetID(), before.id); }},
    {"special values", Joined(Replaced(Replaced(Replaced(kTwentyOne, 1, "nan"), 2, "-infinity"), 3, "INF")), true,
     [](IHand& hand, const HandNumbers&) {
         double x = 0, y = 0, z = 0;
         hand.GetPalmPosition(x, y, z);
         EXPECT_TRUE(std::isnan(x));
         EXPECT_EQ(y, -std::numeric_limits<double>::infinity());
         EXPECT_EQ(z, std::numeric_limits<double>::infinity());
     }},
    {"an id with the separator", "1;0;0;0;0;0;0;1;a\\;b;0;0;0;0;0;0;0;0;0;0;0", true,
     [](IHand& hand, const HandNumbers&) { EXPECT_EQ(hand.GetPointableIDs(), (LeapIDList{"a;b"})); }},
};

class HandText : public ::testing::TestWithParam<HandTextCase> {};

TEST_P(HandText, IsReadOrRefused)
{
    const HandTextCase& c = GetParam();
    counted<IHand> hand = FullHand();
    const HandNumbers before = NumbersOf(*hand);
    EXPECT_EQ(hand->UnserializeFromText(c.text.c_str()), c.accepted);
    c.check(*hand, before);
}

INSTANTIATE_TEST_SUITE_P(Texts, HandText, ::testing::ValuesIn(kHandTexts));

TEST(Hand, AnEmptyBlockEmptiesTheIdsAndKeepsTheRest)
{
    counted<IHand> hand = FullHand();
    const HandNumbers before = NumbersOf(*hand);
    EXPECT_TRUE(Read(*hand, ""));
    EXPECT_TRUE(SameNumbers(NumbersOf(*hand), before));
    EXPECT_TRUE(hand->GetPointableIDs().empty());
    hand->AddPointableID("1");
    EXPECT_TRUE(hand->Unserialize(nullptr));
    EXPECT_TRUE(hand->GetPointableIDs().empty());
}

TEST(Hand, ZerosOfOtherSignsAreNotEqual)
{
    counted<IHand> positive = NewHand(), negative = NewHand();
    negative->SetSphereRadius(kNegativeZero);
    EXPECT_FALSE(positive->IsEqual(negative.get()));
    EXPECT_TRUE(positive->IsEqual(NewHand().get()));
    EXPECT_FALSE(positive->IsEqual(nullptr));
}

TEST(Hand, SpecialValuesAreWrittenAsWordsWithTheirSign)
{
    counted<IHand> hand = NewHand();
    hand->SetPalmPosition(std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity());
    hand->SetPalmVelocity(-std::numeric_limits<double>::infinity(), kNegativeZero, 1e300);
    const std::vector<std::string> items = Split(TextOf(*hand));
    EXPECT_EQ(std::vector<std::string>(items.begin() + 1, items.begin() + 7),
              (std::vector<std::string>{"nan", "-nan", "infinity", "-infinity", "-0", "1.0000000000000001e+300"}));
    counted<IHand> read = NewHand();
    ASSERT_TRUE(read->UnserializeFromText(TextOf(*hand).c_str()));
    EXPECT_EQ(TextOf(*read), TextOf(*hand));
}

TEST(Hand, AnIdOf30CharactersGoesThroughTheBinaryForm)
{
    const std::string longID(30, '7');
    counted<IHand> hand = FullHand();
    hand->SetPointableIDs({longID});
    const Payload alone = PayloadOf(*hand);
    // The block grows by what the id takes beyond its 24 bytes.
    EXPECT_EQ(alone.bytes.size(), 144u + 31u);
    counted<IHand> read = NewHand();
    ASSERT_TRUE(Read(*read, alone.bytes));
    EXPECT_EQ(read->GetPointableIDs(), LeapIDList{longID});
    EXPECT_TRUE(SameNumbers(NumbersOf(*read), NumbersOf(*hand)));
    EXPECT_TRUE(read->IsEqual(hand.get()));
    // Beside a short id both fit the 48 bytes set aside for two.
    hand->SetPointableIDs({longID, "1"});
    EXPECT_EQ(PayloadOf(*hand).bytes.size(), 192u);
    ASSERT_TRUE(Read(*read, PayloadOf(*hand).bytes));
    EXPECT_EQ(read->GetPointableIDs(), (LeapIDList{longID, "1"}));
}

// A block that does not hold what it announces.
struct BadBlockCase {
    const char* name;
    std::string bytes;
};
void PrintTo(const BadBlockCase& c, std::ostream* out) { *out << c.name; }

const std::string kHandHead = Int(9) + Doubles(6, 1.0);
const BadBlockCase kBadHandBlocks[] = {
    {"three bytes", Zeros(3)},
    {"cut before the count", kHandHead},
    {"a negative count", kHandHead + Int(-1) + Doubles(11) + Zeros(24)},
    {"a count past the block", kHandHead + Int(std::numeric_limits<std::int32_t>::max()) + Zeros(88 + 24)},
    {"one id of two", kHandHead + Int(2) + Text("1") + Doubles(11)},
    {"an id without its zero byte", kHandHead + Int(1) + std::string(20, '5')},
    {"the yaw cut short", kHandHead + Int(1) + Text("1") + Doubles(10) + Zeros(7)},
    {"143 bytes", Zeros(143)},
};

class BadHandBlock : public ::testing::TestWithParam<BadBlockCase> {};

TEST_P(BadHandBlock, IsRefusedWithTheValueAsItWas)
{
    counted<IHand> hand = FullHand();
    const HandNumbers before = NumbersOf(*hand);
    EXPECT_FALSE(Read(*hand, GetParam().bytes));
    EXPECT_TRUE(SameNumbers(NumbersOf(*hand), before));
    EXPECT_TRUE(hand->GetPointableIDs().empty());
}

INSTANTIATE_TEST_SUITE_P(Blocks, BadHandBlock, ::testing::ValuesIn(kBadHandBlocks));

TEST(Hand, CopiesAndSwapsGoThroughTheBinaryForm)
{
    counted<IHand> full = FullHand(), copy = NewHand();
    copy->CopyFrom(full.get());
    EXPECT_TRUE(copy->IsEqual(full.get()));
    EXPECT_EQ(ThrownText([&] { copy->CopyFrom(nullptr); }), "Null pointer to serializable object.\n");
    counted<IHand> worked = WorkedHand();
    copy->Swap(worked.get());
    EXPECT_EQ(TextOf(*copy), kWorkedHandText);
    EXPECT_TRUE(worked->IsEqual(full.get()));
    // The time stamps are not part of the value.
    full->SetCreationTime(12345);
    copy->CopyFrom(full.get());
    EXPECT_NE(copy->GetCreationTime(), 12345);
}

// ---- Pointable

counted<IPointable> FullPointable()
{
    counted<IPointable> pointable = NewPointable();
    pointable->SetID(12);
    pointable->SetLength(50);
    pointable->SetStabilizedTipPosition(1.5, 2.5, 3.5);
    pointable->SetTipPosition(4.25, 5.25, 6.25);
    pointable->SetTipVelocity(-7, 8, -9);
    pointable->SetTimeVisible(10);
    pointable->SetTouchDistance(0.33);
    pointable->SetWidth(18);
    pointable->SetPitch(20);
    pointable->SetRoll(-30);
    pointable->SetYaw(40);
    return pointable;
}

std::string PointableBytes(IPointable& p) { return PayloadOf(p).bytes; }

TEST(Pointable, ANewPointableIs132ZeroBytesAnd17ZeroItems)
{
    counted<IPointable> pointable = NewPointable();
    EXPECT_EQ(PayloadOf(*pointable).bytes, Zeros(132));
    EXPECT_EQ(Split(TextOf(*pointable)), std::vector<std::string>(17, "0"));
    EXPECT_EQ(pointable->GetInitInfo(), nullptr);
}

TEST(Pointable, ItsFieldsArePackedInTheOrderOfItsText)
{
    counted<IPointable> pointable = FullPointable();
    const std::string expected = Int(12) + Double(50) + Double(1.5) + Double(2.5) + Double(3.5) + Double(4.25) +
                                 Double(5.25) + Double(6.25) + Double(-7) + Double(8) + Double(-9) + Double(10) +
                                 Double(0.33) + Double(18) + Double(20) + Double(-30) + Double(40);
    EXPECT_EQ(PointableBytes(*pointable), expected);
    EXPECT_EQ(TextOf(*pointable), "12;50;1.5;2.5;3.5;4.25;5.25;6.25;-7;8;-9;10;0.33000000000000002;18;20;-30;40");
    counted<IPointable> fromText = NewPointable(), fromBlock = NewPointable();
    ASSERT_TRUE(fromText->UnserializeFromText(TextOf(*pointable).c_str()));
    ASSERT_TRUE(Read(*fromBlock, expected));
    EXPECT_EQ(PointableBytes(*fromText), expected);
    EXPECT_EQ(PointableBytes(*fromBlock), expected);
}

struct PointableTextCase {
    const char* name;
    std::vector<std::string> items;
    bool accepted;
    // The text of the pointable afterwards; empty: as it was.
    std::string after;
};
void PrintTo(const PointableTextCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> Counting(std::size_t count)
{
    std::vector<std::string> items;
    for (std::size_t i = 0; i < count; ++i)
        items.push_back(std::to_string(100 + i));
    return items;
}

const PointableTextCase kPointableTexts[] = {
    {"16 items", Counting(16), false, ""},
    {"18 items", Counting(18), false, ""},
    {"an eleventh item of letters", Replaced(Counting(17), 10, "fast"), false,
     "100;101;102;103;104;105;106;107;108;109;-9;10;0.33000000000000002;18;20;-30;40"},
    {"the special words", Replaced(Replaced(Replaced(Replaced(Counting(17), 1, "nan"), 2, "-nan"), 3, "infinity"), 4,
                                   "-infinity"),
     true, "100;nan;-nan;infinity;-infinity;105;106;107;108;109;110;111;112;113;114;115;116"},
    {"an empty id", Replaced(Counting(17), 0, ""), false, ""},
};

class PointableText : public ::testing::TestWithParam<PointableTextCase> {};

TEST_P(PointableText, IsReadOrRefused)
{
    const PointableTextCase& c = GetParam();
    counted<IPointable> pointable = FullPointable();
    const std::string before = TextOf(*pointable);
    EXPECT_EQ(pointable->UnserializeFromText(leap::JoinItems(c.items).c_str()), c.accepted);
    EXPECT_EQ(TextOf(*pointable), c.after.empty() ? before : c.after);
}

INSTANTIATE_TEST_SUITE_P(Texts, PointableText, ::testing::ValuesIn(kPointableTexts));

TEST(Pointable, ABlockShorterThan132BytesIsRefused)
{
    counted<IPointable> pointable = FullPointable();
    const std::string before = PointableBytes(*pointable);
    EXPECT_FALSE(Read(*pointable, Int(1) + Doubles(15)));
    EXPECT_FALSE(Read(*pointable, Zeros(2)));
    EXPECT_EQ(PointableBytes(*pointable), before);
    EXPECT_TRUE(Read(*pointable, ""));
    EXPECT_EQ(PointableBytes(*pointable), before);
}

TEST(Pointable, CopiesAndComparisons)
{
    counted<IPointable> full = FullPointable(), copy = NewPointable();
    copy->CopyFrom(full.get());
    EXPECT_TRUE(copy->IsEqual(full.get()));
    copy->SetYaw(41);
    EXPECT_FALSE(copy->IsEqual(full.get()));
    EXPECT_EQ(ThrownText([&] { copy->CopyFrom(nullptr); }), "Null pointer to serializable object.\n");
}

// ---- Gesture

constexpr const char* kWorkedGestureText = "7;250;START;Circle;1;1;1;12";

counted<IGesture> WorkedGesture()
{
    counted<IGesture> gesture = NewGesture();
    gesture->SetID(7);
    gesture->SetDuration(250);
    gesture->SetState("START");
    gesture->SetType("Circle");
    gesture->AddHandID("1");
    gesture->AddPointableID("12");
    return gesture;
}

TEST(Gesture, TheWorkedGestureWritesItsTextAndReadsItBack)
{
    counted<IGesture> gesture = WorkedGesture();
    EXPECT_EQ(TextOf(*gesture), kWorkedGestureText);
    counted<IGesture> read = NewGesture();
    ASSERT_TRUE(read->UnserializeFromText(kWorkedGestureText));
    EXPECT_EQ(read->GetID(), 7);
    EXPECT_EQ(read->GetDuration(), 250);
    EXPECT_EQ(read->GetState(), "START");
    EXPECT_EQ(read->GetType(), "Circle");
    EXPECT_EQ(read->GetHandIDs(), LeapIDList{"1"});
    EXPECT_EQ(read->GetPointableIDs(), LeapIDList{"12"});
    EXPECT_TRUE(read->IsEqual(gesture.get()));
    const std::string expected = Int(7) + Int(250) + "START" + Zeros(19) + "Circle" + Zeros(18) + Int(1) + Text("1") +
                                 Int(1) + Text("12") + Zeros(72 + 48 - 64 - 5);
    EXPECT_EQ(PayloadOf(*gesture).bytes, expected);
}

TEST(Gesture, ANewGestureIs72ZeroBytesAndSixItems)
{
    counted<IGesture> gesture = NewGesture();
    EXPECT_EQ(PayloadOf(*gesture).bytes, Zeros(72));
    EXPECT_EQ(TextOf(*gesture), "0;0;;;0;0");
    counted<IGesture> read = WorkedGesture();
    ASSERT_TRUE(read->UnserializeFromText("0;0;;;0;0"));
    EXPECT_TRUE(read->IsEqual(gesture.get()));
}

TEST(Gesture, TwoHandsAndThreePointablesTake192Bytes)
{
    counted<IGesture> gesture = WorkedGesture();
    gesture->SetHandIDs({"1", "2"});
    gesture->SetPointableIDs({"10", "11", "12"});
    const Payload payload = PayloadOf(*gesture);
    EXPECT_EQ(payload.bytes.size(), 192u);
    counted<IGesture> read = NewGesture();
    ASSERT_TRUE(Read(*read, payload.bytes));
    EXPECT_TRUE(read->IsEqual(gesture.get()));
    EXPECT_EQ(read->GetPointableIDs(), (LeapIDList{"10", "11", "12"}));
}

struct GestureTextCase {
    const char* name;
    std::string text;
    bool accepted;
    // The text of the gesture afterwards.
    std::string after;
};
void PrintTo(const GestureTextCase& c, std::ostream* out) { *out << c.name; }

const GestureTextCase kGestureTexts[] = {
    {"one hand, no pointable", "3;10;STOP;Swipe;1;4;0", true, "3;10;STOP;Swipe;1;4;0"},
    {"one hand announced, eight items", "3;10;STOP;Swipe;1;4;0;5", false, kWorkedGestureText},
    {"five items", "3;10;STOP;Swipe;0", false, kWorkedGestureText},
    {"more hands than items", "3;10;STOP;Swipe;9;4;0", false, kWorkedGestureText},
    {"a negative count", "3;10;STOP;Swipe;-1;0", false, kWorkedGestureText},
    {"a count of letters", "3;10;STOP;Swipe;0;x", false, kWorkedGestureText},
    // The id is assigned, the lists emptied; the rest as it was.
    {"a duration of letters", "3;long;STOP;Swipe;0;0", false, "3;250;START;Circle;0;0"},
    {"escapes in the state", "3;10;a\\;b\\\\c;Key Tap;0;0", true, "3;10;a\\;b\\\\c;Key Tap;0;0"},
};

class GestureText : public ::testing::TestWithParam<GestureTextCase> {};

TEST_P(GestureText, IsReadOrRefused)
{
    const GestureTextCase& c = GetParam();
    counted<IGesture> gesture = WorkedGesture();
    EXPECT_EQ(gesture->UnserializeFromText(c.text.c_str()), c.accepted);
    EXPECT_EQ(TextOf(*gesture), c.after);
}

INSTANTIATE_TEST_SUITE_P(Texts, GestureText, ::testing::ValuesIn(kGestureTexts));

TEST(Gesture, AStateWithTheSeparatorAndEscapeReadsBackUnchanged)
{
    counted<IGesture> gesture = WorkedGesture();
    gesture->SetState("PRO;GR\\ESS");
    counted<IGesture> read = NewGesture();
    ASSERT_TRUE(read->UnserializeFromText(TextOf(*gesture).c_str()));
    EXPECT_EQ(read->GetState(), "PRO;GR\\ESS");
}

TEST(Gesture, TextsAndIdsOf30CharactersGoThroughTheBinaryForm)
{
    const std::string state(30, 'S'), type(24, 'T'), id(30, '9');
    counted<IGesture> gesture = WorkedGesture();
    gesture->SetState(state);
    gesture->SetType(type);
    gesture->SetHandIDs({id});
    gesture->SetPointableIDs({});
    const Payload payload = PayloadOf(*gesture);
    // Id and duration, the two texts, the two counts, the id and the zero
    // byte that closes every block beyond its ids.
    EXPECT_EQ(payload.bytes.size(), 8u + 31u + 25u + 8u + 31u + 1u);
    counted<IGesture> read = NewGesture();
    ASSERT_TRUE(Read(*read, payload.bytes));
    EXPECT_EQ(read->GetState(), state);
    EXPECT_EQ(read->GetType(), type);
    EXPECT_EQ(read->GetHandIDs(), LeapIDList{id});
    EXPECT_TRUE(read->GetPointableIDs().empty());
    EXPECT_TRUE(read->IsEqual(gesture.get()));
    // A 23-character state still takes the 24 bytes set aside.
    gesture->SetState(std::string(23, 'S'));
    gesture->SetType("Circle");
    gesture->SetHandIDs({"1"});
    EXPECT_EQ(PayloadOf(*gesture).bytes.size(), 72u + 24u);
}

const std::string kGestureHead = Int(7) + Int(250) + "START" + Zeros(19) + "Circle" + Zeros(18);
const BadBlockCase kBadGestureBlocks[] = {
    {"seven bytes", Zeros(7)},
    {"a state without its zero byte", Int(7) + Int(250) + std::string(40, 'S')},
    {"a state cut short", Int(7) + Int(250) + "START" + Zeros(3)},
    {"a type cut short", Int(7) + Int(250) + "START" + Zeros(19) + "Circle" + Zeros(1)},
    {"no hand count", kGestureHead},
    {"a negative hand count", kGestureHead + Int(-2) + Int(0) + Zeros(8)},
    {"a hand count past the block", kGestureHead + Int(1000) + Zeros(16)},
    {"no pointable count", kGestureHead + Int(1) + Text("1")},
    {"a pointable without its zero byte", kGestureHead + Int(0) + Int(1) + "12"},
    {"a negative pointable count", kGestureHead + Int(0) + Int(-1) + Zeros(8)},
};

class BadGestureBlock : public ::testing::TestWithParam<BadBlockCase> {};

TEST_P(BadGestureBlock, IsRefusedWithTheValueAsItWas)
{
    counted<IGesture> gesture = WorkedGesture();
    EXPECT_FALSE(Read(*gesture, GetParam().bytes));
    EXPECT_EQ(TextOf(*gesture), "7;250;START;Circle;0;0");
}

INSTANTIATE_TEST_SUITE_P(Blocks, BadGestureBlock, ::testing::ValuesIn(kBadGestureBlocks));

TEST(Gesture, AnEmptyBlockEmptiesTheIdsAndKeepsTheRest)
{
    counted<IGesture> gesture = WorkedGesture();
    EXPECT_TRUE(Read(*gesture, ""));
    EXPECT_EQ(TextOf(*gesture), "7;250;START;Circle;0;0");
}

TEST(Gesture, CopiesComparisonsAndSwaps)
{
    counted<IGesture> worked = WorkedGesture(), other = WorkedGesture();
    EXPECT_TRUE(other->IsEqual(worked.get()));
    other->SetType("Key Tap");
    EXPECT_FALSE(other->IsEqual(worked.get()));
    counted<IGesture> fresh = NewGesture();
    fresh->Swap(other.get());
    EXPECT_EQ(fresh->GetType(), "Key Tap");
    EXPECT_EQ(TextOf(*other), "0;0;;;0;0");
    EXPECT_EQ(ThrownText([&] { fresh->CopyFrom(nullptr); }), "Null pointer to serializable object.\n");
}

}  // namespace leap_datatypes_test
