#include "catalogs/base_audio/processing/audio_threshold.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "catalogs/base_audio/base_audio_messages.h"
#include "common/primitives/arith.h"
#include "common/primitives/stats.h"
#include "kernel/objects/pin_info.h"
#include "qev/IInitInfos.h"
#include "sdk/ipp_exception.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {
constexpr const char* kInput = "input_audio_stream";
constexpr const char* kExcerpt = "output_sample";
constexpr const char* kValue = "output_value";
constexpr const char* kIndex = "output_samplendx";
constexpr const char* kThreshold = "threshold";
constexpr const char* kChannel = "channel";
constexpr const char* kDirection = "direction";
constexpr const char* kSignMode = "signmode";
constexpr const char* kOffset = "sample_offset";
constexpr const char* kLength = "sample_length";
constexpr const char* kNormalize = "normalize_sample";

using namespace base_audio;

std::int32_t Magnitude(std::int32_t offset)
{
    return offset < 0 ? -offset : 0;
}
}  // namespace

// ---- CCaptureBuffer -------------------------------------------------------------

CCaptureBuffer::CCaptureBuffer(std::int32_t length, std::int32_t offset)
    : m_length(length),
      m_offset(offset),
      m_history(Magnitude(offset)),
      m_data(static_cast<std::size_t>(length) + static_cast<std::size_t>(std::abs(static_cast<std::int64_t>(offset))),
             0.0),
      m_write(InitialWrite()),
      m_read(InitialRead())
{
}

std::int32_t CCaptureBuffer::Append(const double* samples, std::int32_t count)
{
    const std::int32_t n = std::min(count, Room());
    std::copy_n(samples, n, m_data.data() + m_write);
    m_write += n;
    m_captured += n;
    return n;
}

void CCaptureBuffer::Remember(const double* samples, std::int32_t count)
{
    const std::int32_t m = m_history;
    if (m == 0 || count <= 0)
        return;
    double* history = m_data.data();
    if (count > m) {
        std::copy_n(samples + (count - m), m, history);
        return;
    }
    std::copy(history + count, history + m, history);
    std::copy_n(samples, count, history + (m - count));
}

void CCaptureBuffer::Reset()
{
    // The data hold the stream without a gap from the history on: its last
    // samples are the history of the next excerpt.
    if (m_history > 0 && m_write > m_history)
        std::copy(m_data.begin() + (m_write - m_history), m_data.begin() + m_write, m_data.begin());
    m_captured = 0;
    m_write = InitialWrite();
    m_read = InitialRead();
}

// ---- CAudioThreshold -------------------------------------------------------------

