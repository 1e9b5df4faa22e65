// A tree of every property kind saved to a settings file, loaded into a tree
// of other values, and saved again: the values come back, and the two files
// hold the same keys and values.
#include "hosts/controls/model/property_store.h"

#include <clocale>
#include <cstring>
#include <initializer_list>
#include <functional>
#include <list>
#include <map>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/base/exceptions.h"
#include "common/files/xml_settings.h"
#include "hosts/controls/model/compound_properties.h"
#include "hosts/controls/model/property_kinds.h"
#include "hosts/controls/model/property_test_support.h"

namespace property_store_test {

using ::testing::HasSubstr;
using ::testing::Not;
using tqc::testing::Int;
using tqc::testing::StoreFile;

CTQPropertyCategory* const kNoCategory = nullptr;
constexpr const char* kKey = "Editor\\Options";

// One property of every kind, some nested; `filled` picks the values to save,
// else the values a fresh editor starts with.
CTQPropertySet* MakeTree(bool filled)
{
    auto* set = new CTQPropertySet;
    const auto pick = [filled](const CTQValue& saved, const CTQValue& fresh) { return filled ? saved : fresh; };

    auto* number = new CTQProperty_Integer("Number", "", "", kNoCategory, pick(Int(-7), Int(0)), set);
    new CTQProperty_Boolean("Enabled", "", "", number, pick(CTQValue(false), CTQValue(true)), false);
    new CTQProperty_Integer("Unset", "", "", number, pick(CTQValue(CTQValue::vtInt), Int(3)), false);
    new CTQProperty_Color("Tint", "", "", number, pick(CTQValue(COLORREF{0x00C08040}), CTQValue(COLORREF{0})), false);
    new CTQProperty_LongInteger("Big", "", "", kNoCategory, pick(CTQValue(-(1LL << 50)), CTQValue(0LL)), set);
    new CTQProperty_Real("Gain", "", "", kNoCategory, pick(CTQValue(0.1), CTQValue(1.0)), set);
    new CTQProperty_Boolean("Flag", "", "", kNoCategory, pick(CTQValue(true), CTQValue(false)), set);
    new CTQProperty_String("Title", "", "", kNoCategory, pick(CTQValue("Città <&> \"è\""), CTQValue("")), set);
    auto* secret = new CTQProperty_String("Secret", "", "", kNoCategory, pick(CTQValue("s3cr3t"), CTQValue("")), set);
    secret->SetPassword(true);
    new CTQProperty_File("Log", "", "", kNoCategory, pick(CTQValue("/var/log/qev.txt"), CTQValue("")), set);
    new CTQProperty_Folder("Patches", "", "", kNoCategory, pick(CTQValue("/home/me/patches"), CTQValue("")), set);
    auto* mode = new CTQProperty_Enum("Mode", "", "", kNoCategory, pick(Int(2), Int(0)), set);
    for (const char* entry : {"off", "on", "auto"})
        mode->AddItem(entry);
    auto* go = new CTQProperty_Trigger("Reset", "", "", kNoCategory, set);
    new CTQProperty_Integer("Hidden", "", "", go, Int(5), false);
    CTQTimeSpan span;
    span.SetSpan(0, 1, 30, 0, 250, 0, 0);
    new CTQProperty_DateTimeSpan("Period", "", "", kNoCategory, pick(CTQValue(span), CTQValue(CTQTimeSpan(0))), set);
    new CTQProperty_Accelerator("Key", "", "", kNoCategory,
                                pick(CTQValue(ACCEL{FVIRTKEY | FCONTROL, 'R', 0}), CTQValue(ACCEL{FVIRTKEY, 'A', 0})),
                                set);
    LOGFONTA font{};
    std::strcpy(font.lfFaceName, filled ? "DejaVu Sans" : "Arial");
    font.lfHeight = filled ? -16 : -11;
    font.lfWeight = filled ? 700 : 400;
    font.lfItalic = filled ? 1 : 0;
    new CTQProperty_Font("Font", "", "", kNoCategory, CTQValue(&font), set);
    new CTQProperty_PointReal("Origin", "", "", kNoCategory,
                              pick(CTQValue(CTQPointReal{1.0 / 3.0, -2.5}), CTQValue(CTQPointReal{0, 0})), set);
    new CTQProperty_SizeReal("Extent", "", "", kNoCategory,
                             pick(CTQValue(CTQSizeReal{640, 1e-3}), CTQValue(CTQSizeReal{1, 1})), set);
    const double reals[] = {0.5, -1.25, 1e100, 2.0 / 3.0, 0, 7};
    new CTQProperty_MatrixReal("Weights", "", "", kNoCategory,
                               pick(CTQValue(CTQMatrix(2, 3, reals)), CTQValue(CTQMatrix(1, 1))), set);
    const int ints[] = {1, 2, 3, 4};
    new CTQProperty_MatrixInt("Map", "", "", kNoCategory,
                              pick(CTQValue(CTQMatrixT<int>(4, 1, ints)), CTQValue(CTQMatrixT<int>(1, 1))), set);
    auto* box = new CTQProperty_Composite("Box", "", "", kNoCategory, set);
    box->AddInteger("X", "X", "");
    box->AddReal("Size", "Size", "");
    box->AddBoolean("Solid", "Solid", "");
    box->SetValue(CTQValue(filled ? "4; 2.5; 1" : "0; 1; 0"), nullptr);
    return set;
}

void ForEachProperty(const CTQPropertySet& set, const std::function<void(const CTQProperty&)>& visit)
{
    for (const CTQProperty* p : set.GetProperties()) {
        visit(*p);
        ForEachProperty(p->GetChildren(), visit);
    }
}

// Every value of the store as "key|name" -> "type: text", keys walked from the root.
void Flatten(CTQXmlSettings& store, const std::string& key, std::map<std::string, std::string>& values)
{
    std::list<CTQString> names;
    store.GetValueNames(key.c_str(), names);
    for (const CTQString& name : names) {
        const int type = store.GetValueType(key.c_str(), name);
        const CTQString text = store.GetValueText(store.FindValue(store.FindKey(key.c_str(), false), name, type, false));
        values[key + "|" + name.GetString()] = std::to_string(type) + ": " + text.GetString();
    }
    store.GetSubKeyNames(key.c_str(), names);
    for (const CTQString& sub : names)
        Flatten(store, key.empty() ? sub.GetString() : key + "/" + sub.GetString(), values);
}

std::map<std::string, std::string> FlattenFile(const std::string& path)
{
    CTQXmlSettings store;
    store.Load(path.c_str());
    std::map<std::string, std::string> values;
    Flatten(store, "", values);
    return values;
}

void SaveTree(const CTQPropertySet& set, const StoreFile& file)
{
    auto store = file.Open(true);
    for (const CTQProperty* p : set.GetProperties())
        p->Save(*store, kKey);
    store->Close();
}

TEST(PropertyStore, ATreeOfEveryKindMakesTheRoundTripThroughAFile)
{
    StoreFile first("first.xml");
    StoreFile second("second.xml");
    CTQPropertySet* saved = MakeTree(true);
    SaveTree(*saved, first);

    CTQPropertySet* loaded = MakeTree(false);
    {
        auto store = first.Open();
        for (CTQProperty* p : loaded->GetProperties())
            p->Load(*store, kKey);
    }
    std::vector<const CTQProperty*> savedProperties;
    ForEachProperty(*saved, [&](const CTQProperty& p) { savedProperties.push_back(&p); });
    std::size_t index = 0;
    ForEachProperty(*loaded, [&](const CTQProperty& p) {
        ASSERT_LT(index, savedProperties.size());
        const CTQProperty& original = *savedProperties[index++];
        ASSERT_EQ(p.GetName(), original.GetName());
        if (p.GetValue().IsEmpty())
            EXPECT_TRUE(original.GetValue().IsEmpty());
        else
            EXPECT_TRUE(p.GetValue() == original.GetValue()) << p.GetName().GetString();
    });
    EXPECT_EQ(index, savedProperties.size());
    // The trigger's sub-property is not stored: it keeps its value.
    EXPECT_EQ(loaded->GetProperty("Reset")->GetChild("Hidden")->GetValue().GetInt(), 5);

    SaveTree(*loaded, second);
    const auto before = FlattenFile(first.Path());
    const auto after = FlattenFile(second.Path());
    EXPECT_EQ(before, after);
    // Every stored property, parts and triggers left out, and nothing else.
    EXPECT_EQ(before.size(), 20u);
    EXPECT_EQ(before.at("Editor/Options|Gain"), "4: 0.10000000000000001");
    EXPECT_EQ(before.at("Editor/Options/Number|Unset"), "0: ");
    EXPECT_EQ(before.at("Editor/Options/Number|Tint"), "6: 64; 128; 192");
    EXPECT_EQ(before.at("Editor/Options|Font"), "6: DejaVu Sans; 12; Bold; Italic; ");
    EXPECT_EQ(before.at("Editor/Options|Box"), "6: 4; 2.5; 1");
    EXPECT_EQ(before.at("Editor/Options|Secret").substr(0, 3), "8: ");
    EXPECT_THAT(tqc::testing::ReadAll(first.Path()), Not(HasSubstr("s3cr3t")));

    saved->DeleteWithProperties();
    loaded->DeleteWithProperties();
}

TEST(PropertyStore, StoredNumbersIgnoreTheProgramLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "it_IT.UTF-8") == nullptr)
        GTEST_SKIP() << "it_IT.UTF-8 is not installed";
    StoreFile file;
    auto store = file.Open(true);
    CTQProperty_Real gain("Gain", "", "", kNoCategory, CTQValue(2.5), nullptr);
    CTQProperty_PointReal origin("Origin", "", "", kNoCategory, CTQValue(CTQPointReal{0.5, -1.25}), nullptr);
    const double elements[] = {0.75, 1.5};
    CTQProperty_MatrixReal weights("Weights", "", "", kNoCategory, CTQValue(CTQMatrix(1, 2, elements)), nullptr);
    CTQProperty_Composite box("Box", "", "", kNoCategory, nullptr);
    box.AddReal("Size", "", "");
    box.SetValue(CTQValue("0.125"), nullptr);
    for (const CTQProperty* p : std::initializer_list<const CTQProperty*>{&gain, &origin, &weights, &box})
        p->Save(*store, "K");
    EXPECT_EQ(store->ReadString("K", "Origin"), "0.5; -1.25");
    EXPECT_EQ(store->ReadString("K", "Weights"), "0.75 1.5");
    EXPECT_EQ(box.GetChild("Size")->GetValue().GetDouble(), 0.125);
    const CTQValue originBefore = origin.GetValue();
    origin.SetValue(CTQValue(CTQPointReal{0, 0}), nullptr);
    gain.SetValue(CTQValue(0.0), nullptr);
    origin.Load(*store, "K");
    gain.Load(*store, "K");
    EXPECT_EQ(origin.GetValue(), originBefore);
    EXPECT_EQ(gain.GetValue().GetDouble(), 2.5);
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(PropertyStore, StoresGetTheEditorsKey)
{
    EXPECT_EQ(tqc::GetPropertyStoreKey(), tqc::kDefaultPropertyStoreKey);
    StoreFile file;
    {
        auto store = file.Open(true);
        store->WriteScrambledString("hidden", "", "Text");
        store->Close();
    }
    tqc::SetPropertyStoreKey("another key");
    EXPECT_EQ(tqc::GetPropertyStoreKey(), "another key");
    EXPECT_NE(file.Open()->ReadScrambledString("", "Text"), "hidden");
    tqc::SetPropertyStoreKey(nullptr);
    EXPECT_EQ(file.Open()->ReadScrambledString("", "Text"), "hidden");
}

}  // namespace property_store_test
