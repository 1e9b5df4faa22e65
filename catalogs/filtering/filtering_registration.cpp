// The registration of the module QevFiltering: the block classes of catalog
// "base" that it contributes, built from the rows of filtering_classes.cpp in
// their order as their blocks come; the people its classes name; its string
// table and its bitmaps. The catalog's name and description, the companies
// and the licence are those that the base datatypes module registers: this
// module only names them.
//
// A block enters the module with one line below, in the place of its row:
//   block_class_registrant g_name = Registered<CBlockClass>("class_id");
#include <cstdint>
#include <stdexcept>
#include <string>

#include "catalogs/filtering/bc_distortion/bc_distortion_block.h"
#include "catalogs/filtering/filtering_classes.h"
#include "catalogs/filtering/image_blocks/camera_correction_block.h"
#include "catalogs/filtering/image_blocks/motion_history_block.h"
#include "catalogs/filtering/image_blocks/proximity_block.h"
#include "catalogs/filtering/image_blocks/remap_block.h"
#include "catalogs/filtering/kde_background/kde_background_block.h"
#include "catalogs/filtering/filtering_messages.h"
#include "catalogs/filtering/signal/bouncing_ball.h"
#include "catalogs/filtering/signal/kinematic_model.h"
#include "catalogs/filtering/signal/linear_kalman_filter.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;
using namespace Qev::filtering;

// One icon per class, by the bitmap numbers of the rows.
constexpr ModuleIcon kIcons[] = {
    {157, 32, 32, 24, icon_colours::kOrange}, {158, 32, 32, 24, icon_colours::kViolet},
    {159, 32, 32, 24, icon_colours::kTeal},   {160, 32, 32, 24, icon_colours::kTeal},
    {161, 32, 32, 24, icon_colours::kTeal},   {162, 32, 32, 24, icon_colours::kBlue},
    {163, 32, 32, 24, icon_colours::kViolet}, {164, 32, 32, 24, icon_colours::kGreen},
    {165, 32, 32, 24, icon_colours::kGreen},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&LookUpFilteringMessage);
    RegisterModuleIcons(kIcons);
}

template <class Record>
void Fill(Record& record, const ClassTexts& texts)
{
    record.name(texts.name).description(texts.description).library(texts.category).bitmap(texts.bitmap);
    if (texts.details)
        record.details(texts.details);
}

// The registrant of the row of a class id, with the block's factory.
template <class Block>
block_class_registrant Registered(const char* id)
{
    const FilteringClass* row = FindFilteringClass(id);
    if (!row)
        throw std::logic_error(std::string("no registration row for ") + id);
    block_class_registrant registrant(row->id);
    Fill(registrant.add_language(kEnglish), row->english);
    if (row->italian)
        Fill(registrant.add_language(kItalian), *row->italian);
    registrant.authors().add(kFirstAuthor);
    if (row->authors == 3) {
        registrant.authors().add(kSecondAuthor);
        registrant.authors().add(kThirdAuthor);
    }
    registrant.licences().add(base_catalog::kLicence);
    registrant.companies().add(row->company);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

author_registrant g_firstAuthor = author_registrant(kFirstAuthor)
    .add_language(kEnglish).name("Sorvel filtering team").description("Author of the filtering blocks").registrant()
    .add_language(kItalian).name("Gruppo filtri Sorvel").description("Autore dei blocchi di filtraggio").registrant();
author_registrant g_secondAuthor = author_registrant(kSecondAuthor)
    .add_language(kEnglish).name("Sorvel vision team").description("Co-author of the image blocks").registrant()
    .add_language(kItalian).name("Gruppo visione Sorvel").description("Coautore dei blocchi di immagini").registrant();
author_registrant g_thirdAuthor = author_registrant(kThirdAuthor)
    .add_language(kEnglish).name("Tenquil vision team").description("Co-author of the image blocks").registrant()
    .add_language(kItalian).name("Gruppo visione Tenquil").description("Coautore dei blocchi di immagini").registrant();

// The block classes, in the order of their rows.
block_class_registrant g_nonParametricBackgroundSubtraction =
    Registered<CBackgroundSubtraction_Korvale>("background_subtraction_korvale");
block_class_registrant g_brightnessChromaticityDistortion =
    Registered<CBGBrightnessChromaticityDistorsion>("bg_brightness_cromaticity_distortion");
block_class_registrant g_bouncingBall = Registered<CBouncingBall>("bouncing_ball");
block_class_registrant g_cameraCorrection = Registered<CCameraCorrection>("camera_correction");
block_class_registrant g_kinematicModel = Registered<CKinematicModel>("kinematic_model");
block_class_registrant g_linearKalmanFilter = Registered<CLinearKalmanFilterImpl>("linear_kalman_filter");
block_class_registrant g_motionHistory = Registered<CMHI>("mhi");
block_class_registrant g_proximity = Registered<CProximity>("proximity");
block_class_registrant g_remap = Registered<CRemap>("remap");

// The catalog: its id only, so that its name and description stay those that
// the other modules of catalog "base" give.
CDllSignatureImpl g_catalog(base_catalog::kCatalogID, kEnglish);

}  // namespace
