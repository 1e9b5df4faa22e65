#include "hosts/controls/model/property_kinds.h"

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/base/exceptions.h"
#include "common/files/test_folder.h"
#include "hosts/controls/model/property_test_support.h"

namespace property_kinds_test {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using tqc::testing::Int;
using tqc::testing::RecordingHandler;
using tqc::testing::StoreFile;
using tqc::testing::TextOf;
using D = CTQDomainT<int>;

std::vector<std::string> EntryTexts(const CTQProperty_Enum& e)
{
    std::vector<std::string> texts;
    for (const CTQProperty_Enum::SItem* item : e.GetItems())
        texts.push_back(std::to_string(item->id) + ":" + item->text.GetString());
    return texts;
}

// ---- Domains and numbers ---------------------------------------------------------------

TEST(PropertyKinds, IntegerDomainsAcceptAndRefuse)
{
    struct Case {
        D domain;
        int number;
        bool accepted;
    };
    const D inclusive{D::bdInclusive, 0, D::bdInclusive, 255};
    const D exclusive{D::bdExclusive, 0, D::bdExclusive, 255};
    const D unknownLower{static_cast<D::EBound>(3), 0, D::bdNone, 0};
    const D unknownUpper{D::bdNone, 0, static_cast<D::EBound>(-1), 0};
    const Case cases[] = {
        {inclusive, 0, true},      {inclusive, 255, true},    {inclusive, -1, false},  {inclusive, 256, false},
        {exclusive, 0, false},     {exclusive, 255, false},   {exclusive, 1, true},    {exclusive, 254, true},
        {D{}, INT32_MIN, true},    {D{}, INT32_MAX, true},    {unknownLower, 0, false}, {unknownUpper, 5, false},
    };
    for (const Case& c : cases) {
        CTQProperty_Integer p("P", "", "Level", nullptr, Int(1), nullptr);
        p.SetDomain(c.domain);
        if (c.accepted) {
            EXPECT_NO_THROW(p.SetValue(Int(c.number), nullptr)) << c.number;
            EXPECT_EQ(p.GetValue().GetInt(), c.number);
        } else {
            EXPECT_THROW(p.SetValue(Int(c.number), nullptr), CTQLogicException) << c.number;
            EXPECT_EQ(p.GetValue().GetInt(), 1);
        }
    }
    CTQProperty_Integer p("P", "", "Level", nullptr, Int(1), nullptr);
    p.SetDomain(inclusive);
    EXPECT_EQ(p.GetInfoText(), "Level\nDomain: [ 0, 255 ]");
}

TEST(PropertyKinds, DomainTexts)
{
    using R = CTQDomainT<double>;
    using L = CTQDomainT<std::int64_t>;
    EXPECT_EQ(R{}.GetText(), "( -Inf, +Inf )");
    EXPECT_EQ((R{R::bdInclusive, 0, R::bdNone, 0}).GetText(), "[ 0, +Inf )");
    EXPECT_EQ((R{R::bdExclusive, 0, R::bdNone, 0}).GetText(), "( 0, +Inf )");
    EXPECT_EQ((R{R::bdNone, 0, R::bdExclusive, 2.5}).GetText(), "( -Inf, 2.5 )");
    EXPECT_EQ((D{D::bdInclusive, 0, D::bdInclusive, 255}).GetText(), "[ 0, 255 ]");
    EXPECT_EQ((L{L::bdInclusive, INT64_MIN, L::bdExclusive, 1LL << 40}).GetText(),
              "[ -9223372036854775808, 1099511627776 )");
    CTQProperty_Real real("R", "", "Gain", nullptr, CTQValue(1.0), nullptr);
    real.SetDomain({R::bdInclusive, 0.125, R::bdNone, 0});
    EXPECT_EQ(real.GetInfoText(), "Gain\nDomain: [ 0.125, +Inf )");
}

TEST(PropertyKinds, DomainTextsIgnoreTheProgramLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "it_IT.UTF-8") == nullptr)
        GTEST_SKIP() << "it_IT.UTF-8 is not installed";
    using R = CTQDomainT<double>;
    EXPECT_EQ((R{R::bdInclusive, 0.5, R::bdInclusive, 1e10}).GetText(), "[ 0.5, 1e+10 ]");
    CTQProperty_Real real("R", "", "", nullptr, CTQValue(1.0), nullptr);
    real.SetValue(CTQValue("2.75"), nullptr);
    EXPECT_EQ(real.GetValue().GetDouble(), 2.75);
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(PropertyKinds, DomainConsistency)
{
    using L = CTQDomainT<std::int64_t>;
    const L consistent[] = {
        {},
        {L::bdExclusive, 5, L::bdNone, 1},
        {L::bdInclusive, 1, L::bdExclusive, 2},
        {L::bdInclusive, 3, L::bdInclusive, 3},
    };
    for (const L& d : consistent)
        EXPECT_NO_THROW(d.Check()) << d.GetText();
    const L inconsistent[] = {
        {L::bdInclusive, 2, L::bdInclusive, 1},
        {L::bdExclusive, 3, L::bdInclusive, 3},
        {L::bdInclusive, 3, L::bdExclusive, 3},
    };
    for (const L& d : inconsistent)
        EXPECT_THROW(d.Check(), CTQLogicException) << d.GetText();
}

