#include "catalogs/steinberg/vst/vst_host.h"

#include <algorithm>
#include <cstdio>

#include "catalogs/steinberg/catalog/steinberg_catalog.h"
#include "catalogs/steinberg/vst/vst_plugin_texts.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IAudioBufferInitInfo.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IPCMAudioBuffer.h"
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
constexpr const char* kMonoPinName = "Audio (Mono)";
constexpr const char* kStereoPinName = "Audio (Stereo)";

constexpr const char* kOutOfBounds =
    "The VST plugin reports for the parameter %s the out-of-bounds value %f; forcing it to %f\n";
constexpr const char* kChannelMismatch = "The audio input has %d channels but the block expects %d channels\n";
constexpr const char* kSamplesMismatch =
    "The audio input number %d has a number of samples different from audio input number 0\n";
constexpr const char* kRateMismatch =
    "The audio input number %d has a sampling frequency different from audio input number 0\n";
constexpr const char* kAutomateFailed = "Error handling audioMasterAutomate notification: %s\n";
constexpr const char* kAutomateUnexpected = "Unexpected error handling audioMasterAutomate notification\n";
constexpr const char* kPcmNotProcessed = "PCM audio pins are not processed by the VST host block in this build.\n";

std::string Numbered(const char* prefix, std::int32_t number) { return prefix + std::to_string(number); }

bool Mono(std::int32_t type) { return type == 1 || type == 3; }
bool Pcm(std::int32_t type) { return type == 2 || type == 3; }

std::int32_t Channels(const IAudioBuffer& buffer)
{
    const auto* series = dynamic_cast<const IStaticTimeSeries*>(&buffer);
    return series ? series->GetNumChannels() : 0;
}

std::int32_t Samples(const IAudioBuffer& buffer)
{
    const auto* series = dynamic_cast<const IStaticTimeSeries*>(&buffer);
    return series ? series->GetNumSamples() : 0;
}

double Rate(const IAudioBuffer& buffer)
{
    const auto* series = dynamic_cast<const IStaticTimeSeries*>(&buffer);
    return series ? series->GetSamplingRate() : 0.0;
}

const CVSTBlockClass& PluginClass(const OBJECT_CREATIONCTX* context)
{
    const auto* pluginClass = context ? dynamic_cast<const CVSTBlockClass*>(context->objectClass) : nullptr;
    if (!pluginClass)
        throw CCastExceptionImpl();
    return *pluginClass;
}

}  // namespace

CVSTHost::CVSTHost(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    m_plugin = std::make_unique<vst::VstPlugin>(PluginClass(context).GetDllPath(),
                                               static_cast<vst::VstPluginOwner&>(*this));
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
    OnDone();
    m_editor.reset();
    m_hostedBackend.reset();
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
    m_editor = vst::VstEditorWindow::Open(*m_plugin, *backend, parent);
    return m_editor ? static_cast<HWND>(m_editor->Handle()) : nullptr;
}

void CVSTHost::DestroyCustomWindow()
{
    m_editor.reset();
    m_hostedBackend.reset();
}

std::string CVSTHost::PinLabel(std::int32_t opcode, std::int32_t index) const
{
    vst::VstPinProperties properties{};
    if (m_plugin->Dispatch(opcode, index, 0, &properties) == 0)
        return kMonoPinName;
    properties.label[sizeof(properties.label) - 1] = '\0';
    return properties.label;
}

