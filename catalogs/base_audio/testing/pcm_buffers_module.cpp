// A catalog module for the tests of the audio blocks with PCM input, catalog
// "base": the two PCM buffer classes and their init infos, as the kernel makes
// them, until the module of the PCM buffers registers them itself.
#include "catalogs/pcm_audio_buffer/datatypes/pcm_audio_buffer.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/catalog_module.h"

namespace {

using namespace Qev;

datatype_class_registrant g_buffer = datatype_class_registrant("pcm_audio_buffer")
    .add_language(1033).name("PCMAudioBuffer").description("PCM audio buffer of the tests").registrant()
    .authors().add(base_catalog::kDatatypesAuthor).this_class_ref()
    .companies().add(base_catalog::kCompany).this_class_ref()
    .licences().add(base_catalog::kLicence).this_class_ref()
    .factory(&CreateClassInstance<CPCMAudioBufferImpl>)
    .init_info_factory(&CreateInitInfoInstance<CPCMAudioBufferInitInfoImpl>);

datatype_class_registrant g_dynamicBuffer = datatype_class_registrant("pcm_audio_dynamic_buffer")
    .add_language(1033).name("PCMAudioDynamicBuffer").description("Dynamic PCM audio buffer of the tests").registrant()
    .authors().add(base_catalog::kDatatypesAuthor).this_class_ref()
    .companies().add(base_catalog::kCompany).this_class_ref()
    .licences().add(base_catalog::kLicence).this_class_ref()
    .factory(&CreateClassInstance<CPCMAudioDynamicBufferImpl>)
    .init_info_factory(&CreateInitInfoInstance<CPCMAudioDynamicBufferInitInfoImpl>);

CDllSignatureImpl g_catalog("base", 1033);

}  // namespace