TEST(PropertyKinds, OnlyTheFollowedAttributeSettersTellTheHandlers)
{
    CTQProperty_LongInteger big("L", "", "", nullptr, CTQValue(1LL), nullptr);
    CTQProperty_String text("S", "", "", nullptr, CTQValue(""), nullptr);
    CTQProperty_File file("F", "", "", nullptr, CTQValue(""), nullptr);
    CTQProperty_Folder folder("D", "", "", nullptr, CTQValue(""), nullptr);
    CTQProperty_Boolean flag("B", "", "", nullptr, CTQValue(true), nullptr);
    CTQProperty_DateTimeSpan span("T", "", "", nullptr, CTQValue(CTQTimeSpan(0)), nullptr);
    RecordingHandler h;
    for (CTQProperty* p : std::vector<CTQProperty*>{&big, &text, &file, &folder, &flag, &span})
        h.Attach(p);
    big.SetDomain({CTQDomainT<std::int64_t>::bdInclusive, 0, CTQDomainT<std::int64_t>::bdNone, 0});
    text.SetMaxLength(4);
    text.SetPassword(true);
    file.SetDefaultExtension("txt");
    span.SetHourDigits(3);
    EXPECT_THAT(h.events, IsEmpty());
    text.SetMultiline(true);
    text.SetSuggestions({"a", "b"});
    text.SetSuggestions(text.GetSuggestions());
    file.SetFilter(nullptr);
    file.SetSaveMode(true);
    file.SetOverwritePrompt(false);
    file.SetFileMustExist(false);
    folder.SetNewFolderButton(false);
    flag.SetEnablesChildren(false);
    span.SetFormat(2);
    EXPECT_THAT(h.events, ElementsAre("attributes S", "attributes S", "attributes S", "attributes F", "attributes F",
                                      "attributes F", "attributes F", "attributes D", "attributes B", "attributes T"));
    EXPECT_THAT(text.GetSuggestions(), ElementsAre("a", "b"));
    EXPECT_EQ(file.GetFilter(), "");
    EXPECT_THROW(big.SetValue(CTQValue(-1LL), nullptr), CTQLogicException);
}

// ---- Texts and files -----------------------------------------------------------------------

TEST(PropertyKinds, StringsKeepToTheirMaximumLength)
{
    struct Case {
        int maxLength;
        const char* text;
        bool accepted;
    };
    const Case cases[] = {{3, "abc", true}, {3, "abcd", false}, {3, "", true}, {0, "a very long text indeed", true}};
    for (const Case& c : cases) {
        CTQProperty_String p("S", "", "Name", nullptr, CTQValue("x"), nullptr);
        p.SetMaxLength(c.maxLength);
        if (c.accepted)
            EXPECT_NO_THROW(p.SetValue(CTQValue(c.text), nullptr)) << c.text;
        else
            EXPECT_THROW(p.SetValue(CTQValue(c.text), nullptr), CTQLogicException) << c.text;
    }
    CTQProperty_String p("S", "", "Name", nullptr, CTQValue("x"), nullptr);
    EXPECT_EQ(p.GetInfoText(), "Name");
    p.SetMaxLength(12);
    EXPECT_EQ(p.GetInfoText(), "Name\nMax Len: 12");
}

