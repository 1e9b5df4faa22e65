#include "kernel/objects/datatype_helpers.h"

#include <gtest/gtest.h>

#include "kernel/objects/test_fixtures/fake_datatype.h"

namespace datatype_helpers_test {

using Qev::TIME;
using Qev::TIME_INFINITE;
using Qev::TIME_UNKNOWN;
using Qev::testing::FakeDatatype;
using Qev::testing::ObjectModelServices;

class DatatypeHelpers : public ::testing::Test {
protected:
    FakeDatatype* Make(long long value, TIME creation, TIME presentation, TIME media, TIME duration,
                       TIME mediaDuration, double reliability)
    {
        auto* datatype = new FakeDatatype(services.Context(&services.valueClass));
        datatype->AddRef();
        datatype->value = value;
        datatype->creation = creation;
        datatype->presentation = presentation;
        datatype->media = media;
        datatype->duration = duration;
        datatype->mediaDuration = mediaDuration;
        datatype->reliability = reliability;
        made.push_back(datatype);
        return datatype;
    }
    ~DatatypeHelpers() override
    {
        for (FakeDatatype* datatype : made)
            datatype->Release();
    }

    static void ExpectTimes(const FakeDatatype* d, TIME creation, TIME presentation, TIME media, TIME duration,
                            TIME mediaDuration, double reliability)
    {
        EXPECT_EQ(d->creation, creation);
        EXPECT_EQ(d->presentation, presentation);
        EXPECT_EQ(d->media, media);
        EXPECT_EQ(d->duration, duration);
        EXPECT_EQ(d->mediaDuration, mediaDuration);
        EXPECT_EQ(d->reliability, reliability);
    }

    ObjectModelServices services;
    std::vector<FakeDatatype*> made;
};

TEST_F(DatatypeHelpers, ActualPresentationTime)
{
    struct presentation_case {
        TIME presentation;
        TIME creation;
        TIME duration;
        TIME expected;
    };
    const presentation_case cases[] = {
        {5, 1234, 100, 5},                       // a known presentation time wins
        {TIME_UNKNOWN, 1234, 100, 1200},         // rounded down
        {TIME_UNKNOWN, 1250, 100, 1300},         // an exact half rounds up
        {TIME_UNKNOWN, 1260, 100, 1300},         // rounded up
        {TIME_UNKNOWN, 1300, 100, 1300},         // already a multiple
        {TIME_UNKNOWN, 1234, 1, 1234},           // durations of 1 or less leave it
        {TIME_UNKNOWN, 1234, 0, 1234},
        {TIME_UNKNOWN, 1234, -100, 1234},
        {TIME_UNKNOWN, 1234, TIME_INFINITE, 1234},          // an infinite duration leaves it
        {TIME_UNKNOWN, 1234, TIME_UNKNOWN, 1234},           // so does an unknown one
        {TIME_UNKNOWN, TIME_UNKNOWN, 100, TIME_UNKNOWN},    // an unknown creation time stays unknown
        {TIME_UNKNOWN, TIME_INFINITE, 100, TIME_INFINITE},
        {TIME_UNKNOWN, TIME_INFINITE - 1, TIME_INFINITE / 2 + 1, TIME_INFINITE - 1},  // no overflow
    };
    for (const presentation_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.creation << " / " << c.duration);
        const FakeDatatype* d = Make(0, c.creation, c.presentation, TIME_UNKNOWN, c.duration, TIME_UNKNOWN, 1.0);
        EXPECT_EQ(Qev::GetActualPresentationTime(d), c.expected);
    }
}

TEST_F(DatatypeHelpers, ActualMediaTimeAndDurationFallBack)
{
    const FakeDatatype* known = Make(0, 10, TIME_UNKNOWN, 20, 30, 40, 1.0);
    EXPECT_EQ(Qev::GetActualMediaTime(known), 20);
    EXPECT_EQ(Qev::GetActualMediaDuration(known), 40);
    const FakeDatatype* unknown = Make(0, 10, TIME_UNKNOWN, TIME_UNKNOWN, 30, TIME_UNKNOWN, 1.0);
    EXPECT_EQ(Qev::GetActualMediaTime(unknown), 10);
    EXPECT_EQ(Qev::GetActualMediaDuration(unknown), 30);
    const FakeDatatype* nothing = Make(0, TIME_UNKNOWN, TIME_UNKNOWN, TIME_UNKNOWN, 30, TIME_UNKNOWN, 1.0);
    EXPECT_EQ(Qev::GetActualMediaTime(nothing), TIME_UNKNOWN);
    EXPECT_EQ(Qev::GetDatatypeCreationTime(known), 10);
    EXPECT_EQ(Qev::GetDatatypeDuration(known), 30);
}

TEST_F(DatatypeHelpers, CopyTakesValueAndTimes)
{
    FakeDatatype* source = Make(7, 1, 2, 3, 4, 5, 0.5);
    FakeDatatype* target = Make(0, 0, 0, 0, 0, 0, 1.0);
    Qev::CopyDatatype(target, source);
    EXPECT_EQ(target->value, 7);
    ExpectTimes(target, 1, 2, 3, 4, 5, 0.5);

    FakeDatatype* stamped = Make(0, 0, 0, 0, 0, 0, 1.0);
    Qev::CopyDatatype(stamped, source, 99);
    EXPECT_EQ(stamped->value, 7);
    ExpectTimes(stamped, 99, 2, 3, 4, 5, 0.5);

    FakeDatatype* timesOnly = Make(1, 0, 0, 0, 0, 0, 1.0);
    Qev::CopyTimeAttributes(timesOnly, source);
    EXPECT_EQ(timesOnly->value, 1);
    ExpectTimes(timesOnly, 1, 2, 3, 4, 5, 0.5);

    // A failing value copy leaves the times alone.
    FakeDatatype* refusing = Make(0, 0, 0, 0, 0, 0, 1.0);
    refusing->failCopy = true;
    EXPECT_THROW(Qev::CopyDatatype(refusing, source), Qev::ILogicException);
    ExpectTimes(refusing, 0, 0, 0, 0, 0, 1.0);
}

