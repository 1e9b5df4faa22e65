#include "catalogs/steinberg/vst/vst_host.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <set>
#include <tuple>

#include "catalogs/steinberg/catalog/steinberg_catalog.h"
#include "catalogs/steinberg/vst/vst_plugin_texts.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/block_limits.h"
#include "qev/IAudioBufferInitInfo.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/IStringDatatypes.h"
#include "qev/ITimeSeries.h"

namespace Qev::steinberg {

namespace {

constexpr const char* kProgram = "program";
constexpr const char* kInputAudioType = "input_audio_type";
constexpr const char* kOutputAudioType = "output_audio_type";
constexpr const char* kPcmType = "pcm_type";
constexpr const char* kMidiInput = "midi_input";
constexpr const char* kAudioInput0 = "audio_input0";

const std::vector<std::string> kAudioTypes = {"Stereo", "Mono", "Stereo PCM", "Mono PCM"};
constexpr const char* kSameAsInput = "Same as input";
constexpr const char* kStereoPinName = "Audio (Stereo)";

constexpr const char* kOutOfBounds =
    "The VST plugin reports for the parameter %s the out-of-bounds value %f; forcing it to %f\n";
constexpr const char* kChannelMismatch = "The audio input has %d channels but the block expects %d channels\n";
constexpr const char* kSamplesMismatch =
    "The audio input number %d has a number of samples different from audio input number 0\n";
constexpr const char* kRateMismatch =
    "The audio input number %d has a sampling frequency different from audio input number 0\n";
constexpr const char* kBitsMismatch =
    "The audio input number %d has a number of bit per sample different from audio input number 0\n";
constexpr const char* kCopyFailed = "Could not copy parameter %s to output pin: %s\n";
constexpr const char* kAutomateFailed = "Error handling audioMasterAutomate notification: %s\n";
constexpr const char* kAutomateUnexpected = "Unexpected error handling audioMasterAutomate notification\n";

std::string Numbered(const char* prefix, std::int32_t number) { return prefix + std::to_string(number); }

bool Mono(std::int32_t type) { return type == 1 || type == 3; }
bool Pcm(std::int32_t type) { return type == 2 || type == 3; }

// What Init compares of the input pins.
struct InputShape {
    std::int32_t channels = 0;
    std::int32_t samples = 0;
    float rate = 0.0f;
    std::int32_t format = -1;  // PCM only
    std::int32_t bits = 0;
};

InputShape ShapeOf(const ITimeSeries* series)
{
    if (!series)
        return {};
    return {series->GetNumChannels(), series->GetNumSamples(), static_cast<float>(series->GetSamplingRate())};
}

IPCMAudioBufferInitInfo& PcmInfo(IPCMAudioBuffer& buffer)
{
    return *CheckCastResult(dynamic_cast<IPCMAudioBufferInitInfo*>(buffer.GetInitInfo()));
}

InputShape ShapeOf(IPCMAudioBuffer& buffer)
{
    const IPCMAudioBufferInitInfo& info = PcmInfo(buffer);
    return {info.GetChannels(), info.GetNumberOfSamples(), static_cast<float>(info.GetSampleRate()),
            info.GetSampleFormat(), info.GetBitsPerSample()};
}

const CVSTBlockClass& PluginClass(const OBJECT_CREATIONCTX* context)
{
    const auto* pluginClass = context ? dynamic_cast<const CVSTBlockClass*>(context->objectClass) : nullptr;
    if (!pluginClass)
        throw CCastExceptionImpl();
    return *pluginClass;
}

// The counts the block is declared from, within the bounds the scan checks
// (a plug-in may answer otherwise outside the scanner).
void CheckCounts(const vst::VstPlugin& plugin)
{
    const AEffect& effect = *plugin.Effect();
    for (const auto& [what, count, limit] :
         {std::tuple{"the number of its parameters", effect.numParams, kMaxVstParameters},
          std::tuple{"the number of its inputs", effect.numInputs, kMaxVstChannels},
          std::tuple{"the number of its outputs", effect.numOutputs, kMaxVstChannels},
          std::tuple{"the number of its programs", effect.numPrograms, kMaxVstPrograms}})
        if (count > limit)
            throw CLogicExceptionImpl("The VST plug-in '%s' is not made a block: %s.\n", plugin.Path().c_str(),
                                      limits::PastLimitText(what, count, limit).c_str());
}

}  // namespace

CVSTHost::CVSTHost(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context), m_scanned(PluginClass(context).GetScanned())
{
    m_plugin = std::make_unique<vst::VstPlugin>(PluginClass(context).GetDllPath(),
                                               static_cast<vst::VstPluginOwner&>(*this));
    CheckCounts(*m_plugin);
    // A Linux plug-in's effGetIcon answer has no defined form: every block
    // shows the module's icon.
    SetBlockBitmap(kVstHostBitmap);
    NotifyBitmapChanged();
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    if (Effect().numInputs <= 0) {
        scheduling->SetTimeBasedActivation(true);
        ITimeBasedActivationInfo* timing = scheduling->GetTimeBasedActivationInfo();
        timing->SetPeriodic(true);
        timing->SetPeriod(vst::ActivationInterval(m_blockSize, m_sampleRate));
    } else {
        scheduling->SetEventBasedActivation(true);
    }
}

CVSTHost::~CVSTHost()
{
    // The plug-in's end (effClose, its library's unload) is this block's
    // call: a fault there names the block and the plug-in.
    const block_detail::call_record record(GetKernelServices(), this, kBlockDestroyCall);
    OnDone();
    DestroyCustomWindow();
    // The plug-in leaves the registry, then is closed (vst_plugin.h).
    m_plugin.reset();
}

HWND CVSTHost::CreateCustomWindow(HWND parent)
{
    if (!m_plugin->HasEditor())
        return nullptr;
    if (m_editor)
        return static_cast<HWND>(m_editor->Handle());
    tqc::windows::IWindowBackend* backend = tqc::windows::BlockWindowBackend(m_hostedBackend);
    if (!backend)
        return nullptr;
    std::unique_ptr<vst::VstEditorWindow> editor = vst::VstEditorWindow::Open(*m_plugin, *backend, parent);
    const HWND window = editor ? static_cast<HWND>(editor->Handle()) : nullptr;
    std::lock_guard lock(m_editorLock);
    m_editor = std::move(editor);
    return window;
}

void CVSTHost::DestroyCustomWindow()
{
    std::unique_ptr<vst::VstEditorWindow> editor;
    {
        std::lock_guard lock(m_editorLock);
        editor.swap(m_editor);
    }
    editor.reset();
    m_hostedBackend.reset();
}

bool CVSTHost::Scanned() const
{
    const AEffect& effect = Effect();
    return m_scanned.described && m_scanned.parameters == std::max(effect.numParams, 0) &&
           m_scanned.inputs == std::max(effect.numInputs, 0) && m_scanned.outputs == std::max(effect.numOutputs, 0) &&
           m_scanned.programs == std::max(effect.numPrograms, 0);
}

std::string CVSTHost::PinLabel(std::int32_t opcode, std::int32_t index) const
{
    const std::vector<std::string>& scanned =
        opcode == vst::effGetInputProperties ? m_scanned.inputLabels : m_scanned.outputLabels;
    if (Scanned() && index >= 0 && static_cast<std::size_t>(index) < scanned.size())
        return scanned[static_cast<std::size_t>(index)];
    return vst::ReadPinLabel(*m_plugin, opcode, index);
}

void CVSTHost::InitSignature()
{
    const AEffect& effect = Effect();
    {
        std::lock_guard lock(m_parametersLock);
        m_parameters.clear();
        m_forcedValues.clear();
    }
    m_extension = vst::ReadExtension(effect);
    // The texts the scan found, unless the plug-in answers otherwise here.
    const bool scanned = Scanned();
    std::map<std::int32_t, IDouble*> parameters;
    for (std::int32_t i = 0; i < std::max(effect.numParams, 0); ++i) {
        const std::string id = Numbered("param", i);
        const auto at = static_cast<std::size_t>(i);
        const std::string name = scanned ? m_scanned.parameterNames[at]
                                         : vst::ReadTrimmedPluginText(*m_plugin, vst::effGetParamName, i);
        pin_info info(id);
        info.name(name)
            .description(scanned ? m_scanned.parameterLabels[at]
                                 : vst::ReadTrimmedPluginText(*m_plugin, vst::effGetParamLabel, i))
            .run_time(true);
        info.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
        double value = effect.getParameter ? effect.getParameter(m_plugin->Effect(), i) : 0.0f;
        if (!limits::PluginValueWithin(value)) {
            const double forced = limits::ClampedPluginValue(value);
            NotifyError(kOutOfBounds, name.c_str(), value, forced);
            value = forced;
        }
        parameters[i] = RegisterDoubleParameter(info, value);
    }
    for (const vst::ExtraParameter& extra : m_extension.parameters) {
        pin_info info(Numbered("param", extra.index));
        info.name(extra.name).description("");
        if (extra.text) {
            RegisterStringParameter(info, "");
        } else {
            const float value = effect.getParameter ? effect.getParameter(m_plugin->Effect(), extra.index) : 0.0f;
            parameters[extra.index] = RegisterDoubleParameter(info, value);
        }
    }
    {
        std::lock_guard lock(m_parametersLock);
        m_parameters = std::move(parameters);
    }
    if (effect.numPrograms > 0) {
        std::vector<std::string> names = scanned ? m_scanned.programNames : vst::ReadProgramNames(*m_plugin);
        names.resize(static_cast<std::size_t>(effect.numPrograms));
        pin_info info(kProgram);
        info.name("Program").description("The program currently active").design_time(true).run_time(true);
        info.combo(names, true, true);
        RegisterIntParameter(info, 0);
    }
    for (const auto& [id, name, description, count] :
         {std::tuple{kInputAudioType, "Input Type", "The type (mono or stereo) of the input audio stream",
                     effect.numInputs},
          std::tuple{kOutputAudioType, "Output Type", "The type (mono or stereo) of the output audio stream",
                     effect.numOutputs}}) {
        if (count <= 0)
            continue;
        pin_info info(id);
        info.name(name).description(description).run_time(false).combo(kAudioTypes, true, true);
        RegisterIntParameter(info, kDefaultAudioType);
    }
    SetAudioTypes();
    RegisterAudioInputs();
    RegisterOutputs();
    UpdatePcmType();
}

void CVSTHost::DoneSignature()
{
    std::lock_guard lock(m_parametersLock);
    m_parameters.clear();
    m_forcedValues.clear();
}

void CVSTHost::SetAudioTypes()
{
    const IInt* input = FindParameterDatatype<IInt>(kInputAudioType);
    const IInt* output = FindParameterDatatype<IInt>(kOutputAudioType);
    const std::int32_t in = input ? input->GetValue() : kDefaultAudioType;
    const std::int32_t out = output ? output->GetValue() : kDefaultAudioType;
    m_inputMono = Mono(in);
    m_inputPcm = Pcm(in);
    m_outputMono = Mono(out);
    m_outputPcm = Pcm(out);
}

void CVSTHost::RegisterAudioInputs()
{
    auto* inputs = Signature().GetInputs();
    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < inputs->GetSize(); ++i)
        ids.emplace_back(inputs->GetAt(i)->GetID());
    if (!ids.empty() && Effect().numInputs > 0)
        SetActivatingInput(kAudioInput0, false);
    // The last first: each removal then leaves the others where they are.
    for (auto id = ids.rbegin(); id != ids.rend(); ++id)
        RemoveInput(id->c_str());
    const std::int32_t channels = Effect().numInputs;
    if (channels > 0) {
        for (std::int32_t k = 0; k < vst::PinCount(channels, m_inputMono); ++k) {
            pin_info info(Numbered("audio_input", k));
            info.name(m_inputMono ? PinLabel(vst::effGetInputProperties, k) : std::string(kStereoPinName))
                .description("")
                .required(true);
            if (m_inputPcm)
                info.pcm_audio_buffer_type();
            else
                info.audio_buffer_type();
            RegisterInput(info);
        }
        SetActivatingInput(kAudioInput0, true);
    }
    if (Effect().flags & vst::effFlagsIsSynth)
        RegisterInput(pin_info(kMidiInput)
                          .name("MIDI input")
                          .description("The stream of MIDI events to be processed by the VST plugin")
                          .required(true)
                          .type_catalog_id("base")
                          .type_class_id("midibuffer"));
    FireSignatureChanged();
}

