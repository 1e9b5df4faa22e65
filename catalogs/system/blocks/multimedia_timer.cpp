#include "catalogs/system/blocks/multimedia_timer.h"

namespace Qev {

namespace {

constexpr const char* kOutputType = "output_type";
constexpr const char* kPeriod = "period";
constexpr const char* kSamplingRate = "samplingrate";
constexpr const char* kTriggerOutput = "output";
constexpr const char* kAudioClockOutput = "output_audio_clock";
constexpr TIME kTicksPerMillisecond = 10000;
constexpr std::int64_t kTicksPerSecond = 10000000;

constexpr const char* kInvalidOutputType = "Invalid output type\n";
constexpr const char* kPeriodNotPositive = "The period must be greater than 0\n";
constexpr const char* kTimerFailed = "Failed to crate the multimedi timer\n";
// The skipped ticks are told at most this often while the block runs.
constexpr std::chrono::seconds kSkippedTicksReportInterval(1);

}  // namespace

CMultimediaTimer::CMultimediaTimer(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    m_displayWindow = false;
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    scheduling->SetOnRequestActivation(true);
    m_request = scheduling->GetOnRequestActivationInfo()->GetActivationRequest();
}

CMultimediaTimer::~CMultimediaTimer() { KillTimer(); }

void CMultimediaTimer::InitSignature()
{
    pin_info type(kOutputType);
    type.name("Output type")
        .description("Specifies whether the output is a simple trigger or an audio clock. In the second case, the "
                     "Period parameter is locked during execution.")
        .run_time(false);
    type.combo({"Trigger", "Audio clock"}, true, true);
    m_outputType = RegisterIntParameter(type, kTrigger);
    m_period = RegisterKernelParameter<ITime>(
        pin_info(kPeriod).name("Period").description("Period of the multimedia timer"), "time", kDefaultPeriod);
    DeclareOutputType(kTrigger);
}

void CMultimediaTimer::DeclareOutputType(std::int32_t type)
{
    IPinSignatureCollection<IParameterPinSignature>* parameters = Signature().GetParameters();
    if (type == kTrigger) {
        RegisterKernelOutput(pin_info(kTriggerOutput)
                                 .name("Output")
                                 .description("Trigger (bang) output which is raised each time the timer elapses"),
                             "trigger");
        parameters->GetItem(kPeriod)->SetRunTime(true);
        if (FindOutputSignature(kAudioClockOutput))
            Signature().RemoveOutput(kAudioClockOutput);
        if (parameters->Contains(kSamplingRate))
            RemoveParameter(kSamplingRate);
        m_samplingRate = nullptr;
    } else if (type == kAudioClock) {
        RegisterOutput(pin_info(kAudioClockOutput)
                           .name("Output")
                           .description("Audio clock output which is raised each time the timer elapses. The timer "
                                        "is locked to a fixed period during execution.")
                           .type_catalog_id("base")
                           .type_class_id("audio_clock"));
        if (FindOutputSignature(kTriggerOutput))
            Signature().RemoveOutput(kTriggerOutput);
        parameters->GetItem(kPeriod)->SetRunTime(false);
        pin_info rate(kSamplingRate);
        rate.name("Sampling rate").description("Sampling frequency of the audio signal").run_time(false);
        rate.int_domain(true).lower_bound(1, true);
        m_samplingRate = RegisterIntParameter(rate, kDefaultSamplingRate);
    }
}

void CMultimediaTimer::CheckSignature()
{
    m_period = GetParameterDatatype<ITime>(kPeriod);
    m_outputType = GetParameterDatatype<IInt>(kOutputType);
    switch (m_outputType->GetValue()) {
    case kTrigger:
        GetOutputSignature(kTriggerOutput);
        break;
    case kAudioClock:
        GetOutputSignature(kAudioClockOutput);
        m_samplingRate = GetParameterDatatype<IInt>(kSamplingRate);
        break;
    default:
        throw CLogicExceptionImpl("%s", kInvalidOutputType);
    }
}

void CMultimediaTimer::DoneSignature()
{
    m_period = nullptr;
    m_outputType = nullptr;
    m_samplingRate = nullptr;
}

void CMultimediaTimer::OnChangedParameter(const std::string& id)
{
    if (id == kOutputType) {
        // The pins never change while the block runs.
        if (IsRunning() || !m_outputType)
            return;
        try {
            DeclareOutputType(m_outputType->GetValue());
        } catch (const IException& e) {
            NotifyMessage(MESSAGE_LEVEL_ERROR, e.GetDescription());
        }
        FireSignatureChanged();
    } else if (id == kPeriod && IsRunning()) {
        RestartTimer();
    }
}

bool CMultimediaTimer::OnInit()
{
    try {
        m_mode = m_outputType->GetValue();
        if (m_mode == kTrigger) {
            m_trigger = GetOutputDatatype<ITrigger>(kTriggerOutput);
            return true;
        }
        if (m_mode != kAudioClock) {
            NotifyMessage(MESSAGE_LEVEL_ERROR, kInvalidOutputType);
            return false;
        }
        m_audioClock = GetOutputDatatype<IAudioClock>(kAudioClockOutput);
        counted<IAudioClockInitInfo> format = NewInitInfo<IAudioClockInitInfo>("base", "audio_clock");
        const std::int64_t rate = m_samplingRate->GetValue();
        const std::int64_t period = m_period->GetValue();
        if (period <= 0) {
            NotifyMessage(MESSAGE_LEVEL_ERROR, kPeriodNotPositive);
            return false;
        }
        format->SetSamplingRate(static_cast<double>(rate));
        format->SetNumSamples(static_cast<std::int32_t>(rate * period / kTicksPerSecond));
        m_audioClock->Init(format.get());
        return true;
    } catch (const IException& e) {
        NotifyMessage(MESSAGE_LEVEL_ERROR, e.GetDescription());
        return false;
    }
}

bool CMultimediaTimer::OnStart()
{
    m_ticks = 0;
    m_droppedBefore = 0;
    m_executed = 0;
    m_reported = 0;
    m_lastReport = std::chrono::steady_clock::now();
    RestartTimer();
    return true;
}

void CMultimediaTimer::RestartTimer()
{
    const std::lock_guard<std::mutex> lock(m_timerLock);
    EndTimer();
    const TIME delay = m_period ? m_period->GetValue() / kTicksPerMillisecond : 0;
    if (delay > 0 && delay <= static_cast<TIME>(UINT32_MAX)) {
        IBlockActivationRequest* request = m_request;
        std::atomic<std::uint64_t>* ticks = &m_ticks;
        m_timer = system::PeriodicTimer::Create(static_cast<std::uint32_t>(delay), [request, ticks] {
            ticks->fetch_add(1, std::memory_order_relaxed);
            request->RequestActivation();
        });
    }
    if (!m_timer)
        NotifyMessage(MESSAGE_LEVEL_ERROR, kTimerFailed);
}

void CMultimediaTimer::KillTimer()
{
    const std::lock_guard<std::mutex> lock(m_timerLock);
    EndTimer();
}

void CMultimediaTimer::EndTimer()
{
    if (!m_timer)
        return;
    // Stopped first: its count then holds the deadlines up to its end.
    m_timer->Stop();
    m_droppedBefore += m_timer->Dropped();
    m_timer.reset();
}

void CMultimediaTimer::ReportSkippedTicks()
{
    std::uint64_t due = m_ticks.load(std::memory_order_relaxed);
    {
        const std::lock_guard<std::mutex> lock(m_timerLock);
        due += m_droppedBefore + (m_timer ? m_timer->Dropped() : 0);
    }
    // A tick whose activation has not run yet counts as skipped here; once
    // it runs the count is lower again, and the next report waits for it.
    const std::uint64_t skipped = due > m_executed ? due - m_executed : 0;
    m_lastReport = std::chrono::steady_clock::now();
    if (skipped <= m_reported)
        return;
    NotifyWarning("The timer skipped %llu ticks since its last report: they gave no output, the patch being late "
                  "when they were due.\n",
                  static_cast<unsigned long long>(skipped - m_reported));
    m_reported = skipped;
}

bool CMultimediaTimer::OnExecute()
{
    ++m_executed;
    if (std::chrono::steady_clock::now() - m_lastReport >= kSkippedTicksReportInterval)
        ReportSkippedTicks();
    if (m_mode == kTrigger && m_trigger) {
        m_trigger->SetCreationTime(Now());
        return true;
    }
    if (m_mode == kAudioClock && m_audioClock) {
        m_audioClock->SetCreationTime(Now());
        return true;
    }
    return false;
}

void CMultimediaTimer::OnStop()
{
    KillTimer();
    ReportSkippedTicks();
}

void CMultimediaTimer::OnDone()
{
    if (m_audioClock)
        m_audioClock->Done();
    m_trigger = nullptr;
    m_audioClock = nullptr;
}

}  // namespace Qev
