#include "kernel/datatypes/scalar_datatypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "kernel/datatypes/kernel_scalars_fixture.h"
#include "kernel/objects/small_object_pool.h"

namespace Qev {
namespace scalar_datatypes_test {

using testing::Held;
using testing::PayloadOf;
using testing::TextOf;
using testing::ThrownText;

using KernelScalars = testing::KernelScalarsFixture;

TEST_F(KernelScalars, NewValuesHaveUnknownTimesZeroDurationAndFullReliability)
{
    for (const char* id : {"trigger", "bool", "byte", "int", "double", "physical_double", "time"}) {
        auto d = Make<IDatatype>(id);
        ASSERT_TRUE(d.get()) << id;
        EXPECT_EQ(d->GetCreationTime(), TIME_UNKNOWN) << id;
        EXPECT_EQ(d->GetPresentationTime(), TIME_UNKNOWN) << id;
        EXPECT_EQ(d->GetMediaTime(), TIME_UNKNOWN) << id;
        EXPECT_EQ(d->GetMediaDuration(), TIME_UNKNOWN) << id;
        EXPECT_EQ(d->GetDuration(), 0) << id;
        EXPECT_EQ(d->GetReliability(), 1.0) << id;
        EXPECT_EQ(d->GetInitInfo(), nullptr) << id;
    }
}

TEST_F(KernelScalars, TimeAttributesStoreReservedValuesUnchanged)
{
    auto d = Make<IDatatype>("int");
    d->SetCreationTime(TIME_INFINITE);
    d->SetPresentationTime(-1);
    d->SetMediaTime(TIME_UNKNOWN);
    d->SetDuration(TIME_UNKNOWN);
    d->SetMediaDuration(42);
    d->SetReliability(1.5);
    EXPECT_EQ(d->GetCreationTime(), TIME_INFINITE);
    EXPECT_EQ(d->GetPresentationTime(), -1);
    EXPECT_EQ(d->GetMediaTime(), TIME_UNKNOWN);
    EXPECT_EQ(d->GetDuration(), TIME_UNKNOWN);
    EXPECT_EQ(d->GetMediaDuration(), 42);
    EXPECT_EQ(d->GetReliability(), 1.5);
}

// The times beside the creation and presentation times, and the reliability,
// are kept apart once one of them leaves its default, and only then; each keeps
// its own value.
TEST_F(KernelScalars, RareTimesTakeRoomOnlyOnceOneLeavesItsDefault)
{
    using Rare = detail::datatype_rare_times;
    struct Case {
        const char* name;
        void (*set)(IDatatype&, double);
        double (*get)(const IDatatype&);
        double fallback;
    };
    const Case cases[] = {
        {"media", [](IDatatype& d, double v) { d.SetMediaTime(static_cast<TIME>(v)); },
         [](const IDatatype& d) { return static_cast<double>(d.GetMediaTime()); }, static_cast<double>(TIME_UNKNOWN)},
        {"media duration", [](IDatatype& d, double v) { d.SetMediaDuration(static_cast<TIME>(v)); },
         [](const IDatatype& d) { return static_cast<double>(d.GetMediaDuration()); },
         static_cast<double>(TIME_UNKNOWN)},
        {"duration", [](IDatatype& d, double v) { d.SetDuration(static_cast<TIME>(v)); },
         [](const IDatatype& d) { return static_cast<double>(d.GetDuration()); }, 0.0},
        {"reliability", [](IDatatype& d, double v) { d.SetReliability(v); },
         [](const IDatatype& d) { return d.GetReliability(); }, 1.0},
    };
    // The rare times made beside those before (none counted without the pools).
    const bool pooled = detail::PoolsInUse();
    const std::size_t before = detail::PooledSlotsInUse(sizeof(Rare));
    const auto made = [&] { return pooled ? detail::PooledSlotsInUse(sizeof(Rare)) - before : 0; };
    const std::size_t one = pooled ? 1 : 0;
    for (const Case& c : cases) {
        {
            auto d = Make<IDatatype>("int");
            d->SetCreationTime(5);
            c.set(*d, c.fallback);
            EXPECT_EQ(c.get(*d), c.fallback) << c.name;
            EXPECT_EQ(made(), 0u) << c.name;
            c.set(*d, 12);
            EXPECT_EQ(c.get(*d), 12) << c.name;
            EXPECT_EQ(made(), one) << c.name;
            for (const Case& other : cases) {
                if (&other != &c) {
                    EXPECT_EQ(other.get(*d), other.fallback) << c.name << " " << other.name;
                }
            }
            EXPECT_EQ(d->GetCreationTime(), 5) << c.name;
            c.set(*d, c.fallback);
            EXPECT_EQ(c.get(*d), c.fallback) << c.name;
        }
        EXPECT_EQ(made(), 0u) << c.name;
    }
    auto d = Make<IDatatype>("int");
    d->SetReliability(std::nan(""));
    EXPECT_TRUE(std::isnan(d->GetReliability()));
}

// Threads that set different rare times of one fresh value at once all keep theirs.
TEST_F(KernelScalars, RareTimesSetTogetherFromThreadsAreAllKept)
{
    for (int round = 0; round < 50; ++round) {
        auto d = Make<IDatatype>("int");
        std::atomic<int> ready{0};
        const auto start = [&ready] {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
        };
        std::thread media([&] {
            start();
            d->SetMediaTime(7);
        });
        std::thread reliability([&] {
            start();
            d->SetReliability(0.5);
        });
        media.join();
        reliability.join();
        EXPECT_EQ(d->GetMediaTime(), 7);
        EXPECT_EQ(d->GetReliability(), 0.5);
    }
}

TEST_F(KernelScalars, TriggerHasNoFormsAndEqualsOnlyItself)
{
    auto a = Make<ITrigger>("trigger");
    auto b = Make<ITrigger>("trigger");
    EXPECT_EQ(TextOf(*a), "<null>");
    EXPECT_FALSE(PayloadOf(*a).present);
    EXPECT_TRUE(a->UnserializeFromText(nullptr));
    EXPECT_TRUE(a->UnserializeFromText("anything"));
    EXPECT_TRUE(a->Unserialize(nullptr));
    EXPECT_TRUE(a->IsEqual(a.get()));
    EXPECT_FALSE(a->IsEqual(b.get()));
    a->Swap(b.get());
    EXPECT_EQ(ThrownText([&] { a->Init(reinterpret_cast<IDatatypeInitInfo*>(b.get())); }),
              "Trigger datatype (Kernel Catalog) does not require InitInfo for its initialization.\n");
}

struct TextCase {
    const char* classID;
    const char* text;  // null: a null text
    bool ok;
    const char* written;  // the text written after the read (the old value "0" on failure)
};

TEST_F(KernelScalars, TextFormsReadAndWriteAsStored)
{
    const TextCase cases[] = {
        {"bool", "1", true, "1"},       {"bool", "2", true, "0"},     {"bool", "-1", true, "0"},
        {"bool", "0", true, "0"},       {"bool", "yes", false, "0"},  {"bool", "true", false, "0"},
        {"bool", "", false, "0"},       {"bool", " 1", false, "0"},   {"bool", nullptr, false, "0"},
        {"byte", "255", true, "255"},   {"byte", "256", true, "0"},   {"byte", "300", true, "44"},
        {"byte", "-1", true, "255"},    {"byte", "1.5", false, "0"},  {"byte", "", false, "0"},
        {"int", "+7", true, "7"},       {"int", "-5", true, "-5"},    {"int", "7.0", false, "0"},
        {"int", " 7", false, "0"},      {"int", "2147483648", false, "0"},
        {"int", "-2147483648", true, "-2147483648"},
        {"int", "", false, "0"},        {"int", nullptr, false, "0"},
    };
    for (const auto& c : cases) {
        auto d = Make<IDatatype>(c.classID);
        EXPECT_EQ(d->UnserializeFromText(c.text), c.ok) << c.classID << " " << (c.text ? c.text : "null");
        EXPECT_EQ(TextOf(*d), c.written) << c.classID << " " << (c.text ? c.text : "null");
    }
}

TEST_F(KernelScalars, FailedReadsKeepTheOldValue)
{
    auto i = Int(12);
    EXPECT_FALSE(i->UnserializeFromText("x"));
    EXPECT_EQ(i->GetValue(), 12);
    testing::BlockHolder shortBlock("\x01\x02\x03");
    EXPECT_FALSE(i->Unserialize(shortBlock.block));
    EXPECT_FALSE(i->Unserialize(nullptr));
    EXPECT_EQ(i->GetValue(), 12);

    auto b = Make<IBool>("bool");
    b->SetValue(true);
    EXPECT_FALSE(b->UnserializeFromText("yes"));
    EXPECT_TRUE(b->GetValue());
}

TEST_F(KernelScalars, BinaryFormsHoldTheRawValue)
{
    auto i = Int(-2);
    EXPECT_EQ(PayloadOf(*i).bytes, std::string("\xFE\xFF\xFF\xFF", 4));
    auto b = Byte(200);
    EXPECT_EQ(PayloadOf(*b).bytes, "\xC8");
    auto t = Make<IBool>("bool");
    t->SetValue(true);
    EXPECT_EQ(PayloadOf(*t).bytes, "\x01");

    testing::BlockHolder longer(std::string("\x07\x00\x00\x00\x99", 5));
    auto j = Int(0);
    EXPECT_TRUE(j->Unserialize(longer.block));
    EXPECT_EQ(j->GetValue(), 7);
    testing::BlockHolder nonZero("\x05");
    EXPECT_TRUE(t->Unserialize(nonZero.block));
    EXPECT_TRUE(t->GetValue());
    EXPECT_TRUE(b->Unserialize(nonZero.block));
    EXPECT_EQ(b->GetValue(), 5);
}

TEST_F(KernelScalars, CopyFromMovesTheValueOnlyAndChecksTheInterface)
{
    auto a = Int(5);
    auto b = Int(9);
    a->SetCreationTime(100);
    b->SetCreationTime(200);
    a->CopyFrom(b.get());
    EXPECT_EQ(a->GetValue(), 9);
    EXPECT_EQ(a->GetCreationTime(), 100);
    auto byte = Byte(1);
    EXPECT_EQ(ThrownText([&] { a->CopyFrom(byte.get()); }), "Invalid type cast.\n");
    EXPECT_EQ(a->GetValue(), 9);
}

TEST_F(KernelScalars, SwapChecksCatalogThenClassThenConcreteClass)
{
    auto a = Int(1);
    auto b = Int(2);
    a->SetCreationTime(10);
    a->Swap(b.get());
    EXPECT_EQ(a->GetValue(), 2);
    EXPECT_EQ(b->GetValue(), 1);
    EXPECT_EQ(a->GetCreationTime(), 10);

    auto byte = Byte(3);
    auto foreign = Make<IInt>("int", "other");
    EXPECT_EQ(ThrownText([&] { a->Swap(nullptr); }), "Null pointer to datatype.\n");
    EXPECT_EQ(ThrownText([&] { a->Swap(foreign.get()); }),
              "Datatypes are not compatible as they belong to different catalogs.\n");
    EXPECT_EQ(ThrownText([&] { a->Swap(byte.get()); }),
              "Datatypes are not compatible as they have different ClassIDs.\n");
    EXPECT_EQ(a->GetValue(), 2);
}

TEST_F(KernelScalars, InitRefusesAnInitInfoWithTheTypesMessage)
{
    auto dummy = Int(0);
    auto* info = reinterpret_cast<IDatatypeInitInfo*>(dummy.get());
    const std::pair<const char*, const char*> cases[] = {
        {"bool", "Bool datatype (Kernel Catalog) does not require InitInfo for its initialization.\n"},
        {"byte", "Byte datatype does not need initinfo.\n"},
        {"int", "Int datatype (Kernel Catalog) does not require InitInfo for its initialization.\n"},
    };
    for (const auto& [id, message] : cases) {
        auto d = Make<IDatatype>(id);
        EXPECT_EQ(ThrownText([&] { d->Init(info); }), message) << id;
        d->Init(nullptr);
        d->Done();
    }
}

TEST_F(KernelScalars, ByteAndIntArithmetic)
{
    struct Case {
        const char* name;
        void (IArithOp::*op)(IDatatype*);
        std::int32_t v, o, result;
    };
    const Case intCases[] = {
        {"add wraps", &IArithOp::Add, 2147483647, 1, -2147483647 - 1},
        {"subtract", &IArithOp::Subtract, 3, 5, -2},
        {"subtract absolute", &IArithOp::SubtractAbsolute, 3, 10, 7},
        {"multiply wraps", &IArithOp::Multiply, 65536, 65536, 0},
        {"divide truncates", &IArithOp::Divide, -7, 2, -3},
    };
    for (const auto& c : intCases) {
        auto v = Int(c.v);
        auto o = Int(c.o);
        (static_cast<IArithOp&>(*v).*c.op)(o.get());
        EXPECT_EQ(v->GetValue(), c.result) << c.name;
    }
    const Case byteCases[] = {
        {"add wraps", &IArithOp::Add, 200, 100, 44},
        {"subtract wraps", &IArithOp::Subtract, 10, 20, 246},
        {"subtract absolute", &IArithOp::SubtractAbsolute, 10, 250, 240},
        {"multiply wraps", &IArithOp::Multiply, 16, 16, 0},
        {"divide", &IArithOp::Divide, 200, 3, 66},
    };
    for (const auto& c : byteCases) {
        auto v = Byte(static_cast<std::uint8_t>(c.v));
        auto o = Byte(static_cast<std::uint8_t>(c.o));
        (static_cast<IArithOp&>(*v).*c.op)(o.get());
        EXPECT_EQ(v->GetValue(), c.result) << c.name;
    }
}

TEST_F(KernelScalars, DivisionFailuresKeepTheValue)
{
    auto b = Byte(7);
    auto zero = Byte(0);
    EXPECT_EQ(ThrownText([&] { b->Divide(zero.get()); }), "Division by zero.\n");
    EXPECT_EQ(b->GetValue(), 7);

    auto smallest = Int(-2147483647 - 1);
    auto minusOne = Int(-1);
    EXPECT_EQ(ThrownText([&] { smallest->Divide(minusOne.get()); }), "Integer division overflow.\n");
    EXPECT_EQ(ThrownText([&] { smallest->DivideInt(-1); }), "Integer division overflow.\n");
    EXPECT_EQ(ThrownText([&] { minusOne->DivideInverseInt(-2147483647 - 1); }), "Integer division overflow.\n");
    EXPECT_EQ(smallest->GetValue(), -2147483647 - 1);
}

TEST_F(KernelScalars, MaxAndMinReportAChange)
{
    auto v = Int(5);
    auto larger = Int(8);
    auto equal = Int(8);
    EXPECT_TRUE(v->Max(larger.get()));
    EXPECT_EQ(v->GetValue(), 8);
    EXPECT_FALSE(v->Max(equal.get()));
    EXPECT_FALSE(v->Min(larger.get()));
    auto smaller = Int(-1);
    EXPECT_TRUE(v->Min(smaller.get()));
    EXPECT_EQ(v->GetValue(), -1);
}

TEST_F(KernelScalars, IntegralLogicKeepsBitsAndNegatedFormsGiveZeroOrOne)
{
    struct Case {
        void (ILogicOp::*op)(IDatatype*);
        std::int32_t v, o, result;
    };
    const Case cases[] = {
        {&ILogicOp::And, 6, 3, 2},  {&ILogicOp::Or, 6, 3, 7},   {&ILogicOp::Xor, 6, 3, 5},
        {&ILogicOp::Nand, 6, 3, 0}, {&ILogicOp::Nand, 6, 1, 1}, {&ILogicOp::Nor, 0, 0, 1},
        {&ILogicOp::Nor, 4, 0, 0},  {&ILogicOp::Xnor, 4, 4, 1}, {&ILogicOp::Xnor, 4, 5, 0},
    };
    for (const auto& c : cases) {
        auto v = Int(c.v);
        auto o = Int(c.o);
        (static_cast<ILogicOp&>(*v).*c.op)(o.get());
        EXPECT_EQ(v->GetValue(), c.result) << c.v << " " << c.o;
    }
    auto five = Int(5);
    five->Not();
    EXPECT_EQ(five->GetValue(), 0);
    five->Not();
    EXPECT_EQ(five->GetValue(), 1);
}

TEST_F(KernelScalars, BoolLogic)
{
    struct Case {
        void (ILogicOp::*op)(IDatatype*);
        bool v, o, result;
    };
    const Case cases[] = {
        {&ILogicOp::And, true, false, false}, {&ILogicOp::Or, true, false, true},
        {&ILogicOp::Xor, true, true, false},  {&ILogicOp::Nand, true, true, false},
        {&ILogicOp::Nor, false, false, true}, {&ILogicOp::Xnor, false, false, true},
    };
    for (const auto& c : cases) {
        auto v = Make<IBool>("bool");
        auto o = Make<IBool>("bool");
        v->SetValue(c.v);
        o->SetValue(c.o);
        (static_cast<ILogicOp&>(*v).*c.op)(o.get());
        EXPECT_EQ(v->GetValue(), c.result);
    }
    auto v = Make<IBool>("bool");
    auto i = Int(1);
    EXPECT_EQ(ThrownText([&] { v->And(i.get()); }), "Invalid type cast.\n");
}

TEST_F(KernelScalars, OperandsMustBeOfTheSameConcreteClass)
{
    auto i = Int(4);
    auto b = Byte(4);
    EXPECT_EQ(ThrownText([&] { i->Add(b.get()); }), "Invalid type cast.\n");
    EXPECT_EQ(ThrownText([&] { b->Less(i.get()); }), "Invalid type cast.\n");
    EXPECT_EQ(ThrownText([&] { i->And(b.get()); }), "Invalid type cast.\n");
    EXPECT_EQ(i->GetValue(), 4);
}

TEST_F(KernelScalars, AbsLeavesTheMostNegativeIntAsItIs)
{
    auto v = Int(-3);
    v->Abs();
    EXPECT_EQ(v->GetValue(), 3);
    auto smallest = Int(-2147483647 - 1);
    smallest->Abs();
    EXPECT_EQ(smallest->GetValue(), -2147483647 - 1);
}

}  // namespace scalar_datatypes_test
}  // namespace Qev