void CVSTHost::RegisterOutputs()
{
    auto* outputs = Signature().GetOutputs();
    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < outputs->GetSize(); ++i)
        ids.emplace_back(outputs->GetAt(i)->GetID());
    for (auto id = ids.rbegin(); id != ids.rend(); ++id)
        Signature().RemoveOutput(id->c_str());
    const std::int32_t channels = Effect().numOutputs;
    for (std::int32_t k = 0; channels > 0 && k < vst::PinCount(channels, m_outputMono); ++k) {
        pin_info info(Numbered("audio_output", k));
        info.name(m_outputMono ? PinLabel(vst::effGetOutputProperties, k) : std::string(kStereoPinName))
            .description("");
        if (m_outputPcm)
            info.pcm_audio_buffer_type();
        else
            info.audio_buffer_type();
        RegisterOutput(info);
    }
    m_copies = OutputCopies();
    for (const ParameterCopy& copy : m_copies) {
        const std::string id = Numbered("param", copy.index);
        pin_info info(Numbered("out_param", copy.index));
        info.name(FindParameterSignature(id.c_str())->GetName()).description("A copy of the parameter value");
        RegisterKernelOutput(info, copy.text ? "string" : "double");
    }
    FireSignatureChanged();
}

std::vector<CVSTHost::ParameterCopy> CVSTHost::OutputCopies() const
{
    std::vector<ParameterCopy> copies;
    for (const std::int32_t index : m_extension.outputCopies) {
        IParameterPinSignature* parameter = FindParameterSignature(Numbered("param", index).c_str());
        if (!parameter)
            continue;
        copies.push_back({index, dynamic_cast<const IString*>(parameter->GetDatatype()) != nullptr});
    }
    return copies;
}

