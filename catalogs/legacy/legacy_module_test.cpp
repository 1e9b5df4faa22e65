// The module QevLegacy in the kernel library: its entry points, identifier
// and bitmaps; the catalog "legacy" built over a private settings store in
// which each test registers the components it needs (each in a process of
// its own): disabled without the previous generation's kernel library,
// enabled with the stand-in, the classes the registry gives, the generic
// datatype, the 25 converters and the init infos.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/legacy/com/legacy_interfaces.h"
#include "catalogs/legacy/legacy_discovery.h"
#include "catalogs/legacy/testing/kernel_checks.h"
#include "catalogs/legacy/testing/registered_components.h"
#include "catalogs/legacy/testing/test_components.h"
#include "common/files/scoped_env.h"
#include "qev/CatalogModuleExports.h"
#include "qev/ICatalog.h"
#include "qev/IClassKinds.h"
#include "qev/IException.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IObjectClass.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/library_paths.h"

namespace Qev::legacy {
namespace {

using namespace Qev::testing;
using legacy::testing::kKeyWithoutValue;
using legacy::testing::RegisteredClass;
using legacy::testing::RegisteredComponents;

constexpr const char* kDisabled = "Catalog Error: catalog is disabled, cannot instantiate objects.\n";

ICatalog* LegacyCatalog()
{
    IObjectClassCollection<ICatalog>* catalogs = dynamic_cast<IKernelCatalogs&>(Services()).GetCatalogs();
    return catalogs->Contains("legacy") ? catalogs->GetByID("legacy") : nullptr;
}

template <class C>
std::vector<std::string> Ids(IObjectClassCollection<C>* classes)
{
    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < classes->GetSize(); ++i)
        ids.push_back(classes->GetAt(i)->GetID());
    return ids;
}

using legacy::testing::Component;
using legacy::testing::Thrown;

// Classes of the registry rules' cases.
constexpr com::CLSID kTwoDots{0x0C4E2A10, 0x7B3D, 0x4E6F, {0x9A, 0x81, 0x2D, 0x5C, 0x7E, 0x9F, 0x1B, 0x34}};
constexpr com::CLSID kNoLibraries{0x1D5F3B21, 0x8C4E, 0x4F70, {0xAB, 0x92, 0x3E, 0x6D, 0x8F, 0xA0, 0x2C, 0x45}};
constexpr com::CLSID kEmptyLibraries{0x2E604C32, 0x9D5F, 0x4081, {0xBC, 0xA3, 0x4F, 0x7E, 0x9A, 0xB1, 0x3D, 0x56}};
constexpr com::CLSID kLowerCompany{0x3F715D43, 0xAE60, 0x4192, {0xCD, 0xB4, 0x5A, 0x8F, 0xAB, 0xC2, 0x4E, 0x67}};

TEST(LegacyModule, ExportsTheOlderEntryPointsIdentifierAndBitmaps)
{
    InOwnProcess(QEV_LEGACY_MODULE, [](void* module) {
        EXPECT_EQ(::dlsym(module, "QevUserDll_GetDllSignature"), nullptr);
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "Legacy Catalog Dll - {EA2D7EA2-07DC-4592-AB64-1D81F056FDD1}");
        EXPECT_STREQ(ModuleExport<QevUserDll_GetSDKVersion_t>(module, "QevUserDll_GetSDKVersion")(), "5.1.0");
        EXPECT_FALSE(ModuleExport<QevUserDll_IsDebugBuild_t>(module, "QevUserDll_IsDebugBuild")());
        ICatalogFactory* factory = ModuleExport<QevUserDll_GetCatalogFactory_t>(module, "QevUserDll_GetCatalogFactory")();
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory->GetCatalogCount(), 1);
        EXPECT_STREQ(factory->GetCatalogID(0), "legacy");
        for (const std::uint32_t bitmap : {106u, 138u})
            EXPECT_EQ(ModuleBitmapFormat(module, bitmap).width, 16) << bitmap;
    });
}

