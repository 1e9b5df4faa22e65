// The registration of the module QevAudioTorvicTools: its three block
// classes of catalog "base", in English only, one row each below in this
// order; the module's string table and icons. The catalog's records (its
// name, the person, company and licence the classes name) are those that the
// base datatypes module registers: this module only names them.
//
// The blocks, with the primitives' real FFT (FFTW), load with the first block
// made (QevAudioTorvicTools_impl.so).
#include <cstdint>

#include "catalogs/audio_torvic_tools/torvic_blocks.h"
#include "catalogs/audio_torvic_tools/torvic_messages.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;
namespace ids = base_catalog;

constexpr std::int32_t kEnglish = 1033;
constexpr const char* kCategory = "Sound.AudioTorvicTools";

// The blocks' icons, 67 x 40 at 4 bits.
constexpr ModuleIcon kIcons[] = {
    {116, 67, 40, 4, icon_colours::kViolet},
    {117, 67, 40, 4, icon_colours::kViolet},
    {119, 67, 40, 4, icon_colours::kViolet},
};

// After the SDK's own start-up (priority 101). No signal-processing code path
// needs choosing here: the primitives choose theirs themselves.
__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&torvic::LookUpTorvicMessage);
    RegisterModuleIcons(kIcons);
}

template <class Block>
block_class_registrant Row(const char* id, const char* name, const char* description, std::uint32_t bitmap)
{
    block_class_registrant registrant(id);
    registrant.add_language(kEnglish).name(name).description(description).library(kCategory).bitmap(bitmap);
    registrant.authors().add(ids::kDatatypesAuthor);
    registrant.licences().add(ids::kLicence);
    registrant.companies().add(ids::kCompany);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

// The catalog: its id only, so that its name and description stay those that
// the base datatypes module gives.
CDllSignatureImpl g_catalog(ids::kCatalogID, kEnglish);

block_class_registrant g_blocks[] = {
    Row<CRTAn>("torvic_rtan", "RTAn", "RealTime sinusoidal Analysis", 119),
    Row<CRTAnSyn>("torvic_rtansyn", "RTAnSyn", "RealTime sinusoidal Analysis/Synthesis", 116),
    Row<CRTSyn>("torvic_rtsyn", "RTSyn", "RealTime sinusoidal Synthesis", 117),
};

}  // namespace
