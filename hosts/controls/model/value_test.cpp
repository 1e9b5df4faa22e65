#include "hosts/controls/model/value.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/base/exceptions.h"

namespace value_test {

using V = CTQValue;

// A value of each kind, holding something (the memory block borrows its bytes).
std::vector<V> OneValueOfEachKind()
{
    static const char bytes[] = "block";
    std::vector<V> values;
    for (int code = 0; code < V::vtEmpty; ++code)
        values.emplace_back(static_cast<V::EValueType>(code));
    values[V::vtInt].SetInt(7);
    values[V::vtLongInt].SetLongInt(1LL << 40);
    values[V::vtDouble].SetDouble(2.5);
    values[V::vtBool].SetBool(true);
    values[V::vtString].SetString("text");
    values[V::vtColor].SetColor(0x00332211);
    LOGFONTA font{};
    std::strcpy(font.lfFaceName, "Arial");
    font.lfHeight = -13;
    values[V::vtFont].SetFont(&font);
    values[V::vtPoint].SetPoint({1, 2});
    values[V::vtSize].SetSizeInt({3, 4});
    values[V::vtRect].SetRect({1, 2, 3, 4});
    values[V::vtPointReal].SetPointReal({1.5, 2.5});
    values[V::vtSizeReal].SetSize({3.5, 4.5});
    values[V::vtRectReal].SetRectReal({1, 2, 3, 4});
    values[V::vtDateTime].SetDateTime(CTQDateTime(2014, 9, 2, 0, 5, 23, 500));
    values[V::vtTime].SetTime(CTQTimeSpan(36000000000LL));
    values[V::vtGuid].SetGuid({1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}});
    values[V::vtMemoryBlock].SetMemoryBlock(bytes, sizeof bytes, true);
    values[V::vtAccelerator].SetAccelerator({FVIRTKEY | FCONTROL, 'S', 100});
    const int ints[] = {1, 2, 3, 4};
    values[V::vtMatrixInt].SetMatrixInt(CTQMatrixT<int>(2, 2, ints));
    const double reals[] = {1.5, 2.5};
    values[V::vtMatrixReal].SetMatrixReal(CTQMatrixT<double>(1, 2, reals));
    values[V::vtPoint3D].SetPoint3D({1, 2, 3});
    values[V::vtSize3D].SetSize3D({4, 5, 6});
    values[V::vtRect3D].SetRect3D({{1, 2, 3, 4, 5, 6}});
    values[V::vtPoint3DReal].SetPoint3DReal({1, 2, 3});
    values[V::vtSize3DReal].SetSize3DReal({4, 5, 6});
    values[V::vtRect3DReal].SetRect3DReal({{1, 2, 3, 4, 5, 6}});
    values[V::vtRealPair].SetRealPair({{0.5, 1.5}});
    values[V::vtRealTriple].SetRealTriple({{0.5, 1.5, 2.5}});
    return values;
}

// Every getter, by the kind it reads.
const std::function<void(const V&)> kGetters[V::vtEmpty] = {
    [](const V& v) { v.GetInt(); },          [](const V& v) { v.GetLongInt(); },
    [](const V& v) { v.GetDouble(); },       [](const V& v) { v.GetBool(); },
    [](const V& v) { v.GetString(); },       [](const V& v) { v.GetColor(); },
    [](const V& v) { v.GetFont(); },         [](const V& v) { v.GetPoint(); },
    [](const V& v) { v.GetSizeInt(); },      [](const V& v) { v.GetRect(); },
    [](const V& v) { v.GetPointReal(); },    [](const V& v) { v.GetSize(); },
    [](const V& v) { v.GetRectReal(); },     [](const V& v) { v.GetDateTime(); },
    [](const V& v) { v.GetTime(); },         [](const V& v) { v.GetGuid(); },
    [](const V& v) { v.GetMemoryBlock(); },  [](const V& v) { v.GetAccelerator(); },
    [](const V& v) { v.GetMatrixInt(); },    [](const V& v) { v.GetMatrixReal(); },
    [](const V& v) { v.GetPoint3D(); },      [](const V& v) { v.GetSize3D(); },
    [](const V& v) { v.GetRect3D(); },       [](const V& v) { v.GetPoint3DReal(); },
    [](const V& v) { v.GetSize3DReal(); },   [](const V& v) { v.GetRect3DReal(); },
    [](const V& v) { v.GetRealPair(); },     [](const V& v) { v.GetRealTriple(); },
};