TEST(PropertyKinds, FileInfoTextsAndDefaults)
{
    CTQProperty_File file("F", "", "Input", nullptr, CTQValue("/tmp/a.txt"), nullptr);
    EXPECT_EQ(file.GetFilter(), "All Files (*.*)|*.*||");
    EXPECT_FALSE(file.GetSaveMode());
    EXPECT_TRUE(file.GetOverwritePrompt());
    EXPECT_TRUE(file.GetFileMustExist());
    EXPECT_EQ(file.GetInfoText(), "Input\nFilter: All Files (*.*); ");
    file.SetDefaultExtension("qevx");
    file.SetFilter("Patches (*.qevx)|*.qevx||");
    EXPECT_EQ(file.GetInfoText(), "Input\nDef.Ext.: qevx; Filter: Patches (*.qevx); ");
    file.SetFilter("");
    file.SetDefaultExtension("");
    EXPECT_EQ(file.GetInfoText(), "Input");
}

// A filter is told as its entries read: each once, its patterns added where its
// description does not name them; the "|" fields and the closing "||" are not shown.
TEST(PropertyKinds, AFileRowsFilterIsToldAsItsEntriesRead)
{
    CTQProperty_File file("F", "", "", nullptr, CTQValue(""), nullptr);
    const std::pair<const char*, const char*> cases[] = {
        {"Wave files (*wav)|*.wav|All files (*.*)|*.*|All files (*.*)|*.*||",
         "Filter: Wave files (*wav) (*.wav), All files (*.*); "},
        {"Patches|*.qevx; *.xml|Text (*.txt)|*.txt||", "Filter: Patches (*.qevx *.xml), Text (*.txt); "},
        {"IR file (*.wav)|*.wav|All files (*.*)|*.*||", "Filter: IR file (*.wav), All files (*.*); "},
        {"Broken|", ""},
        {"|*.txt||", ""},
    };
    for (const auto& [filter, told] : cases) {
        file.SetFilter(filter);
        EXPECT_EQ(std::string(file.GetInfoText().GetString()), told) << filter;
    }
    const std::vector<CTQFileFilterPart> parts = SplitFileFilter("Patches|*.qevx; *.xml|All|*.*");
    ASSERT_EQ(parts.size(), 2U);
    EXPECT_EQ(parts[0].description, "Patches");
    EXPECT_EQ(parts[0].patterns, (std::vector<std::string>{"*.qevx", "*.xml"}));
    EXPECT_EQ(parts[1].patterns, (std::vector<std::string>{"*.*"}));
}

// ---- Enumerations ------------------------------------------------------------------------------

TEST(PropertyKinds, EnumerationIdsFollowTheHighest)
{
    CTQProperty_Enum e("E", "", "", nullptr, Int(0), nullptr);
    RecordingHandler h;
    h.Attach(&e);
    EXPECT_EQ(e.AddItem("zero"), 0);
    EXPECT_EQ(e.AddItem("one"), 1);
    EXPECT_EQ(e.AddItem("two"), 2);
    e.SetItem(10, "ten");
    EXPECT_EQ(e.AddItem("eleven"), 11);
    e.SetItem(1, "uno");
    EXPECT_THAT(EntryTexts(e), ElementsAre("0:zero", "1:uno", "2:two", "10:ten", "11:eleven"));
    // Replacing a text tells nobody; every new entry does.
    EXPECT_EQ(h.events.size(), 5u);
    EXPECT_THROW(e.SetItem(CTQProperty_Enum::kNoItem, "none"), CTQLogicException);
}

TEST(PropertyKinds, AnEnumerationRefusesAnIdBeyondTheHighestPossible)
{
    CTQProperty_Enum e("E", "", "", nullptr, Int(0), nullptr);
    e.SetItem(INT32_MAX, "last");
    EXPECT_THROW(e.AddItem("after"), CTQLogicException);
    EXPECT_THAT(EntryTexts(e), ElementsAre("2147483647:last"));
}

