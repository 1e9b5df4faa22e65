// The registration of the module QevConvolution: its four block classes of
// catalog "base", in English only, one row each below in this order; the
// module's string table and icons. The catalog's name and description, the
// company and the licence are those that the base datatypes module
// registers: this module only names them.
//
// The blocks, with the primitives' real FFT (FFTW), load with the first block
// made (QevConvolution_impl.so).
#include <cstdint>

#include "catalogs/convolution/block_convolution.h"
#include "catalogs/convolution/convolution_messages.h"
#include "catalogs/convolution/cross_correlation.h"
#include "catalogs/convolution/max_cross_correlation.h"
#include "catalogs/convolution/ola_convolution.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;
namespace ids = base_catalog;

constexpr std::int32_t kEnglish = 1033;
constexpr const char* kCorrelations = "Audio.Analysis.Time;TimeSeries.Analysis";

// The blocks' icons, 48 x 48 at 24 bits.
constexpr ModuleIcon kIcons[] = {
    {112, 48, 48, 24, icon_colours::kBlue}, {114, 48, 48, 24, icon_colours::kBlue},
    {115, 48, 48, 24, icon_colours::kBlue}, {116, 48, 48, 24, icon_colours::kBlue},
};

// After the SDK's own start-up (priority 101). No signal-processing code path
// needs choosing here: the primitives choose theirs themselves.
__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&convolution::LookUpConvolutionMessage);
    RegisterModuleIcons(kIcons);
}

constexpr const char* kBlockConvolutionDescription =
    "Block Convolution\n"
    "--- ERROR AND WARNING MESSAGE ---\n"
    "- During Initialization phase\n"
    "- Mono audio input required. Channel 0 will be used.\n"
    "- IR file opning error:  error while opening the input wave file.\n"
    "- Audio buffer size not allowed. Choose one of the following: 512, 1024, 2048, 4096.\n"
    " - Warning: Audio input and IR sampling frequency don't match.\n";

template <class Block>
block_class_registrant Row(const char* id, const char* name, const char* description, const char* categories,
                           std::uint32_t bitmap)
{
    block_class_registrant registrant(id);
    registrant.add_language(kEnglish).name(name).description(description).library(categories).bitmap(bitmap);
    registrant.companies().add(ids::kCompany);
    registrant.licences().add(ids::kLicence);
    return std::move(registrant.factory(&CreateClassInstance<Block>));
}

// The catalog: its id only, so that its name and description stay those that
// the base datatypes module gives.
CDllSignatureImpl g_catalog(ids::kCatalogID, kEnglish);

block_class_registrant g_blocks[] = {
    Row<CBlockConv>("block_convolution", "BlockConvolution", kBlockConvolutionDescription, "Audio.Processing", 114),
    Row<COlaConv>("ola_convolution", "OLAConvolution", "OLA Convolution", "Audio.Analysis", 112),
    Row<CCrossCorrelation>("cross_correlation", "CrossCorrelation",
                           "Return an index of similarity between two buffers", kCorrelations, 115),
    Row<CMaxCrossCorrelation>(
        "max_cross_correlation", "MaxCrossCorrelation",
        "Return the maximum index of similarity between two buffers, and the offset between them", kCorrelations, 116),
};

}  // namespace