void CVSTHost::MarkCopyPending(std::int32_t index)
{
    m_copyPending.resize(m_copies.size(), 0);
    for (std::size_t i = 0; i < m_copies.size(); ++i)
        if (m_copies[i].index == index)
            m_copyPending[i] = 1;
}

void CVSTHost::CopyParameters()
{
    std::vector<char> pending;
    {
        std::lock_guard lock(m_parametersLock);
        pending.swap(m_copyPending);
        m_copyPending.assign(m_copies.size(), 0);
    }
    pending.resize(m_copies.size(), 0);
    for (std::size_t i = 0; i < m_copies.size(); ++i) {
        const ParameterCopy& copy = m_copies[i];
        const std::string id = Numbered("param", copy.index);
        try {
            IDatatype* parameter = GetParameterSignature(id.c_str())->GetDatatype();
            IDatatype* output = GetOutputSignature(Numbered("out_param", copy.index).c_str())->GetDatatype();
            // Values set by the user or the plug-in carry no time of their
            // own: a change since the last copy counts as newer too.
            if (!parameter || !output ||
                (!pending[i] && parameter->GetCreationTime() <= output->GetCreationTime()))
                continue;
            if (copy.text)
                CheckCastResult(dynamic_cast<IString*>(output))
                    ->SetValue(CheckCastResult(dynamic_cast<IString*>(parameter))->GetValue());
            else
                CheckCastResult(dynamic_cast<IDouble*>(output))
                    ->SetValue(CheckCastResult(dynamic_cast<IDouble*>(parameter))->GetValue());
            Stamp(output);
        } catch (const IException& e) {
            NotifyError(kCopyFailed, id.c_str(), e.GetDescription());
        }
    }
}