TEST(PropertyKinds, EnumerationValuesNameEntries)
{
    struct Case {
        bool withEntries;
        int id;
        bool accepted;
    };
    const Case cases[] = {{true, 2, false}, {true, 1, true}, {true, 0, true}, {false, 2, true}, {false, -7, true}};
    for (const Case& c : cases) {
        CTQProperty_Enum e("E", "", "", nullptr, Int(0), nullptr);
        if (c.withEntries) {
            e.AddItem("a");
            e.AddItem("b");
        }
        if (c.accepted) {
            EXPECT_NO_THROW(e.SetValue(Int(c.id), nullptr)) << c.id;
            EXPECT_EQ(e.GetValue().GetInt(), c.id);
        } else {
            EXPECT_THROW(e.SetValue(Int(c.id), nullptr), CTQLogicException) << c.id;
        }
    }
    CTQProperty_Enum e("E", "", "", nullptr, Int(0), nullptr);
    EXPECT_THROW(e.SetValue(CTQValue("1"), nullptr), CTQLogicException);
    EXPECT_THROW(e.SetValue(CTQValue(1.0), nullptr), CTQLogicException);
}

TEST(PropertyKinds, TheNoEntryIdNullsTheValueOnlyWhenNoneIsAllowed)
{
    CTQProperty_Enum e("E", "", "", nullptr, Int(0), nullptr);
    e.AddItem("a");
    RecordingHandler h;
    h.Attach(&e);
    EXPECT_THROW(e.SetValue(Int(CTQProperty_Enum::kNoItem), nullptr), CTQLogicException);
    EXPECT_EQ(e.GetValue().GetInt(), 0);
    EXPECT_THAT(h.events, IsEmpty());
    e.SetAllowNone(true);
    e.SetValue(Int(CTQProperty_Enum::kNoItem), nullptr);
    EXPECT_TRUE(e.GetValue().IsNull());
    EXPECT_THAT(h.events, ElementsAre("value E was 0"));
}

TEST(PropertyKinds, EnumerationEntryValuesAndInfoText)
{
    CTQProperty_Enum e("E", "", "Mode", nullptr, Int(0), nullptr);
    e.AddItem("a");
    e.AddItem("b");
    e.SetItemValue(1, CTQValue("bee"));
    e.SetItemValue(7, CTQValue("nobody"));
    EXPECT_EQ(TextOf(e.GetItemValue(1)), "bee");
    EXPECT_TRUE(e.GetItemValue(0).IsEmpty());
    EXPECT_THROW(e.GetItemValue(7), CTQLogicException);
    EXPECT_THROW(e.SetItemValue(1, Int(3)), CTQLogicException);
    EXPECT_THROW(e.SetItemValue(CTQProperty_Enum::kNoItem, Int(3)), CTQLogicException);
    EXPECT_EQ(e.GetInfoText(), "Mode\nEntries: 2");
    e.RemoveAllItems();
    EXPECT_THAT(e.GetItems(), IsEmpty());
}

TEST(PropertyKinds, SortedEnumerations)
{
    CTQProperty_Enum byText("E", "", "", nullptr, Int(0), nullptr);
    byText.SetSortMode(CTQProperty_Enum::kSortByText);
    byText.AddItem("pear");
    byText.AddItem("apple");
    byText.AddItem("fig");
    byText.SetItem(0, "banana");
    EXPECT_THAT(EntryTexts(byText), ElementsAre("1:apple", "0:banana", "2:fig"));

    CTQProperty_Enum byValue("E", "", "", nullptr, Int(0), nullptr);
    byValue.SetSortMode(CTQProperty_Enum::kSortByValue);
    for (const char* text : {"ten", "two", "none", "nine"})
        byValue.AddItem(text);
    byValue.SetItemValue(0, Int(10));
    byValue.SetItemValue(1, Int(2));
    byValue.SetItemValue(3, CTQValue(9.5));
    EXPECT_THAT(EntryTexts(byValue), ElementsAre("1:two", "3:nine", "0:ten", "2:none"));
}