TEST(LegacyModule, WithoutTheLegacyKernelTheCatalogListsItsClassesButCreatesNothing)
{
    InOwnProcess([] {
        RegisteredComponents registry;
        registry.Write({{testing::kScalarClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Scalar.1", "",
                         Component("scalar.dll")},
                        {testing::kThresholdClsid, {com::CATID_LegacyBlocks}, "Sorvel.Imaging.Threshold.1", "Imaging",
                         Component("threshold.dll")}});
        ICatalog* catalog = LegacyCatalog();
        ASSERT_NE(catalog, nullptr);
        EXPECT_FALSE(catalog->IsEnabled());
        EXPECT_STREQ(catalog->GetName(), "Legacy");
        EXPECT_STREQ(catalog->GetDescription(), "Legacy Catalog");
        EXPECT_NE(catalog->GetBitmap(), nullptr);
        EXPECT_EQ(Ids(catalog->GetBlockClasses()), std::vector<std::string>{com::GuidText(testing::kThresholdClsid)});
        EXPECT_EQ(Ids(catalog->GetDatatypeClasses()), (std::vector<std::string>{kScalar, kAny}));
        EXPECT_EQ(catalog->GetDatatypeConverterClasses()->GetSize(), 25);

        IBlockClass* block = catalog->GetBlockClasses()->GetAt(0);
        IDatatypeClass* scalar = catalog->GetDatatypeClasses()->GetByID(kScalar);
        IDatatypeConverterClass* converter = catalog->GetDatatypeConverterClasses()->GetAt(0);
        EXPECT_EQ(Thrown([&] { catalog->CreateBlock(block); }), kDisabled);
        EXPECT_EQ(Thrown([&] { catalog->CreateDatatype(scalar); }), kDisabled);
        EXPECT_EQ(Thrown([&] { catalog->CreateDatatypeInitInfo(scalar); }), kDisabled);
        EXPECT_EQ(Thrown([&] { catalog->CreateDatatypeConverter(converter); }), kDisabled);
        EXPECT_TRUE(catalog->DatatypeHasInitInfo(scalar));
    });
}

TEST(LegacyModule, NothingRegisteredGivesTheFixedClassesAndFiveCompaniesOnly)
{
    InOwnProcess([] {
        RegisteredComponents registry;
        ICatalog* catalog = LegacyCatalog();
        ASSERT_NE(catalog, nullptr);
        EXPECT_EQ(catalog->GetBlockClasses()->GetSize(), 0);
        EXPECT_EQ(Ids(catalog->GetDatatypeClasses()), std::vector<std::string>{kAny});
        EXPECT_EQ(Ids(catalog->GetCompanyClasses()),
                  (std::vector<std::string>{"tenquil", "sorvel", "orvane", "ulr", "sonora"}));
        EXPECT_EQ(catalog->GetAuthorClasses()->GetSize(), 0);
        EXPECT_EQ(catalog->GetLicenceClasses()->GetSize(), 0);

        IDatatypeClass* any = catalog->GetDatatypeClasses()->GetByID(kAny);
        EXPECT_STREQ(any->GetName(), "Legacy \"Any\" datatype.");
        EXPECT_STREQ(any->GetDescription(),
                     "Implements the fatures of the generic datatype (\"Any\") of the Legacy catalog.");
        EXPECT_EQ(any->GetCompany(), nullptr);
        EXPECT_TRUE(catalog->IsGenericDatatype(any));
        EXPECT_FALSE(catalog->IsGenericDatatype(nullptr));
        EXPECT_FALSE(catalog->IsKernelCatalog());
    });
}

