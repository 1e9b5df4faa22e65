// The registration of the module QevAuditory: the filter bank and the
// cochleogram of catalog "base", in English only, one row each below in this
// order; the module's string table and icons. The catalog's name and
// description, the company and the licence are those that the base
// datatypes module registers: this module only names them.
//
// The blocks, with the primitives' biquad cascades, load with the first block
// made (QevAuditory_impl.so).
#include <cstdint>

#include "catalogs/auditory/auditory_messages.h"
#include "catalogs/auditory/cochleogram.h"
#include "catalogs/auditory/filter_bank.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;
namespace ids = base_catalog;

constexpr std::int32_t kEnglish = 1033;
constexpr const char* kCategory = "Audio.AuditoryModel";
constexpr std::uint32_t kFilterBankBitmap = 109;
constexpr std::uint32_t kCochleogramBitmap = 113;

// The blocks' icons, 48 x 48 at 24 bits.
constexpr ModuleIcon kIcons[] = {
    {kFilterBankBitmap, 48, 48, 24, icon_colours::kGreen},
    {kCochleogramBitmap, 48, 48, 24, icon_colours::kGreen},
};

// After the SDK's own start-up (priority 101). No signal-processing code path
// needs choosing here: the primitives choose theirs themselves.
__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&auditory::LookUpAuditoryMessage);
    RegisterModuleIcons(kIcons);
}

template <class Block>
block_class_registrant Row(const char* id, const char* name, const char* description, std::uint32_t bitmap)
{
    block_class_registrant registrant(id);
    registrant.add_language(kEnglish).name(name).description(description).library(kCategory).bitmap(bitmap);
    registrant.companies().add(ids::kCompany);
    registrant.licences().add(ids::kLicence);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

// The catalog: its id only, so that its name and description stay those that
// the base datatypes module gives.
CDllSignatureImpl g_catalog(ids::kCatalogID, kEnglish);

block_class_registrant g_blocks[] = {
    Row<CCochl>("cochleogram", "Cochleogram", "Computes the cochleogram of the input audio buffer.",
                kCochleogramBitmap),
    Row<CFilterBank>("filter_bank", "FilterBank", "Filter bank", kFilterBankBitmap),
};

}  // namespace