TEST(Value, EmptyValueRaisesUntilASetterGivesItAKind)
{
    V value;
    EXPECT_TRUE(value.IsEmpty());
    EXPECT_EQ(value.GetType(), V::vtEmpty);
    EXPECT_THROW(value.IsNull(), CTQLogicException);
    EXPECT_THROW(value.SetNull(), CTQLogicException);
    for (int code = 0; code < V::vtEmpty; ++code)
        EXPECT_THROW(kGetters[code](value), CTQLogicException) << code;
    EXPECT_THROW((void)(value == V()), CTQLogicException);
    EXPECT_THROW((void)(value == V(5L)), CTQLogicException);
    EXPECT_THROW(value.AsBool(true), CTQLogicException);
    value.SetInt(5);
    EXPECT_EQ(value.GetType(), V::vtInt);
    EXPECT_FALSE(value.IsNull());
    EXPECT_EQ(value.GetInt(), 5);
}

TEST(Value, GettersOfAnotherKindOrOfANullValueRaise)
{
    const std::vector<V> values = OneValueOfEachKind();
    for (int kind = 0; kind < V::vtEmpty; ++kind) {
        for (int getter = 0; getter < V::vtEmpty; ++getter) {
            if (getter == kind)
                EXPECT_NO_THROW(kGetters[getter](values[kind])) << kind;
            else
                EXPECT_THROW(kGetters[getter](values[kind]), CTQLogicException) << kind << " " << getter;
        }
        V null(static_cast<V::EValueType>(kind));
        EXPECT_TRUE(null.IsNull());
        // Date-time and time span give their stored status even when null.
        if (kind == V::vtDateTime || kind == V::vtTime)
            EXPECT_NO_THROW(kGetters[kind](null)) << kind;
        else
            EXPECT_THROW(kGetters[kind](null), CTQLogicException) << kind;
    }
}

TEST(Value, TypeCodesOutsideTheKindsAreRefused)
{
    for (int code : {-1, 28, 99}) {
        V value;
        EXPECT_THROW(value.SetType(static_cast<V::EValueType>(code)), CTQLogicException) << code;
        EXPECT_TRUE(value.IsEmpty());
    }
    V typed(V::vtInt);
    EXPECT_THROW(typed.SetType(V::vtDouble), CTQLogicException);
    EXPECT_EQ(typed.GetType(), V::vtInt);
}

TEST(Value, NullStringHoldsAnEmptyTextUntilSet)
{
    V value(V::vtString);
    EXPECT_TRUE(value.IsNull());
    EXPECT_THROW(value.GetString(), CTQLogicException);
    value.SetString(nullptr);
    EXPECT_FALSE(value.IsNull());
    EXPECT_STREQ(value.GetString(), "");
    value.SetString("abc");
    value.SetString(value.GetString());  // its own text
    EXPECT_STREQ(value.GetString(), "abc");
    value.SetNull();
    EXPECT_TRUE(value.IsNull());
    EXPECT_EQ(value.GetType(), V::vtString);
}

TEST(Value, NullFontHoldsAZeroRecord)
{
    V value(V::vtFont);
    value.SetFont(nullptr);
    const LOGFONTA zero{};
    EXPECT_EQ(std::memcmp(value.GetFont(), &zero, sizeof zero), 0);
    LOGFONTA font{};
    font.lfWeight = 700;
    value.SetFont(&font);
    value.SetFont(value.GetFont());
    EXPECT_EQ(value.GetFont()->lfWeight, 700);
}

