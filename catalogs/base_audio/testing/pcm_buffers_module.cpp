// A catalog module for the tests of the audio blocks with PCM input, catalog
// "base": the two PCM buffer classes and their init infos, as the kernel makes
// them, until the module of the PCM buffers registers them itself.
#include <utility>

#include "catalogs/pcm_audio_buffer/datatypes/pcm_audio_buffer.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/catalog_module.h"

namespace {

using namespace Qev;

template <class Buffer, class InitInfo>
datatype_class_registrant PCMClass(const char* id, const char* name)
{
    return std::move(datatype_class_registrant(id)
        .add_language(1033).name(name).description("PCM audio buffer of the tests").registrant()
        .authors().add(base_catalog::kDatatypesAuthor).this_class_ref()
        .companies().add(base_catalog::kCompany).this_class_ref()
        .licences().add(base_catalog::kLicence).this_class_ref()
        .factory(&CreateClassInstance<Buffer>)
        .init_info_factory(&CreateInitInfoInstance<InitInfo>));
}

datatype_class_registrant g_buffer =
    PCMClass<CPCMAudioBufferImpl, CPCMAudioBufferInitInfoImpl>("pcm_audio_buffer", "PCMAudioBuffer");
datatype_class_registrant g_dynamicBuffer = PCMClass<CPCMAudioDynamicBufferImpl, CPCMAudioDynamicBufferInitInfoImpl>(
    "pcm_audio_dynamic_buffer", "PCMAudioDynamicBuffer");

CDllSignatureImpl g_catalog("base", 1033);

}  // namespace
