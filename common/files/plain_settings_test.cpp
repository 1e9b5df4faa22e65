// The plain lookups of a settings file against the store's own answers on the
// same file: every key path and value name of a table of cases gives the key,
// the string value and the child key names that the store gives.
#include "common/files/plain_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "common/files/xml_settings.h"

namespace plain_settings_test {

using tqc::testing::TestFolder;

constexpr const char* kStore =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Tenquil_Settings>\n"
    "  <Key Name=\"HKEY_CLASSES_ROOT\">\n"
    "    <Key Name=\"CLSID\">\n"
    "      <Key Name=\"{A}\">\n"
    "        <Value Name=\"\" Type=\"String\">default text</Value>\n"
    "        <Key Name=\"ProgID\"><Value Name=\"\" Type=\"String\">Maker.Group.Name.1</Value></Key>\n"
    "        <Key Name=\"Version\"><Value Name=\"\" Type=\"Integer\">3</Value></Key>\n"
    "        <Key Name=\"Implemented Categories\"><Key Name=\"{C}\"/><Key Name=\"{D}\"/></Key>\n"
    "      </Key>\n"
    "      <Key Name=\"{A}\"><Value Name=\"\" Type=\"String\">second key of the name</Value></Key>\n"
    "      <Key Name=\"{b}\"><Value Name=\"Path\" Type=\"String\"></Value></Key>\n"
    "      <Key Name=\"{c}\"><Value Name=\"\" Type=\"Integer\">3</Value>"
    "<Value Name=\"\" Type=\"String\">after a value of another type</Value></Key>\n"
    "    </Key>\n"
    "  </Key>\n"
    "  <Value Name=\"Top\" Type=\"String\">at the root</Value>\n"
    "  <Value Name=\"Top\" Type=\"String\">second value of the name</Value>\n"
    "  <Value Name=\"Mixed\" Type=\"Boolean\">1</Value>\n"
    "</Tenquil_Settings>\n";

struct Lookup {
    const char* path;
    const char* name;
};

// Keys that exist and do not, separators of both kinds, an empty segment,
// names of another case, values of other types and empty values.
const std::vector<Lookup> kLookups = {
    {"", "Top"},
    {"", "Mixed"},
    {"", "Missing"},
    {"HKEY_CLASSES_ROOT\\CLSID\\{A}", ""},
    {"HKEY_CLASSES_ROOT/CLSID/{A}", ""},
    {"HKEY_CLASSES_ROOT\\CLSID\\{A}\\ProgID", ""},
    {"HKEY_CLASSES_ROOT\\CLSID\\{A}\\Version", ""},
    {"HKEY_CLASSES_ROOT\\CLSID\\{A}\\Implemented Categories", ""},
    {"HKEY_CLASSES_ROOT\\CLSID\\{A}\\Implemented Categories\\{C}", ""},
    {"HKEY_CLASSES_ROOT\\CLSID\\{a}", ""},
    {"HKEY_CLASSES_ROOT\\CLSID\\{b}", "Path"},
    {"HKEY_CLASSES_ROOT\\CLSID\\{c}", ""},
    {"HKEY_CLASSES_ROOT\\CLSID\\{b}\\", "Path"},
    {"HKEY_CLASSES_ROOT\\\\CLSID", ""},
    {"HKEY_CLASSES_ROOT\\CLSID", ""},
    {"HKEY_CLASSES_ROOT\\Missing\\{A}", ""},
    {"hkey_classes_root", ""},
};

TEST(PlainSettings, AnswersEveryLookupAsTheStoreDoes)
{
    TestFolder folder;
    const std::string path = folder / "settings.xml";
    std::ofstream(path) << kStore;
    CTQXmlSettings store;
    store.Load(path.c_str());
    const tqc::XmlTree tree = tqc::XmlTree::FromFile(path);
    const tqc::XmlElement* root = tqc::XmlFindElement(tree.Root(), CTQXmlSettings::kDefaultStoreName);
    ASSERT_NE(root, nullptr);

    for (const Lookup& lookup : kLookups) {
        SCOPED_TRACE(std::string("key \"") + lookup.path + "\", value \"" + lookup.name + "\"");
        bool exists = true;
        try {
            store.FindKey(lookup.path, false);
        } catch (const CTQException&) {
            exists = false;
        }
        const tqc::XmlElement* key = tqc::FindSettingsKey(root, lookup.path);
        ASSERT_EQ(key != nullptr, exists);
        EXPECT_EQ(tqc::SettingsStringValue(key, lookup.name),
                  std::string(store.ReadString(lookup.path, lookup.name, "").GetString()));
        if (!exists)
            continue;
        std::list<CTQString> names;
        store.GetSubKeyNames(lookup.path, names);
        std::vector<std::string> expected;
        for (const CTQString& name : names)
            expected.emplace_back(name.GetString());
        EXPECT_EQ(tqc::SettingsSubKeyNames(key), expected);
    }
}

TEST(PlainSettings, NoKeyHasNoValueAndNoChildKeys)
{
    EXPECT_EQ(tqc::FindSettingsKey(nullptr, "A\\B"), nullptr);
    EXPECT_EQ(tqc::SettingsStringValue(nullptr, ""), "");
    EXPECT_TRUE(tqc::SettingsSubKeyNames(nullptr).empty());
}

}  // namespace plain_settings_test