void CVSTHost::UpdatePcmType()
{
    if (FindParameterSignature(kPcmType))
        RemoveParameter(kPcmType);
    if (Effect().numOutputs > 0 && m_outputPcm) {
        const bool sameAsInput = Effect().numInputs > 0 && m_inputPcm;
        std::vector<std::string> items;
        for (std::int32_t format = PCM_FORMAT_8U; format <= PCM_FORMAT_32F; ++format)
            items.emplace_back(GetPCMSampleFormatLabel(format));
        if (sameAsInput)
            items.emplace_back(kSameAsInput);
        pin_info info(kPcmType);
        info.name("PCMSampleFormat")
            .description("Specifies the format of each sample of the output PCM audio buffer")
            .run_time(false)
            .combo(items, true, true);
        RegisterIntParameter(info, sameAsInput ? kSameAsInputPcmType : kDefaultPcmType);
    }
    FireSignatureChanged();
}

bool CVSTHost::HasPluginPins() const
{
    // Once over each side's pins, whatever their number.
    const auto ids = [](const auto* pins) {
        std::set<std::string> held;
        for (std::int32_t i = 0; i < pins->GetSize(); ++i)
            held.insert(pins->GetAt(i)->GetID());
        return held;
    };
    const auto holds = [](const std::set<std::string>& held, const std::string& id) { return held.count(id) != 0; };
    const AEffect& effect = Effect();
    const std::set<std::string> inputs = ids(Signature().GetInputs());
    const std::set<std::string> outputs = ids(Signature().GetOutputs());
    for (std::int32_t k = 0; effect.numInputs > 0 && k < vst::PinCount(effect.numInputs, m_inputMono); ++k)
        if (!holds(inputs, Numbered("audio_input", k)))
            return false;
    for (std::int32_t k = 0; effect.numOutputs > 0 && k < vst::PinCount(effect.numOutputs, m_outputMono); ++k)
        if (!holds(outputs, Numbered("audio_output", k)))
            return false;
    return !(effect.flags & vst::effFlagsIsSynth) || holds(inputs, kMidiInput);
}

void CVSTHost::CheckSignature()
{
    SetAudioTypes();
    AEffect& effect = Effect();
    m_extension = vst::ReadExtension(effect);
    // A stored signature without the pins the plug-in has (a patch written
    // by hand, with its parameters alone) gets them from the plug-in, so
    // that the patch's links find them.
    if (!HasPluginPins()) {
        RegisterAudioInputs();
        RegisterOutputs();
        UpdatePcmType();
    }
    if (effect.numInputs > 0)
        SetActivatingInput(kAudioInput0, true);
    std::map<std::int32_t, IDouble*> parameters;
    std::vector<std::int32_t> numbers;
    for (std::int32_t i = 0; i < std::max(effect.numParams, 0); ++i)
        numbers.push_back(i);
    for (const vst::ExtraParameter& extra : m_extension.parameters)
        if (!extra.text)
            numbers.push_back(extra.index);
    // A text parameter has nothing to send: the plug-in's parameters are numbers.
    for (const std::int32_t i : numbers) {
        IDouble* parameter = GetParameterDatatype<IDouble>(Numbered("param", i).c_str());
        parameters[i] = parameter;
        if (effect.setParameter)
            effect.setParameter(&effect, i, static_cast<float>(parameter->GetValue()));
    }
    m_copies = OutputCopies();
    std::lock_guard lock(m_parametersLock);
    m_parameters = std::move(parameters);
}