CAudioThreshold::CAudioThreshold(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CAudioThreshold::InitSignature()
{
    RegisterInput(pin_info(kInput)
                      .name(IDS_THRESHOLD_INPUT)
                      .description(IDS_THRESHOLD_INPUT_DESCRIPTION)
                      .audio_buffer_type()
                      .required(true));
    RegisterOutput(
        pin_info(kExcerpt).name(IDS_THRESHOLD_EXCERPT).description(IDS_THRESHOLD_EXCERPT_DESCRIPTION).audio_buffer_type());
    RegisterKernelOutput(pin_info(kValue).name(IDS_THRESHOLD_VALUE).description(IDS_THRESHOLD_VALUE_DESCRIPTION),
                         "double");
    RegisterKernelOutput(pin_info(kIndex).name(IDS_THRESHOLD_INDEX).description(IDS_THRESHOLD_INDEX_DESCRIPTION),
                         "int");
    m_threshold = RegisterDoubleParameter(
        pin_info(kThreshold).name(IDS_THRESHOLD).description(IDS_THRESHOLD_DESCRIPTION), kDefaultThreshold);
    pin_info channel(kChannel);
    channel.name(IDS_THRESHOLD_CHANNEL).description(IDS_THRESHOLD_CHANNEL_DESCRIPTION);
    channel.int_domain(true).lower_bound(0, true);
    m_channel = RegisterIntParameter(channel, kDefaultChannel);
    pin_info direction(kDirection);
    direction.name(IDS_THRESHOLD_DIRECTION).description(IDS_THRESHOLD_DIRECTION_DESCRIPTION);
    direction.combo(3, true, false)
        .item(kBoth, IDS_THRESHOLD_BOTH)
        .item(kUp, IDS_THRESHOLD_UP)
        .item(kDown, IDS_THRESHOLD_DOWN);
    direction.int_domain(false).lower_bound(kBoth, true).upper_bound(kDown, true);
    m_direction = RegisterIntParameter(direction, kDefaultDirection);
    pin_info sign(kSignMode);
    sign.name(IDS_THRESHOLD_SIGN_MODE).description(IDS_THRESHOLD_SIGN_MODE_DESCRIPTION);
    sign.combo(2, true, false).item(kAbsolute, IDS_THRESHOLD_ABSOLUTE).item(kSigned, IDS_THRESHOLD_SIGNED);
    sign.int_domain(false).lower_bound(kAbsolute, true).upper_bound(kSigned, true);
    m_signMode = RegisterIntParameter(sign, kDefaultSignMode);
    pin_info offset(kOffset);
    offset.name(IDS_THRESHOLD_OFFSET).description(IDS_THRESHOLD_OFFSET_DESCRIPTION).run_time(false);
    offset.int_domain(true).lower_bound(-limits::kMaxWindowLength, true).upper_bound(limits::kMaxWindowLength, true);
    m_offset = RegisterIntParameter(offset, kDefaultOffset);
    pin_info length(kLength);
    length.name(IDS_THRESHOLD_LENGTH).description(IDS_THRESHOLD_LENGTH_DESCRIPTION).run_time(false);
    length.int_domain(true).lower_bound(0, false).upper_bound(limits::kMaxWindowLength, true).bounds(BOUNDED_HISTORY, limits::kMaxWindowLength);
    m_length = RegisterIntParameter(length, kDefaultLength);
    m_normalize = RegisterBoolParameter(
        pin_info(kNormalize).name(IDS_THRESHOLD_NORMALIZE).description(IDS_THRESHOLD_NORMALIZE_DESCRIPTION),
        kDefaultNormalize);
}

void CAudioThreshold::CheckSignature()
{
    m_threshold = GetParameterDatatype<IDouble>(kThreshold);
    m_channel = GetParameterDatatype<IInt>(kChannel);
    m_direction = GetParameterDatatype<IInt>(kDirection);
    m_signMode = GetParameterDatatype<IInt>(kSignMode);
    m_offset = GetParameterDatatype<IInt>(kOffset);
    m_length = GetParameterDatatype<IInt>(kLength);
    m_normalize = GetParameterDatatype<IBool>(kNormalize);
    GetInputSignature(kInput);
    GetOutputSignature(kExcerpt);
    GetOutputSignature(kValue);
    GetOutputSignature(kIndex);
}

void CAudioThreshold::DoneSignature()
{
    m_threshold = nullptr;
    m_channel = nullptr;
    m_direction = nullptr;
    m_signMode = nullptr;
    m_offset = nullptr;
    m_length = nullptr;
    m_normalize = nullptr;
}

bool CAudioThreshold::OnInit()
{
    OnDone();
    return PostingErrors(
        *this,
        [&] {
            m_input = GetInputDatatype<IAudioBuffer>(kInput);
            m_series = interface_cast<ITimeSeries>(m_input);
            m_excerpt = GetOutputDatatype<IAudioBuffer>(kExcerpt);
            m_value = GetOutputDatatype<IDouble>(kValue);
            m_index = GetOutputDatatype<IInt>(kIndex);
            const std::int32_t length = m_length->GetValue();
            if (length <= 0)
                throw CLogicExceptionImpl("The excerpt must have at least one sample.\n");
            counted<IAudioBufferInitInfo> info = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
            info->SetChannels(1);
            info->SetSamplingRate(m_series->GetSamplingRate());
            info->SetSamplesPerChannel(length);
            m_excerpt->Done();
            m_excerpt->Init(info.get());
            m_value->Done();
            m_value->Init(nullptr);
            m_index->Done();
            m_index->Init(nullptr);
            m_capture = std::make_unique<CCaptureBuffer>(length, m_offset->GetValue());
            m_count = 0;
            m_capturing = false;
            m_previous = std::numeric_limits<double>::quiet_NaN();
            return true;
        },
        false);
}

namespace {
// The first i whose sample crosses against the one before it (the previous
// value for i = 0), or n; `previous` follows the scan up to the sample before
// the crossing. One loop per sign mode and direction, nothing decided per
// sample but the crossing itself.
template <bool Absolute, bool Up, bool Down>
std::int32_t FirstCrossing(const double* x, std::int32_t n, double threshold, double& previous)
{
    double before = previous;
    std::int32_t i = 0;
    for (; i < n; ++i) {
        const double v = Absolute ? std::fabs(x[i]) : x[i];
        if ((Up && before < threshold && v >= threshold) || (Down && before > threshold && v <= threshold))
            break;
        before = v;
    }
    previous = before;
    return i;
}

template <bool Absolute>
std::int32_t FirstCrossingIn(std::int32_t direction, const double* x, std::int32_t n, double threshold,
                             double& previous)
{
    switch (direction) {
    case CAudioThreshold::kBoth:
        return FirstCrossing<Absolute, true, true>(x, n, threshold, previous);
    case CAudioThreshold::kUp:
        return FirstCrossing<Absolute, true, false>(x, n, threshold, previous);
    case CAudioThreshold::kDown:
        return FirstCrossing<Absolute, false, true>(x, n, threshold, previous);
    default:
        return FirstCrossing<Absolute, false, false>(x, n, threshold, previous);
    }
}
}  // namespace

std::int32_t CAudioThreshold::Scan(const double* x, std::int32_t n)
{
    const bool absolute = m_signMode->GetValue() != kSigned;
    if (m_count == 0) {
        // Nothing to compare with yet: the buffer only leaves its last sample
        // as the previous one.
        if (n > 0)
            m_previous = absolute ? std::fabs(x[n - 1]) : x[n - 1];
        return n;
    }
    const double threshold = m_threshold->GetValue();
    const std::int32_t direction = m_direction->GetValue();
    return absolute ? FirstCrossingIn<true>(direction, x, n, threshold, m_previous)
                    : FirstCrossingIn<false>(direction, x, n, threshold, m_previous);
}

bool CAudioThreshold::OnExecute()
{
    return PostingErrors(
        *this,
        [&] {
            const std::int32_t n = m_series->GetNumSamples();
            const std::int32_t channel = m_channel->GetValue();
            if (channel >= 0 && channel < m_series->GetNumChannels()) {
                const double* x = m_series->GetChannelData(channel);
                // How many samples of this buffer the capture buffer took.
                std::int32_t used = 0;
                if (m_capturing) {
                    used = m_capture->Append(x, n);
                    if (m_capture->Complete()) {
                        Emit();
                        m_capturing = false;
                    }
                    if (n > 0)
                        m_previous = m_signMode->GetValue() == kSigned ? x[n - 1] : std::fabs(x[n - 1]);
                } else {
                    const std::int32_t i = Scan(x, n);
                    if (i < n) {
                        const TIME t = m_input->GetCreationTime();
                        m_value->SetValue(x[i]);
                        m_value->SetCreationTime(t);
                        m_index->SetValue(static_cast<std::int32_t>(m_count + i));
                        m_index->SetCreationTime(t);
                        m_capture->Remember(x, i);
                        used = i + m_capture->Append(x + i, n - i);
                        if (m_capture->Complete())
                            Emit();
                        else
                            m_capturing = true;
                        // Scanning goes on with the next buffer, whose first
                        // sample follows this buffer's last, not the one
                        // before the crossing.
                        m_previous = m_signMode->GetValue() == kSigned ? x[n - 1] : std::fabs(x[n - 1]);
                    }
                }
                // Between excerpts the history follows the stream.
                if (!m_capturing)
                    m_capture->Remember(x + used, n - used);
            }
            m_count += n;
            return true;
        },
        false);
}

void CAudioThreshold::Emit()
{
    if (!m_excerpt || !m_normalize)
        throw CLogicExceptionImpl("ILogicException");
    const std::int32_t length = m_capture->Length();
    const double* excerpt = m_capture->Excerpt();
    double* out = interface_cast<ITimeSeries>(m_excerpt)->GetChannelData(0);
    double norm = 0.0;
    if (m_normalize->GetValue())
        CheckIppStatus(prim::vnorm_l2(excerpt, length, &norm));
    // A silent excerpt stays silent: there is no norm to divide it by.
    if (norm > 0.0)
        CheckIppStatus(prim::vdiv_c(excerpt, norm, out, length));
    else
        std::copy_n(excerpt, length, out);
    m_excerpt->SetCreationTime(Now());
    m_capture->Reset();
}

void CAudioThreshold::OnDone()
{
    m_capture.reset();
    m_input = nullptr;
    m_series = nullptr;
    m_excerpt = nullptr;
    m_value = nullptr;
    m_index = nullptr;
}

}  // namespace Qev