TEST(LegacyModule, TheTwentyFiveConvertersWithTheirEndsTextsAndPrecisionDeltas)
{
    InOwnProcess([] {
        RegisteredComponents registry;
        ICatalog* catalog = LegacyCatalog();
        ASSERT_NE(catalog, nullptr);
        IObjectClassCollection<IDatatypeConverterClass>* converters = catalog->GetDatatypeConverterClasses();
        ASSERT_EQ(converters->GetSize(), 25);
        struct Row {
            const char* id;
            const char* source;
            const char* destination;
            std::int32_t delta;
        };
        const std::vector<Row> rows = {
            {"any-to-legacyany", "/", "legacy/{00000000-0000-0000-0000-000000000000}", 2},
            {"legacyany-to-anylegacy", "legacy/{00000000-0000-0000-0000-000000000000}", "legacy/", 2},
            {"legacyscalar_to_double", "legacy/{44AFB1CB-88EF-4AD7-894E-DC44F59F33E2}", "kernel/double", 2},
            {"legacyscalar_to_int", "legacy/{44AFB1CB-88EF-4AD7-894E-DC44F59F33E2}", "kernel/int", 1},
            {"legacystring_to_string", "legacy/{DF357CAF-E8AB-41AF-B775-76F0C0255B1C}", "kernel/string", 2},
            {"legacybang_to_trigger", "legacy/{DFFFF23D-A870-45A6-9FFE-DF921EFCA506}", "kernel/trigger", 2},
            {"legacyaudio-to-audio", "legacy/{1937EAF5-5BD8-4FF9-8850-9F5206257411}", "base/audio_buffer", 2},
            {"audio-to-legacyaudio", "base/audio_buffer", "legacy/{1937EAF5-5BD8-4FF9-8850-9F5206257411}", 2},
            {"legacyscalar-to-bool", "legacy/{44AFB1CB-88EF-4AD7-894E-DC44F59F33E2}", "kernel/bool", 1},
            {"legacyscalar-to-byte", "legacy/{44AFB1CB-88EF-4AD7-894E-DC44F59F33E2}", "kernel/byte", 1},
            {"legacymidibuffer-to-midibuffer", "legacy/{790A994A-F9BB-4C5F-984D-2F82F0156CA1}", "base/midibuffer", 2},
            {"midibuffer-to-legacymidibuffer", "base/midibuffer", "legacy/{790A994A-F9BB-4C5F-984D-2F82F0156CA1}", 2},
            {"legacymidi-to-midi", "legacy/{F865E346-15F1-4DDE-A98F-25E4B0FF3B83}", "base/midi", 2},
            {"midi-to-legacymidi", "base/midi", "legacy/{F865E346-15F1-4DDE-A98F-25E4B0FF3B83}", 2},
            {"image-to-legacyimage", "base/image", "legacy/{3897339F-60B4-11D4-A28A-CF461A886A4A}", 2},
            {"legacyimage-to-image", "legacy/{3897339F-60B4-11D4-A28A-CF461A886A4A}", "base/image", 2},
            {"double-to-legacyscalar", "kernel/double", "legacy/{44AFB1CB-88EF-4AD7-894E-DC44F59F33E2}", 2},
            {"bool-to-legacyscalar", "kernel/bool", "legacy/{44AFB1CB-88EF-4AD7-894E-DC44F59F33E2}", 0},
            {"byte-to-legacyscalar", "kernel/byte", "legacy/{44AFB1CB-88EF-4AD7-894E-DC44F59F33E2}", 0},
            {"trigger-to-legacybang", "kernel/trigger", "legacy/{DFFFF23D-A870-45A6-9FFE-DF921EFCA506}", 0},
            {"int-to-legacyscalar", "kernel/int", "legacy/{44AFB1CB-88EF-4AD7-894E-DC44F59F33E2}", 2},
            {"legacymatrix-to-intmatrix", "legacy/{4A20BCDD-5F3D-432C-A855-8D49B0A9CE59}", "kernel/int-matrix", 2},
            {"intmatrix-to-legacymatrix", "kernel/int-matrix", "legacy/{4A20BCDD-5F3D-432C-A855-8D49B0A9CE59}", 2},
            {"legacymatrix-to-doublematrix", "legacy/{4A20BCDD-5F3D-432C-A855-8D49B0A9CE59}", "kernel/double-matrix", 2},
            {"doublematrix-to-legacymatrix", "kernel/double-matrix", "legacy/{4A20BCDD-5F3D-432C-A855-8D49B0A9CE59}", 2},
        };
        for (std::int32_t i = 0; i < converters->GetSize(); ++i) {
            IDatatypeConverterClass* c = converters->GetAt(i);
            const Row& row = rows[static_cast<std::size_t>(i)];
            EXPECT_STREQ(c->GetID(), row.id) << i;
            EXPECT_EQ(std::string(c->GetSourceCatalogID()) + "/" + c->GetSourceClassID(), row.source) << row.id;
            EXPECT_EQ(std::string(c->GetDestCatalogID()) + "/" + c->GetDestClassID(), row.destination)
                << row.id;
            EXPECT_EQ(c->GetPrecisionDelta(), row.delta) << row.id;
            EXPECT_EQ(c->GetCompany(), nullptr) << row.id;
        }
        EXPECT_STREQ(converters->GetAt(0)->GetName(), "AnythingToLegacyAny");
        EXPECT_STREQ(converters->GetAt(1)->GetDescription(), "Converts a legacy any datatype to any legacy datatypr");
        EXPECT_STREQ(converters->GetAt(3)->GetName(), "LegacyScalarToInt");
        EXPECT_STREQ(converters->GetAt(3)->GetDescription(), "Convertes a legacy Scalar datatype to an Integer");
        EXPECT_STREQ(converters->GetAt(18)->GetName(), "LegacyByteToScalar");
        EXPECT_STREQ(converters->GetAt(24)->GetDescription(), "Converts a Double Matrix to a legacy matrix datatype.");
    });
}

