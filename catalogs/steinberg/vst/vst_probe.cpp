// The probe of the plug-in scanner (plugin_discovery.h): a plug-in loaded
// and opened as a host block does it, and asked what the block's signature
// asks next, each count bounded and each text written into a buffer that
// ends where writing faults.
#include <memory>

#include "catalogs/steinberg/vst/elf_entry_scan.h"
#include "catalogs/steinberg/vst/plugin_discovery.h"
#include "catalogs/steinberg/vst/vst_extension.h"
#include "catalogs/steinberg/vst/vst_plugin.h"
#include "catalogs/steinberg/vst/vst_plugin_texts.h"
#include "common/files/files.h"
#include "qev/IException.h"
#include "sdk/plugin_probe.h"

namespace Qev::steinberg {

namespace {

// What the plug-in reaches of a host block in the scanner: the opening rate and size.
class ProbeOwner final : public vst::VstPluginOwner {
public:
    float HostSampleRate() const override { return vst::kOpenSampleRate; }
    std::int32_t HostBlockSize() const override { return static_cast<std::int32_t>(vst::kOpenBlockSize); }
    void OnAutomate(std::int32_t, float) override {}
};

// A count past its bound: the refusal, which ends the probe.
bool Within(const char* what, std::int32_t count, std::int32_t limit, const PluginAnswerPut& put)
{
    if (count <= limit)
        return true;
    put(kPluginRefusalAnswer, limits::PastLimitText(what, count, limit));
    return false;
}

}  // namespace

// The effect's fields are read where the plug-in says they are: its memory
// is the plug-in's, and a bogus address ends the scanner that asks, as it
// would a plain build's, rather than the sanitizer's check of the access.
__attribute__((no_sanitize("undefined"))) void AnswerVstProbe(const PluginProbeRequest& request,
                                                               const PluginAnswerPut& put)
{
    const bool plugin = DefinesDynamicFunction(request.path, kPluginEntryName);
    put(vst_answers::kPlugin, plugin ? "1" : "0");
    if (!plugin || !tqc::CheckRegularFile(request.path.c_str()))
        return;
    ProbeOwner owner;
    std::unique_ptr<vst::VstPlugin> loaded;
    try {
        loaded = std::make_unique<vst::VstPlugin>(request.path, owner);
    } catch (const IException&) {
        put(vst_answers::kEffect, "0");
        return;
    }
    put(vst_answers::kEffect, "1");
    const vst::AEffect& effect = *loaded->Effect();
    const std::int32_t parameters = effect.numParams > 0 ? effect.numParams : 0;
    const std::int32_t inputs = effect.numInputs > 0 ? effect.numInputs : 0;
    const std::int32_t outputs = effect.numOutputs > 0 ? effect.numOutputs : 0;
    const std::int32_t programs = effect.numPrograms > 0 ? effect.numPrograms : 0;
    if (!Within("the number of its parameters", parameters, kMaxVstParameters, put) ||
        !Within("the number of its inputs", inputs, kMaxVstChannels, put) ||
        !Within("the number of its outputs", outputs, kMaxVstChannels, put) ||
        !Within("the number of its programs", programs, kMaxVstPrograms, put))
        return;
    put(vst_answers::kParameters, std::to_string(parameters));
    put(vst_answers::kInputs, std::to_string(inputs));
    put(vst_answers::kOutputs, std::to_string(outputs));
    put(vst_answers::kPrograms, std::to_string(programs));

    // What a block's signature reads of the record and asks the plug-in.
    vst::ReadExtension(effect);
    const GuardedBuffer text(vst::kPluginTextBuffer);
    for (std::int32_t i = 0; i < parameters; ++i) {
        put(vst_answers::Indexed("parameter", i, "name"),
            vst::ReadTrimmedPluginText(*loaded, vst::effGetParamName, i, text.data()));
        put(vst_answers::Indexed("parameter", i, "label"),
            vst::ReadTrimmedPluginText(*loaded, vst::effGetParamLabel, i, text.data()));
        if (effect.getParameter)
            effect.getParameter(loaded->Effect(), i);
    }
    const std::vector<std::string> names = vst::ReadProgramNames(*loaded, text.data());
    for (std::size_t i = 0; i < names.size(); ++i)
        put(vst_answers::Indexed("program", static_cast<std::int32_t>(i), "name"), names[i]);
    const GuardedBuffer record(sizeof(vst::VstPinProperties));
    for (std::int32_t k = 0; k < inputs; ++k)
        put(vst_answers::Indexed("input", k, "label"),
            vst::ReadPinLabel(*loaded, vst::effGetInputProperties, k, record.data()));
    for (std::int32_t k = 0; k < outputs; ++k)
        put(vst_answers::Indexed("output", k, "label"),
            vst::ReadPinLabel(*loaded, vst::effGetOutputProperties, k, record.data()));
}

}  // namespace Qev::steinberg
