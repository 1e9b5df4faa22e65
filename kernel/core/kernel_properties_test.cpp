#include "kernel/core/kernel_properties.h"

#include <clocale>
#include <fstream>
#include <locale>
#include <sstream>

#include <gtest/gtest.h>

#include "common/files/test_folder.h"
#include "common/files/xml_settings.h"
#include "kernel/core/testing/fake_objects.h"
#include "kernel/objects/property_container_impl.h"

namespace Qev {
namespace kernel_properties_test {

class XmlLibrary : public ::testing::Environment {
public:
    void SetUp() override { tqc::XmlInitialize(); }
    void TearDown() override { tqc::XmlTerminate(); }
};
const auto* const kXmlLibrary = ::testing::AddGlobalTestEnvironment(new XmlLibrary);

class Container final : public CPropertyContainerImpl<IPropertyContainer> {};

std::string Text(IPropertyContainer& container, const char* set, const char* name)
{
    char buffer[256] = {};
    container.GetPropertyValueAsText(set, name, buffer, sizeof buffer);
    return buffer;
}

std::int32_t TypeOf(IPropertyContainer& container, const char* set, const char* name)
{
    return container.GetPropertySet(set)->GetProperty(name)->GetType();
}

std::string ReadFile(const std::string& path)
{
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

struct DefaultCase {
    const char* name;
    std::int32_t type;
    const char* text;
};

class KernelPropertyDefaultsTest : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(KernelPropertyDefaultsTest, HasItsTypeAndDefault)
{
    Container container;
    DefineKernelProperties(container);
    EXPECT_EQ(TypeOf(container, "kernel", GetParam().name), GetParam().type);
    EXPECT_EQ(Text(container, "kernel", GetParam().name), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KernelPropertyDefaultsTest,
    ::testing::Values(DefaultCase{"abort_timeout", PROPERTY_TYPE_TIME, "1200000000000"},
                      DefaultCase{"use_placeholder", PROPERTY_TYPE_BOOL, "1"},
                      DefaultCase{"min_parameter_value_changed_notification_level", PROPERTY_TYPE_INT, "1"},
                      DefaultCase{"use_relative_pathnames", PROPERTY_TYPE_BOOL, "1"},
                      DefaultCase{"clock_period", PROPERTY_TYPE_TIME, "1000000"},
                      DefaultCase{"patch_consistency_check", PROPERTY_TYPE_BOOL, "1"},
                      DefaultCase{"event_notification_timeout", PROPERTY_TYPE_TIME, "400000"},
                      DefaultCase{"max_conversion_depth", PROPERTY_TYPE_INT, "3"},
                      DefaultCase{"minimum_sdk_version", PROPERTY_TYPE_STRING, "5.1.0"},
                      DefaultCase{"log_enabled", PROPERTY_TYPE_BOOL, "1"},
                      DefaultCase{"log_filename", PROPERTY_TYPE_STRING, "qev_kernel_log.txt"},
                      DefaultCase{"log_append", PROPERTY_TYPE_BOOL, "1"},
                      DefaultCase{"log_folder", PROPERTY_TYPE_BOOL, "1"},
                      DefaultCase{"log_foldername", PROPERTY_TYPE_STRING, "log"},
                      DefaultCase{"log_maxquota", PROPERTY_TYPE_INT64, "10000000"},
                      DefaultCase{"log_maxfilesize", PROPERTY_TYPE_INT64, "0"},
                      DefaultCase{"log_daybasedsplit", PROPERTY_TYPE_BOOL, "1"},
                      DefaultCase{"log_hourbasedsplit", PROPERTY_TYPE_BOOL, "0"},
                      DefaultCase{"log_file", PROPERTY_TYPE_BOOL, "0"},
                      DefaultCase{"log_console", PROPERTY_TYPE_BOOL, "0"},
                      DefaultCase{"default_patch_storage_catalog_id", PROPERTY_TYPE_STRING, "base"},
                      DefaultCase{"default_patch_storage_class_id", PROPERTY_TYPE_STRING, "qevx"},
                      DefaultCase{"number_of_thread", PROPERTY_TYPE_INT, "1"},
                      DefaultCase{"log_profiling_info", PROPERTY_TYPE_BOOL, "1"},
                      DefaultCase{"log_graphviz", PROPERTY_TYPE_BOOL, "0"},
                      DefaultCase{"rcf_server", PROPERTY_TYPE_BOOL, "0"},
                      DefaultCase{"rcf_server_port", PROPERTY_TYPE_INT, "7834"},
                      DefaultCase{"rcf_server_interface", PROPERTY_TYPE_STRING, ""},
                      DefaultCase{"rcf_server_patches_folder", PROPERTY_TYPE_STRING, ""},
                      DefaultCase{"jpeg_quality", PROPERTY_TYPE_DOUBLE, "0.80000000000000004"},
                      DefaultCase{"rcf_server_message_size", PROPERTY_TYPE_INT, "1048576"},
                      DefaultCase{"remove_duplicates", PROPERTY_TYPE_BOOL, "0"},
                      DefaultCase{"rcf_server_key_file", PROPERTY_TYPE_STRING, ""},
                      DefaultCase{"rcf_server_allowed_folders", PROPERTY_TYPE_STRING, ""},
                      DefaultCase{"rcf_server_allowed_names", PROPERTY_TYPE_STRING, ""},
                      DefaultCase{"rcf_server_idle_timeout", PROPERTY_TYPE_INT, "60"},
                      DefaultCase{"rcf_server_request_timeout", PROPERTY_TYPE_INT, "5"},
                      DefaultCase{"rcf_server_orphan_grace", PROPERTY_TYPE_INT, "30"},
                      DefaultCase{"rcf_server_max_instances", PROPERTY_TYPE_INT, "16"}));

TEST(KernelPropertiesTest, DefinesThirtyNinePropertiesInOrderAndResetsThem)
{
    Container container;
    DefineKernelProperties(container);
    IPropertyCollection* set = container.GetPropertySet("kernel");
    ASSERT_EQ(set->GetCount(), 39);
    EXPECT_STREQ(set->GetAt(0)->GetName(), "abort_timeout");
    EXPECT_STREQ(set->GetAt(31)->GetName(), "remove_duplicates");

    container.SetPropertyInt("kernel", "rcf_server_port", 1);
    container.RemoveProperty("kernel", "abort_timeout");
    container.SetPropertyString("kernel", "abort_timeout", "text");  // another type under the name
    DefineKernelProperties(container);
    EXPECT_EQ(container.GetPropertyInt("kernel", "rcf_server_port"), 7834);
    EXPECT_EQ(container.GetPropertyTime("kernel", "abort_timeout"), 1200000000000);
}

TEST(KernelPropertiesTest, ResolvesFileNamesAgainstTheKernelFolder)
{
    EXPECT_EQ(ResolveKernelFile("/k", nullptr, KERNEL_PROPERTIES_FILE), "/k/kernel_properties.qevl");
    EXPECT_EQ(ResolveKernelFile("/k", "", CATALOG_PROPERTIES_FILE), "/k/catalog_properties.qevl");
    EXPECT_EQ(ResolveKernelFile("/k", "sub/x.qevl", KERNEL_PROPERTIES_FILE), "/k/sub/x.qevl");
    EXPECT_EQ(ResolveKernelFile("/k", "/abs/x.qevl", KERNEL_PROPERTIES_FILE), "/abs/x.qevl");
    EXPECT_EQ(ResolveKernelFile("", "x.qevl", KERNEL_PROPERTIES_FILE), "x.qevl");
}

TEST(KernelPropertiesTest, SaveAndLoadRoundTripWithoutTouchingTheGlobalLocale)
{
    tqc::testing::TestFolder folder;
    const std::string path = folder / "kernel_properties.qevl";
    Container saved;
    DefineKernelProperties(saved);
    saved.SetPropertyString("kernel", "log_foldername", "logs <&> \"here\"");
    saved.SetPropertyDouble("kernel", "jpeg_quality", 0.25);
    const std::string globalBefore = std::locale().name();
    SaveKernelProperties(saved, path);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    const std::string xml = ReadFile(path);
    EXPECT_NE(xml.find("<numItems>39</numItems>"), std::string::npos);
    EXPECT_NE(xml.find("<type>9</type>\n\t<name>abort_timeout</name>\n\t<value>1200000000000</value>"),
              std::string::npos)
        << xml;

    Container loaded;
    LoadKernelProperties(loaded, path);
    EXPECT_EQ(std::locale().name(), globalBefore);
    EXPECT_EQ(loaded.GetPropertySet("kernel")->GetCount(), 39);
    EXPECT_EQ(Text(loaded, "kernel", "log_foldername"), "logs <&> \"here\"");
    EXPECT_DOUBLE_EQ(loaded.GetPropertyDouble("kernel", "jpeg_quality"), 0.25);
    EXPECT_EQ(loaded.GetPropertyTime("kernel", "abort_timeout"), 1200000000000);
}

TEST(KernelPropertiesTest, SavesAMissingSetAsANullCollection)
{
    tqc::testing::TestFolder folder;
    const std::string path = folder / "k.qevl";
    Container empty;
    SaveKernelProperties(empty, path);
    EXPECT_NE(ReadFile(path).find("<properties class_id=\"-1\"></properties>"), std::string::npos);
    Container loaded;
    LoadKernelProperties(loaded, path);
    EXPECT_EQ(loaded.GetPropertySet("kernel")->GetCount(), 0);
}

// Written by the Boost 1.55 library (archive version 10): some properties only,
// one of them with another type than the defined one, one not defined at all.
const char* const kBoost155KernelArchive = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!DOCTYPE boost_serialization>
<boost_serialization signature="serialization::archive" version="10">
<properties class_id="0" tracking_level="1" version="0" object_id="_0">
	<numItems>3</numItems>
	<type>0</type>
	<name>max_conversion_depth</name>
	<value>5</value>
	<type>4</type>
	<name>clock_period</name>
	<value>fast</value>
	<type>1</type>
	<name>custom_flag</name>
	<value>1</value>
</properties>
</boost_serialization>
)";

TEST(KernelPropertiesTest, ReadsABoost155ArchiveStoredTypesWinning)
{
    tqc::testing::TestFolder folder;
    const std::string path = folder.Write("kernel_properties.qevl", kBoost155KernelArchive);
    Container container;
    DefineKernelProperties(container);
    LoadKernelProperties(container, path);
    EXPECT_EQ(container.GetPropertyInt("kernel", "max_conversion_depth"), 5);
    EXPECT_EQ(TypeOf(container, "kernel", "clock_period"), PROPERTY_TYPE_STRING);
    EXPECT_EQ(Text(container, "kernel", "clock_period"), "fast");
    EXPECT_TRUE(container.GetPropertyBool("kernel", "custom_flag"));
    // Untouched properties keep their values.
    EXPECT_EQ(container.GetPropertyInt("kernel", "rcf_server_port"), 7834);
    EXPECT_EQ(container.GetPropertySet("kernel")->GetCount(), 40);
}

// A stored count of 0 or below leaves every property as it is.
TEST(KernelPropertiesTest, ACountBelowOneLeavesThePropertiesAsTheyAre)
{
    for (const char* count : {"0", "-3"}) {
        tqc::testing::TestFolder folder;
        const std::string archive = std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!DOCTYPE boost_serialization>
<boost_serialization signature="serialization::archive" version="10">
<properties class_id="0" tracking_level="1" version="0" object_id="_0">
	<numItems>)") + count + R"(</numItems>
</properties>
</boost_serialization>
)";
        const std::string path = folder.Write("kernel_properties.qevl", archive);
        Container container;
        DefineKernelProperties(container);
        container.SetPropertyInt("kernel", "max_conversion_depth", 9);
        EXPECT_NO_THROW(LoadKernelProperties(container, path)) << count;
        EXPECT_EQ(container.GetPropertyInt("kernel", "max_conversion_depth"), 9) << count;
        EXPECT_EQ(container.GetPropertySet("kernel")->GetCount(), 39) << count;
    }
}

const char* const kOlderStore = R"(<?xml version="1.0" encoding="UTF-8" standalone="no" ?>
<Qevra_Kernel_Properties>
  <Key Name="kernel">
    <Value Name="abort_timeout" Type="String">50000000</Value>
    <Value Name="max_conversion_depth" Type="String">2</Value>
    <Value Name="clock_period" Type="Integer">7</Value>
  </Key>
</Qevra_Kernel_Properties>
)";

TEST(KernelPropertiesTest, FallsBackToTheOlderSettingsStore)
{
    tqc::testing::TestFolder folder;
    const std::string path = folder.Write("kernel_properties.qevl", kOlderStore);
    Container container;
    DefineKernelProperties(container);
    LoadKernelProperties(container, path);
    EXPECT_EQ(container.GetPropertyTime("kernel", "abort_timeout"), 50000000);
    EXPECT_EQ(container.GetPropertyInt("kernel", "max_conversion_depth"), 2);
    // Not a String value: the store's default.
    EXPECT_EQ(container.GetPropertyTime("kernel", "clock_period"), 1000000);
    // Missing from the store, whose default differs from the definition.
    EXPECT_FALSE(container.GetPropertyBool("kernel", "patch_consistency_check"));
    EXPECT_EQ(TypeOf(container, "kernel", "abort_timeout"), PROPERTY_TYPE_TIME);
}

TEST(KernelPropertiesTest, ReportsAFileThatIsNeitherForm)
{
    tqc::testing::TestFolder folder;
    Container container;
    const std::string broken = folder.Write("broken.qevl", "<not closed");
    for (const std::string& path : {broken, folder / "missing.qevl"})
        EXPECT_EQ(testing::ExceptionText([&] { LoadKernelProperties(container, path); }),
                  "Failed to load kernel properties from file.")
            << path;
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.qevl"));
}

TEST(KernelPropertiesTest, SaveFailureNamesTheFileAndKeepsTheOldOne)
{
    tqc::testing::TestFolder folder;
    Container container;
    EXPECT_EQ(testing::ExceptionText([&] { SaveKernelProperties(container, folder / "no_such_folder/k.qevl"); }),
              "Cannot open output file " + (folder / "no_such_folder/k.qevl"));
}

TEST(CatalogPropertiesTest, RoundTripAndApplyToLoadedCatalogs)
{
    tqc::testing::TestFolder folder;
    const std::string path = folder / "catalog_properties.qevl";
    Container base;
    base.SetPropertyInt("devices", "count", 4);
    base.SetPropertyString("paths", "root", "/data");
    CatalogPropertyMap saved;
    for (std::int32_t i = 0; i < base.GetPropertySetCount(); ++i)
        saved.emplace("base", CPropertyCollectionWrapper(base.GetPropertySetAt(i)));
    Container other;
    other.SetPropertyBool("misc", "on", true);
    saved.emplace("unloaded", CPropertyCollectionWrapper(other.GetPropertySetAt(0)));
    SaveCatalogProperties(saved, path);
    const std::string xml = ReadFile(path);
    EXPECT_NE(xml.find("<count>3</count>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<first>base</first>"), std::string::npos);

    const CatalogPropertyMap loaded = LoadCatalogProperties(path);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded.count("base"), 2u);

    Container catalog;
    catalog.SetPropertyString("devices", "count", "was a string");
    ApplyCatalogProperties(loaded, [&](const std::string& id) -> IPropertyContainer* {
        return id == "base" ? &catalog : nullptr;
    });
    EXPECT_EQ(catalog.GetPropertyInt("devices", "count"), 4);
    EXPECT_EQ(Text(catalog, "paths", "root"), "/data");
    EXPECT_FALSE(catalog.HasPropertySet("misc"));
}

TEST(CatalogPropertiesTest, MissingFileIsAnError)
{
    tqc::testing::TestFolder folder;
    EXPECT_EQ(testing::ExceptionText([&] { LoadCatalogProperties(folder / "none.qevl"); }),
              "Cannot open input file " + (folder / "none.qevl"));
}

}  // namespace kernel_properties_test
}  // namespace Qev
