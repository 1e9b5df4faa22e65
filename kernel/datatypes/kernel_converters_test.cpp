#include "kernel/datatypes/kernel_converters.h"

#include <cmath>

#include <gtest/gtest.h>

#include "kernel/datatypes/kernel_scalars_fixture.h"
#include "qev/IDateDatatypes.h"


namespace Qev {
namespace kernel_converters_test {

using testing::Held;
using testing::TextOf;
using testing::ThrownText;

class KernelConverters : public testing::KernelScalarsFixture {
protected:
    template <class C>
    Held<IDatatypeConverterOperations> Converter()
    {
        return Held<IDatatypeConverterOperations>(services.MakeObject<C>());
    }
    static void Stamp(IDatatype& d, TIME base)
    {
        d.SetCreationTime(base + 1);
        d.SetPresentationTime(base + 2);
        d.SetMediaTime(base + 3);
        d.SetDuration(base + 4);
        d.SetMediaDuration(base + 5);
        d.SetReliability(0.5);
    }
    static std::vector<double> Times(const IDatatype& d)
    {
        return {static_cast<double>(d.GetCreationTime()), static_cast<double>(d.GetPresentationTime()),
                static_cast<double>(d.GetMediaTime()),    static_cast<double>(d.GetDuration()),
                static_cast<double>(d.GetMediaDuration()), d.GetReliability()};
    }
};

TEST_F(KernelConverters, ScalarValues)
{
    auto toInt = Converter<CDoubleToIntConverterImpl>();
    auto i = Int(0);
    toInt->Convert(Double(-2.9).get(), i.get());
    EXPECT_EQ(i->GetValue(), -2);
    auto toByte = Converter<CIntToByteConverterImpl>();
    auto b = Byte(9);
    toByte->Convert(Int(256).get(), b.get());
    EXPECT_EQ(b->GetValue(), 0);
    toByte->Convert(Int(-1).get(), b.get());
    EXPECT_EQ(b->GetValue(), 255);
    auto toDouble = Converter<CPhysicalDoubleToDoubleConverterImpl>();
    auto d = Double(0);
    toDouble->Convert(Physical(3.99, 5).get(), d.get());
    EXPECT_EQ(d->GetValue(), 3.0);
    toDouble->Convert(Physical(-2.7, 5).get(), d.get());
    EXPECT_EQ(d->GetValue(), -2.0);
    Converter<CIntToDoubleConverterImpl>()->Convert(Int(-7).get(), d.get());
    EXPECT_EQ(d->GetValue(), -7.0);
    Converter<CByteToIntConverterImpl>()->Convert(Byte(200).get(), i.get());
    EXPECT_EQ(i->GetValue(), 200);
    auto flag = Make<IBool>("bool");
    Converter<CIntToBoolConverterImpl>()->Convert(Int(-3).get(), flag.get());
    EXPECT_TRUE(flag->GetValue());
    Converter<CBoolToIntConverterImpl>()->Convert(flag.get(), i.get());
    EXPECT_EQ(i->GetValue(), 1);
}

TEST_F(KernelConverters, SecondsAndTicks)
{
    auto toTime = Converter<CDoubleToTimeConverterImpl>();
    const std::pair<double, TIME> cases[] = {{0.25, 2500000}, {1.5, 15000000}, {-0.00000005, 0}, {-1.25, -12500000}};
    for (const auto& [seconds, ticks] : cases) {
        auto t = Time(1);
        toTime->Convert(Double(seconds).get(), t.get());
        EXPECT_EQ(t->GetValue(), ticks) << seconds;
    }
    auto d = Double(0);
    Converter<CTimeToDoubleConverterImpl>()->Convert(Time(TIME_UNKNOWN).get(), d.get());
    EXPECT_DOUBLE_EQ(d->GetValue(), -922337203685.4775808);
}

TEST_F(KernelConverters, ValuesThatDoNotFitRaise)
{
    const char* text = "The value does not fit in the integer datatype.\n";
    auto i = Int(4);
    EXPECT_EQ(ThrownText([&] { Converter<CDoubleToIntConverterImpl>()->Convert(Double(NAN).get(), i.get()); }), text);
    EXPECT_EQ(ThrownText([&] { Converter<CDoubleToIntConverterImpl>()->Convert(Double(3e9).get(), i.get()); }), text);
    auto t = Time(4);
    EXPECT_EQ(ThrownText([&] { Converter<CDoubleToTimeConverterImpl>()->Convert(Double(1e12).get(), t.get()); }),
              text);
    // Whole seconds that fit, with a fraction that takes the ticks past the range.
    for (const double seconds : {922337203685.9, -922337203685.9, double{NAN}, double{INFINITY}, -double{INFINITY}})
        EXPECT_EQ(ThrownText([&] { Converter<CDoubleToTimeConverterImpl>()->Convert(Double(seconds).get(), t.get()); }),
                  text)
            << seconds;
    EXPECT_EQ(i->GetValue(), 4);
    EXPECT_EQ(t->GetValue(), 4);
}

TEST_F(KernelConverters, TimeAttributesInThreeGroups)
{
    // Creation time, media time and duration only, before the value.
    auto source = Int(1);
    Stamp(*source, 100);
    auto d = Double(0);
    Stamp(*d, 900);
    Converter<CIntToDoubleConverterImpl>()->Convert(source.get(), d.get());
    EXPECT_EQ(Times(*d), (std::vector<double>{101, 902, 103, 104, 905, 0.5}));
    // A failing cast has moved them already.
    auto wrong = Make<IBool>("bool");
    Stamp(*wrong, 700);
    EXPECT_EQ(ThrownText([&] { Converter<CIntToDoubleConverterImpl>()->Convert(source.get(), wrong.get()); }),
              "Invalid type cast.\n");
    EXPECT_EQ(wrong->GetCreationTime(), 101);

    // All six, before the value.
    auto b = Byte(1);
    Stamp(*b, 200);
    auto i = Int(0);
    Converter<CByteToIntConverterImpl>()->Convert(b.get(), i.get());
    EXPECT_EQ(Times(*i), Times(*b));

    // All six, after the value: a failing cast leaves them.
    auto s = Make<IString>("string");
    Converter<CAnyToStringConverterImpl>()->Convert(source.get(), s.get());
    EXPECT_STREQ(s->GetValue(), "1");
    EXPECT_EQ(Times(*s), Times(*source));
    auto target = Int(0);
    EXPECT_EQ(ThrownText([&] { Converter<CIntToBoolConverterImpl>()->Convert(source.get(), target.get()); }),
              "Invalid type cast.\n");
    EXPECT_EQ(target->GetCreationTime(), TIME_UNKNOWN);
}

TEST_F(KernelConverters, AnyToStringAndAnyToTrigger)
{
    auto s = Make<IString>("string");
    auto converter = Converter<CAnyToStringConverterImpl>();
    converter->Convert(Int(42).get(), s.get());
    EXPECT_STREQ(s->GetValue(), "42");
    converter->Convert(Make<ITrigger>("trigger").get(), s.get());
    EXPECT_STREQ(s->GetValue(), "");
    EXPECT_EQ(ThrownText([&] { converter->Convert(nullptr, s.get()); }), "Null pointer to serializable object.\n");
    // A value without a text form raises the object model's exception, with the calendar's text.
    s->SetValue("kept");
    auto badDate = Make<IDate>("date");
    const DATE_VALUE february30{2023, 2, 30};
    badDate->SetValue(&february30);
    EXPECT_EQ(ThrownText([&] { converter->Convert(badDate.get(), s.get()); }), "Day of month is not valid for year");
    EXPECT_STREQ(s->GetValue(), "kept");

    auto trigger = Make<ITrigger>("trigger");
    auto source = Double(1);
    source->SetCreationTime(77);
    Converter<CAnyToTriggerConverterImpl>()->Convert(source.get(), trigger.get());
    EXPECT_EQ(trigger->GetCreationTime(), 77);
    EXPECT_EQ(ThrownText([&] { Converter<CAnyToTriggerConverterImpl>()->Convert(source.get(), s.get()); }),
              "Invalid type cast.\n");
}

TEST_F(KernelConverters, InitInfosOfScalarConvertersMustBeNull)
{
    auto any = Int(0);
    auto* info = reinterpret_cast<IDatatypeInitInfo*>(any.get());
    const std::pair<Held<IDatatypeConverterOperations>, const char*> cases[] = {
        {Converter<CIntToDoubleConverterImpl>(), "IntToDouble converter: initInfo pointer should be NULL.\n"},
        {Converter<CDoubleToIntConverterImpl>(), "DoubleToInt converter: initInfo pointer should be NULL.\n"},
        {Converter<CIntToByteConverterImpl>(), "Byte and integer datatype should not have initinfo. Cannot convert,\n"},
        {Converter<CByteToIntConverterImpl>(), "Byte and integer datatype should not have initinfo. Cannot convert,\n"},
        {Converter<CIntToBoolConverterImpl>(),
         "Integer and boolean datatype do not need initialization data. Conversion failed.\n"},
        {Converter<CBoolToIntConverterImpl>(),
         "Integer and boolean datatype do not need initialization data. Conversion failed.\n"},
        {Converter<CDoubleToTimeConverterImpl>(), "DoubleToTime converter: initInfo pointer should be NULL.\n"},
    };
    for (const auto& entry : cases) {
        const auto& converter = entry.first;
        const char* message = entry.second;
        EXPECT_EQ(ThrownText([&] { converter->Init(info, nullptr); }), message);
        EXPECT_EQ(ThrownText([&] { converter->Init(nullptr, info); }), message);
        converter->Init(nullptr, nullptr);
    }
    Converter<CAnyToTriggerConverterImpl>()->Init(info, nullptr);
    EXPECT_EQ(ThrownText([&] { Converter<CAnyToTriggerConverterImpl>()->Init(nullptr, info); }),
              "AnyToTrigger converter: initInfo pointer should be NULL.\n");
    EXPECT_EQ(ThrownText([&] { Converter<CAnyToStringConverterImpl>()->Init(info, info); }),
              "String datatype does not require initialization data.\n");
}

TEST_F(KernelConverters, Matrices)
{
    auto ints = Ints(2, 2, {1, -2, 3, 4});
    auto doubles = Doubles(1, 1);
    auto toDoubles = Converter<CIntMatrixToDoubleMatrixConverterImpl>();
    toDoubles->Init(ints->GetInitInfo(), doubles->GetInitInfo());
    EXPECT_EQ(TextOf(*doubles->GetInitInfo()), "2x2");
    doubles->Init(doubles->GetInitInfo());
    toDoubles->Convert(ints.get(), doubles.get());
    EXPECT_EQ(Values(*doubles), (std::vector<double>{1, -2, 3, 4}));

    auto back = Ints(2, 2);
    doubles->MultiplyDouble(1.75);
    Converter<CDoubleMatrixToIntMatrixConverterImpl>()->Convert(doubles.get(), back.get());
    EXPECT_EQ(Values(*back), (std::vector<int>{1, -3, 5, 7}));
    EXPECT_EQ(ThrownText([&] { toDoubles->Convert(ints.get(), Doubles(1, 4).get()); }), "Invalid matrix size.\n");
    EXPECT_EQ(ThrownText([&] { toDoubles->Init(doubles->GetInitInfo(), ints->GetInitInfo()); }),
              "Invalid type cast.\n");
}

}  // namespace kernel_converters_test
}  // namespace Qev
