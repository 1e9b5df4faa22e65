// The registration of the module QevPCMAudioBuffer, catalog "base": the two
// PCM buffer classes and the three converter blocks, in English alone, in the
// order below, with their bitmaps. The catalog's name and description, the
// company and the licence are those that the base datatypes module registers:
// this module only names them.
#include <cstdint>

#include "catalogs/pcm_audio_buffer/blocks/convert_from_pcm.h"
#include "catalogs/pcm_audio_buffer/blocks/convert_pcm.h"
#include "catalogs/pcm_audio_buffer/blocks/convert_to_pcm.h"
#include "catalogs/pcm_audio_buffer/datatypes/pcm_audio_buffer.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "qev/IOperators.h"
#include "sdk/base_catalog_records.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;
namespace ids = base_catalog;

constexpr std::int32_t kEnglish = 1033;
constexpr const char* kKernel = "kernel";
constexpr const char* kBase = "base";
constexpr const char* kConverters = "Audio.Converter";

// The blocks' bitmaps, 48 x 48 at 24 bits.
constexpr std::uint32_t kToPCMBitmap = 101;
constexpr std::uint32_t kFromPCMBitmap = 102;
constexpr std::uint32_t kPCMToPCMBitmap = 108;
constexpr ModuleIcon kIcons[] = {
    {kToPCMBitmap, 48, 48, 24, icon_colours::kOrange},
    {kFromPCMBitmap, 48, 48, 24, icon_colours::kOrange},
    {kPCMToPCMBitmap, 48, 48, 24, icon_colours::kOrange},
};

// After the SDK's own start-up (priority 101). No signal-processing code path
// needs choosing here: the primitives choose theirs themselves.
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

// A PCM buffer class: its texts, the company and licence of catalog "base",
// the faces it declares in this order, and its factories.
template <class C, class InitInfo>
datatype_class_registrant BufferClass(const char* id)
{
    datatype_class_registrant registrant(id);
    registrant.add_language(kEnglish).name("PCMAudioBuffer").description("Stores an audio buffer in PCM format");
    registrant.licences().add(ids::kLicence);
    registrant.companies().add(ids::kCompany);
    registrant.add_interface(kKernel, datatype_interface_ids::kArithOp)
        .add_interface(kKernel, datatype_interface_ids::kScalarArithOpInt)
        .add_interface(kKernel, datatype_interface_ids::kScalarArithOpDouble)
        .add_interface(kBase, pcm_interface_ids::kMemoryBuffer)
        .add_interface(kBase, pcm_interface_ids::kPCMConversion)
        .add_interface(kKernel, pcm_interface_ids::kConversion)
        .factory(&CreateClassInstance<C>)
        .init_info_factory(&CreateInitInfoInstance<InitInfo>);
    return registrant;
}

template <class Block>
block_class_registrant Converter(const char* id, const char* name, const char* description, std::uint32_t bitmap)
{
    block_class_registrant registrant(id);
    registrant.add_language(kEnglish).name(name).description(description).library(kConverters).bitmap(bitmap);
    registrant.licences().add(ids::kLicence);
    registrant.companies().add(ids::kCompany);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

// The catalog: its id only, so that its name and description stay those that
// the base datatypes module gives.
CDllSignatureImpl g_catalog(ids::kCatalogID, kEnglish);

// The dynamic buffer declares "arith_op" as the static one does, but offers
// no IArithOp: a cast to it fails.
datatype_class_registrant g_buffer = BufferClass<CPCMAudioBufferImpl, CPCMAudioBufferInitInfoImpl>("pcm_audio_buffer");
datatype_class_registrant g_dynamicBuffer =
    BufferClass<CPCMAudioDynamicBufferImpl, CPCMAudioDynamicBufferInitInfoImpl>("pcm_audio_dynamic_buffer");

block_class_registrant g_blocks[] = {
    Converter<ConvertFromPCM>("convert_from_pcm", "ConvertPCMToAudio", "Converts an pcm audio buffer to a audio buffer",
                              kFromPCMBitmap),
    Converter<ConvertPCM>("convert_pcm", "ConvertPCMToPCM",
                          "Converts an pcm audio buffer to a pcm audio buffer with another sample format.",
                          kPCMToPCMBitmap),
    Converter<ConvertToPCM>("convert_to_pcm", "ConvertAudioToPCM",
                            "Converts an audio buffer to a static pcm audio buffer", kToPCMBitmap),
};

}  // namespace
