// The registration of the module QevSiliconImaging: its one block class,
// "SI-1280", of catalog "base", in English only; the module's string table
// (ids 100 to 137) and the block's icon (bitmap 101). The catalog, the author,
// the company and the licence are registered by other modules: this one only
// names them.
//
// The block and the camera library layer load with the first block made
// (QevSiliconImaging_impl.so): the kernel's start never looks for the camera
// library.
#include <cstdint>

#include "catalogs/silicon_imaging/si1280_driver.h"
#include "catalogs/silicon_imaging/si1280_messages.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;
namespace ids = base_catalog;

constexpr std::int32_t kEnglish = 1033;
constexpr const char* kAuthor = "base_developer";
constexpr std::uint32_t kBlockBitmap = 101;

constexpr ModuleIcon kIcons[] = {
    {kBlockBitmap, 32, 32, 24, icon_colours::kViolet},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&silicon_imaging::LookUpSiliconImagingMessage);
    RegisterModuleIcons(kIcons);
}

// The catalog: its id only, so that its name and description stay those that
// the base datatypes module gives.
CDllSignatureImpl g_catalog(ids::kCatalogID, kEnglish);

block_class_registrant MakeRegistrant()
{
    block_class_registrant registrant(kSI1280ClassID);
    registrant.add_language(kEnglish)
        .name("SI-1280")
        .description("Acquire video stream from USB2 camera")
        .library("ImageAndVideo.Input")
        .bitmap(kBlockBitmap);
    registrant.authors().add(kAuthor);
    registrant.licences().add(ids::kLicence);
    registrant.companies().add(ids::kCompany);
    return std::move(registrant.factory(&CreateClassInstance<CSI_1280Driver>));
}

block_class_registrant g_block = MakeRegistrant();

}  // namespace