TEST(PropertyKinds, AClonedEnumerationHasTheEntriesWithoutTheirValues)
{
    CTQPropertySet set;
    CTQProperty_Enum e("E", "", "", nullptr, Int(5), &set);
    e.SetItem(5, "five");
    e.SetItem(2, "two");
    e.SetItemValue(5, CTQValue("value"));
    e.SetAllowNone(true);
    e.SetSortMode(CTQProperty_Enum::kSortNone);
    CTQPropertySet other;
    auto* copy = static_cast<CTQProperty_Enum*>(e.Clone(&other));
    EXPECT_THAT(EntryTexts(*copy), ElementsAre("5:five", "2:two"));
    EXPECT_TRUE(copy->GetItemValue(5).IsEmpty());
    EXPECT_TRUE(copy->GetAllowNone());
    EXPECT_EQ(copy->GetValue().GetInt(), 5);
    for (const CTQProperty_Enum::SItem* item : copy->GetItems())
        EXPECT_EQ(item->owner, copy);
    copy->DeleteTree();
}

// ---- Booleans and triggers ---------------------------------------------------------------------

TEST(PropertyKinds, ABooleanEnablesAndDisablesItsSubProperties)
{
    CTQProperty_Boolean flag("Log", "", "", nullptr, CTQValue(true), nullptr);
    CTQProperty_Integer level("Level", "", "", &flag, Int(1), false);
    CTQProperty_String file("File", "", "", &flag, CTQValue("log.txt"), false);
    RecordingHandler h;
    h.Attach(&level);
    h.Attach(&file);
    flag.SetValue(CTQValue(false), nullptr);
    EXPECT_FALSE(level.IsEnabled());
    EXPECT_FALSE(file.IsEnabled());
    EXPECT_THAT(h.events, ElementsAre("enable Level", "enable File"));
    h.events.clear();
    flag.SetValue(CTQValue(CTQValue::vtBool), nullptr);
    EXPECT_FALSE(level.IsEnabled());
    EXPECT_THAT(h.events, IsEmpty());
    // A value of another kind is stored, then refused for the sub-properties.
    EXPECT_THROW(flag.SetValue(Int(1), nullptr), CTQLogicException);
    EXPECT_TRUE(flag.GetValue().GetBool());
    EXPECT_FALSE(level.IsEnabled());
    flag.SetEnablesChildren(false);
    flag.SetValue(CTQValue(true), nullptr);
    EXPECT_FALSE(level.IsEnabled());
    auto* clone = static_cast<CTQProperty_Boolean*>(flag.Clone(static_cast<CTQPropertySet*>(nullptr)));
    EXPECT_TRUE(clone->GetEnablesChildren());
    EXPECT_EQ(clone->GetChildren().GetCount(), 2);
    clone->DeleteTree();
}

TEST(PropertyKinds, ATriggerFiresOncePerCallAndStoresNothing)
{
    CTQProperty_Trigger trigger("Reset", "Reset", "", static_cast<CTQPropertyCategory*>(nullptr), nullptr);
    RecordingHandler h;
    h.Attach(&trigger);
    trigger.SetValue(Int(1), nullptr);
    trigger.SetValue(CTQValue(), nullptr);
    EXPECT_THAT(h.events, ElementsAre("value Reset was empty", "value Reset was empty"));
    EXPECT_TRUE(trigger.GetValue().IsEmpty());
    trigger.SetButtonCaption("Now");
    trigger.SetTransparentColor(0x00FF00FF);
    auto* copy = static_cast<CTQProperty_Trigger*>(trigger.Clone(static_cast<CTQPropertySet*>(nullptr)));
    EXPECT_EQ(copy->GetButtonCaption(), "Now");
    EXPECT_EQ(copy->GetTransparentColor(), 0x00FF00FFu);
    EXPECT_EQ(copy->GetKind(), CTQProperty::pkTrigger);
    copy->DeleteTree();

    StoreFile file;
    auto store = file.Open(true);
    trigger.Save(*store, "K");
    std::list<CTQString> names;
    EXPECT_THROW(store->GetValueNames("K", names), CTQXmlException);
    EXPECT_NO_THROW(trigger.Load(*store, "K"));
}