void CVSTHost::OnChangedParameter(const std::string& id)
{
    AEffect& effect = Effect();
    if (id == kInputAudioType) {
        SetAudioTypes();
        RegisterAudioInputs();
        UpdatePcmType();
        return;
    }
    if (id == kOutputAudioType) {
        SetAudioTypes();
        RegisterOutputs();
        UpdatePcmType();
        return;
    }
    if (id == kProgram) {
        const IInt* program = FindParameterDatatype<IInt>(kProgram);
        if (!program)
            return;
        m_plugin->Dispatch(vst::effSetProgram, 0, program->GetValue());
        ReadBackParameters();
        IdleEditor();
        return;
    }
    if (id.rfind("param", 0) != 0 || id.size() == 5 ||
        !std::all_of(id.begin() + 5, id.end(), [](char c) { return c >= '0' && c <= '9'; }) || id.size() > 14)
        return;
    const long long index = std::stoll(id.substr(5));
    if (index > std::numeric_limits<std::int32_t>::max())
        return;
    std::lock_guard lock(m_parametersLock);
    MarkCopyPending(static_cast<std::int32_t>(index));
    const auto found = m_parameters.find(static_cast<std::int32_t>(index));
    if (found != m_parameters.end() && effect.setParameter)
        effect.setParameter(&effect, found->first, static_cast<float>(found->second->GetValue()));
    IdleEditor();
}

void CVSTHost::IdleEditor()
{
    // The hooks that open and close the editor run on the host's
    // user-interface thread, parameter changes on the engine's too.
    std::lock_guard lock(m_editorLock);
    if (m_editor)
        m_editor->RequestIdle();
}

void CVSTHost::StoreParameter(std::int32_t index, double value)
{
    // A value of the plug-in's own parameters past their bounds is forced
    // within them, and said as it goes past (not again while it stays).
    const double given = value;
    const bool bounded = index >= 0 && index < Effect().numParams;
    const bool forced = bounded && !limits::PluginValueWithin(value);
    if (forced)
        value = limits::ClampedPluginValue(value);
    IDouble* parameter = nullptr;
    bool say = false;
    bool changed = false;
    {
        std::lock_guard lock(m_parametersLock);
        const auto found = m_parameters.find(index);
        if (found == m_parameters.end())
            return;
        parameter = found->second;
        if (forced)
            say = m_forcedValues.insert(index).second;
        else
            m_forcedValues.erase(index);
        if (parameter->GetValue() != value) {
            parameter->SetValue(value);
            MarkCopyPending(index);
            changed = true;
        }
    }
    const std::string id = Numbered("param", index);
    if (say) {
        const IParameterPinSignature* signature = FindParameterSignature(id.c_str());
        const char* name = signature && signature->GetName() ? signature->GetName() : id.c_str();
        NotifyError(kOutOfBounds, name, given, value);
    }
    if (changed)
        NotifyParameterValueChanged(id.c_str(), parameter);
}

void CVSTHost::ReadBackParameters()
{
    AEffect& effect = Effect();
    if (!effect.getParameter)
        return;
    for (std::int32_t i = 0; i < std::max(effect.numParams, 0); ++i)
        StoreParameter(i, effect.getParameter(&effect, i));
}

void CVSTHost::OnAutomate(std::int32_t index, float value)
{
    try {
        StoreParameter(index, value);
    } catch (const IException& e) {
        NotifyError(kAutomateFailed, e.GetDescription());
    } catch (...) {
        NotifyError("%s", kAutomateUnexpected);
    }
}

