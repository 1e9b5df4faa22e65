// The registration of the module QevLeap, catalog "leap_catalog", in English
// alone: the catalog, the company, licence and author every class names, the
// bitmaps of the catalog and its blocks, and the classes of the table
// (leap_class_table.h) whose code the module holds: the Hand, Pointable and
// Gesture datatypes, each with its init info, the Leap extractor, the three
// labelled-set extractors, the generic labelled-set filter, the hand,
// pointable and gesture feature blocks, the hands data manager, the new
// alpha filter and the vector extractor.
#include <cstdint>

#include "catalogs/leap/blocks/generic_labelled_set_filter.h"
#include "catalogs/leap/blocks/gesture_features.h"
#include "catalogs/leap/blocks/gesture_labelled_set_extractor.h"
#include "catalogs/leap/blocks/hand_features.h"
#include "catalogs/leap/blocks/hand_labelled_set_extractor.h"
#include "catalogs/leap/blocks/hands_data_manager.h"
#include "catalogs/leap/blocks/leap_extractor.h"
#include "catalogs/leap/blocks/new_alpha_filter.h"
#include "catalogs/leap/blocks/pointable_features.h"
#include "catalogs/leap/blocks/pointable_labelled_set_extractor.h"
#include "catalogs/leap/blocks/vector_extractor.h"
#include "catalogs/leap/datatypes/gesture.h"
#include "catalogs/leap/datatypes/hand.h"
#include "catalogs/leap/datatypes/pointable.h"
#include "catalogs/leap/leap_class_table.h"
#include "kernel/objects/registrants.h"
#include "sdk/block_class_texts.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;
using namespace Qev::leap;

constexpr ModuleIcon kIcons[] = {
    {kCatalogBitmap, 32, 32, 24, icon_colours::kTeal},
    {102, 48, 48, 24, icon_colours::kTeal},
    {103, 48, 48, 24, icon_colours::kTeal},
    {104, 48, 48, 24, icon_colours::kGreen},
    {105, 48, 48, 24, icon_colours::kTeal},
    {106, 48, 48, 24, icon_colours::kBlue},
    {107, 48, 48, 24, icon_colours::kBlue},
    {108, 48, 48, 24, icon_colours::kBlue},
    {111, 48, 48, 24, icon_colours::kViolet},
    {113, 48, 48, 24, icon_colours::kOrange},
    {114, 48, 48, 24, icon_colours::kViolet},
    {115, 48, 48, 24, icon_colours::kViolet},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

catalog_class_registrant g_catalog = catalog_class_registrant(kCatalogID)
    .add_language(kEnglish).name("Leap Motion Catalog")
        .description("A catalog of blocks and datatypes used to interact with Leap Motion devices ")
        .bitmap(kCatalogBitmap).registrant();

company_registrant g_company = company_registrant(kCompanyID)
    .add_language(kEnglish).name("Sorvel").description("Research Center").registrant();

licence_registrant g_licence = licence_registrant(kLicenceID)
    .add_language(kEnglish).name("Leap Motion catalog licence")
        .description("This software may be used, copied and redistributed, with or without modification, under "
                     "the terms of the licence that comes with Qevra.").registrant();

author_registrant g_author = author_registrant(kAuthorID)
    .add_language(kEnglish).name("Ilse Varga, Tomas Brenner")
        .description("Sorvel Research Center, hand-tracking group").registrant();

// A datatype class of the table's row, with its object and init info.
template <class C, class InitInfo>
datatype_class_registrant Datatype(const ClassRow& row)
{
    datatype_class_registrant registrant(row.id);
    registrant.add_language(kEnglish).name(row.name).description(row.description);
    registrant.authors().add(kAuthorID);
    registrant.companies().add(kCompanyID);
    registrant.licences().add(kLicenceID);
    registrant.factory(&CreateClassInstance<C>);
    return std::move(registrant.init_info_factory(&CreateInitInfoInstance<InitInfo>));
}

datatype_class_registrant g_gesture = Datatype<CGestureImpl, CGestureInitInfoImpl>(ClassRowOf(kGestureClassID));
datatype_class_registrant g_hand = Datatype<CHandImpl, CHandInitInfoImpl>(ClassRowOf(kHandClassID));
datatype_class_registrant g_pointable =
    Datatype<CPointableImpl, CPointableInitInfoImpl>(ClassRowOf(kPointableClassID));

// A block class of the table's row, with its block.
template <class B>
block_class_registrant Block(const ClassRow& row)
{
    block_class_registrant registrant(row.id);
    FillBlockClassTexts(registrant.add_language(kEnglish),
                        {row.name, row.description, row.library, static_cast<std::int32_t>(row.bitmap)});
    registrant.authors().add(kAuthorID);
    registrant.companies().add(kCompanyID);
    registrant.licences().add(kLicenceID);
    return std::move(registrant.factory(&CreateClassInstance<B>));
}

block_class_registrant g_leapExtractor = Block<CLeapExtractor>(ClassRowOf("LeapExtractor"));
block_class_registrant g_gestureExtractor =
    Block<CExtractorFromGestureLabelledSet>(ClassRowOf("ExtractorFromGestureLabelledSet"));
block_class_registrant g_handExtractor = Block<CExtractorFromHandLabelledSet>(ClassRowOf("ExtractorFromHandLabelledSet"));
block_class_registrant g_pointableExtractor =
    Block<CExtractorfromPointableLabelledSet>(ClassRowOf("ExtractorfromPointableLabelledSet"));
block_class_registrant g_filter = Block<CGenericLabelledSetFilter>(ClassRowOf("GenericLabelledSetFilter"));
block_class_registrant g_handFeatures = Block<CHandFeatures>(ClassRowOf("HandFeatures"));
block_class_registrant g_pointableFeatures = Block<CPointableFeatures>(ClassRowOf("PointableFeatures"));
block_class_registrant g_gestureFeatures = Block<CGestureFeatures>(ClassRowOf("GestureFeatures"));
block_class_registrant g_handsDataManager = Block<CHandsDataManager>(ClassRowOf("HandsDataManager"));
block_class_registrant g_alphaFilter = Block<CNewAlphaFilter>(ClassRowOf("NewAlphaFilter"));
block_class_registrant g_vectorExtractor = Block<CVectorExtractor>(ClassRowOf("VectorExtractor"));

}  // namespace