TEST(PropertyKinds, AClonedFolderIsAFolderInBothForms)
{
    CTQProperty_Integer parent("Parent", "", "", nullptr, Int(0), nullptr);
    CTQProperty_Folder folder("Dir", "", "", nullptr, CTQValue("/tmp"), nullptr);
    folder.SetNewFolderButton(false);
    CTQPropertySet set;
    CTQProperty* inSet = folder.Clone(&set);
    CTQProperty* under = folder.Clone(&parent);
    for (CTQProperty* copy : {inSet, under}) {
        EXPECT_EQ(copy->GetKind(), CTQProperty::pkFolder);
        EXPECT_FALSE(static_cast<CTQProperty_Folder*>(copy)->GetNewFolderButton());
    }
    EXPECT_EQ(under->GetParent(), &parent);
    EXPECT_EQ(set.GetProperty(0), inSet);
    inSet->DeleteTree();
    under->DeleteTree();
    EXPECT_FALSE(parent.HasChildren());
}

TEST(PropertyKinds, ClonesCarryTheKindAttributes)
{
    CTQPropertySet set;
    CTQProperty_String text("S", "", "", nullptr, CTQValue("x"), nullptr);
    text.SetMaxLength(5);
    text.SetMultiline(true);
    text.SetPassword(true);
    text.SetSuggestions({"one"});
    CTQProperty_File file("F", "", "", nullptr, CTQValue("a"), nullptr);
    file.SetDefaultExtension("txt");
    file.SetFilter("Texts|*.txt||");
    file.SetSaveMode(true);
    file.SetOverwritePrompt(false);
    file.SetFileMustExist(false);
    CTQProperty_DateTimeSpan span("T", "", "", nullptr, CTQValue(CTQTimeSpan(10)), nullptr);
    span.SetFormat(2);
    span.SetHourDigits(4);
    span.SetSmallestUnit(1);
    span.SetLargestUnit(6);
    CTQProperty_Real real("R", "", "", nullptr, CTQValue(0.5), nullptr);
    real.SetDomain({CTQDomainT<double>::bdExclusive, 0, CTQDomainT<double>::bdInclusive, 1});

    auto* s = static_cast<CTQProperty_String*>(text.Clone(&set));
    EXPECT_EQ(s->GetMaxLength(), 5);
    EXPECT_TRUE(s->IsMultiline());
    EXPECT_TRUE(s->IsPassword());
    EXPECT_THAT(s->GetSuggestions(), ElementsAre("one"));
    auto* f = static_cast<CTQProperty_File*>(file.Clone(&set));
    EXPECT_EQ(f->GetDefaultExtension(), "txt");
    EXPECT_EQ(f->GetFilter(), "Texts|*.txt||");
    EXPECT_TRUE(f->GetSaveMode());
    EXPECT_FALSE(f->GetOverwritePrompt());
    EXPECT_FALSE(f->GetFileMustExist());
    auto* t = static_cast<CTQProperty_DateTimeSpan*>(span.Clone(&set));
    EXPECT_EQ(t->GetFormat(), 2);
    EXPECT_EQ(t->GetHourDigits(), 4);
    EXPECT_EQ(t->GetSmallestUnit(), 1);
    EXPECT_EQ(t->GetLargestUnit(), 6);
    auto* r = static_cast<CTQProperty_Real*>(real.Clone(&set));
    EXPECT_EQ(r->GetDomain(), real.GetDomain());
    EXPECT_THROW(r->SetValue(CTQValue(0.0), nullptr), CTQLogicException);
    for (int i = set.GetCount(); i-- > 0;)
        set.GetProperty(i)->DeleteTree();
}

// ---- Stored forms ----------------------------------------------------------------------------

// The type and text of a value in the store, as the file holds them.
std::string Stored(CTQXmlSettings& store, const char* key, const char* name)
{
    static const char* const kTypes[] = {"Null", "Integer", "Int64", "Long", "Double", "Boolean",
                                         "String", "Date", "Binary"};
    const int type = store.GetValueType(key, name);
    const std::string text = store.GetValueText(store.FindValue(store.FindKey(key, false), name, type, false)).GetString();
    return std::string(kTypes[type]) + (text.empty() ? "" : " " + text);
}

