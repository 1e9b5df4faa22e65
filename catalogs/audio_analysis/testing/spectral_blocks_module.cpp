// A catalog module for the tests of the spectral blocks, catalog "base": the
// FFT, the inverse FFT and the pitch estimate with the module's string table,
// registered as the audio analysis module will register them.
#include "catalogs/audio_analysis/audio_analysis_messages.h"
#include "catalogs/audio_analysis/fft_transform.h"
#include "catalogs/audio_analysis/inverse_fft_transform.h"
#include "catalogs/audio_analysis/pitch_estimate.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&audio_analysis::LookUpAudioAnalysisMessage);
}

template <class Block>
block_class_registrant Registered(const char* id, const char* name)
{
    block_class_registrant registrant(id);
    registrant.add_language(1033).name(name).description("For the tests").library("Tests");
    registrant.companies().add(base_catalog::kCompany);
    registrant.licences().add(base_catalog::kLicence);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

block_class_registrant g_blocks[] = {
    Registered<CFFTransform>("fast_fourier_transform", "FFTTransform"),
    Registered<CIFFTransform>("inv_fast_fourier_transform", "IFFTransform"),
    Registered<CPitchCorr>("pitch_estimate", "PitchCorr"),
};

CDllSignatureImpl g_catalog(base_catalog::kCatalogID, 1033);

}  // namespace
