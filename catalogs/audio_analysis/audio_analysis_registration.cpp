// The registration of the module QevAudioAnalysis: its five block classes in
// catalog "base", in English only, one row each below in this order; the
// person who wrote them; the module's string table and icons. The catalog's
// name and description, the company and the licence are those that the base
// datatypes module registers: this module only names them.
//
// The blocks, with the real FFT of the primitives (FFTW) and the lab
// library's waveform window, load with the first block made
// (QevAudioAnalysis_impl.so).
#include <cstdint>

#include "catalogs/audio_analysis/audio_analysis_messages.h"
#include "catalogs/audio_analysis/fft_display.h"
#include "catalogs/audio_analysis/fft_transform.h"
#include "catalogs/audio_analysis/inverse_fft_transform.h"
#include "catalogs/audio_analysis/pitch_estimate.h"
#include "catalogs/audio_analysis/scalar_to_audio.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;
namespace ids = base_catalog;

constexpr std::int32_t kEnglish = 1033;
constexpr const char* kAuthor = "lorin_seddal";

// The blocks' icons, 48 x 48 at 24 bits.
constexpr ModuleIcon kIcons[] = {
    {103, 48, 48, 24, icon_colours::kTeal}, {114, 48, 48, 24, icon_colours::kTeal},
    {115, 48, 48, 24, icon_colours::kTeal}, {117, 48, 48, 24, icon_colours::kTeal},
    {145, 48, 48, 24, icon_colours::kTeal},
};

// After the SDK's own start-up (priority 101). No signal-processing code path
// needs choosing here: the primitives choose theirs themselves.
__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&audio_analysis::LookUpAudioAnalysisMessage);
    RegisterModuleIcons(kIcons);
}

constexpr const char* kDisplayDescription =
    "This block visualizes graphically the FFT spectrum using the Windows GDI library.\r\nWhen the datatype "
    "frequently changes, drawing the FFT waveform generates a very high refesh rate. In this case some personal "
    "computers seem not responsive because the miss the processing power required to both refresh the display and "
    "iteract with the user. To avoid this situation, set the 'Refresh mode' parameter to 'Frequency limited' or to "
    "'time limited'.\r\n-- REMARKS --\r\n\r\n\r\n-- ERRORS --\r\n'Found outdated version of GDI display block, "
    "ignored parameter list: <LIST>'\nThe parameters loaded from the patch and listed into the <LIST> are ignored "
    "because relative to one old version of DisplayGDI block.\n";

template <class Block>
block_class_registrant Row(const char* id, const char* name, const char* description, const char* categories,
                           std::uint32_t bitmap)
{
    block_class_registrant registrant(id);
    registrant.add_language(kEnglish).name(name).description(description).library(categories).bitmap(bitmap);
    registrant.authors().add(kAuthor);
    registrant.companies().add(ids::kCompany);
    registrant.licences().add(ids::kLicence);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

// The catalog: its id only, so that its name and description stay those that
// the base datatypes module gives.
CDllSignatureImpl g_catalog(ids::kCatalogID, kEnglish);

author_registrant g_author = author_registrant(kAuthor)
    .add_language(kEnglish).name("Lorin Seddal").description("lorin.seddal@sorvel-lab.example").registrant();

block_class_registrant g_blocks[] = {
    Row<CFFTDisplay>("FFTDisplay", "FFTDisplay", kDisplayDescription, "Audio.Analysis.Frequency;Audio.Output", 103),
    Row<CFFTransform>("fast_fourier_transform", "FFTTransform", "FFT Transform", "Audio.Analysis;TimeSeries.Analysis",
                      114),
    Row<CIFFTransform>("inv_fast_fourier_transform", "IFFTransform", "Inverse FFT Transform", "Audio.Analysis", 115),
    Row<CPitchCorr>("pitch_estimate", "PitchCorr", "Pitch based on autocorrelation", "Audio.Analysis.Time", 117),
    Row<CSc2Au>("scalar_to_audio_conversion", "ScalarToAudio", "Generates an audio buffer for each scalar input value.",
                "Audio.Converter", 145),
};

}  // namespace