TEST_F(DatatypeHelpers, SwapExchangesValuesAndTimes)
{
    FakeDatatype* a = Make(1, 10, 11, 12, 13, 14, 0.25);
    FakeDatatype* b = Make(2, 20, 21, 22, 23, 24, 0.75);
    Qev::SwapDatatype(a, b);
    EXPECT_EQ(a->value, 2);
    EXPECT_EQ(b->value, 1);
    ExpectTimes(a, 20, 21, 22, 23, 24, 0.75);
    ExpectTimes(b, 10, 11, 12, 13, 14, 0.25);
    Qev::SwapTimeAttributes(a, b);
    EXPECT_EQ(a->value, 2);
    ExpectTimes(a, 10, 11, 12, 13, 14, 0.25);
}

TEST_F(DatatypeHelpers, CloneMakesAnInitialisedCopy)
{
    FakeDatatype* source = Make(42, 1, 2, 3, 4, 5, 0.5);
    Qev::IDatatype* clone = Qev::CloneDatatype(&services, source);
    clone->AddRef();
    auto* copy = dynamic_cast<FakeDatatype*>(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->initCalls, 1);
    EXPECT_EQ(copy->value, 42);
    ExpectTimes(copy, 1, 2, 3, 4, 5, 0.5);
    clone->Release();

    // A failing copy destroys the new datatype through the kernel services.
    struct refusing_services : ObjectModelServices {
        Qev::IDatatype* CreateDatatype(const char*, const char*) override
        {
            auto* datatype = new FakeDatatype(Context(&valueClass));
            datatype->failCopy = true;
            return datatype;
        }
    } failing;
    EXPECT_THROW(Qev::CloneDatatype(&failing, source), Qev::ILogicException);
    EXPECT_EQ(failing.destroyed, 1);
}

TEST_F(DatatypeHelpers, SmartPointerForms)
{
    using Ptr = Qev::CSmartPtr<Qev::IDatatype, Qev::CDatatypeFactory<>>;
    FakeDatatype* source = Make(5, 1, 2, 3, 4, 5, 0.5);
    FakeDatatype* target = Make(0, 0, 0, 0, 0, 0, 1.0);
    Ptr s, t, empty;
    s = source;
    t = target;
    Qev::CopyDatatypeValue(t, empty);
    Qev::CopyDatatypeValue(empty, s);
    EXPECT_EQ(target->value, 0);
    Qev::CopyDatatypeValue(t, s);
    EXPECT_EQ(target->value, 5);
    ExpectTimes(target, 0, 0, 0, 0, 0, 1.0);
    Qev::CopyDatatype(t, s, 77);
    ExpectTimes(target, 77, 2, 3, 4, 5, 0.5);
    Qev::SwapDatatype(t, s);
    EXPECT_EQ(source->creation, 77);
    EXPECT_EQ(source->AddRef(), 3);  // the test, the smart pointer and this call
    source->Release();
}

TEST_F(DatatypeHelpers, FindsTheClassesImplementingEveryInterface)
{
    using held_class = Qev::detail::counted_item<Qev::CDatatypeClassImpl>;
    held_class image(new Qev::CDatatypeClassImpl(nullptr, "image", "Image", ""));
    held_class list(new Qev::CDatatypeClassImpl(nullptr, "list", "List", ""));
    held_class plain(new Qev::CDatatypeClassImpl(nullptr, "int", "Integer", ""));
    image.get()->GetInterfaces()->Add("kernel", "image_exchange_format");
    image.get()->GetInterfaces()->Add("kernel", "container");
    list.get()->GetInterfaces()->Add("kernel", "container");
    services.datatypeClasses = {image.get(), list.get(), plain.get()};

    const auto ids = [](const std::vector<Qev::detail::counted_item<Qev::IDatatypeClass>>& found) {
        std::vector<std::string> result;
        for (const auto& item : found)
            result.push_back(item.get()->GetID());
        return result;
    };
    using set = Qev::datatype_interface_set;
    EXPECT_EQ(ids(Qev::FindDatatypeClassesImplementing(&services, "kernel", "container")),
              (std::vector<std::string>{"image", "list"}));
    EXPECT_EQ(ids(Qev::FindDatatypeClassesImplementing(
                  &services, set{{"kernel", "container"}, {"kernel", "image_exchange_format"}})),
              (std::vector<std::string>{"image"}));
    EXPECT_EQ(ids(Qev::FindDatatypeClassesImplementing(&services, set{})),
              (std::vector<std::string>{"image", "list", "int"}));
    EXPECT_TRUE(Qev::FindDatatypeClassesImplementing(&services, "base", "container").empty());
    {
        const auto held = Qev::FindDatatypeClassesImplementing(&services, "kernel", "container");
        EXPECT_EQ(image.get()->AddRef(), 3);  // the holder's, the list's and this call
        image.get()->Release();
    }
    EXPECT_EQ(image.get()->AddRef(), 2);
    image.get()->Release();
}

}  // namespace datatype_helpers_test
