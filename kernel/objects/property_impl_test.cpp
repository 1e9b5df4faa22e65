#include "kernel/objects/property_impl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <string>
#include <thread>
#include <vector>

#include "kernel/objects/property_container_impl.h"

namespace property_impl_test {

using Qev::CPropertyImpl;

std::string TextOf(const Qev::IProperty& property)
{
    std::string text(static_cast<std::size_t>(property.GetValueAsText(nullptr, 0)), '\0');
    property.GetValueAsText(text.data(), static_cast<std::int32_t>(text.size()));
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Every type's text form reads back into an equal value.
TEST(Property, TextFormsRoundTripForEveryType)
{
    struct Case {
        std::int32_t type;
        const char* text;
        const char* written;
    } cases[] = {
        {Qev::PROPERTY_TYPE_INT, "-2147483648", "-2147483648"},
        {Qev::PROPERTY_TYPE_INT, "+17", "17"},
        {Qev::PROPERTY_TYPE_BOOL, "1", "1"},
        {Qev::PROPERTY_TYPE_BOOL, "+0", "0"},
        {Qev::PROPERTY_TYPE_BOOL, "-0", "0"},
        {Qev::PROPERTY_TYPE_DOUBLE, "0.1", "0.10000000000000001"},
        {Qev::PROPERTY_TYPE_DOUBLE, "1.5", "1.5"},
        {Qev::PROPERTY_TYPE_DOUBLE, "inf", "inf"},
        {Qev::PROPERTY_TYPE_DOUBLE, "-Infinity", "-inf"},
        {Qev::PROPERTY_TYPE_DOUBLE, "nan", "nan"},
        {Qev::PROPERTY_TYPE_DOUBLE, "1e300", "1.0000000000000001e+300"},
        {Qev::PROPERTY_TYPE_FLOAT, "0.1", "0.100000001"},
        {Qev::PROPERTY_TYPE_STRING, "any text", "any text"},
        {Qev::PROPERTY_TYPE_CHAR, "q", "q"},
        {Qev::PROPERTY_TYPE_SHORT, "-32768", "-32768"},
        {Qev::PROPERTY_TYPE_INT64, "-9223372036854775808", "-9223372036854775808"},
        {Qev::PROPERTY_TYPE_TIME, "37250000000", "37250000000"},
    };
    for (const Case& c : cases) {
        CPropertyImpl property(c.type, "p", c.text);
        const std::string written = TextOf(property);
        EXPECT_EQ(written, c.written) << c.type << " " << c.text;
        CPropertyImpl reread(c.type, "p", written.c_str());
        EXPECT_EQ(TextOf(reread), written) << c.type << " " << c.text;
    }
}

// A program that sets a locale with a decimal comma (as a host that follows
// its user's locale does) still writes and reads the same texts, and a value
// copied through its text keeps its value; the C++ global locale takes no
// part either.
TEST(Property, TextFormsIgnoreTheProgramsLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "it_IT.UTF-8"))
        GTEST_SKIP() << "it_IT.UTF-8 is not installed";
    const std::locale previousGlobal = std::locale::global(std::locale("it_IT.UTF-8"));
    struct Case {
        std::int32_t type;
        const char* text;
        const char* written;
    } cases[] = {
        {Qev::PROPERTY_TYPE_DOUBLE, "0.5", "0.5"},
        {Qev::PROPERTY_TYPE_DOUBLE, "1234567.25", "1234567.25"},
        {Qev::PROPERTY_TYPE_FLOAT, "2.5", "2.5"},
        {Qev::PROPERTY_TYPE_INT, "1234567", "1234567"},
        {Qev::PROPERTY_TYPE_INT64, "-9876543210", "-9876543210"},
    };
    for (const Case& c : cases) {
        CPropertyImpl property(c.type, "p", c.text);
        EXPECT_EQ(TextOf(property), c.written) << c.text;
        CPropertyImpl copy(c.type, "q", "0");
        EXPECT_NO_THROW(copy.SetValue(&property)) << c.text;
        EXPECT_EQ(TextOf(copy), c.written) << c.text;
    }
    EXPECT_THROW(CPropertyImpl(Qev::PROPERTY_TYPE_DOUBLE, "p", "0,5"), Qev::IException);
    std::locale::global(previousGlobal);
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(Property, RefusedTextsKeepTheValue)
{
    struct Case {
        std::int32_t type;
        const char* text;
    } cases[] = {
        {Qev::PROPERTY_TYPE_INT, "12abc"},     {Qev::PROPERTY_TYPE_INT, " 12"},
        {Qev::PROPERTY_TYPE_INT, "2147483648"}, {Qev::PROPERTY_TYPE_BOOL, "true"},
        {Qev::PROPERTY_TYPE_BOOL, "2"},        {Qev::PROPERTY_TYPE_SHORT, "32768"},
        {Qev::PROPERTY_TYPE_DOUBLE, "1e"},     {Qev::PROPERTY_TYPE_DOUBLE, "1.5+"},
        {Qev::PROPERTY_TYPE_FLOAT, "1e39"},    {Qev::PROPERTY_TYPE_DOUBLE, "1e400"},
        {Qev::PROPERTY_TYPE_DOUBLE, " 1.5"},   {Qev::PROPERTY_TYPE_INT, "+-1"},
        {Qev::PROPERTY_TYPE_INT64, "9223372036854775808"},
    };
    for (const Case& c : cases) {
        CPropertyImpl property(c.type, "p", "1");
        try {
            property.SetValueFromText(c.text);
            ADD_FAILURE() << c.text;
        } catch (const Qev::IException& e) {
            EXPECT_STREQ(e.GetDescription(), "bad lexical cast: source type value could not be interpreted as target");
        }
        EXPECT_EQ(TextOf(property), "1") << c.text;
    }
}

TEST(Property, FreshValuesAndEmptyTexts)
{
    EXPECT_EQ(CPropertyImpl(Qev::PROPERTY_TYPE_INT).GetInt(), 0);
    EXPECT_FALSE(CPropertyImpl(Qev::PROPERTY_TYPE_BOOL).GetBool());
    EXPECT_EQ(CPropertyImpl(Qev::PROPERTY_TYPE_DOUBLE).GetDouble(), 0.0);
    EXPECT_EQ(CPropertyImpl(Qev::PROPERTY_TYPE_CHAR).GetChar(), '\0');
    EXPECT_STREQ(CPropertyImpl(Qev::PROPERTY_TYPE_STRING).GetName(), "");
    CPropertyImpl number(Qev::PROPERTY_TYPE_INT, "n", "5");
    number.SetValueFromText("");
    EXPECT_EQ(number.GetInt(), 0);
}

TEST(Property, SizesAndBuffers)
{
    CPropertyImpl flag(Qev::PROPERTY_TYPE_BOOL, "b", "1");
    EXPECT_EQ(flag.GetValueAsText(nullptr, 0), 2);
    CPropertyImpl nul(Qev::PROPERTY_TYPE_CHAR, "c", nullptr);
    EXPECT_EQ(nul.GetValueAsText(nullptr, 0), 2);
    EXPECT_EQ(TextOf(nul), "");

    CPropertyImpl text(Qev::PROPERTY_TYPE_STRING, "s", "abcd");
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(text.GetValueAsText(buffer, 4), 5);
    EXPECT_EQ(std::string(buffer, 5), "abcdx");
    EXPECT_EQ(text.GetString(buffer, 8), 5);
    EXPECT_STREQ(buffer, "abcd");
}

TEST(Property, TypedAccessChecksTheHeldType)
{
    CPropertyImpl time(Qev::PROPERTY_TYPE_TIME, "t", "42");
    CPropertyImpl int64(Qev::PROPERTY_TYPE_INT64, "i", "43");
    EXPECT_EQ(time.GetInt64(), 42);
    EXPECT_EQ(int64.GetTime(), 43);
    try {
        time.GetInt();
        ADD_FAILURE();
    } catch (const Qev::IException& e) {
        EXPECT_STREQ(e.GetDescription(), "boost::bad_any_cast: failed conversion using boost::any_cast");
    }
    CPropertyImpl real(Qev::PROPERTY_TYPE_DOUBLE, "d", "2.5");
    EXPECT_THROW(real.SetInt(3), Qev::IException);
    EXPECT_EQ(real.GetDouble(), 2.5);
    EXPECT_THROW(real.GetString(nullptr, 0), Qev::IException);

    CPropertyImpl unassigned(6, "u", "12");
    EXPECT_EQ(unassigned.GetValueAsText(nullptr, 0), 1);
    EXPECT_THROW(unassigned.GetInt(), Qev::IException);
    EXPECT_THROW(unassigned.SetBool(true), Qev::IException);
}

TEST(Property, SetValueCopiesThroughText)
{
    CPropertyImpl number(Qev::PROPERTY_TYPE_INT, "n", "12");
    CPropertyImpl real(Qev::PROPERTY_TYPE_DOUBLE, "d", "0");
    CPropertyImpl shortValue(Qev::PROPERTY_TYPE_SHORT, "s", "0");
    real.SetValue(&number);
    shortValue.SetValue(&number);
    EXPECT_EQ(real.GetDouble(), 12.0);
    EXPECT_EQ(shortValue.GetShort(), 12);
    CPropertyImpl fraction(Qev::PROPERTY_TYPE_DOUBLE, "f", "1.5");
    EXPECT_THROW(number.SetValue(&fraction), Qev::IException);
    EXPECT_EQ(number.GetInt(), 12);
    number.SetValue(nullptr);
    EXPECT_EQ(number.GetType(), Qev::PROPERTY_TYPE_INT);
}

TEST(Property, NamesAreSharedAndValuesHeldInPlace)
{
    // Thousands of blocks carry properties of the same few names.
    CPropertyImpl first(Qev::PROPERTY_TYPE_STRING, "Appearance.Orientation", "1");
    CPropertyImpl second(Qev::PROPERTY_TYPE_INT, "Appearance.Orientation", "2");
    EXPECT_EQ(first.GetName(), second.GetName());
    second.SetName("Private.ExportedParams");
    EXPECT_STREQ(second.GetName(), "Private.ExportedParams");
    EXPECT_STREQ(first.GetName(), "Appearance.Orientation");
    second.SetName(nullptr);
    EXPECT_STREQ(second.GetName(), "");
    // A string value of any length, replaced and read back.
    const std::string longText(300, 'x');
    first.SetString(longText.c_str());
    EXPECT_EQ(TextOf(first), longText);
    first.SetValueFromText("40;40");
    EXPECT_EQ(TextOf(first), "40;40");
    // The object itself: the counts, the type, the shared name and a string.
    EXPECT_LE(sizeof(CPropertyImpl), 2 * sizeof(void*) + sizeof(void*) + sizeof(std::string));
}

TEST(Property, StringsOfEveryLengthAroundTheInPlaceRoom)
{
    // A string property holds up to 15 characters in place and a longer one
    // apart: every length around that border, each replacing a text of every
    // other length, reads back whole through each getter.
    const std::size_t lengths[] = {0, 1, 7, 14, 15, 16, 17, 31, 300};
    for (std::size_t before : lengths) {
        for (std::size_t after : lengths) {
            const std::string first(before, 'a');
            std::string second(after, 'b');
            if (!second.empty())
                second.back() = 'z';
            CPropertyImpl property(Qev::PROPERTY_TYPE_STRING, "Appearance.Pos", first.c_str());
            ASSERT_EQ(TextOf(property), first) << before;
            if (after % 2 == 0)
                property.SetString(second.c_str());
            else
                property.SetValueFromText(second.c_str());
            EXPECT_EQ(TextOf(property), second) << before << " -> " << after;
            EXPECT_EQ(property.GetValueAsText(nullptr, 0), static_cast<std::int32_t>(after + 1));
            std::string buffer(after + 1, 'x');
            EXPECT_EQ(property.GetString(buffer.data(), static_cast<std::int32_t>(buffer.size())),
                      static_cast<std::int32_t>(after + 1));
            EXPECT_EQ(std::string(buffer.c_str()), second);
            CPropertyImpl copy(Qev::PROPERTY_TYPE_STRING, "copy", "old");
            copy.SetValue(&property);
            EXPECT_EQ(TextOf(copy), second);
        }
    }
    CPropertyImpl cleared(Qev::PROPERTY_TYPE_STRING, "s", std::string(40, 'c').c_str());
    cleared.SetString(nullptr);
    EXPECT_EQ(TextOf(cleared), "");
    // Other types refuse the string setter and keep their value.
    CPropertyImpl number(Qev::PROPERTY_TYPE_INT, "n", "5");
    EXPECT_THROW(number.SetString("6"), Qev::IException);
    EXPECT_EQ(number.GetInt(), 5);
    // The object: the counts, the type, the shared name and 16 bytes of value.
    EXPECT_LE(sizeof(CPropertyImpl), 40u);
}

TEST(PropertyCollection, LookupsByName)
{
    Qev::CPropertyCollectionImpl set("kernel");
    auto* first = new CPropertyImpl(Qev::PROPERTY_TYPE_INT, "dup", "1");
    auto* second = new CPropertyImpl(Qev::PROPERTY_TYPE_INT, "dup", "2");
    set.Add(first);
    set.Add(second);
    EXPECT_EQ(set.IndexOf("dup"), 0);
    EXPECT_EQ(set.GetProperty("dup"), first);
    set.Remove(first);
    EXPECT_EQ(set.IndexOf("dup"), 0);
    EXPECT_EQ(set.GetProperty("dup"), second);
    EXPECT_FALSE(set.Contains("absent"));
    try {
        set.GetProperty("absent");
        ADD_FAILURE();
    } catch (const Qev::ICollectionException& e) {
        EXPECT_STREQ(e.GetDescription(), Qev::CCollectionExceptionImpl("absent").GetDescription());
    }
}

class Container : public Qev::CPropertyContainerImpl<Qev::IPropertyContainer> {};

TEST(PropertyContainer, SettersMakeSetsAndProperties)
{
    Container container;
    container.SetPropertyInt("kernel", "number_of_thread", 1);
    EXPECT_EQ(container.GetPropertySetCount(), 1);
    EXPECT_EQ(container.GetPropertySet("kernel")->GetProperty("number_of_thread")->GetType(), 0);
    EXPECT_EQ(container.GetPropertyInt("kernel", "number_of_thread"), 1);
    container.AddPropertySet("kernel");
    EXPECT_EQ(container.GetPropertySetCount(), 1);

    container.SetPropertyValueFromText("kernel", "label", "text");
    EXPECT_EQ(container.GetPropertySet("kernel")->GetProperty("label")->GetType(), Qev::PROPERTY_TYPE_STRING);

    Qev::IProperty* existing = container.GetPropertySet("kernel")->GetProperty("number_of_thread");
    EXPECT_THROW(container.SetPropertyDouble("kernel", "number_of_thread", 2.0), Qev::IException);
    EXPECT_EQ(container.GetPropertySet("kernel")->GetProperty("number_of_thread"), existing);

    struct Setter {
        void (*set)(Container&);
        std::int32_t type;
    } setters[] = {
        {[](Container& c) { c.SetPropertyBool("s", "p", true); }, Qev::PROPERTY_TYPE_BOOL},
        {[](Container& c) { c.SetPropertyFloat("s", "p", 1.f); }, Qev::PROPERTY_TYPE_FLOAT},
        {[](Container& c) { c.SetPropertyString("s", "p", "x"); }, Qev::PROPERTY_TYPE_STRING},
        {[](Container& c) { c.SetPropertyChar("s", "p", 'x'); }, Qev::PROPERTY_TYPE_CHAR},
        {[](Container& c) { c.SetPropertyShort("s", "p", 3); }, Qev::PROPERTY_TYPE_SHORT},
        {[](Container& c) { c.SetPropertyInt64("s", "p", 3); }, Qev::PROPERTY_TYPE_INT64},
        {[](Container& c) { c.SetPropertyTime("s", "p", 3); }, Qev::PROPERTY_TYPE_TIME},
    };
    for (const Setter& setter : setters) {
        Container fresh;
        setter.set(fresh);
        EXPECT_EQ(fresh.GetPropertySet("s")->GetProperty("p")->GetType(), setter.type);
    }
}

TEST(PropertyContainer, SetsKeepTheirOrderAsTheListGrows)
{
    Container container;
    std::vector<Qev::IPropertyCollection*> made;
    for (int i = 0; i < 9; ++i) {
        const std::string name = "set" + std::to_string(i);
        container.SetPropertyInt(name.c_str(), "p", i);
        made.push_back(container.GetPropertySet(name.c_str()));
        ASSERT_EQ(container.GetPropertySetCount(), i + 1);
        for (int k = 0; k <= i; ++k) {
            EXPECT_EQ(container.GetPropertySetAt(k), made[static_cast<std::size_t>(k)]);
            EXPECT_EQ(container.GetPropertyInt(("set" + std::to_string(k)).c_str(), "p"), k);
        }
    }
    EXPECT_STREQ(container.GetPropertySetAt(8)->GetName(), "set8");
    EXPECT_THROW(container.GetPropertySetAt(9), Qev::IException);
    // A set that a caller holds outlives the container's list.
    made[3]->AddRef();
    container.ReleasePropertySets();
    EXPECT_EQ(container.GetPropertySetCount(), 0);
    EXPECT_EQ(made[3]->GetProperty("p")->GetInt(), 3);
    made[3]->Release();
}

TEST(PropertyContainer, MissingSetsAndProperties)
{
    Container container;
    const std::string outOfRange = "Property set index is out of range.\n";
    try {
        container.GetPropertySet("missing");
        ADD_FAILURE();
    } catch (const Qev::ILogicException& e) {
        EXPECT_EQ(e.GetDescription(), outOfRange);
    }
    EXPECT_FALSE(container.HasPropertySet("missing"));
    EXPECT_FALSE(container.HasProperty("missing", "p"));
    EXPECT_THROW(container.GetPropertySetAt(-1), Qev::ILogicException);
    EXPECT_THROW(container.GetPropertySetAt(0), Qev::ILogicException);
    container.AddPropertySet(nullptr);
    EXPECT_TRUE(container.HasPropertySet(""));
    EXPECT_THROW(container.GetPropertyInt("", "p"), Qev::ICollectionException);
    EXPECT_THROW(container.RemoveProperty("", "p"), Qev::ICollectionException);
}

// A null name is the empty name, for the setters as for the getters.
TEST(PropertyContainer, NullNamesAreTheEmptyName)
{
    Container container;
    container.SetPropertyInt("kernel", nullptr, 7);
    container.SetPropertyInt("kernel", nullptr, 8);
    container.SetPropertyString(nullptr, nullptr, "x");
    EXPECT_EQ(container.GetPropertyInt("kernel", ""), 8);
    EXPECT_EQ(container.GetPropertyInt("kernel", nullptr), 8);
    EXPECT_EQ(container.GetPropertySet("kernel")->GetCount(), 1);
    EXPECT_TRUE(container.HasProperty("", ""));
    EXPECT_THROW(container.SetPropertyDouble("kernel", nullptr, 1.0), Qev::IException);  // another type

    // A null property to copy is refused.
    try {
        container.SetProperty("kernel", nullptr);
        ADD_FAILURE() << "a null property was accepted";
    } catch (const Qev::ILogicException& e) {
        EXPECT_STREQ(e.GetDescription(), "Null pointer to property.\n");
    }
}

TEST(PropertyContainer, SetPropertyCopiesWithoutTakingTheProperty)
{
    Container container;
    container.AddPropertySet("kernel");
    CPropertyImpl timeout(Qev::PROPERTY_TYPE_TIME, "abort_timeout", "50000000");
    timeout.AddRef();
    container.SetProperty("kernel", &timeout);
    Qev::IProperty* stored = container.GetPropertySet("kernel")->GetProperty("abort_timeout");
    EXPECT_NE(stored, &timeout);
    EXPECT_EQ(stored->GetType(), Qev::PROPERTY_TYPE_TIME);
    EXPECT_EQ(container.GetPropertyTime("kernel", "abort_timeout"), 50000000);
    EXPECT_EQ(timeout.AddRef(), 2);

    container.ClearPropertySet("kernel");
    EXPECT_TRUE(container.HasPropertySet("kernel"));
    EXPECT_EQ(container.GetPropertySet("kernel")->GetCount(), 0);
}

struct GivenText {
    const char* set;
    const char* name;
    std::string text;
};

// What a container holds, set by set in order: "set{name=text,...}".
std::string Contents(Qev::IPropertyContainer& container)
{
    std::string all;
    for (std::int32_t s = 0; s < container.GetPropertySetCount(); ++s) {
        Qev::IPropertyCollection* set = container.GetPropertySetAt(s);
        all += std::string(set->GetName()) + "{";
        for (std::int32_t p = 0; p < set->GetCount(); ++p) {
            const Qev::IProperty* property = set->GetAt(p);
            all += std::string(property->GetName()) + "=" + TextOf(*property) + "/" +
                   std::to_string(property->GetType()) + ",";
        }
        all += "}";
    }
    return all;
}

// Texts given to a container without sets wait packed and become the same
// sets, properties and order as when each makes its property at once (a
// container that already has a set): repeated names, sets given in turns,
// null and empty names, texts around the packed form's longest (254
// characters) and texts the packed form leaves to the properties.
TEST(PropertyContainer, TextsGivenBeforeAnySetBecomeTheSameSets)
{
    const std::string longest(254, 'x');
    const std::string tooLong(255, 'y');
    const std::vector<std::vector<GivenText>> cases = {
        {},
        {{"gui-mdi", "Appearance.Pos", "40;40"}},
        {{"gui-mdi", "Appearance.Pos", "40;40"}, {"gui-mdi", "Private.ZOrder", "0"},
         {"gui-mdi", "Private.ExportedParams", ""}, {"gui-mdi", "Appearance.Pos", "80;40"}},
        {{"a", "p", "1"}, {"b", "p", "2"}, {"a", "q", "3"}, {"b", "p", "4"}, {"a", "p", "5"}},
        {{nullptr, nullptr, "null names"}, {"", "", "empty names"}, {nullptr, "n", longest}},
        {{"s", "short", "1"}, {"s", "long", tooLong}, {"s", "after", "2"}, {"t", "longest", longest}},
        {{"s", "long first", tooLong}, {"s", "then", "3"}},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        // Twenty names make the packed form grow more than once.
        std::vector<GivenText> given = cases[c];
        std::vector<std::string> names(20);
        for (int i = 0; c == 2 && i < 20; ++i) {
            names[static_cast<std::size_t>(i)] = i % 2 ? "Odd" : "Name" + std::to_string(i);
            given.push_back({"gui-mdi", names[static_cast<std::size_t>(i)].c_str(), std::to_string(i)});
        }
        Container pending, immediate;
        immediate.AddPropertySet("first");
        for (const GivenText& text : given) {
            pending.SetPropertyValueFromText(text.set, text.name, text.text.c_str());
            immediate.SetPropertyValueFromText(text.set, text.name, text.text.c_str());
        }
        for (const GivenText& text : given)
            EXPECT_TRUE(pending.HasProperty(text.set, text.name)) << c;
        EXPECT_FALSE(pending.HasProperty("gui-mdi", "missing"));
        EXPECT_FALSE(pending.HasProperty("missing", "p"));
        std::string expected = Contents(immediate);
        expected.erase(0, std::string("first{}").size());
        EXPECT_EQ(Contents(pending), expected) << c;
        // Once made, the sets are the container's as any others.
        pending.SetPropertyValueFromText("a", "p", "after");
        EXPECT_EQ(TextOf(*pending.GetPropertySet("a")->GetProperty("p")), "after");
    }
}

// Until something else is asked of them, pending texts make no property
// objects, whether one of them is there included; then all at once.
TEST(PropertyContainer, PendingTextsMakeNoObjectsUntilAskedFor)
{
    if (!Qev::detail::PoolsInUse())
        GTEST_SKIP() << "the pools of small objects pass allocations through";
    const std::size_t before = Qev::detail::PooledSlotsInUse(sizeof(CPropertyImpl));
    {
        Container container;
        for (int i = 0; i < 12; ++i)
            container.SetPropertyValueFromText("gui-mdi", ("Private.Name" + std::to_string(i)).c_str(), "0");
        EXPECT_TRUE(container.HasProperty("gui-mdi", "Private.Name11"));
        EXPECT_FALSE(container.HasProperty("gui-mdi", "Private.Name12"));
        EXPECT_EQ(Qev::detail::PooledSlotsInUse(sizeof(CPropertyImpl)), before);
        EXPECT_TRUE(container.HasPropertySet("gui-mdi"));
        EXPECT_EQ(Qev::detail::PooledSlotsInUse(sizeof(CPropertyImpl)), before + 12);
    }
    EXPECT_EQ(Qev::detail::PooledSlotsInUse(sizeof(CPropertyImpl)), before);
    {
        // A container given back with its texts still pending frees them.
        Container container;
        container.SetPropertyValueFromText("gui-mdi", "p", "1");
    }
    EXPECT_EQ(Qev::detail::PooledSlotsInUse(sizeof(CPropertyImpl)), before);
}

// Pending texts of every length up to two dozen (records of every size one
// after the other) read back as given, and hold their names' shared texts
// until the container is given back, whether or not the sets were made.
TEST(PropertyContainer, PendingTextsOfEveryLengthHoldTheirNamesUntilGivenBack)
{
    const std::size_t before = tqc::shared_text::distinct_count();
    for (const bool make : {false, true}) {
        {
            Container container;
            for (std::size_t length = 0; length < 24; ++length)
                container.SetPropertyValueFromText(length % 3 ? "pending odd" : "pending even",
                                                   ("Pending.Name" + std::to_string(length)).c_str(),
                                                   std::string(length, static_cast<char>('a' + length)).c_str());
            EXPECT_EQ(tqc::shared_text::distinct_count(), before + 2 + 24);
            for (std::size_t length = 0; make && length < 24; ++length) {
                char text[32] = {};
                container.GetPropertyValueAsText(length % 3 ? "pending odd" : "pending even",
                                                 ("Pending.Name" + std::to_string(length)).c_str(), text, sizeof text);
                EXPECT_EQ(std::string(text), std::string(length, static_cast<char>('a' + length))) << length;
            }
        }
        EXPECT_EQ(tqc::shared_text::distinct_count(), before) << make;
    }
}

// Threads that ask a container for its sets at the same time, as the editor's
// and the remote's may, all find every set and property, each made once.
TEST(PropertyContainer, ThreadsAskingTogetherFindEveryPendingText)
{
    constexpr int kThreads = 6;
    constexpr int kTexts = 20;
    for (int round = 0; round < 50; ++round) {
        Container container;
        for (int i = 0; i < kTexts; ++i)
            container.SetPropertyValueFromText(i % 3 ? "gui-mdi" : "other", ("p" + std::to_string(i)).c_str(),
                                               std::to_string(i).c_str());
        std::atomic<int> ready{0};
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < kThreads) {
                }
                for (int k = 0; k < kTexts; ++k) {
                    const int i = (k + t * 7) % kTexts;
                    char text[8] = {};
                    container.GetPropertyValueAsText(i % 3 ? "gui-mdi" : "other", ("p" + std::to_string(i)).c_str(),
                                                     text, sizeof text);
                    if (std::to_string(i) != text)
                        wrong.fetch_add(1);
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(wrong.load(), 0);
        ASSERT_EQ(container.GetPropertySetCount(), 2);
        EXPECT_EQ(container.GetPropertySet("gui-mdi")->GetCount() + container.GetPropertySet("other")->GetCount(),
                  kTexts);
    }
}

}  // namespace property_impl_test