bool CVSTHost::CheckInputs()
{
    const AEffect& effect = Effect();
    const std::int32_t pins = vst::PinCount(effect.numInputs, m_inputMono);
    std::vector<InputShape> shapes;
    for (std::int32_t k = 0; k < pins; ++k) {
        const std::string id = Numbered("audio_input", k);
        if (m_inputPcm) {
            IPCMAudioBuffer* pin = GetInputDatatype<IPCMAudioBuffer>(id.c_str());
            m_pcmInputPins.push_back(pin);
            shapes.push_back(ShapeOf(*pin));
        } else {
            // The samples are read in place, through the series face.
            const auto* series = dynamic_cast<const ITimeSeries*>(GetInputDatatype<IAudioBuffer>(id.c_str()));
            m_inputSeries.push_back(series);
            shapes.push_back(ShapeOf(series));
        }
    }
    const std::int32_t expected = m_inputMono ? 1 : 2;
    const InputShape& first = shapes[0];
    const bool monoIntoStereo =
        !m_inputMono && effect.numInputs == 2 && (effect.flags & vst::effFlagsCanMono) && first.channels == 1;
    if (first.channels != expected && !monoIntoStereo) {
        NotifyError(kChannelMismatch, first.channels, expected);
        return false;
    }
    for (std::int32_t k = 1; k < pins; ++k) {
        const InputShape& shape = shapes[static_cast<std::size_t>(k)];
        if (shape.samples != first.samples) {
            NotifyError(kSamplesMismatch, k);
            return false;
        }
        if (shape.rate != first.rate) {
            NotifyError(kRateMismatch, k);
            return false;
        }
        if (m_inputPcm && shape.bits != first.bits) {
            NotifyError(kBitsMismatch, k);
            return false;
        }
    }
    if (first.samples <= 0 || !(first.rate > 0.0f))
        return false;
    m_blockSize = first.samples;
    m_sampleRate = first.rate;
    m_inputFormat = first.format;
    if (m_inputPcm)
        m_pcmInputScratch = NewScratch(first.format);
    return true;
}

counted<IPCMAudioBuffer> CVSTHost::NewScratch(std::int32_t format)
{
    counted<IPCMAudioBufferInitInfo> info = NewInitInfo<IPCMAudioBufferInitInfo>("base", "pcm_audio_buffer");
    info->SetSampleRate(static_cast<std::int32_t>(m_sampleRate));
    info->SetChannels(1);
    info->SetSampleFormat(format);
    info->SetNumberOfSamples(m_blockSize);
    counted<IPCMAudioBuffer> scratch = NewDatatype<IPCMAudioBuffer>("base", "pcm_audio_buffer");
    scratch->Init(info.get());
    return scratch;
}

std::int32_t CVSTHost::OutputFormat() const
{
    const IInt* type = FindParameterDatatype<IInt>(kPcmType);
    const std::int32_t value = type ? type->GetValue() : kDefaultPcmType;
    if (value == kSameAsInputPcmType && m_inputFormat >= 0)
        return m_inputFormat;
    // A stored value that no item offers now.
    return value >= PCM_FORMAT_8U && value <= PCM_FORMAT_32F ? value : kDefaultPcmType;
}

void CVSTHost::InitOutputs()
{
    const AEffect& effect = Effect();
    const std::int32_t pins = vst::PinCount(effect.numOutputs, m_outputMono);
    counted<IPCMAudioBufferInitInfo> pcm;
    counted<IAudioBufferInitInfo> audio;
    IDatatypeInitInfo* info = nullptr;
    if (m_outputPcm) {
        const std::int32_t format = OutputFormat();
        pcm = NewInitInfo<IPCMAudioBufferInitInfo>("base", "pcm_audio_buffer");
        pcm->SetChannels(static_cast<std::uint16_t>(m_outputMono ? 1 : 2));
        pcm->SetSampleRate(static_cast<std::int32_t>(m_sampleRate));
        pcm->SetNumberOfSamples(m_blockSize);
        pcm->SetSampleFormat(format);
        info = pcm.get();
        m_pcmOutputScratch = NewScratch(format);
    } else {
        audio = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
        audio->SetSamplingRate(m_sampleRate);
        audio->SetSamplesPerChannel(m_blockSize);
        audio->SetChannels(m_outputMono ? 1 : 2);
        info = audio.get();
    }
    for (std::int32_t k = 0; k < pins; ++k) {
        const std::string id = Numbered("audio_output", k);
        if (m_outputPcm)
            m_pcmOutputPins.push_back(GetOutputDatatype<IPCMAudioBuffer>(id.c_str()));
        else
            m_outputSeries.push_back(
                CheckCastResult(dynamic_cast<ITimeSeries*>(GetOutputDatatype<IAudioBuffer>(id.c_str()))));
        IDatatype* datatype = GetOutputSignature(id.c_str())->GetDatatype();
        datatype->Done();
        datatype->Init(info);
        m_outputDatatypes.push_back(datatype);
    }
}