TEST(Value, ASetterOfAnotherKindRaisesAndKeepsTheValue)
{
    V value(5L);
    EXPECT_THROW(value.SetDouble(1.5), CTQLogicException);
    EXPECT_EQ(value.GetInt(), 5);
    V real(1.5);
    EXPECT_THROW(real = value, CTQLogicException);
    EXPECT_EQ(real.GetDouble(), 1.5);
    EXPECT_THROW(value = V(), CTQLogicException);
    EXPECT_EQ(value.GetInt(), 5);
}

TEST(Value, ValuedConstructorsGiveTheirKinds)
{
    const ACCEL accel{FVIRTKEY, 'A', 1};
    const struct {
        V value;
        V::EValueType kind;
    } cases[] = {
        {V(5L), V::vtInt},
        {V(5LL), V::vtLongInt},
        {V(0.5), V::vtDouble},
        {V(true), V::vtBool},
        {V("x"), V::vtString},
        {V(static_cast<const char*>(nullptr)), V::vtString},
        {V(COLORREF{0x123456}), V::vtColor},
        {V(static_cast<const LOGFONTA*>(nullptr)), V::vtFont},
        {V(CTQPointReal{1, 2}), V::vtPointReal},
        {V(CTQSizeReal{1, 2}), V::vtSizeReal},
        {V(CTQTimeSpan(5)), V::vtTime},
        {V(accel), V::vtAccelerator},
        {V(CTQMatrixT<int>(1, 1)), V::vtMatrixInt},
        {V(CTQMatrixT<double>(1, 1)), V::vtMatrixReal},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.GetType(), c.kind);
        EXPECT_FALSE(c.value.IsNull()) << c.kind;
    }
    // long is 64 bits here: an int value beyond 32 bits is refused, not cut.
    EXPECT_THROW(V(1L << 40), CTQLogicException);
    EXPECT_EQ(V(-2147483648L).GetInt(), INT32_MIN);
}

TEST(Value, ACopyOwnsItsOwnMatrixAndText)
{
    const int elements[] = {1, 2, 3, 4};
    V original(CTQMatrixT<int>(2, 2, elements));
    V copy(original);
    CTQMatrixT<int> changed = copy.GetMatrixInt();
    changed(0, 0) = 99;
    copy.SetMatrixInt(changed);
    EXPECT_EQ(original.GetMatrixInt()(0, 0), 1);
    EXPECT_EQ(copy.GetMatrixInt()(0, 0), 99);
    EXPECT_FALSE(copy == original);

    V text("abc");
    V textCopy(text);
    text.SetString("xyz");
    EXPECT_STREQ(textCopy.GetString(), "abc");
}

TEST(Value, CopiesOfEveryKindEqualTheOriginal)
{
    for (const V& value : OneValueOfEachKind()) {
        const V copy(value);
        EXPECT_TRUE(copy == value) << value.GetType();
        V assigned(value.GetType());
        assigned = value;
        EXPECT_TRUE(assigned == value) << value.GetType();
        const V& self = assigned;  // assigned to itself through a second name
        assigned = self;
        EXPECT_TRUE(assigned == value) << value.GetType();
    }
    EXPECT_TRUE(V(V()).IsEmpty());
}

TEST(Value, EqualityOfNullValuesAndAcrossKinds)
{
    EXPECT_TRUE(V(V::vtInt) == V(V::vtInt));
    EXPECT_FALSE(V(V::vtInt) == V(0L));
    EXPECT_FALSE(V(0L) == V(V::vtInt));
    EXPECT_THROW((void)(V(0L) == V(0.0)), CTQLogicException);
    EXPECT_THROW((void)(V(V::vtInt) == V(V::vtDouble)), CTQLogicException);
}

TEST(Value, DoublesCompareAsNumbersAndRecordsBitByBit)
{
    EXPECT_TRUE(V(0.0) == V(-0.0));
    EXPECT_FALSE(V(std::nan("")) == V(std::nan("")));
    EXPECT_FALSE(V(CTQPointReal{0.0, 1}) == V(CTQPointReal{-0.0, 1}));
    EXPECT_TRUE(V(CTQPointReal{0.0, 1}) == V(CTQPointReal{0.0, 1}));
    EXPECT_TRUE(V("abc") == V("abc"));
    EXPECT_FALSE(V("abc") == V("abd"));
    const double zero[] = {0.0};
    const double negativeZero[] = {-0.0};
    EXPECT_FALSE(V(CTQMatrixT<double>(1, 1, zero)) == V(CTQMatrixT<double>(1, 1, negativeZero)));
}

