// The module QevLeap as the kernel reads it: in processes that load it alone,
// its exports and its English signature (the catalog record, the company,
// licence and author, the datatypes of its class table with their texts),
// a start that maps no library of a hand-tracking vendor; in the kernel
// library, its catalog listing those records, and hands, pointables and
// gestures made by the kernel by (catalog, class), copied and kept in
// labelled sets as the catalog's blocks keep them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/leap/datatypes/leap_interfaces.h"
#include "catalogs/leap/leap_class_table.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/patch/counted.h"
#include "qev/CatalogModuleExports.h"
#include "qev/ICatalog.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IInitInfos.h"
#include "qev/ILabelledSet.h"
#include "sdk/class_bitmaps.h"
#include "sdk/testing/catalog_kernel.h"

namespace leap_module_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kDescription = "A catalog of blocks and datatypes used to interact with Leap Motion devices ";

// The classes whose code the module holds, in the order it registers them.
const std::vector<std::string> kDatatypes = {"Gesture", "Hand", "Pointable"};
const std::vector<std::string> kBlocks = {"LeapExtractor", "ExtractorFromGestureLabelledSet", "ExtractorFromHandLabelledSet",
                                          "ExtractorfromPointableLabelledSet", "GenericLabelledSetFilter",
                                          "HandFeatures",                      "PointableFeatures",
                                          "GestureFeatures",                   "HandsDataManager",
                                          "NewAlphaFilter",                    "VectorExtractor"};

template <class Collection>
std::vector<std::string> IDs(Collection* collection)
{
    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < collection->GetCount(); ++i)
        ids.emplace_back(collection->GetAt(i)->GetID());
    return ids;
}

TEST(LeapModule, ItsExportsNameTheModuleInEnglishAlone)
{
    InOwnProcess(QEV_LEAP_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "LEAPMOTIONCATALOG_{7DEF5D76-48A8-490B-BF0A-32E22A44FEEF}");
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
        EXPECT_EQ(ModuleExport<void* (*)()>(module, "QevUserDll_GetCatalogFactory"), nullptr);
        // Nothing of a vendor's hand-tracking library comes with the module.
        const std::string mapped = MappedFiles();
        EXPECT_EQ(mapped.find("libLeap"), std::string::npos);
        EXPECT_EQ(mapped.find("QevLeap_impl"), std::string::npos);
    });
}

class LeapLanguage : public ::testing::TestWithParam<CatalogRecordCase> {};