TEST(LegacyModule, RegisteredComponentsBecomeClassesByTheRegistryRules)
{
    InOwnProcess([] {
        RegisteredComponents registry;
        registry.Write({
            {testing::kThresholdClsid, {com::CATID_LegacyBlocks}, "Maker.Group.Threshold.1", "Imaging.Filters;Math",
             Component("threshold.dll")},
            {kTwoDots, {com::CATID_LegacyBlocks}, "Maker.Group.Short", "Math", Component("threshold.dll")},
            {kNoLibraries, {com::CATID_LegacyBlocks}, "Sorvel.Group.NoLibraries.1", std::nullopt,
             Component("threshold.dll")},
            {kEmptyLibraries, {com::CATID_LegacyBlocks}, "Sorvel Labs.Group.EmptyLibraries.1", kKeyWithoutValue,
             Component("threshold.dll")},
            {kLowerCompany, {com::CATID_LegacyDatatypes}, "tenquil.Datatypes.Lower.2", "", Component("string.dll")},
            {testing::kScalarClsid, {com::CATID_LegacyDatatypes}, "Nobody.Datatypes.Scalar.1", "",
             Component("scalar.dll")},
            {testing::kStringClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.String.1", "", std::nullopt},
        });
        ICatalog* catalog = LegacyCatalog();
        ASSERT_NE(catalog, nullptr);
        const std::string threshold = com::GuidText(testing::kThresholdClsid);
        const std::string empty = com::GuidText(kEmptyLibraries);
        EXPECT_EQ(Ids(catalog->GetBlockClasses()), (std::vector<std::string>{threshold, empty}));

        IBlockClass* block = catalog->GetBlockClasses()->GetByID(threshold.c_str());
        EXPECT_STREQ(block->GetName(), "Threshold");
        EXPECT_STREQ(block->GetDescription(), "");
        EXPECT_NE(block->GetBitmap(), nullptr);
        EXPECT_EQ(block->GetCompany(), nullptr) << "Maker maps to no company";
        EXPECT_EQ(Qev::testing::LibraryPaths(catalog->GetLibrary()),
                  (std::map<std::string, std::string>{{threshold, "Deprecated.Imaging.Filters;Deprecated.Math"}}))
            << "a block without libraries is filed nowhere";
        IBlockClass* emptyLibraries = catalog->GetBlockClasses()->GetByID(empty.c_str());
        EXPECT_STREQ(emptyLibraries->GetName(), "EmptyLibraries");
        ASSERT_NE(emptyLibraries->GetCompany(), nullptr);
        EXPECT_STREQ(emptyLibraries->GetCompany()->GetID(), "sorvel");

        const std::string lower = com::GuidText(kLowerCompany);
        EXPECT_EQ(Ids(catalog->GetDatatypeClasses()), (std::vector<std::string>{lower, kScalar, kAny}));
        IDatatypeClass* lowerClass = catalog->GetDatatypeClasses()->GetByID(lower.c_str());
        EXPECT_STREQ(lowerClass->GetName(), "Lower");
        EXPECT_STREQ(lowerClass->GetDescription(), "tenquil.Datatypes.Lower.2");
        ASSERT_NE(lowerClass->GetCompany(), nullptr);
        EXPECT_STREQ(lowerClass->GetCompany()->GetID(), "tenquil");
        IDatatypeClass* scalar = catalog->GetDatatypeClasses()->GetByID(kScalar);
        EXPECT_STREQ(scalar->GetDescription(), "Nobody.Datatypes.Scalar.1");
        EXPECT_EQ(scalar->GetCompany(), nullptr);
        EXPECT_FALSE(catalog->IsGenericDatatype(scalar));
        EXPECT_FALSE(catalog->IsGenericDatatype(lowerClass));
    });
}

TEST(LegacyModule, WithTheStandInKernelTheCatalogIsEnabledAndInitInfosCarryTheDefaultInitData)
{
    InOwnProcess([] {
        RegisteredComponents registry;
        // The binaries folder holds the stand-in; it is in PATH already, and stays there once.
        const std::string folder = QEV_LEGACY_TEST_COMPONENTS;
        const char* path = std::getenv("PATH");
        const tqc::testing::ScopedEnv withFolder("PATH", (std::string(path ? path : "") + ":" + folder).c_str());
        registry.Write({{testing::kScalarClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Scalar.1", "",
                         Component("scalar.dll")},
                        {testing::kStringClsid, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.String.1", "",
                         Component("string.dll")},
                        {testing::kThresholdClsid, {com::CATID_LegacyBlocks}, "Sorvel.Imaging.Threshold.1",
                         "Imaging", Component("threshold.dll")},
                        {kLowerCompany, {com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Lost.1", "",
                         registry.Root() + "/lost.dll"}},
                       folder);
        ICatalog* catalog = LegacyCatalog();
        ASSERT_NE(catalog, nullptr);
        EXPECT_TRUE(catalog->IsEnabled());
        const std::string after = std::getenv("PATH");
        std::size_t count = 0;
        for (std::string::size_type at = after.find(folder); at != std::string::npos; at = after.find(folder, at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << after;

        // The scalar's init info: its default init data (length 4, kind 0).
        IDatatypeInitInfo* info = catalog->CreateDatatypeInitInfo(catalog->GetDatatypeClasses()->GetByID(kScalar));
        ASSERT_NE(info, nullptr);
        SERIALIZATION_BUFFER* serial = info->Serialize();
        ASSERT_NE(serial, nullptr);
        EXPECT_EQ(std::memcmp(serial, testing::kScalarInitData, sizeof testing::kScalarInitData), 0);
        info->FreeSerializeBuffer(serial);
        catalog->DestroyObject(info);

        // The string has none, and neither has "any".
        for (const char* id : {kString, kAny}) {
            IDatatypeInitInfo* none = catalog->CreateDatatypeInitInfo(catalog->GetDatatypeClasses()->GetByID(id));
            ASSERT_NE(none, nullptr) << id;
            EXPECT_EQ(none->Serialize(), nullptr) << id;
            catalog->DestroyObject(none);
        }
        // A scalar value made by the kernel's catalog, its component made on the COM thread.
        IDatatypeClass* scalarClass = catalog->GetDatatypeClasses()->GetByID(kScalar);
        IDatatype* value = catalog->CreateDatatype(scalarClass);
        ASSERT_NE(value, nullptr);
        IDatatypeInitInfo* scalarInfo = catalog->CreateDatatypeInitInfo(scalarClass);
        value->Init(scalarInfo);
        ASSERT_TRUE(value->UnserializeFromText("42"));
        char* text = value->SerializeAsText();
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "42");
        value->FreeSerializeText(text);
        catalog->DestroyObject(value);
        catalog->DestroyObject(scalarInfo);

        // A class whose component is not registered: made, and its Init fails with 370.
        IDatatypeClass* lost = catalog->GetDatatypeClasses()->GetByID(com::GuidText(kLowerCompany).c_str());
        IDatatype* unmade = catalog->CreateDatatype(lost);
        ASSERT_NE(unmade, nullptr);
        EXPECT_EQ(Thrown([&] { unmade->Init(nullptr); }), "Legacy datatype initialization failed.");
        catalog->DestroyObject(unmade);

        // The block of a registered component is made.
        IBlock* block = catalog->CreateBlock(catalog->GetBlockClasses()->GetAt(0));
        ASSERT_NE(block, nullptr);
        catalog->DestroyObject(block);
    });
}

TEST(LegacyModule, TheStandInIsFoundBesideTheModuleInALegacyFolderToo)
{
    InOwnProcess([] {
        RegisteredComponents registry;
        const std::string folder = registry.Folder("binaries");
        std::filesystem::create_directories(folder + "/Legacy");
        std::filesystem::copy_file(Component("QevKernel.so"), folder + "/Legacy/QevKernel.so");
        registry.Write({}, folder);
        ICatalog* catalog = LegacyCatalog();
        ASSERT_NE(catalog, nullptr);
        EXPECT_TRUE(catalog->IsEnabled());
    });
}

}  // namespace
}  // namespace Qev::legacy
