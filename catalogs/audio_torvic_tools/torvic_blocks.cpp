#include "catalogs/audio_torvic_tools/torvic_blocks.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "catalogs/audio_torvic_tools/torvic_messages.h"
#include "kernel/objects/pin_info.h"
#include "qev/IAudioBufferInitInfo.h"
#include "sdk/audio_quantities.h"
#include "sdk/clock_period.h"

namespace Qev {

namespace {
constexpr const char* kSize = "FftTransform_fftsize";
constexpr const char* kFileName = "san_filename";
constexpr const char* kPartials = "n_of_partials";
constexpr const char* kMinPitch = "analysis_minpitch";
constexpr const char* kMaxPitch = "analysis_maxpitch";
constexpr const char* kModeSwitch = "mode_switch";
constexpr const char* kPitchShift = "pitch_shift";
constexpr const char* kTimeStretch = "time_stretch";
constexpr const char* kStartPlaying = "start_playing";
constexpr const char* kSynthesisFileName = "san2_filename";
constexpr const char* kSamplingRate = "Sampling_rate";
constexpr const char* kInput = "input_buffer";
constexpr const char* kOutput = "output_buffer";
constexpr const char* kFileError = "Error while opening output san2 file.\n";

using namespace torvic;

}  // namespace

// ---- shared ---------------------------------------------------------------------

void CTorvicBlock::RegisterTrigger(const char* id, int name, int description)
{
    RegisterParameter(pin_info(id).name(name).description(description).trigger_type().design_time(false)
                          .run_time(true));
}

void CTorvicBlock::RegisterPlayback()
{
    const auto factor = [this](const char* id, int name, int description) {
        pin_info info(id);
        info.name(name).description(description).design_time(true).run_time(true);
        info.double_domain(true).lower_bound(kLowestFactor, true).upper_bound(kHighestFactor, true);
        return RegisterDoubleParameter(info, kDefaultFactor);
    };
    m_pitch = factor(kPitchShift, IDS_PITCH_SHIFT, IDS_PITCH_SHIFT_DESCRIPTION);
    m_stretch = factor(kTimeStretch, IDS_TIME_STRETCH, IDS_TIME_STRETCH_DESCRIPTION);
    RegisterTrigger(kStartPlaying, IDS_START_COMMAND, IDS_START_COMMAND_DESCRIPTION);
}

void CTorvicBlock::BindPlayback()
{
    m_pitch = GetParameterDatatype<IDouble>(kPitchShift);
    m_stretch = GetParameterDatatype<IDouble>(kTimeStretch);
    GetParameterDatatype<ITrigger>(kStartPlaying);
}

void CTorvicBlock::RegisterAudioOutput()
{
    RegisterOutput(kOutput, IDS_OUTPUT_BUFFER, IDS_OUTPUT_BUFFER_DESCRIPTION, "base", "audio_buffer");
}

void CTorvicBlock::InitOutput(std::int32_t rate, std::int32_t samples, std::int32_t channels)
{
    counted<IAudioBufferInitInfo> info = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
    info->SetSamplingRate(rate);
    info->SetSamplesPerChannel(samples);
    info->SetChannels(channels);
    m_output->Done();
    m_output->Init(info.get());
}

void CTorvicBlock::ReleaseOutput()
{
    m_outputSamples = nullptr;
    if (m_output)
        m_output->Done();
    m_output = nullptr;
}

void CTorvicBlock::PlayHop()
{
    m_engine->SynthesizeHop(m_outputSamples->GetChannelData(0), m_stretch->GetValue(),
                            GlidePitch(m_pitch->GetValue(), m_playedPitch));
}

void CTorvicBlock::Restart()
{
    NotifyWarning("START/RESTART event.\n");
    m_engine->RewindPlayback();
}

// ---- RTAn and RTAnSyn -----------------------------------------------------------

CTorvicAnalyser::CTorvicAnalyser(const OBJECT_CREATIONCTX* context, bool playsBack)
    : CTorvicBlock(context), m_playsBack(playsBack)
{
    ActivateOn({kInput});
}

void CTorvicAnalyser::InitSignature()
{
    pin_info size(kSize);
    size.name(IDS_FFT_SIZE).description(IDS_FFT_SIZE_DESCRIPTION).run_time(false);
    size.combo({spectral::kSizeItems.begin(), spectral::kSizeItems.end()}, true, false);
    size.int_domain(false).lower_bound(0, true).upper_bound(spectral::kSizeItemCount - 1, true);
    m_size = RegisterIntParameter(size, spectral::kLeastPossibleSize);

    pin_info file(kFileName);
    file.name(IDS_SAN2_FILENAME).description(IDS_SAN2_FILENAME_DESCRIPTION).design_time(true).run_time(false);
    file.filename(true).filter(IDS_SAN2_FILTER).save_mode(true);
    m_fileName = RegisterStringParameter(file, "");

    pin_info partials(kPartials);
    partials.name(IDS_PARTIALS).description(IDS_PARTIALS_DESCRIPTION).design_time(true).run_time(false);
    partials.int_domain(true).lower_bound(kFewestPartials, true).upper_bound(kMostBlockPartials, true);
    partials.bounds(BOUNDED_COUNT, kMostBlockPartials);
    m_partials = RegisterIntParameter(partials, kDefaultPartials);

    const auto pitchLimit = [this](const char* id, int name, int description, double value) {
        pin_info limit(id);
        limit.name(name).description(description).design_time(true).run_time(false);
        limit.double_domain(true).lower_bound(kLowestPitch, true).upper_bound(kHighestPitch, true);
        return RegisterDoubleParameter(limit, value);
    };
    m_minPitch = pitchLimit(kMinPitch, IDS_MIN_PITCH, IDS_MIN_PITCH_DESCRIPTION, kDefaultMinPitch);
    m_maxPitch = pitchLimit(kMaxPitch, IDS_MAX_PITCH, IDS_MAX_PITCH_DESCRIPTION, kDefaultMaxPitch);
    RegisterTrigger(kModeSwitch, IDS_MODE_SWITCH, IDS_MODE_SWITCH_DESCRIPTION);
    if (m_playsBack)
        RegisterPlayback();

    RegisterInput(kInput, IDS_INPUT_BUFFER, IDS_INPUT_BUFFER_DESCRIPTION, "base", "audio_buffer", true, false, 0);
    RegisterAudioOutput();
}

void CTorvicAnalyser::CheckSignature()
{
    m_size = GetParameterDatatype<IInt>(kSize);
    m_partials = GetParameterDatatype<IInt>(kPartials);
    m_fileName = GetParameterDatatype<IString>(kFileName);
    GetParameterDatatype<ITrigger>(kModeSwitch);
    m_maxPitch = GetParameterDatatype<IDouble>(kMaxPitch);
    m_minPitch = GetParameterDatatype<IDouble>(kMinPitch);
    if (m_playsBack)
        BindPlayback();
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
}

void CTorvicAnalyser::DoneSignature()
{
    m_size = nullptr;
    m_fileName = nullptr;
    m_partials = nullptr;
    m_minPitch = nullptr;
    m_maxPitch = nullptr;
    m_pitch = nullptr;
    m_stretch = nullptr;
}

bool CTorvicAnalyser::OnInit()
{
    OnDone();
    return PostingAsDebug(*this, [this] { return Prepare(); }, false);
}

bool CTorvicAnalyser::Prepare()
{
    GetInputDatatype<IAudioBuffer>(kInput);
    m_input = GetInputDatatype<IStaticTimeSeries>(kInput);
    GetOutputDatatype<IAudioBuffer>(kOutput);
    m_output = GetOutputSignature(kOutput)->GetDatatype();
    m_outputSamples = GetOutputDatatype<IStaticTimeSeries>(kOutput);
    const std::int32_t rate = TruncatedRate(m_input->GetSamplingRate());
    const std::int32_t samples = m_input->GetNumSamples();
    const std::int32_t channels = m_input->GetNumChannels();
    if (channels >= 2)
        NotifyWarning("Mono audio input required. Channel 0 will be used.\n");
    if (rate < 1 || samples < 1 || channels < 1) {
        NotifyError("An input of %d channels of %d samples at %d Hz cannot be analysed.\n", channels, samples, rate);
        return false;
    }
    const std::optional<spectral::FftSize> size =
        spectral::ChooseFrameSize(*this, m_size->GetValue(), samples, rate, spectral::kFftSizeTexts);
    if (!size)
        return false;
    const std::int32_t partials = m_partials->GetValue();
    const double hopMs = samples * 1000.0 / rate;
    NotifyWarning("\nTorvicObject: SamplingRate=%f.\n", static_cast<double>(rate));
    NotifyWarning("\nTorvicObject: HopSize_msec=%f.\n", hopMs);
    NotifyWarning("\nTorvicObject: FFTSize=%f.\n", static_cast<double>(size->size));
    NotifyWarning("\nTorvicObject: m_parzframe=%f.\n", static_cast<double>(partials));

    auto engine = std::make_unique<TorvicObject>();
    try {
        engine->InitAnalysis(rate, hopMs, size->size, partials);
        if (m_playsBack)
            engine->AllocateFrameStore(kStoreCapacity);
    } catch (const std::exception& e) {
        NotifyError("%s.\n", e.what());
        return false;
    }
    engine->SetPitchRange(m_minPitch->GetValue(), m_maxPitch->GetValue());
    // One block records to a name.
    if (!m_name.Hold(m_fileName->GetValue(), this, GetBlockName())) {
        NotifyError("%s", kFileError);
        NotifyError("%s.\n", m_name.Refusal().c_str());
        return false;
    }
    engine->SetOwner(this, GetBlockName());
    std::string reason;
    if (engine->CreateAnalysisFile(m_fileName->GetValue(), &reason) != 0) {
        NotifyError("%s", kFileError);
        NotifyError("The analysis file \"%s\" cannot be written: %s.\n", m_fileName->GetValue(), reason.c_str());
        return false;
    }
    if (const std::string notice = engine->TakeNotice(); !notice.empty())
        NotifyWarning("%s.\n", notice.c_str());
    m_mode = kIdle;
    m_shape = {channels, samples};
    InitOutput(rate, samples, channels);
    m_engine = std::move(engine);
    return true;
}

bool CTorvicAnalyser::OnExecute()
{
    return PostingAsDebug(
        *this,
        [this] {
            Run();
            return true;
        },
        true);
}

void CTorvicAnalyser::ReportWriteFailure()
{
    const std::string reason = m_engine ? m_engine->TakeWriteFailure() : std::string();
    if (!reason.empty())
        NotifyError("The analysis file \"%s\" could not be written: %s.\n", m_engine->WrittenName().c_str(),
                    reason.c_str());
}

void CTorvicAnalyser::Run()
{
    ReportWriteFailure();
    if (!m_engine ||
        !spectral::KeepsShape(*this, {m_input->GetNumChannels(), m_input->GetNumSamples()}, m_shape))
        return;
    const double* x = m_input->GetChannelData(0);
    const std::size_t n = static_cast<std::size_t>(m_shape.values);
    if (!m_playsBack) {
        for (std::int32_t c = 0; c < m_shape.channels; ++c)
            std::copy_n(x, n, m_outputSamples->GetChannelData(c));
        if (m_mode == kRecording)
            m_engine->AnalyzeHop(x);
    } else if (m_mode == kPlaying) {
        PlayHop();
    } else {
        std::copy_n(x, n, m_outputSamples->GetChannelData(0));
        if (m_mode == kRecording)
            m_engine->AnalyzeHop(x);
    }
    Stamp(m_output);
}

void CTorvicAnalyser::OnChangedParameter(const std::string& id)
{
    // Without an engine (before Init, or after an Init that failed) a
    // trigger changes nothing.
    if (!m_engine)
        return;
    if (id == kModeSwitch) {
        SwitchMode();
    } else if (m_playsBack && id == kStartPlaying) {
        Restart();
    }
}

void CTorvicAnalyser::SwitchMode()
{
    NotifyWarning("Mode_switch event.\n");
    if (!m_playsBack) {
        m_mode = m_mode == kIdle ? kRecording : kIdle;
        if (m_mode == kIdle) {
            NotifyInfo("IDLE mode.\n");
            m_engine->WriteFrameCount();
        } else {
            NotifyInfo("REC mode.\n");
            m_engine->RestartRecording();
        }
        return;
    }
    m_mode = (m_mode + 1) % 3;
    switch (m_mode) {
    case kIdle:
        NotifyWarning("STOPPED mode.\n");
        break;
    case kRecording:
        NotifyWarning("REC mode.\n");
        m_engine->RestartRecording();
        m_engine->ResetFrameStore();
        break;
    default:
        NotifyWarning("PLAY mode.\n");
        m_engine->WriteFrameCount();
        m_engine->RewindPlayback();
        break;
    }
}

void CTorvicAnalyser::OnStop()
{
    if (m_engine)
        m_engine->WriteFrameCount();
}

void CTorvicAnalyser::OnDone()
{
    // A failure told at an execution is not told again.
    if (m_engine) {
        m_engine->Finish();
        ReportWriteFailure();
        if (const std::string notice = m_engine->TakeNotice(); !notice.empty())
            NotifyWarning("%s.\n", notice.c_str());
    }
    m_engine.reset();
    m_name.Release();
    m_input = nullptr;
    ReleaseOutput();
}

// ---- RTSyn ----------------------------------------------------------------------

CRTSyn::CRTSyn(const OBJECT_CREATIONCTX* context) : CTorvicBlock(context)
{
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    scheduling->SetTimeBasedActivation(true);
    scheduling->GetTimeBasedActivationInfo()->SetPeriodic(true);
}

void CRTSyn::InitSignature()
{
    pin_info file(kSynthesisFileName);
    file.name(IDS_SAN2_FILENAME).description(IDS_FILENAME_DESCRIPTION).design_time(true).run_time(false);
    file.filename(true).filter(IDS_SAN2_FILTER).save_mode(false);
    m_fileName = RegisterStringParameter(file, "");
    pin_info rate(kSamplingRate);
    rate.name(IDS_SAMPLING_RATE).description(IDS_SAMPLING_RATE_DESCRIPTION).design_time(true).run_time(false);
    rate.int_domain(true).lower_bound(kLowestSamplingRate, true).upper_bound(kHighestSamplingRate, true);
    m_rate = RegisterIntParameter(rate, kDefaultSamplingRate);
    RegisterPlayback();
    RegisterAudioOutput();
}

void CRTSyn::CheckSignature()
{
    m_fileName = GetParameterDatatype<IString>(kSynthesisFileName);
    m_rate = GetParameterDatatype<IInt>(kSamplingRate);
    BindPlayback();
    GetOutputSignature(kOutput);
}

void CRTSyn::DoneSignature()
{
    m_fileName = nullptr;
    m_rate = nullptr;
    m_pitch = nullptr;
    m_stretch = nullptr;
}

bool CRTSyn::OnInit()
{
    OnDone();
    return PostingAsDebug(*this, [this] { return Prepare(); }, false);
}

bool CRTSyn::Prepare()
{
    GetOutputDatatype<IAudioBuffer>(kOutput);
    m_output = GetOutputSignature(kOutput)->GetDatatype();
    m_outputSamples = GetOutputDatatype<IStaticTimeSeries>(kOutput);
    const std::int32_t rate = m_rate->GetValue();
    auto engine = std::make_unique<TorvicObject>();
    std::string reason;
    if (engine->LoadAnalysisFile(m_fileName->GetValue(), rate, &reason) != 0) {
        NotifyError("%s", kFileError);
        NotifyError("The analysis file \"%s\" cannot be read: %s.\n", m_fileName->GetValue(), reason.c_str());
        return false;
    }
    // One hop a period, in ticks of 100 ns.
    bool raised = false;
    const std::optional<TIME> period =
        ClockPeriodAtLeastTheShortest(engine->HopSize() / static_cast<double>(rate) * 10000000.0, &raised);
    if (period && raised)
        NotifyWarning("A hop of %d samples at %d Hz is taken every %lld ticks: %s.\n", engine->HopSize(), rate,
                      static_cast<long long>(*period), kPeriodTooShort);
    if (!period) {
        NotifyError("A hop of %d samples at %d Hz gives no period.\n", engine->HopSize(), rate);
        return false;
    }
    engine->SeekPlaybackToEnd();
    NotifyWarning("\nTorvicObject: SamplingRate=%f.\n", static_cast<double>(rate));
    NotifyWarning("\nTorvicObject: HopSize_msec=%f.\n", engine->HopDuration());
    NotifyWarning("\nTorvicObject: HopSize=%i.\n", engine->HopSize());
    NotifyWarning("\nTorvicObject: FFTSize=%i.\n", engine->FftSize());
    NotifyWarning("\nTorvicObject: nframes=%i.\n", engine->FrameCount());
    NotifyWarning("\nTorvicObject: lparzframe=%i.\n", engine->PartialCount());
    InitOutput(rate, engine->HopSize(), 1);
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    scheduling->SetTimeBasedActivation(true);
    scheduling->GetTimeBasedActivationInfo()->SetPeriodic(true);
    scheduling->GetTimeBasedActivationInfo()->SetPeriod(*period);
    m_engine = std::move(engine);
    return true;
}

bool CRTSyn::OnExecute()
{
    return PostingAsDebug(
        *this,
        [this] {
            if (m_engine) {
                PlayHop();
                Stamp(m_output);
            }
            return true;
        },
        true);
}

void CRTSyn::OnChangedParameter(const std::string& id)
{
    if (m_engine && id == kStartPlaying)
        Restart();
}

void CRTSyn::OnDone()
{
    m_engine.reset();
    ReleaseOutput();
}

}  // namespace Qev