TEST(Value, TimeSpansAndDatesKeepTheirStatus)
{
    CTQTimeSpan invalid(12345);
    invalid.SetStatus(CTQTimeInvalid);
    V span(invalid);
    EXPECT_FALSE(span.IsNull());
    EXPECT_EQ(span.GetTime().GetStatus(), CTQTimeInvalid);
    EXPECT_EQ(span.GetTime().GetTicks(), 0);

    CTQTimeSpan nullSpan(12345);
    nullSpan.SetStatus(CTQTimeNull);
    V null(nullSpan);
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(null.GetTime().GetStatus(), CTQTimeNull);

    // Every tick of a date survives the value, sub-millisecond parts included,
    // before 1601 too.
    for (const CTQDateTime& date : {CTQDateTime(2014, 9, 2, 0, 5, 23, 500, 123, 400),
                                    CTQDateTime(1200, 2, 29, 23, 59, 59, 999, 999, 900)}) {
        V value(V::vtDateTime);
        value.SetDateTime(date);
        EXPECT_EQ(value.GetDateTime().GetTicks(), date.GetTicks());
        EXPECT_EQ(value.GetDateTime().GetStatus(), CTQTimeValid);
    }
    V date(V::vtDateTime);
    date.SetDateTime(CTQDateTime());
    EXPECT_TRUE(date.IsNull());
}

TEST(Value, MemoryBlocksCopyWhatTheyOwnAndShareWhatTheyBorrow)
{
    const char bytes[] = "abcdef";
    V owned(V::vtMemoryBlock);
    owned.SetMemoryBlock(bytes, 6, false);
    EXPECT_NE(owned.GetMemoryBlock().data, bytes);
    EXPECT_FALSE(owned.GetMemoryBlock().borrowed);
    const V ownedCopy(owned);
    EXPECT_NE(ownedCopy.GetMemoryBlock().data, owned.GetMemoryBlock().data);
    EXPECT_TRUE(ownedCopy == owned);

    V borrowed(V::vtMemoryBlock);
    borrowed.SetMemoryBlock(bytes, 6, true);
    EXPECT_EQ(borrowed.GetMemoryBlock().data, bytes);
    const V borrowedCopy(borrowed);
    EXPECT_EQ(borrowedCopy.GetMemoryBlock().data, bytes);
    // Equal bytes are equal blocks, whoever owns them.
    EXPECT_TRUE(borrowed == owned);

    V shorter(V::vtMemoryBlock);
    shorter.SetMemoryBlock(bytes, 5, true);
    EXPECT_FALSE(shorter == owned);
    V none(V::vtMemoryBlock);
    none.SetMemoryBlock(nullptr, 0, false);
    EXPECT_FALSE(none == owned);
    EXPECT_TRUE(none == V(none));

    EXPECT_THROW(none.SetMemoryBlock(bytes, -1, false), CTQLogicException);
    EXPECT_THROW(none.SetMemoryBlock(nullptr, 3, false), CTQLogicException);
    // A block set from its own bytes.
    owned.SetMemoryBlock(owned.GetMemoryBlock().data, 3, false);
    EXPECT_EQ(std::memcmp(owned.GetMemoryBlock().data, "abc", 3), 0);
}

TEST(Value, AcceleratorsCompareByTheirFields)
{
    ACCEL a{};
    std::memset(&a, 0xFF, sizeof a);  // padding as a caller may leave it
    a.fVirt = FVIRTKEY;
    a.key = 'S';
    a.cmd = 7;
    const ACCEL b{FVIRTKEY, 'S', 7};
    EXPECT_TRUE(V(a) == V(b));
    EXPECT_FALSE(V(a) == V(ACCEL{FVIRTKEY, 'S', 8}));
}

}  // namespace value_test