TEST_P(LeapLanguage, GivesTheEnglishRecordsOfItsClasses)
{
    const CatalogRecordCase c = GetParam();
    InOwnProcess(QEV_LEAP_MODULE, [c](void* module) {
        ExpectCatalogRecord(module, "leap_catalog", 101, c);
        IDllSignature* signature = ModuleSignature(module, c.language);
        ASSERT_NE(signature, nullptr);
        auto* datatypes = signature->GetDatatypeClassInfos();
        ASSERT_EQ(IDs(datatypes), kDatatypes);
        for (std::int32_t i = 0; i < datatypes->GetCount(); ++i) {
            IDatatypeClassInfo* info = datatypes->GetAt(i);
            SCOPED_TRACE(info->GetID());
            EXPECT_STREQ(info->GetName(), info->GetID());
            EXPECT_TRUE(info->HasInitInfo());
            EXPECT_STREQ(info->GetCompany(), "Leap Motion Catalog_company");
            EXPECT_STREQ(info->GetLicence(), "Leap Motion Catalog_license");
            EXPECT_EQ(AuthorsOf(*info), std::vector<std::string>{"Leap Motion Catalog_author"});
            // No picture of its own in the registration: one drawn for it.
            EXPECT_PRED2(ShowsItsPicture, info->GetBitmap(), 0);
        }
        EXPECT_STREQ(datatypes->GetByID("Hand")->GetDescription(),
                     "Datatype che contiene le informazioni del Datatype hand di qevra");
        EXPECT_STREQ(datatypes->GetByID("Pointable")->GetDescription(),
                     "Datatype containing most of the features of a Pointable object of Leap Motion");
        EXPECT_STREQ(datatypes->GetByID("Gesture")->GetDescription(), "Datatype equivalent to the Leap Gesture Object");
        EXPECT_EQ(IDs(signature->GetCompanyInfos()), std::vector<std::string>{"Leap Motion Catalog_company"});
        EXPECT_EQ(IDs(signature->GetAuthorInfos()), std::vector<std::string>{"Leap Motion Catalog_author"});
        EXPECT_EQ(IDs(signature->GetLicenceInfos()), std::vector<std::string>{"Leap Motion Catalog_license"});
        IObjectClassInfo* company = signature->GetCompanyInfos()->GetAt(0);
        EXPECT_STREQ(company->GetName(), "Sorvel");
        EXPECT_STREQ(company->GetDescription(), "Research Center");
        // Every block of the module is a row of its class table.
        auto* blocks = signature->GetBlockClassInfos();
        EXPECT_EQ(IDs(blocks), kBlocks);
        for (std::int32_t i = 0; i < blocks->GetCount(); ++i) {
            ILibraryObjectClassInfo* info = blocks->GetAt(i);
            SCOPED_TRACE(info->GetID());
            bool found = false;
            for (const leap::ClassRow& row : leap::kClassRows) {
                if (info->GetID() != std::string(row.id))
                    continue;
                found = true;
                EXPECT_EQ(row.kind, leap::ClassKind::Block);
                EXPECT_STREQ(info->GetName(), row.name);
                EXPECT_STREQ(info->GetDescription(), row.description);
                EXPECT_STREQ(info->GetLibrary(), row.library);
                EXPECT_EQ(info->GetBitmap(), static_cast<std::int32_t>(row.bitmap));
                EXPECT_STREQ(info->GetCompany(), "Leap Motion Catalog_company");
            }
            EXPECT_TRUE(found);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, LeapLanguage,
                         ::testing::Values(CatalogRecordCase{1033, 1033, "Leap Motion Catalog", kDescription},
                                           CatalogRecordCase{1040, 1033, "Leap Motion Catalog", kDescription}));

TEST(LeapModule, ItsBitmapsHaveTheirSizes)
{
    InOwnProcess(QEV_LEAP_MODULE, [](void* module) {
        std::vector<std::uint32_t> ids = {101};
        for (const leap::ClassRow& row : leap::kClassRows)
            if (row.bitmap)
                ids.push_back(row.bitmap);
        EXPECT_EQ(ids.size(), 12u);
        for (std::uint32_t id : ids) {
            SCOPED_TRACE(id);
            const BitmapFormat format = ModuleBitmapFormat(module, id);
            EXPECT_EQ(format.width, id == 101 ? 32 : 48);
            EXPECT_EQ(format.bits, 24);
        }
    });
}

// The rows that stored patches and users rely on.
TEST(LeapClassTable, HoldsTheFourteenClassesWithTheirQuirks)
{
    ASSERT_EQ(std::size(leap::kClassRows), 14u);
    std::int32_t datatypes = 0;
    for (const leap::ClassRow& row : leap::kClassRows) {
        SCOPED_TRACE(row.id);
        if (row.kind == leap::ClassKind::Datatype) {
            ++datatypes;
            EXPECT_EQ(row.library, nullptr);
            EXPECT_EQ(row.bitmap, 0u);
        } else {
            EXPECT_STREQ(row.library, std::string(row.id) == "NewAlphaFilter" ? "Math.Filtering"
                                                                               : "Peripherals.Leap Motion");
        }
    }
    EXPECT_EQ(datatypes, 3);
    const leap::ClassRow& pointables = leap::ClassRowOf("ExtractorfromPointableLabelledSet");
    EXPECT_STREQ(pointables.name, "ExtractorFromPointableLabelledSet ");
    const std::string filter = leap::ClassRowOf("NewAlphaFilter").description;
    EXPECT_NE(filter.find("(1-alpha) * output(t-1) \nIt has"), std::string::npos);
    EXPECT_NE(filter.find("tochoose that the output muxt be set to 0 too."), std::string::npos);
}

// ---- In the kernel library

TEST(LeapModule, TheKernelListsItsCatalogWithItsRecords)
{
    auto* catalogs = dynamic_cast<IKernelCatalogs*>(&Services());
    ASSERT_NE(catalogs, nullptr);
    ICatalog* catalog = catalogs->GetCatalogs()->GetByID("leap_catalog");
    ASSERT_NE(catalog, nullptr);
    EXPECT_STREQ(catalog->GetName(), "Leap Motion Catalog");
    std::vector<std::string> datatypes = IDs(catalog->GetDatatypeClasses());
    std::sort(datatypes.begin(), datatypes.end());
    EXPECT_EQ(datatypes, kDatatypes);
    EXPECT_EQ(IDs(catalog->GetCompanyClasses()), std::vector<std::string>{"Leap Motion Catalog_company"});
    EXPECT_EQ(IDs(catalog->GetAuthorClasses()), std::vector<std::string>{"Leap Motion Catalog_author"});
    EXPECT_EQ(IDs(catalog->GetLicenceClasses()), std::vector<std::string>{"Leap Motion Catalog_license"});
}

// The text form ("<null>" for none).
std::string Text(ISerialize& value)
{
    const std::unique_ptr<char, decltype(&std::free)> text(value.SerializeAsText(), &std::free);
    return text ? text.get() : "<null>";
}

TEST(LeapModule, TheKernelMakesTheDatatypesAndTheirInitInfos)
{
    for (const std::string& id : kDatatypes) {
        SCOPED_TRACE(id);
        Held<IDatatype> value(Services().CreateDatatype("leap_catalog", id.c_str()));
        ASSERT_TRUE(value.get());
        EXPECT_EQ(value->GetInitInfo(), nullptr);
        Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("leap_catalog", id.c_str()));
        EXPECT_TRUE(info.get());
        value->Init(info.get());
        const Held<IDatatype> clone(CloneDatatype(&Services(), value.get()));
        EXPECT_TRUE(clone->IsEqual(value.get()));
    }
    Held<IGesture> gesture(dynamic_cast<IGesture*>(Services().CreateDatatype("leap_catalog", "Gesture")));
    ASSERT_TRUE(gesture.get());
    EXPECT_EQ(Text(*gesture.get()), "0;0;;;0;0");
}

TEST(LeapModule, ASetOfHandsCopiesThemThroughTheKernel)
{
    Held<ILabelledSet> hands(dynamic_cast<ILabelledSet*>(Services().CreateDatatype("kernel", "labeled_set")));
    Held<ILabelledSetInitInfo> info(
        dynamic_cast<ILabelledSetInitInfo*>(Services().CreateDatatypeInitInfo("kernel", "labeled_set")));
    ASSERT_TRUE(hands.get() && info.get());
    info->SetCatalogID("leap_catalog");
    info->SetClassID("Hand");
    hands->Init(info.get());
    for (std::int32_t id : {9, 10}) {
        Held<IHand> hand(dynamic_cast<IHand*>(Services().CreateDatatype("leap_catalog", "Hand")));
        ASSERT_TRUE(hand.get());
        hand->SetID(id);
        hand->SetPalmPosition(id, 2 * id, 0.5);
        hand->AddPointableID(std::to_string(10 * id));
        const counted<ILabelledSet::iterator_type> added(hands->AddItem(std::to_string(id).c_str(), hand.get()));
    }
    ASSERT_EQ(hands->GetCount(), 2);
    Held<ILabelledSet> read(dynamic_cast<ILabelledSet*>(Services().CreateDatatype("kernel", "labeled_set")));
    read->Init(info.get());
    ASSERT_TRUE(read->UnserializeFromText(Text(*hands.get()).c_str()));
    auto* ten = dynamic_cast<IHand*>(read->GetItem("10"));
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(ten->GetPointableIDs(), LeapIDList{"100"});
    const Held<IDatatype> clone(CloneDatatype(&Services(), hands.get()));
    EXPECT_TRUE(clone->IsEqual(hands.get()));
}

}  // namespace leap_module_test