TEST(PropertyKinds, StoredForms)
{
    StoreFile file;
    auto store = file.Open(true);
    CTQPropertySet set;
    new CTQProperty_Integer("Int", "", "", nullptr, Int(-12), &set);
    new CTQProperty_LongInteger("Long", "", "", nullptr, CTQValue(1LL << 40), &set);
    new CTQProperty_Real("Real", "", "", nullptr, CTQValue(0.1), &set);
    new CTQProperty_Boolean("Bool", "", "", nullptr, CTQValue(true), &set);
    new CTQProperty_String("Text", "", "", nullptr, CTQValue("Hello, <world> & \"all\""), &set);
    new CTQProperty_File("File", "", "", nullptr, CTQValue("/tmp/a b.txt"), &set);
    new CTQProperty_Folder("Folder", "", "", nullptr, CTQValue("/tmp"), &set);
    auto* e = new CTQProperty_Enum("Enum", "", "", nullptr, Int(1), &set);
    e->AddItem("a");
    CTQTimeSpan span;
    span.SetSpan(1, 2, 3, 4, 5, 6, 700);
    new CTQProperty_DateTimeSpan("Span", "", "", nullptr, CTQValue(span), &set);
    new CTQProperty_Accelerator("Key", "", "", nullptr, CTQValue(ACCEL{FVIRTKEY | FCONTROL | FSHIFT, 'S', 0}), &set);
    new CTQProperty_Integer("Nothing", "", "", nullptr, CTQValue(CTQValue::vtInt), &set);
    for (CTQProperty* p : set.GetProperties())
        p->Save(*store, "Forms");
    struct Case {
        const char* name;
        const char* stored;
    };
    const Case cases[] = {
        {"Int", "Integer -12"},
        {"Long", "Int64 1099511627776"},
        {"Real", "Double 0.10000000000000001"},
        {"Bool", "Boolean 1"},
        {"Text", "String Hello, <world> & \"all\""},
        {"File", "String /tmp/a b.txt"},
        {"Folder", "String /tmp"},
        {"Enum", "Integer 1"},
        {"Span", "String 01.02.03.04_005.006.700"},
        {"Key", "String Ctrl+Shift+S"},
        {"Nothing", "Null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Stored(*store, "Forms", c.name), c.stored) << c.name;
    for (int i = set.GetCount(); i-- > 0;)
        set.GetProperty(i)->DeleteTree();
}

TEST(PropertyKinds, APasswordIsStoredScrambledAndReadBack)
{
    StoreFile file;
    CTQProperty_String secret("Password", "", "", nullptr, CTQValue("pa55word"), nullptr);
    secret.SetPassword(true);
    {
        auto store = file.Open(true);
        secret.Save(*store, "Login");
        EXPECT_EQ(store->GetValueType("Login", "Password"), TQXmlBinary);
        store->Close();
    }
    EXPECT_THAT(tqc::testing::ReadAll(file.Path()), Not(HasSubstr("pa55word")));
    secret.SetValue(CTQValue("other"), nullptr);
    secret.Load(*file.Open(), "Login");
    EXPECT_EQ(TextOf(secret.GetValue()), "pa55word");
    // A store without a key refuses to write or read the password.
    CTQXmlSettings keyless;
    keyless.Open(file.Path().c_str());
    EXPECT_THROW(secret.Save(keyless, "Login"), CTQXmlException);
    EXPECT_THROW(secret.Load(keyless, "Login"), CTQXmlException);
}

TEST(PropertyKinds, StoredTextsReadBackIntoTheirKinds)
{
    StoreFile file;
    auto store = file.Open(true);
    store->WriteString("Null", "", "Span");
    store->WriteString("Alt+F4", "", "Key");
    store->WriteString("Ctrl+NoSuchKey", "", "Bad");
    CTQProperty_DateTimeSpan span("Span", "", "", nullptr, CTQValue(CTQTimeSpan(5)), nullptr);
    span.Load(*store, "");
    EXPECT_TRUE(span.GetValue().IsNull());
    CTQProperty_Accelerator key("Key", "", "", nullptr, CTQValue(ACCEL{FVIRTKEY, 'A', 0}), nullptr);
    key.Load(*store, "");
    EXPECT_EQ(TextOf(key.GetValue()), "Alt+F4");
    CTQProperty_Accelerator bad("Bad", "", "", nullptr, CTQValue(ACCEL{FVIRTKEY, 'A', 0}), nullptr);
    EXPECT_THROW(bad.Load(*store, ""), CTQLogicException);
    EXPECT_EQ(TextOf(bad.GetValue()), "A");
}

}  // namespace property_kinds_test