bool CVSTHost::OnInit()
{
    OnDone();
    AEffect& effect = Effect();
    if (effect.numInputs > 0 && !CheckInputs()) {
        OnDone();
        return false;
    }
    if (effect.flags & vst::effFlagsIsSynth)
        m_midi = GetInputDatatype<IMIDIBUFFER>(kMidiInput);
    m_plugin->Dispatch(vst::effMainsChanged, 0, 0);
    m_plugin->Dispatch(vst::effSetSampleRate, 0, 0, nullptr, m_sampleRate);
    m_plugin->Dispatch(vst::effSetBlockSize, 0, m_blockSize);
    m_plugin->Dispatch(vst::effMainsChanged, 0, 1);
    if (effect.numOutputs > 0)
        InitOutputs();
    {
        // The first Execute gives every copy its value.
        std::lock_guard lock(m_parametersLock);
        m_copyPending.assign(m_copies.size(), 1);
    }
    m_arrays = std::make_unique<vst::VstChannelArrays>(effect, m_blockSize);
    if (effect.numInputs <= 0)
        GetSchedulingInfo()->GetTimeBasedActivationInfo()->SetPeriod(
            vst::ActivationInterval(m_blockSize, m_sampleRate));
    return true;
}

bool CVSTHost::OnStart()
{
    m_plugin->Start();
    return true;
}

void CVSTHost::ReadInputs()
{
    const AEffect& effect = Effect();
    const bool canMono = !m_inputMono && effect.numInputs == 2 && (effect.flags & vst::effFlagsCanMono);
    const std::size_t pins = m_inputPcm ? m_pcmInputPins.size() : m_inputSeries.size();
    for (std::int32_t c = 0; c < m_arrays->Inputs(); ++c) {
        vst::PinChannel at = vst::MapChannelToPin(c, m_inputMono);
        float* array = m_arrays->Input(c);
        // A channel no pin gives, or of a buffer that changed its shape since
        // Init, is silence.
        if (at.pin < 0 || static_cast<std::size_t>(at.pin) >= pins) {
            std::fill_n(array, m_blockSize, 0.0f);
            continue;
        }
        if (m_inputPcm) {
            IPCMAudioBuffer& pin = *m_pcmInputPins[static_cast<std::size_t>(at.pin)];
            const InputShape shape = ShapeOf(pin);
            if (canMono && shape.channels == 1)
                at.channel = 0;
            if (at.channel >= shape.channels || shape.samples != m_blockSize || shape.format != m_inputFormat) {
                std::fill_n(array, m_blockSize, 0.0f);
                continue;
            }
            pin.GetChannel(at.channel, m_pcmInputScratch->GetBuffer());
            m_pcmInputScratch->ConvertTo32f(array, 0, m_blockSize, 1);
        } else {
            // Only the shape that decides the read (the rate is Init's).
            const ITimeSeries* series = m_inputSeries[static_cast<std::size_t>(at.pin)];
            const std::int32_t channels = series ? series->GetNumChannels() : 0;
            if (canMono && channels == 1)
                at.channel = 0;
            if (at.channel < channels && series->GetNumSamples() == m_blockSize)
                vst::NarrowSamples(series->GetChannelData(at.channel), array, static_cast<std::size_t>(m_blockSize));
            else
                std::fill_n(array, m_blockSize, 0.0f);
        }
    }
}

void CVSTHost::WriteOutputs()
{
    const std::size_t pins = m_outputPcm ? m_pcmOutputPins.size() : m_outputSeries.size();
    for (std::int32_t c = 0; c < m_arrays->Outputs(); ++c) {
        const vst::PinChannel at = vst::MapChannelToPin(c, m_outputMono);
        if (at.pin < 0 || static_cast<std::size_t>(at.pin) >= pins)
            continue;
        const auto pin = static_cast<std::size_t>(at.pin);
        if (m_outputPcm) {
            m_pcmOutputScratch->ConvertFrom32f(m_arrays->Output(c), 0, m_blockSize, 1);
            m_pcmOutputPins[pin]->SetChannel(at.channel, m_pcmOutputScratch->GetBuffer());
        } else {
            // Clipped on the way into the pin's own samples.
            ITimeSeries& series = *m_outputSeries[pin];
            if (at.channel < series.GetNumChannels() && series.GetNumSamples() == m_blockSize)
                m_arrays->TakeOutput(c, series.GetChannelData(at.channel), vst::kClipLevel);
        }
        Stamp(m_outputDatatypes[pin]);
    }
}

bool CVSTHost::CanProcessDoubles(const AEffect& effect) const
{
    return !m_inputPcm && !m_outputPcm && !m_midi && (effect.flags & vst::effFlagsCanDoubleReplacing) &&
           effect.processDoubleReplacing && m_arrays->Outputs() > 0 && effect.numInputs <= m_arrays->Inputs() &&
           effect.numOutputs <= m_arrays->Outputs();
}