void CVSTHost::InitSignature()
{
    const AEffect& effect = Effect();
    {
        std::lock_guard lock(m_parametersLock);
        m_parameters.clear();
    }
    std::vector<IDouble*> parameters;
    for (std::int32_t i = 0; i < std::max(effect.numParams, 0); ++i) {
        const std::string id = Numbered("param", i);
        const std::string name = vst::ReadTrimmedPluginText(*m_plugin, vst::effGetParamName, i);
        pin_info info(id);
        info.name(name).description(vst::ReadTrimmedPluginText(*m_plugin, vst::effGetParamLabel, i)).run_time(true);
        info.double_domain(true).lower_bound(0.0, true).upper_bound(1.0, true);
        double value = effect.getParameter ? effect.getParameter(m_plugin->Effect(), i) : 0.0f;
        if (value < 0.0 || value > 1.0) {
            const double forced = value < 0.0 ? 0.0 : 1.0;
            NotifyError(kOutOfBounds, name.c_str(), value, forced);
            value = forced;
        }
        parameters.push_back(RegisterDoubleParameter(info, value));
    }
    {
        std::lock_guard lock(m_parametersLock);
        m_parameters = std::move(parameters);
    }
    if (effect.numPrograms > 0) {
        std::vector<std::string> names = vst::ReadProgramNames(*m_plugin);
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
    for (const std::string& id : ids)
        RemoveInput(id.c_str());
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
    for (const std::string& id : ids)
        Signature().RemoveOutput(id.c_str());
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
    FireSignatureChanged();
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

void CVSTHost::CheckSignature()
{
    SetAudioTypes();
    if (Effect().numInputs > 0)
        SetActivatingInput(kAudioInput0, true);
    std::vector<IDouble*> parameters;
    AEffect& effect = Effect();
    for (std::int32_t i = 0; i < std::max(effect.numParams, 0); ++i) {
        IDouble* parameter = GetParameterDatatype<IDouble>(Numbered("param", i).c_str());
        parameters.push_back(parameter);
        if (effect.setParameter)
            effect.setParameter(&effect, i, static_cast<float>(parameter->GetValue()));
    }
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
        return;
    }
    if (id.rfind("param", 0) != 0 || id.size() == 5 ||
        !std::all_of(id.begin() + 5, id.end(), [](char c) { return c >= '0' && c <= '9'; }) || id.size() > 14)
        return;
    const long long index = std::stoll(id.substr(5));
    std::lock_guard lock(m_parametersLock);
    if (index < static_cast<long long>(m_parameters.size()) && index < effect.numParams && effect.setParameter)
        effect.setParameter(&effect, static_cast<std::int32_t>(index),
                            static_cast<float>(m_parameters[static_cast<std::size_t>(index)]->GetValue()));
}

void CVSTHost::StoreParameter(std::int32_t index, double value)
{
    IDouble* parameter = nullptr;
    {
        std::lock_guard lock(m_parametersLock);
        if (index < 0 || static_cast<std::size_t>(index) >= m_parameters.size())
            return;
        parameter = m_parameters[static_cast<std::size_t>(index)];
        if (parameter->GetValue() == value)
            return;
        parameter->SetValue(value);
    }
    NotifyParameterValueChanged(Numbered("param", index).c_str(), parameter);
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
    for (std::int32_t k = 0; k < pins; ++k)
        m_inputPins.push_back(GetInputDatatype<IAudioBuffer>(Numbered("audio_input", k).c_str()));
    const std::int32_t expected = m_inputMono ? 1 : 2;
    const std::int32_t channels = Channels(*m_inputPins[0]);
    const bool monoIntoStereo =
        !m_inputMono && effect.numInputs == 2 && (effect.flags & vst::effFlagsCanMono) && channels == 1;
    if (channels != expected && !monoIntoStereo) {
        NotifyError(kChannelMismatch, channels, expected);
        return false;
    }
    const std::int32_t samples = Samples(*m_inputPins[0]);
    const float rate = static_cast<float>(Rate(*m_inputPins[0]));
    for (std::int32_t k = 1; k < pins; ++k) {
        if (Samples(*m_inputPins[static_cast<std::size_t>(k)]) != samples) {
            NotifyError(kSamplesMismatch, k);
            return false;
        }
        if (static_cast<float>(Rate(*m_inputPins[static_cast<std::size_t>(k)])) != rate) {
            NotifyError(kRateMismatch, k);
            return false;
        }
    }
    if (samples <= 0 || !(rate > 0.0f))
        return false;
    m_blockSize = samples;
    m_sampleRate = rate;
    return true;
}

bool CVSTHost::OnInit()
{
    OnDone();
    AEffect& effect = Effect();
    if ((effect.numInputs > 0 && m_inputPcm) || (effect.numOutputs > 0 && m_outputPcm)) {
        NotifyError("%s", kPcmNotProcessed);
        return false;
    }
    if (effect.numInputs > 0 && !CheckInputs()) {
        m_inputPins.clear();
        return false;
    }
    if (effect.flags & vst::effFlagsIsSynth)
        m_midi = GetInputDatatype<IMIDIBUFFER>(kMidiInput);
    m_plugin->Dispatch(vst::effMainsChanged, 0, 0);
    m_plugin->Dispatch(vst::effSetSampleRate, 0, 0, nullptr, m_sampleRate);
    m_plugin->Dispatch(vst::effSetBlockSize, 0, m_blockSize);
    m_plugin->Dispatch(vst::effMainsChanged, 0, 1);
    if (effect.numOutputs > 0) {
        counted<IAudioBufferInitInfo> info = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
        info->SetSamplingRate(m_sampleRate);
        info->SetSamplesPerChannel(m_blockSize);
        info->SetChannels(m_outputMono ? 1 : 2);
        for (std::int32_t k = 0; k < vst::PinCount(effect.numOutputs, m_outputMono); ++k) {
            const std::string id = Numbered("audio_output", k);
            IAudioBuffer* pin = GetOutputDatatype<IAudioBuffer>(id.c_str());
            IDatatype* datatype = GetOutputSignature(id.c_str())->GetDatatype();
            datatype->Done();
            datatype->Init(info.get());
            m_outputPins.push_back(pin);
            m_outputDatatypes.push_back(datatype);
        }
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

bool CVSTHost::OnExecute()
{
    if (!m_arrays)
        return true;
    AEffect& effect = Effect();
    for (std::int32_t c = 0; c < m_arrays->Inputs(); ++c) {
        vst::PinChannel at = vst::MapChannelToPin(c, m_inputMono);
        float* array = m_arrays->Input(c);
        std::fill_n(array, m_blockSize, 0.0f);
        if (at.pin < 0 || static_cast<std::size_t>(at.pin) >= m_inputPins.size())
            continue;
        const IAudioBuffer& pin = *m_inputPins[static_cast<std::size_t>(at.pin)];
        const std::int32_t channels = Channels(pin);
        if (!m_inputMono && channels == 1 && effect.numInputs == 2 && (effect.flags & vst::effFlagsCanMono))
            at.channel = 0;
        // A buffer that changed its shape since Init gives silence.
        if (at.channel < channels && Samples(pin) == m_blockSize)
            pin.GetChannelDataFloat(at.channel, array);
    }
    if (m_midi && m_midi->GetCount() > 0) {
        std::vector<vst::MidiInput> events;
        for (std::int32_t i = 0; i < m_midi->GetCount(); ++i)
            if (const MIDI_BUFFER_ENTRY* entry = m_midi->GetAt(i))
                events.push_back({entry->message, entry->time});
        vst::VstEventList list(events, m_sampleRate, m_blockSize);
        m_plugin->Dispatch(vst::effProcessEvents, 0, 0, list.Events());
    }
    if (m_arrays->Outputs() > 0) {
        m_arrays->Process(effect);
        for (std::int32_t c = 0; c < m_arrays->Outputs(); ++c) {
            const vst::PinChannel at = vst::MapChannelToPin(c, m_outputMono);
            if (at.pin < 0 || static_cast<std::size_t>(at.pin) >= m_outputPins.size())
                continue;
            m_outputPins[static_cast<std::size_t>(at.pin)]->SetChannelDataFloat(at.channel, m_arrays->Output(c));
            Stamp(m_outputDatatypes[static_cast<std::size_t>(at.pin)]);
        }
    }
    return true;
}

void CVSTHost::OnStop()
{
    m_plugin->Stop();
    ReadBackParameters();
}

void CVSTHost::OnDone()
{
    m_arrays.reset();
    m_inputPins.clear();
    m_outputPins.clear();
    m_outputDatatypes.clear();
    m_midi = nullptr;
}

}  // namespace Qev::steinberg
