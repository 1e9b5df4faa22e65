// The registration of the module QevBaseAudio, catalog "base", in English
// alone: its author, its bitmaps, and the rows of base_audio_classes.cpp whose
// blocks are built, in the rows' order. A block joins the catalog by one line
// in kBuiltBlocks. The catalog's name and description, the companies and the
// licence are those that the base datatypes module registers.
#include <cstdint>
#include <string_view>
#include <vector>

#include "catalogs/base_audio/base_audio_classes.h"
#include "catalogs/base_audio/base_audio_messages.h"
#include "catalogs/base_audio/files/aiff_info.h"
#include "catalogs/base_audio/files/aiff_reader.h"
#include "catalogs/base_audio/files/load_markers.h"
#include "catalogs/base_audio/files/mp3_file_reader.h"
#include "catalogs/base_audio/output/port_audio_output.h"
#include "catalogs/base_audio/pcm/compose_pcm_channels.h"
#include "catalogs/base_audio/pcm/pcm_dynamic_to_static.h"
#include "catalogs/base_audio/pcm/pcm_mixer.h"
#include "catalogs/base_audio/processing/audio_features.h"
#include "catalogs/base_audio/processing/audio_mixer.h"
#include "catalogs/base_audio/processing/audio_sum.h"
#include "catalogs/base_audio/processing/audio_switch.h"
#include "catalogs/base_audio/processing/audio_threshold.h"
#include "catalogs/base_audio/processing/buffer_size_multiplier.h"
#include "catalogs/base_audio/processing/compose_channel.h"
#include "catalogs/base_audio/processing/extract_channel.h"
#include "catalogs/base_audio/processing/rebuffer_audio.h"
#include "catalogs/base_audio/spectral/magnitude_phase_fft.h"
#include "catalogs/base_audio/spectral/spectral_envelope_extractor.h"
#include "catalogs/base_audio/spectral/spectrum_analyzer.h"
#include "kernel/objects/class_info_impl.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/registrants.h"
#include "sdk/base_catalog_records.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;
using namespace Qev::base_audio;

using Factory = IObject* (*)(const OBJECT_CREATIONCTX*);

struct BuiltBlock {
    std::string_view id;
    Factory factory;
};

// The blocks that are built, by class id.
constexpr BuiltBlock kBuiltBlocks[] = {
    {"aiffinfo", &CreateClassInstance<CAiffInfo>},
    {"aiffreader", &CreateClassInstance<CAiffReader>},
    {"loadmarkers", &CreateClassInstance<CLoadMarkers>},
    {"MP3_FileReader", &CreateClassInstance<CMP3_FileReader>},
    {"audio_feature", &CreateClassInstance<CAudioFeatures>},
    {"mixing_channel", &CreateClassInstance<CAudioMixingChannels>},
    {"AudioSummer", &CreateClassInstance<CAudioSum>},
    {"audioswitch", &CreateClassInstance<CAudioSwitch>},
    {"audio_threshold", &CreateClassInstance<CAudioThreshold>},
    {"magnitude_phase_fft", &CreateClassInstance<CModPhaseFft>},
    {"spectral_envelope_extractor", &CreateClassInstance<CSpectralEnvelopExtractor>},
    {"spectrum_analyzer", &CreateClassInstance<CSpectrumAnalyzer>},
    {"buffer_size_multiplier", &CreateClassInstance<CBufferSizeMultiplier>},
    {"compose_channel", &CreateClassInstance<CComposeChannel>},
    {"compose_pcm_channels", &CreateClassInstance<CComposePCMChannels>},
    {"pcm_mixer", &CreateClassInstance<CPCMAudioMixer>},
    {"pcm_dynamic_to_static_audio_buffer", &CreateClassInstance<CPCMDynamicToStaticBuffer>},
    {"extract_channel", &CreateClassInstance<CExtractChannel>},
    {"PortAudioOutput", &CreateClassInstance<CPortAudioOutput>},
    {"rebufferaudio", &CreateClassInstance<CRebufferAudio>},
};

Factory FactoryOf(std::string_view id)
{
    for (const BuiltBlock& block : kBuiltBlocks)
        if (block.id == id)
            return block.factory;
    return nullptr;
}

// The module's bitmaps: one icon per id of the rows, and the pictures that
// blocks change to.
std::vector<ModuleIcon> Icons()
{
    std::vector<ModuleIcon> icons;
    for (const auto ids : {BlockBitmapIDs(), StateBitmapIDs()})
        for (const std::uint32_t id : ids)
            icons.push_back({id, 32, 32, 24, IconColour(id)});
    return icons;
}

// After the SDK's own start-up (priority 101): the string table and the
// icons. Nothing else to start: no signal-processing dispatcher needs choosing.
__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&LookUpBaseAudioMessage);
    static const std::vector<ModuleIcon> icons = Icons();
    RegisterModuleIcons(icons);
}

CAuthorClassInfoImpl g_author(kAuthor, "Sorvel audio team", "Author of the base audio blocks", 0, kLanguage);

std::vector<block_class_registrant> Registrants()
{
    // Made in place, never moved: a registrant joins the module's list where
    // it is made, in the rows' order.
    std::vector<block_class_registrant> registrants;
    registrants.reserve(BlockClassRows().size());
    for (const BlockClassRow& row : BlockClassRows()) {
        const Factory factory = FactoryOf(row.id);
        if (!factory)
            continue;
        block_class_registrant& registrant = registrants.emplace_back(row.id);
        auto& language = registrant.add_language(kLanguage);
        language.name(row.name).description(row.description).library(row.category).bitmap(row.bitmap);
        if (row.details)
            language.details(row.details);
        if (row.notes)
            language.notes(row.notes);
        registrant.authors().add(kAuthor);
        registrant.licences().add(base_catalog::kLicence);
        registrant.companies().add(row.company);
        registrant.factory(factory);
    }
    return registrants;
}

std::vector<block_class_registrant> g_classes = Registrants();

// The catalog: its id only, so that its name and description stay those that
// the other modules of catalog "base" give.
CDllSignatureImpl g_catalog(base_catalog::kCatalogID, kLanguage);

}  // namespace
