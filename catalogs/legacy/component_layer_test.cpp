// The component layer over a private settings store: the class keys as the
// discovery reads them, the categories, creating the test components from
// their libraries (".dll" names included) and the failures of creation; the
// init info's block and serial form; and the rules that turn registry texts
// into class names, libraries and companies.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/legacy/com/component_registry.h"
#include "catalogs/legacy/com/legacy_interfaces.h"
#include "catalogs/legacy/datatype/legacy_init_info.h"
#include "catalogs/legacy/legacy_discovery.h"
#include "catalogs/legacy/testing/fake_clock_services.h"
#include "catalogs/legacy/testing/registered_components.h"
#include "catalogs/legacy/testing/test_components.h"
#include "common/files/scoped_env.h"
#include "common/files/settings_locations.h"
#include "common/files/xml_part.h"

namespace Qev::legacy {
namespace {

using testing::kKeyWithoutValue;
using testing::RegisteredComponents;

std::string Component(const std::string& name) { return std::string(QEV_LEGACY_TEST_COMPONENTS) + "/" + name; }

// {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}
constexpr com::CLSID kOther{0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
constexpr com::CLSID kFolder{0x0A1B2C3E, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
constexpr com::CLSID kUnregistered{0x0A1B2C3F, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};

TEST(LegacyComponentLayer, GuidsAreWrittenBracedInUpperCaseAndReadInEitherCase)
{
    EXPECT_EQ(com::GuidText(testing::kScalarClsid), "{44AFB1CB-88EF-4AD7-894E-DC44F59F33E2}");
    EXPECT_EQ(com::GuidText(com::kNullGuid), kAny);
    com::CLSID read{};
    ASSERT_TRUE(com::GuidFromText("{44afb1cb-88ef-4ad7-894e-dc44f59f33e2}", read));
    EXPECT_TRUE(com::SameGuid(read, testing::kScalarClsid));
    for (const char* bad : {"", "44AFB1CB-88EF-4AD7-894E-DC44F59F33E2", "{44AFB1CB-88EF-4AD7-894E-DC44F59F33E2}x",
                            "{not a guid}"})
        EXPECT_FALSE(com::GuidFromText(bad, read)) << bad;
}

TEST(LegacyComponentLayer, SubkeysReadAsTheirDefaultValuesMissingOnesAsNone)
{
    RegisteredComponents registry;
    registry.Write({{kOther, {com::CATID_LegacyBlocks}, "Maker.Group.Name.1", kKeyWithoutValue, std::nullopt}});
    const com::ComponentRegistry read;
    EXPECT_EQ(read.ClsidSubkeyValue(kOther, "ProgID"), "Maker.Group.Name.1");
    EXPECT_EQ(read.ClsidSubkeyValue(kOther, "Version"), "1.0");
    EXPECT_EQ(read.ClsidSubkeyValue(kOther, "QevLibraries"), "") << "a key without a value reads as empty text";
    EXPECT_EQ(read.ClsidSubkeyValue(kOther, "InprocServer32"), std::nullopt);
    EXPECT_EQ(read.ClsidSubkeyValue(testing::kScalarClsid, "ProgID"), std::nullopt);
}

TEST(LegacyComponentLayer, ClassesOfACategoryAreTheClassesThatImplementIt)
{
    RegisteredComponents registry;
    registry.Write({{kOther, {com::CATID_LegacyBlocks}, "A.B.C.1", "", ""},
                    {testing::kScalarClsid, {com::CATID_LegacyDatatypes}, "A.B.C.1", "", ""},
                    {testing::kStringClsid, {com::CATID_LegacyDatatypes, com::CATID_LegacyBlocks}, "A.B.C.1", "", ""}});
    const com::ComponentRegistry read;
    const auto texts = [](const std::vector<com::CLSID>& classes) {
        std::vector<std::string> t;
        for (const com::CLSID& c : classes)
            t.push_back(com::GuidText(c));
        return t;
    };
    EXPECT_EQ(texts(read.ClassesOfCategory(com::CATID_LegacyBlocks)),
              (std::vector<std::string>{com::GuidText(kOther), kString}));
    EXPECT_EQ(texts(read.ClassesOfCategory(com::CATID_LegacyDatatypes)), (std::vector<std::string>{kScalar, kString}));
}

// The store of the classes as the settings store writes it, with the line
// ends of this system or of another one.
std::string StoreText(const char* lineEnd)
{
    const std::string clsid = com::GuidText(kOther);
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<Tenquil_Settings>\n"
        "  <Key Name=\"HKEY_CLASSES_ROOT\">\n    <Key Name=\"CLSID\">\n      <Key Name=\"" + clsid + "\">\n"
        "        <Key Name=\"ProgID\"><Value Name=\"\" Type=\"String\">Maker.Group.Name.1</Value></Key>\n"
        "        <Key Name=\"Implemented Categories\"><Key Name=\"" + com::GuidText(com::CATID_LegacyBlocks) +
        "\"/></Key>\n      </Key>\n    </Key>\n  </Key>\n</Tenquil_Settings>\n";
    std::string ends;
    for (char c : text)
        ends += c == '\n' ? std::string(lineEnd) : std::string(1, c);
    return ends;
}

struct StoreReading {
    const char* lineEnd;
    bool loadsXmlPart;  // the plain reader declines the store
};

class LegacyRegistryReading : public ::testing::TestWithParam<StoreReading> {};

// Read in a process of its own, which has not loaded the XML part before.
TEST_P(LegacyRegistryReading, ReadsThePlainStoreWithoutTheXmlPart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RegisteredComponents registry;
    const std::string file = tqc::GetUserSettingsPath();
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << StoreText(GetParam().lineEnd);
    const bool loads = GetParam().loadsXmlPart;
    EXPECT_EXIT(
        {
            const com::ComponentRegistry read;
            const bool found = read.ClsidSubkeyValue(kOther, "ProgID") == "Maker.Group.Name.1" &&
                               read.ClassesOfCategory(com::CATID_LegacyBlocks).size() == 1;
            std::fprintf(stderr, "found %d, XML part %d\n", found ? 1 : 0, tqc::IsXmlPartLoaded() ? 1 : 0);
            tqc::testing::ExitAtOnce(found && tqc::IsXmlPartLoaded() == loads ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(LineEnds, LegacyRegistryReading,
                         ::testing::Values(StoreReading{"\n", false}, StoreReading{"\r\n", true}));

TEST(LegacyComponentLayer, NoStoreRegistersNothing)
{
    RegisteredComponents registry;
    const com::ComponentRegistry read;
    EXPECT_TRUE(read.ClassesOfCategory(com::CATID_LegacyBlocks).empty());
    EXPECT_EQ(read.KeyDefaultValue(com::kBinariesKey), std::nullopt);
}

TEST(LegacyComponentLayer, CreatesARegisteredComponentFromItsLibrary)
{
    RegisteredComponents registry;
    // Stored as the previous generation's installers wrote it: a ".dll" name with "\".
    std::string library = Component("scalar.dll");
    std::replace(library.begin(), library.end(), '/', '\\');
    registry.Write({{testing::kScalarClsid, {com::CATID_LegacyDatatypes}, "A.B.C.1", "", library}});
    com::com_ptr<com::ILegacyCOMDatatype> scalar;
    ASSERT_EQ(com::CoCreateInstance(testing::kScalarClsid, nullptr, com::CLSCTX_INPROC_SERVER,
                                    com::IID_ILegacyCOMDatatype, scalar.out()),
              S_OK);
    ASSERT_TRUE(scalar);
    const void* initData = nullptr;
    std::int32_t size = 0;
    ASSERT_EQ(scalar->GetDefaultInitData(&initData), S_OK);
    ASSERT_EQ(scalar->GetInitDataSize(&size), S_OK);
    ASSERT_EQ(size, 8);
    EXPECT_EQ(std::memcmp(initData, testing::kScalarInitData, 8), 0);
    com::CLSID clsid{};
    ASSERT_EQ(scalar->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(com::SameGuid(clsid, testing::kScalarClsid));

    // The component answers for nothing else.
    com::com_ptr<com::ILegacyCOMBlock> block;
    EXPECT_EQ(scalar->QueryInterface(com::IID_ILegacyCOMBlock, block.out()), E_NOINTERFACE);
    EXPECT_FALSE(block);
}

TEST(LegacyComponentLayer, CreationFailuresHaveTheirResults)
{
    RegisteredComponents registry;
    const std::string fifo = registry.Root() + "/fifo.so";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    registry.Write({{testing::kScalarClsid, {}, "A.B.C.1", "", registry.Root() + "/missing.dll"},
                    {kOther, {}, "A.B.C.1", "", fifo},
                    {kFolder, {}, "A.B.C.1", "", registry.Folder("folder.so")},
                    {testing::kStringClsid, {}, "A.B.C.1", "", Component("QevKernel.so")},
                    {testing::kThresholdClsid, {}, "A.B.C.1", "", Component("scalar.so")}});
    struct Case {
        com::CLSID clsid;
        com::IID iid;
        HRESULT expected;
        const char* what;
    };
    for (const Case& c : {Case{kUnregistered, com::IID_ILegacyCOMDatatype, com::REGDB_E_CLASSNOTREG, "not registered"},
                          Case{kOther, com::IID_ILegacyCOMDatatype, com::CO_E_DLLNOTFOUND, "a FIFO, not waited for"},
                          Case{kFolder, com::IID_ILegacyCOMDatatype, com::CO_E_DLLNOTFOUND, "a folder"},
                          Case{testing::kScalarClsid, com::IID_ILegacyCOMDatatype, com::CO_E_DLLNOTFOUND, "no library"},
                          Case{testing::kStringClsid, com::IID_ILegacyCOMDatatype, com::CO_E_ERRORINDLL,
                               "library without DllGetClassObject"},
                          Case{testing::kThresholdClsid, com::IID_ILegacyCOMBlock, com::CLASS_E_CLASSNOTAVAILABLE,
                               "library of another class"}}) {
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(com::CoCreateInstance(c.clsid, nullptr, com::CLSCTX_INPROC_SERVER, c.iid, &object), c.expected)
            << c.what;
        EXPECT_EQ(object, nullptr) << c.what;
    }
}

TEST(LegacyComponentLayer, TheBinariesFolderKeyIsRead)
{
    RegisteredComponents registry;
    registry.Write({}, std::string("/opt/previous/bin"));
    EXPECT_EQ(com::ComponentRegistry().KeyDefaultValue(com::kBinariesKey), "/opt/previous/bin");
}

TEST(LegacyComponentLayer, SimulationAddsTheStoreOfTheSimulatedFolder)
{
    RegisteredComponents registry;
    EXPECT_FALSE(com::IsSimulated());
    const tqc::testing::ScopedEnv simulated(com::kSimulatedEnvironment, "1");
    EXPECT_TRUE(com::IsSimulated());
    // The test program is the module here: the simulated folder is beside it.
    EXPECT_EQ(com::SimulatedFolder(), std::string(QEV_LEGACY_TEST_PROGRAM_FOLDER) + "/LegacySimulated");
}

// ---- Init info ---------------------------------------------------------------------

TEST(LegacyInitInfo, SerialFormIsTheInitDataBlockAlone)
{
    testing::ClockServices services;
    OBJECT_CREATIONCTX context{};
    context.instanceID = 1;
    context.kernelServices = &services;
    CLegacyDatatypeInitInfoImpl info(&context);
    EXPECT_EQ(info.GetInitData(), nullptr);
    EXPECT_EQ(info.GetInitDataSize(), 0);
    EXPECT_EQ(info.Serialize(), nullptr);
    EXPECT_TRUE(com::IsNullGuid(info.GetCLSID()));

    const std::uint32_t block[3] = {8, 0x11223344u, 0x55667788u};
    info.SetInitData(block, sizeof block);
    ASSERT_EQ(info.GetInitDataSize(), 12);
    EXPECT_EQ(std::memcmp(info.GetInitData(), block, sizeof block), 0);
    SERIALIZATION_BUFFER* serial = info.Serialize();
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(std::memcmp(serial, block, sizeof block), 0);

    CLegacyDatatypeInitInfoImpl copy(&context);
    EXPECT_TRUE(copy.Unserialize(serial));
    EXPECT_EQ(copy.GetInitDataSize(), 12);
    EXPECT_EQ(std::memcmp(copy.GetInitData(), block, sizeof block), 0);
    info.FreeSerializeBuffer(serial);

    info.SetInitData(block, 0);
    EXPECT_EQ(info.GetInitData(), nullptr);
    info.SetInitData(nullptr, 12);
    EXPECT_EQ(info.GetInitDataSize(), 0);
}

// ---- Names, libraries and companies ------------------------------------------------

TEST(LegacyDiscoveryRules, CompanyTextsMapToTheFiveCompaniesWholeAndCaseBlind)
{
    struct Case {
        const char* text;
        const char* company;
    };
    for (const Case& c : {Case{"Tenquil", "tenquil"}, Case{"tenquil", "tenquil"}, Case{"TENQUIL SRL", "tenquil"},
                          Case{"Tenqil", "tenquil"}, Case{"Sorvel", "sorvel"}, Case{"sorvel labs", "sorvel"},
                          Case{"DIMS-ULR", "sorvel"}, Case{"Sorvel La", "sorvel"}, Case{"Orvane", "orvane"},
                          Case{"orvane instruments", "orvane"}, Case{"ULR", "ulr"},
                          Case{"Sonora_Consortium", "sonora"}, Case{"Sonora Consortium", ""}, Case{"Tenquil2", ""},
                          Case{"Maker", ""}, Case{"", ""}})
        EXPECT_EQ(MapLegacyCompany(c.text), c.company) << c.text;
}

TEST(LegacyDiscoveryRules, EveryLibraryOfABlockGoesUnderDeprecated)
{
    EXPECT_EQ(DeprecatedLibraries("Imaging.Filters;Math"), "Deprecated.Imaging.Filters;Deprecated.Math");
    EXPECT_EQ(DeprecatedLibraries("Math"), "Deprecated.Math");
    EXPECT_EQ(DeprecatedLibraries(""), "");
}

}  // namespace
}  // namespace Qev::legacy