void CVSTHost::ProcessDoubles(AEffect& effect)
{
    const auto frames = static_cast<std::size_t>(m_blockSize);
    if (m_doubleSilence.size() != frames) {
        m_doubleSilence.assign(frames, 0.0);
        m_doubleSpare.assign(static_cast<std::size_t>(m_arrays->Outputs()), std::vector<double>(frames));
    }
    const bool canMono = !m_inputMono && effect.numInputs == 2 && (effect.flags & vst::effFlagsCanMono);
    m_doubleInputs.assign(static_cast<std::size_t>(m_arrays->Inputs()), m_doubleSilence.data());
    for (std::int32_t c = 0; c < m_arrays->Inputs(); ++c) {
        vst::PinChannel at = vst::MapChannelToPin(c, m_inputMono);
        if (at.pin < 0 || static_cast<std::size_t>(at.pin) >= m_inputSeries.size())
            continue;
        const ITimeSeries* series = m_inputSeries[static_cast<std::size_t>(at.pin)];
        const InputShape shape = ShapeOf(series);
        if (canMono && shape.channels == 1)
            at.channel = 0;
        // The plug-in reads its inputs only.
        if (at.channel < shape.channels && shape.samples == m_blockSize)
            m_doubleInputs[static_cast<std::size_t>(c)] = const_cast<double*>(series->GetChannelData(at.channel));
    }
    m_doubleOutputs.resize(static_cast<std::size_t>(m_arrays->Outputs()));
    for (std::int32_t c = 0; c < m_arrays->Outputs(); ++c) {
        const vst::PinChannel at = vst::MapChannelToPin(c, m_outputMono);
        double* out = m_doubleSpare[static_cast<std::size_t>(c)].data();
        if (at.pin >= 0 && static_cast<std::size_t>(at.pin) < m_outputSeries.size()) {
            ITimeSeries& series = *m_outputSeries[static_cast<std::size_t>(at.pin)];
            if (at.channel < series.GetNumChannels() && series.GetNumSamples() == m_blockSize)
                out = series.GetChannelData(at.channel);
        }
        // Replacing: the plug-in writes every sample of its outputs.
        m_doubleOutputs[static_cast<std::size_t>(c)] = out;
    }
    effect.processDoubleReplacing(&effect, m_doubleInputs.data(), m_doubleOutputs.data(), m_blockSize);
    for (std::int32_t c = 0; c < m_arrays->Outputs(); ++c) {
        const vst::PinChannel at = vst::MapChannelToPin(c, m_outputMono);
        if (at.pin < 0 || static_cast<std::size_t>(at.pin) >= m_outputSeries.size())
            continue;
        vst::ClipDoublesToLevel(m_doubleOutputs[static_cast<std::size_t>(c)], frames, vst::kClipLevel);
        Stamp(m_outputDatatypes[static_cast<std::size_t>(at.pin)]);
    }
}

bool CVSTHost::OnExecute()
{
    if (!m_arrays)
        return true;
    // The calls between the conversions are kept few and plain: their
    // stores wait behind the conversions' in the store unit.
    AEffect& effect = Effect();
    if (CanProcessDoubles(effect)) {
        ProcessDoubles(effect);
        if (!m_copies.empty())
            CopyParameters();
        return true;
    }
    ReadInputs();
    if (m_midi)
        SendMidi();
    if (m_arrays->Outputs() > 0) {
        // Float outputs are clipped as they are copied out, PCM ones first.
        if (m_outputPcm)
            m_arrays->Process(effect);
        else
            m_arrays->ProcessUnclipped(effect);
        WriteOutputs();
    }
    if (!m_copies.empty())
        CopyParameters();
    return true;
}

void CVSTHost::SendMidi()
{
    if (m_midi->GetCount() <= 0)
        return;
    std::vector<vst::MidiInput> events;
    for (std::int32_t i = 0; i < m_midi->GetCount(); ++i)
        if (const MIDI_BUFFER_ENTRY* entry = m_midi->GetAt(i))
            events.push_back({entry->message, entry->time});
    vst::VstEventList list(events, m_sampleRate, m_blockSize);
    m_plugin->Dispatch(vst::effProcessEvents, 0, 0, list.Events());
}

void CVSTHost::OnStop()
{
    m_plugin->Stop();
    ReadBackParameters();
}

void CVSTHost::OnDone()
{
    m_arrays.reset();
    m_doubleInputs.clear();
    m_doubleOutputs.clear();
    m_doubleSilence.clear();
    m_doubleSpare.clear();
    m_inputSeries.clear();
    m_outputSeries.clear();
    m_pcmInputPins.clear();
    m_pcmOutputPins.clear();
    m_outputDatatypes.clear();
    m_pcmInputScratch = {};
    m_pcmOutputScratch = {};
    m_inputFormat = -1;
    m_midi = nullptr;
}

}  // namespace Qev::steinberg
