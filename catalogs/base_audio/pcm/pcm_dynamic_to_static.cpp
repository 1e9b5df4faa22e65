#include "catalogs/base_audio/pcm/pcm_dynamic_to_static.h"

#include <algorithm>
#include <cstring>

#include "catalogs/base_audio/processing/audio_block.h"
#include "catalogs/base_audio/processing/clock_frames.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IAudioClock.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {
constexpr const char* kInput = "input";
constexpr const char* kMode = "buffer_size_mode";
constexpr const char* kCrossFade = "do_cross_fade";
constexpr const char* kClear = "clear";
constexpr const char* kOutput = "output";
constexpr const char* kQueued = "num_internal_samples";
constexpr const char* kSamples = "num_samples";
constexpr const char* kAudioClock = "audio_clock";

// A step that spreads `amount` over `frames` frames; the whole amount at once
// when there are none.
double Step(double amount, std::int32_t frames)
{
    return frames > 0 ? amount / frames : amount;
}
}  // namespace

CPCMDynamicToStaticBuffer::CPCMDynamicToStaticBuffer(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CPCMDynamicToStaticBuffer::DeclareModePins()
{
    if (m_mode->GetValue() == 1) {
        pin_info samples(kSamples);
        samples.name("Number of samples").description("Name of the samples of the output datatype").run_time(false);
        samples.bounds(BOUNDED_MEMORY, limits::kMaxBufferSamples);
        RegisterIntParameter(samples, kDefaultSamples);
    } else {
        RegisterInput(pin_info(kAudioClock)
                          .name("AudioClock")
                          .description("This input is used to automatically establish the buffer size to be used.\n "
                                       "In some cases it can also be used as a clock signal to activate the block")
                          .audio_clock_type());
        SetActivatingInput(kAudioClock, true);
    }
}

void CPCMDynamicToStaticBuffer::InitSignature()
{
    RegisterInput(pin_info(kInput).name("Input").description("Dynamic PCM Audio buffer").pcm_audio_dynamic_buffer_type());
    pin_info mode(kMode);
    mode.name("Buffer size mode")
        .description("Specifies whether the buffer size is user specified or if is inherited from an audio clock "
                     "input. In the case of a user specified buffer size (default), it is up to the user to guarantee "
                     "that the activation rate(use the block sync-in pin) is coherent with the given buffer-size and "
                     "sampling-rate.In the case of an audio clock input, that input can be used as a clock source and "
                     "the number of samples of the buffer is automatically computed by the block.")
        .run_time(false);
    mode.combo({"From audio clock input", "User specified"}, true, true);
    m_mode = RegisterIntParameter(mode, kDefaultMode);
    pin_info crossFade(kCrossFade);
    crossFade.name("Cross fade").description("Specifies whether cross fade is enable or abrupt switch is used");
    m_crossFade = RegisterBoolParameter(crossFade, false);
    RegisterParameter(pin_info(kClear)
                          .name("Clear")
                          .description("When this bang is received, the internally queued audio data is cleared")
                          .trigger_type());
    RegisterOutput(pin_info(kOutput).name("Output").description("Static PCM Audio buffer").pcm_audio_buffer_type());
    RegisterKernelOutput(
        pin_info(kQueued).name("Num internal samples").description("Size of the buffer of samples currently stored in the block"),
        "int");
    DeclareModePins();
}

void CPCMDynamicToStaticBuffer::CheckSignature()
{
    if (GetInputSignature(kInput)->IsReadWrite())
        throw CLogicExceptionImpl("ILogicException");
    m_mode = GetParameterDatatype<IInt>(kMode);
    m_crossFade = GetParameterDatatype<IBool>(kCrossFade);
    GetParameterSignature(kClear);
    GetOutputSignature(kOutput);
    GetOutputSignature(kQueued);
    if (m_mode->GetValue() == 1) {
        GetParameterDatatype<IInt>(kSamples);
    } else {
        GetInputSignature(kAudioClock);
        SetActivatingInput(kAudioClock, true);
    }
}

void CPCMDynamicToStaticBuffer::OnChangedParameter(const std::string& id)
{
    // Between Init and Done (the output taken) the block is running.
    if (IsRunning() || m_output) {
        std::lock_guard lock(m_lock);
        m_clearRequest = id == kClear;
        return;
    }
    if (id != kMode)
        return;
    if (Signature().GetInputs()->Contains(kAudioClock)) {
        SetActivatingInput(kAudioClock, false);
        RemoveInput(kAudioClock);
    }
    RemoveParameter(kSamples);
    DeclareModePins();
    FireSignatureChanged();
}

bool CPCMDynamicToStaticBuffer::OnInit()
{
    OnDone();
    return base_audio::PostingErrors(
        *this,
        [&] {
            IInputPinSignature* input = GetInputSignature(kInput);
            auto* incoming = dynamic_cast<IPCMAudioDynamicBuffer*>(input->GetDatatype());
            if (!incoming)
                throw CCastExceptionImpl();
            auto* info = dynamic_cast<IPCMAudioDynamicBufferInitInfo*>(static_cast<IDatatype*>(incoming)->GetInitInfo());
            if (!info)
                throw CCastExceptionImpl();
            const std::int32_t rate = info->GetSampleRate();
            if (m_mode->GetValue() == 1) {
                m_frames = GetParameterDatatype<IInt>(kSamples)->GetValue();
            } else {
                const std::optional<std::int32_t> frames =
                    base_audio::ClockFrames(*this, GetInputDatatype<IAudioClock>(kAudioClock), rate);
                if (!frames)
                    return false;
                m_frames = *frames;
            }
            m_channels = info->GetChannels();
            m_frameBytes = static_cast<std::size_t>((info->GetBitsPerSample() + 7) / 8) * static_cast<std::size_t>(m_channels);
            counted<IPCMAudioBufferInitInfo> shape = NewInitInfo<IPCMAudioBufferInitInfo>("base", "pcm_audio_buffer");
            shape->SetSampleRate(rate);
            shape->SetNumberOfSamples(m_frames);
            shape->SetChannels(static_cast<std::uint16_t>(m_channels));
            shape->SetSampleFormat(info->GetSampleFormat());
            m_output = GetOutputDatatype<IPCMAudioBuffer>(kOutput);
            IDatatype* output = m_output;
            output->Done();
            output->Init(shape.get());
            m_queuedOutput = GetOutputDatatype<IInt>(kQueued);
            // Silence in the output's format (not every format's zero is 0 bytes).
            m_silence.reset(CloneDatatype(GetKernelServices(), output));
            auto& silence = dynamic_cast<IPCMAudioBuffer&>(*m_silence.get());
            for (std::int32_t f = 0; f < m_frames; ++f)
                for (std::int32_t c = 0; c < m_channels; ++c)
                    silence.SetSample(f, c, 0.0, m_channels);
            m_input.Bind(input);
            // An input already there at Init is not played twice.
            m_input.Fresh();
            return true;
        },
        false);
}

void CPCMDynamicToStaticBuffer::Enqueue(IPCMAudioDynamicBuffer* incoming)
{
    if (!incoming)
        throw CCastExceptionImpl();
    if (incoming->GetNumberOfSamples() <= 0)
        return;
    Slot slot;
    slot.held.reset(CloneDatatype(GetKernelServices(), incoming));
    slot.buffer = dynamic_cast<IPCMAudioDynamicBuffer*>(slot.held.get());
    slot.total = slot.buffer->GetNumberOfSamples();
    slot.lead = std::clamp(slot.buffer->GetLeadInSamples(), 0, slot.total);
    slot.tail = std::clamp(slot.buffer->GetLeadOutSamples(), 0, slot.total - slot.lead);
    std::lock_guard lock(m_lock);
    m_queued += slot.total - slot.lead - slot.tail;
    m_queue.push_back(std::move(slot));
}

CPCMDynamicToStaticBuffer::Slot CPCMDynamicToStaticBuffer::TakeHead()
{
    std::lock_guard lock(m_lock);
    if (m_queue.empty())
        return {};
    Slot head = std::move(m_queue.front());
    m_queue.pop_front();
    return head;
}

double CPCMDynamicToStaticBuffer::Frame(const Slot& slot, std::int32_t frame, std::int32_t channel) const
{
    if (!slot || frame < 0 || frame >= slot.total)
        return 0.0;
    return slot.buffer->GetSample(frame, channel, m_channels);
}

// The current buffer begins: it fades in over the previous buffer's tail (or
// its own lead from silence), plays, and fades out from its tail on.
void CPCMDynamicToStaticBuffer::StartCurrent(bool afterPrevious)
{
    m_body = m_current.total - m_current.lead - m_current.tail;
    const std::int32_t overlap = afterPrevious && m_previous ? m_previous.tail : m_current.lead;
    m_fadeIn = std::min(overlap, m_body);
    if (afterPrevious) {
        m_aIn = Step(1.0 - m_gIn, m_fadeIn);
        m_aOut = Step(m_gOut, m_fadeIn);
    } else {
        // A buffer without a lead plays at full gain from its first frame.
        m_gIn = m_fadeIn > 0 ? 0.0 : 1.0;
        m_aIn = Step(1.0, m_fadeIn);
        m_gOut = 0.0;
        m_aOut = 0.0;
    }
    m_bIn = 0.0;
    m_fadeOutStart = std::max(m_body - m_current.tail, 0);
    m_bOut = Step(1.0, m_body - m_fadeOutStart);
    m_handedOver = false;
    m_p = 0;
}

// With the next buffer known, the fade-out starts where its lead must begin
// to blend in, and both gains move linearly to the end of the current tail.
void CPCMDynamicToStaticBuffer::PlanFadeOut()
{
    m_fadeOutStart = std::max(m_body - m_next.lead, 0);
    if (m_fadeOutStart < m_p) {
        const std::int32_t e = m_body + m_current.tail - m_p;
        m_bIn = Step(1.0 - m_gIn, e);
        m_bOut = Step(m_gOut, e);
    } else {
        const std::int32_t e = m_body + m_current.tail - m_fadeOutStart;
        m_bIn = m_bOut = Step(1.0, e);
    }
}

void CPCMDynamicToStaticBuffer::Clear()
{
    m_queue.clear();
    if (m_crossFade->GetValue() && m_current) {
        if (m_handedOver || m_fadeOutStart < m_p) {
            const std::int32_t d = std::max(m_body - m_p, 1);
            m_bIn = -m_gIn / d;
            m_bOut = m_gOut / d;
        } else {
            // Fade out from here over what is left of the tail, at least a frame.
            m_fadeOutStart = m_p;
            m_fadeIn = 0;
            const std::int32_t k =
                std::max(std::min(m_current.total - m_current.lead - m_p, m_current.tail), 1);
            m_body = m_p + k;
            m_current.total = std::min(m_body + m_current.lead, m_current.total);
            m_bIn = 0.0;
            m_bOut = Step(m_gIn, k);
        }
        m_queued = m_body - m_p;
    } else {
        m_current = {};
        m_previous = {};
        m_body = m_p = m_fadeIn = m_fadeOutStart = 0;
        m_gIn = m_gOut = m_aIn = m_aOut = m_bIn = m_bOut = 0.0;
        m_queued = 0;
    }
    m_next = {};
    m_clearRequest = false;
}

void CPCMDynamicToStaticBuffer::Assemble()
{
    const bool crossFade = m_crossFade->GetValue();
    auto* out = static_cast<std::uint8_t*>(m_output->GetBuffer());
    std::int32_t filled = 0;
    while (filled < m_frames) {
        if (m_current && m_p >= m_body) {
            m_previous = std::move(m_current);
            m_current = std::move(m_next);
            m_next = {};
            if (m_current) {
                StartCurrent(true);
            } else {
                m_previous = {};
                m_body = m_p = m_fadeIn = m_fadeOutStart = 0;
                m_gIn = m_gOut = m_aIn = m_aOut = m_bIn = m_bOut = 0.0;
            }
        }
        const std::int32_t seg = std::min(m_frames - filled, m_body - m_p);
        const std::int32_t rest = m_frames - filled - seg;
        const bool silence = !m_current || (seg <= 0 && rest > 0);
        const bool fadeIn = crossFade && m_current && m_p < m_fadeIn;
        const bool fadeOut = crossFade && m_current && m_p >= m_fadeOutStart;
        if (m_current) {
            if (m_p >= m_fadeIn)
                m_previous = {};
            if (fadeOut && !fadeIn && !m_handedOver) {
                m_gOut = m_gIn;
                m_gIn = 0.0;
                m_handedOver = true;
            }
        }
        if (!silence && fadeIn) {
            const std::int32_t k = std::min(m_fadeIn - m_p, seg);
            const std::int32_t tailStart = m_previous ? m_previous.total - m_previous.tail : 0;
            for (std::int32_t i = 0; i < k; ++i, ++m_p, ++filled) {
                m_gIn = std::min(m_gIn + m_aIn, 1.0);
                m_gOut = std::max(m_gOut - m_aOut, 0.0);
                for (std::int32_t c = 0; c < m_channels; ++c)
                    m_output->SetSample(filled, c,
                                        Frame(m_previous, tailStart + m_p, c) * m_gOut +
                                            Frame(m_current, m_current.lead + m_p, c) * m_gIn,
                                        m_channels);
            }
        } else if (!silence && fadeOut) {
            const std::int32_t k = std::min(m_current.total - m_p, seg);
            for (std::int32_t i = 0; i < k; ++i, ++m_p, ++filled) {
                m_gIn = std::clamp(m_gIn + m_bIn, 0.0, 1.0);
                m_gOut = std::clamp(m_gOut - m_bOut, 0.0, 1.0);
                for (std::int32_t c = 0; c < m_channels; ++c)
                    m_output->SetSample(filled, c,
                                        Frame(m_current, m_current.lead + m_p, c) * m_gOut +
                                            Frame(m_next, m_p - m_fadeOutStart, c) * m_gIn,
                                        m_channels);
            }
        } else if (!silence) {
            std::int32_t k = seg;
            if (crossFade)
                k = std::min(k, m_fadeOutStart - m_p);
            if (k < 1)
                k = seg;  // nothing left before the fade-out: play on
            const auto* from = static_cast<const std::uint8_t*>(m_current.buffer->GetBuffer());
            std::memcpy(out + static_cast<std::size_t>(filled) * m_frameBytes,
                        from + static_cast<std::size_t>(m_current.lead + m_p) * m_frameBytes,
                        static_cast<std::size_t>(k) * m_frameBytes);
            m_p += k;
            filled += k;
        } else {
            if (rest >= 1 || !m_current) {
                const auto* zeros = static_cast<const std::uint8_t*>(
                    dynamic_cast<IPCMAudioBuffer&>(*m_silence.get()).GetBuffer());
                std::memcpy(out + static_cast<std::size_t>(filled) * m_frameBytes, zeros,
                            static_cast<std::size_t>(m_frames - filled) * m_frameBytes);
            }
            break;
        }
    }
    std::lock_guard lock(m_lock);
    m_queued -= filled;
}

bool CPCMDynamicToStaticBuffer::OnExecute()
{
    const TIME now = Now();
    return base_audio::PostingErrors(
        *this,
        [&] {
            if (m_input.Fresh())
                Enqueue(m_input.Get<IPCMAudioDynamicBuffer>());
            {
                std::lock_guard lock(m_lock);
                if (m_clearRequest)
                    Clear();
                if (!m_current) {
                    m_current = TakeHead();
                    if (m_current)
                        StartCurrent(false);
                }
                if (m_current && !m_next) {
                    m_next = TakeHead();
                    if (m_next)
                        PlanFadeOut();
                }
            }
            Assemble();
            static_cast<IDatatype*>(m_output)->SetCreationTime(now);
            std::lock_guard lock(m_lock);
            m_queuedOutput->SetValue(m_queued);
            static_cast<IDatatype*>(m_queuedOutput)->SetCreationTime(now);
            return true;
        },
        false);
}

void CPCMDynamicToStaticBuffer::OnDone()
{
    m_input.Release();
    m_output = nullptr;
    m_queuedOutput = nullptr;
    m_frameBytes = 0;
    std::lock_guard lock(m_lock);
    m_queue.clear();
    m_queued = 0;
    m_clearRequest = false;
    m_current = {};
    m_previous = {};
    m_next = {};
    m_silence.reset();
    m_body = m_p = m_fadeIn = m_fadeOutStart = 0;
    m_gIn = m_gOut = m_aIn = m_aOut = m_bIn = m_bOut = 0.0;
}

}  // namespace Qev
