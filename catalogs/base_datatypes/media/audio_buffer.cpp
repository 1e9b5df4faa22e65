// The audio buffer: shape checks, copies, conversions to and from interleaved
// and PCM samples (through the primitives), resampling, mixing and the
// per-sample operators.
#include "catalogs/base_datatypes/media/audio_buffer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "catalogs/base_datatypes/base_messages.h"
#include "sdk/ipp_exception.h"
#include "common/primitives/arith.h"
#include "common/primitives/copy.h"
#include "common/primitives/signal.h"
#include "common/primitives/threshold.h"

namespace Qev {

namespace {

constexpr const char* kClassID = "audio_buffer";

const series::Texts kTexts{
    "Audio buffer has been already initialized.\n",
    "Number of samples of an audio buffer must be greater than 0.\n",
    "Number of channels of an audio buffer must be greater than 0.\n",
    "Sampling rate of an audio buffer must be greater than 0.\n",
    "The specified channel is not valid.\n",
};
constexpr const char* kIncompatible =
    "Audio buffers must have the same number of channels, samples and sampling rate.\n";
constexpr const char* kInvalidRange = "Invalid sample range of an audio buffer.\n";
constexpr const char* kUnsupportedFormat = "Unsupported PCM sample format.\n";

// Full scales of the integer PCM formats.
constexpr double k8uScale = 128.0;
constexpr double k8uCentre = 128.0;
constexpr double k16sScale = 32768.0;
constexpr double k16sTruncatingScale = 32767.0;
constexpr double k8uTruncatingScale = 127.5;
constexpr double k24psScale = 8388608.0;   // 2^23
constexpr double k32sScale = 2147483648.0;  // 2^31

// Room for `frames` frames of `channels` 32-bit samples.
std::vector<prim::s32> WideFrames(std::int32_t channels, std::int32_t frames)
{
    const std::uint64_t count = static_cast<std::uint64_t>(std::max(channels, 0)) *
                                static_cast<std::uint64_t>(std::max(frames, 0));
    // The packed conversions count samples in 32 bits.
    if (count > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        throw CIppExceptionImpl(prim::Status::SizeErr);
    try {
        return std::vector<prim::s32>(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        throw CMemoryExceptionImpl(base::BaseMessage(base::MSG_ALLOCATION_FAILED));
    }
}

// Interleaved PCM holds at least one channel per frame.
void CheckPcmChannels(std::int32_t channels)
{
    if (channels < 1)
        throw CLogicExceptionImpl("Invalid PCM channel count %d: interleaved samples need at least 1 channel.\n",
                                  static_cast<int>(channels));
}

void CheckNotNull(const void* pointer)
{
    if (!pointer)
        throw base::BaseError(base::MSG_NULL_POINTER);
}

}  // namespace

CAudioBufferImpl::CAudioBufferImpl(const OBJECT_CREATIONCTX* context) : CTimeSeriesImpl(context, kClassID, kTexts) {}

// ---- Shape, copy, swap ------------------------------------------------------------

CAudioBufferImpl& CAudioBufferImpl::SameFormatBuffer(IDatatype* other)
{
    CAudioBufferImpl& that = SameClass<CAudioBufferImpl>(other);
    if (!SameFormat(that))
        throw CLogicExceptionImpl(kIncompatible);
    return that;
}

void CAudioBufferImpl::Swap(IDatatype* other)
{
    CAudioBufferImpl& that = SameFormatBuffer(other);
    m_channels.Swap(that.m_channels);
}

void CAudioBufferImpl::CopyFrom(ISerialize* other)
{
    CAudioBufferImpl& that = SameFormatBuffer(CheckCastResult(dynamic_cast<IDatatype*>(other)));
    if (&that != this)
        m_channels.CopyValues(that.m_channels);
}

void CAudioBufferImpl::SwapChannel(IStaticTimeSeries* other, std::int32_t otherChannel, std::int32_t channel)
{
    series::SwapChannelSamples(*this, channel, other, otherChannel, kIncompatible);
}

std::vector<const double*> CAudioBufferImpl::ChannelsFrom(std::int32_t first) const
{
    std::vector<const double*> pointers(m_channels.Pointers(), m_channels.Pointers() + m_channels.Count());
    for (auto& p : pointers)
        p += first;
    return pointers;
}

void CAudioBufferImpl::CheckRange(std::int32_t first, std::int32_t end) const
{
    if (first < 0 || end <= first || end > m_channels.Samples())
        throw CLogicExceptionImpl(kInvalidRange);
}

// ---- Channel copies -----------------------------------------------------------------

void CAudioBufferImpl::GetChannelData(std::int32_t channel, double* destination) const
{
    CheckChannel(channel);
    CheckNotNull(destination);
    CheckIppStatus(prim::vcopy<prim::f64>(m_channels.Data(channel), destination, m_channels.Samples()));
}

void CAudioBufferImpl::SetChannelData(std::int32_t channel, const double* source)
{
    CheckChannel(channel);
    CheckNotNull(source);
    CheckIppStatus(prim::vcopy<prim::f64>(source, m_channels.Data(channel), m_channels.Samples()));
}

void CAudioBufferImpl::GetChannelDataFloat(std::int32_t channel, float* destination) const
{
    CheckChannel(channel);
    CheckNotNull(destination);
    CheckIppStatus(prim::vconvert<prim::f64, prim::f32>(m_channels.Data(channel), destination, m_channels.Samples()));
}

void CAudioBufferImpl::SetChannelDataFloat(std::int32_t channel, const float* source)
{
    CheckChannel(channel);
    CheckNotNull(source);
    CheckIppStatus(prim::vconvert<prim::f32, prim::f64>(source, m_channels.Data(channel), m_channels.Samples()));
}

// ---- Interleaved samples ---------------------------------------------------------------

void CAudioBufferImpl::GetInterleaved8u(std::uint8_t* destination, std::int32_t channels) const
{
    const bool oneToOne = m_channels.Count() == 1 && channels == 1;
    CheckIppStatus(prim::vconvert_interleave<prim::f64, prim::u8>(
        m_channels.Pointers(), m_channels.Count(), m_channels.Samples(), destination, channels,
        oneToOne ? k8uScale : k8uTruncatingScale, k8uCentre, oneToOne ? prim::Round::HalfAway : prim::Round::Zero));
}

void CAudioBufferImpl::GetInterleaved16s(std::int16_t* destination, std::int32_t channels) const
{
    const bool oneToOne = m_channels.Count() == 1 && channels == 1;
    CheckIppStatus(prim::vconvert_interleave<prim::f64, prim::s16>(
        m_channels.Pointers(), m_channels.Count(), m_channels.Samples(), destination, channels,
        oneToOne ? k16sScale : k16sTruncatingScale, 0.0, oneToOne ? prim::Round::HalfAway : prim::Round::Zero));
}

void CAudioBufferImpl::GetInterleavedInt16(std::int16_t* destination, std::int32_t first, std::int32_t end,
                                           std::int32_t frames, std::int32_t channels) const
{
    CheckRange(first, end);
    const std::int32_t span = end - first;
    std::vector<const double*> sources = ChannelsFrom(first);
    const auto put = [&](const double* const* from, std::int32_t count, std::int16_t* to) {
        CheckIppStatus(prim::vconvert_interleave<prim::f64, prim::s16>(from, m_channels.Count(), count, to, channels,
                                                                       k16sTruncatingScale, 0.0, prim::Round::Zero));
    };
    if (frames == span || frames < 1 || channels < 1) {
        put(sources.data(), frames, destination);
        return;
    }
    // Decimated (or stretched): frame j takes sample first + trunc(span / frames x j),
    // gathered a block of frames at a time.
    constexpr std::int32_t kBlock = 1024;
    const double step = static_cast<double>(span) / frames;
    std::vector<std::vector<double>> picked(sources.size(), std::vector<double>(kBlock));
    std::vector<const double*> blocks;
    for (const auto& block : picked)
        blocks.push_back(block.data());
    for (std::int32_t start = 0; start < frames; start += kBlock) {
        const std::int32_t count = std::min(kBlock, frames - start);
        for (std::size_t c = 0; c < sources.size(); ++c)
            for (std::int32_t j = 0; j < count; ++j)
                picked[c][static_cast<std::size_t>(j)] = sources[c][std::min<std::int64_t>(
                    static_cast<std::int64_t>(step * (start + j)), span - 1)];
        put(blocks.data(), count, destination + static_cast<std::size_t>(start) * static_cast<std::size_t>(channels));
    }
}

void CAudioBufferImpl::SetFromInterleavedInt16(const std::int16_t* source, std::int32_t first, std::int32_t end,
                                               std::int32_t channels)
{
    CheckRange(first, end);
    std::vector<double*> targets(m_channels.Pointers(), m_channels.Pointers() + m_channels.Count());
    for (auto& target : targets)
        target += first;
    CheckIppStatus(prim::vconvert_deinterleave<prim::s16, prim::f64>(source, channels, end - first, targets.data(),
                                                                     m_channels.Count(), 1.0 / k16sScale, 0.0));
}

void CAudioBufferImpl::GetInterleavedFloat(float* destination) const
{
    CheckIppStatus(prim::vconvert_interleave<prim::f64, prim::f32>(m_channels.Pointers(), m_channels.Count(),
                                                                   m_channels.Samples(), destination,
                                                                   m_channels.Count(), 1.0, 0.0,
                                                                   prim::Round::NearEven));
}

void CAudioBufferImpl::SetFromInterleavedFloat(const float* source, std::int32_t channels)
{
    CheckIppStatus(prim::vconvert_deinterleave<prim::f32, prim::f64>(
        source, channels, m_channels.Samples(), m_channels.Pointers(), m_channels.Count(), 1.0, 0.0));
}

// ---- PCM ----------------------------------------------------------------------------------

void CAudioBufferImpl::ExportToPCM(std::int32_t format, void* destination, std::int32_t channels, std::int32_t first,
                                   std::int32_t end) const
{
    CheckRange(first, end);
    CheckPcmChannels(channels);
    const std::vector<const double*> sources = ChannelsFrom(first);
    const std::int32_t frames = end - first;
    const auto put = [&]<class T>(T* target, double scale, double offset) {
        CheckIppStatus(prim::vconvert_interleave<prim::f64, T>(sources.data(), m_channels.Count(), frames, target,
                                                               channels, scale, offset, prim::Round::HalfAway));
    };
    switch (format) {
    case PCM_FORMAT_8U: put(static_cast<prim::u8*>(destination), k8uScale, k8uCentre); break;
    case PCM_FORMAT_16S: put(static_cast<prim::s16*>(destination), k16sScale, 0.0); break;
    case PCM_FORMAT_24S:
    case PCM_FORMAT_32S: put(static_cast<prim::s32*>(destination), k32sScale, 0.0); break;
    case PCM_FORMAT_24PS: {
        CheckNotNull(destination);
        std::vector<prim::s32> wide = WideFrames(channels, frames);
        put(wide.data(), k24psScale, 0.0);
        CheckIppStatus(prim::vconvert_32s_to_24s(wide.data(), static_cast<prim::u8*>(destination),
                                                 static_cast<int>(wide.size()), 0));
        break;
    }
    case PCM_FORMAT_32F:
        CheckIppStatus(prim::vconvert_interleave<prim::f64, prim::f32>(sources.data(), m_channels.Count(), frames,
                                                                       static_cast<prim::f32*>(destination),
                                                                       channels, 1.0, 0.0, prim::Round::NearEven));
        break;
    default: throw CLogicExceptionImpl(kUnsupportedFormat);
    }
}

void CAudioBufferImpl::ImportFromPCM(std::int32_t format, const void* source, std::int32_t channels)
{
    CheckPcmChannels(channels);
    const std::int32_t frames = m_channels.Samples();
    const auto get = [&]<class T>(const T* from, double scale, double offset) {
        CheckIppStatus(prim::vconvert_deinterleave<T, prim::f64>(from, channels, frames, m_channels.Pointers(),
                                                                 m_channels.Count(), scale, offset));
    };
    switch (format) {
    case PCM_FORMAT_8U: get(static_cast<const prim::u8*>(source), 1.0 / k8uScale, -k8uCentre); break;
    case PCM_FORMAT_16S: get(static_cast<const prim::s16*>(source), 1.0 / k16sScale, 0.0); break;
    case PCM_FORMAT_24S:
    case PCM_FORMAT_32S: get(static_cast<const prim::s32*>(source), 1.0 / k32sScale, 0.0); break;
    case PCM_FORMAT_24PS: {
        CheckNotNull(source);
        std::vector<prim::s32> wide = WideFrames(channels, frames);
        CheckIppStatus(prim::vconvert_24s_to_32s(static_cast<const prim::u8*>(source), wide.data(),
                                                 static_cast<int>(wide.size())));
        get(static_cast<const prim::s32*>(wide.data()), 1.0 / k24psScale, 0.0);
        break;
    }
    case PCM_FORMAT_32F: get(static_cast<const prim::f32*>(source), 1.0, 0.0); break;
    default: throw CLogicExceptionImpl(kUnsupportedFormat);
    }
}

// ---- Resampling and mixing ------------------------------------------------------------------

void CAudioBufferImpl::ResampleFrom(IAudioBuffer* source)
{
    const auto* series = CheckCastResult(dynamic_cast<ITimeSeries*>(source));
    const std::int32_t sourceSamples = series->GetNumSamples();
    const std::int32_t shared = std::min(series->GetNumChannels(), m_channels.Count());
    // The source's channels; copied first when the source is this buffer, so
    // that the whole of it is read before it is written.
    std::vector<std::vector<double>> copies;
    std::vector<const double*> input;
    for (std::int32_t c = 0; c < shared; ++c) {
        const double* samples = series->GetChannelData(c);
        if (series == this)
            copies.emplace_back(samples, samples + sourceSamples), samples = copies.back().data();
        input.push_back(samples);
    }
    const double ratio = series->GetSamplingRate() / GetSamplingRate();
    const std::int32_t samples = m_channels.Samples();
    for (std::int32_t c = 0; c < m_channels.Count(); ++c) {
        double* out = m_channels.Data(c);
        if (c >= shared || sourceSamples < 1) {
            std::fill(out, out + samples, 0.0);
            continue;
        }
        const double* in = input[static_cast<std::size_t>(c)];
        const double last = in[sourceSamples - 1];
        // Linear interpolation; past the source's last sample it is held.
        std::int32_t j = 0;
        if (ratio == 1.0) {
            // Equal rates: every position is whole. The formula is kept with
            // its zero fraction, so that infinities and signed zeros come out
            // as at any other rate.
            for (const std::int32_t whole = std::min(samples, sourceSamples - 1); j < whole; ++j)
                out[j] = in[j] + 0.0 * (in[j + 1] - in[j]);
        } else {
            for (; j < samples; ++j) {
                const double position = j * ratio;
                if (!(position < sourceSamples - 1))
                    break;
                const auto k = static_cast<std::int64_t>(position);
                const double fraction = position - static_cast<double>(k);
                out[j] = in[k] + fraction * (in[k + 1] - in[k]);
            }
        }
        std::fill(out + j, out + samples, last);
    }
}

namespace {

// The input's channels, copied when the input is the output itself.
struct MixInput {
    MixInput(IAudioBuffer* input, const ITimeSeries& output)
    {
        const auto* series = CheckCastResult(dynamic_cast<ITimeSeries*>(input));
        samples = series->GetNumSamples();
        for (std::int32_t c = 0; c < series->GetNumChannels(); ++c) {
            const double* data = series->GetChannelData(c);
            if (series == &output)
                copies.emplace_back(data, data + samples), data = copies.back().data();
            channels.push_back(data);
        }
    }
    std::int32_t samples = 0;
    std::vector<const double*> channels;
    std::vector<std::vector<double>> copies;
};

}  // namespace

void CAudioBufferImpl::Mix(IAudioBuffer* input, const double* matrix, std::int32_t rows, std::int32_t columns)
{
    const MixInput in(input, *this);
    const std::int32_t used = std::min(static_cast<std::int32_t>(in.channels.size()), std::max(rows, 0));
    const std::int32_t mixed = std::min(m_channels.Count(), std::max(columns, 0));
    if (used > 0 && mixed > 0)
        CheckNotNull(matrix);
    const std::int32_t samples = std::min(in.samples, m_channels.Samples());
    std::vector<double> gains(static_cast<std::size_t>(used));
    for (std::int32_t j = 0; j < m_channels.Count(); ++j) {
        double* out = m_channels.Data(j);
        std::int32_t done = 0;
        if (j < mixed && samples > 0) {
            for (std::int32_t i = 0; i < used; ++i)
                gains[static_cast<std::size_t>(i)] = matrix[std::int64_t{i} * columns + j];
            CheckIppStatus(prim::vmix(in.channels.data(), gains.data(), used, out, samples));
            done = samples;
        }
        std::fill(out + done, out + m_channels.Samples(), 0.0);
    }
}

void CAudioBufferImpl::MixSmoothed(IAudioBuffer* input, const double* target, double* current, std::int32_t rows,
                                   std::int32_t columns, double upStep, double downStep)
{
    const MixInput in(input, *this);
    const std::int32_t used = std::min(static_cast<std::int32_t>(in.channels.size()), std::max(rows, 0));
    const std::int32_t mixed = std::min(m_channels.Count(), std::max(columns, 0));
    if (used > 0 && mixed > 0) {
        CheckNotNull(target);
        CheckNotNull(current);
    }
    const std::int32_t samples = std::min(in.samples, m_channels.Samples());
    // The coefficients of the column being mixed, held apart from the samples
    // (so that they stay in registers) and stored back after the column.
    std::vector<double> column(static_cast<std::size_t>(used));
    std::vector<double> targets(static_cast<std::size_t>(used));
    const double* const* sources = in.channels.data();
    for (std::int32_t j = 0; j < m_channels.Count(); ++j) {
        double* out = m_channels.Data(j);
        std::int32_t done = 0;
        if (j < mixed) {
            for (std::int32_t i = 0; i < used; ++i) {
                column[static_cast<std::size_t>(i)] = current[std::int64_t{i} * columns + j];
                targets[static_cast<std::size_t>(i)] = target[std::int64_t{i} * columns + j];
            }
            double* gains = column.data();
            const double* goals = targets.data();
            for (std::int32_t n = 0; n < samples; ++n) {
                double sum = 0.0;
                for (std::int32_t i = 0; i < used; ++i) {
                    double c = gains[i];
                    const double t = goals[i];
                    if (c < t)
                        c = std::min(c + upStep, t);
                    else if (c > t)
                        c = std::max(c - downStep, t);
                    gains[i] = c;
                    sum += c * sources[i][n];
                }
                out[n] = sum;
            }
            for (std::int32_t i = 0; i < used; ++i)
                current[std::int64_t{i} * columns + j] = column[static_cast<std::size_t>(i)];
            done = samples;
        }
        std::fill(out + done, out + m_channels.Samples(), 0.0);
    }
}

// ---- Operators ---------------------------------------------------------------------------------

template <class F>
void CAudioBufferImpl::EachChannel(F&& f)
{
    for (std::int32_t c = 0; c < m_channels.Count(); ++c)
        CheckIppStatus(f(m_channels.Data(c), static_cast<int>(m_channels.Samples())));
}

template <class F>
void CAudioBufferImpl::WithOther(IDatatype* other, F&& f)
{
    CAudioBufferImpl& that = SameFormatBuffer(other);
    for (std::int32_t c = 0; c < m_channels.Count(); ++c)
        CheckIppStatus(f(m_channels.Data(c), that.m_channels.Data(c), static_cast<int>(m_channels.Samples())));
}

void CAudioBufferImpl::Add(IDatatype* other)
{
    WithOther(other, [](double* a, const double* b, int n) { return prim::vadd<prim::f64>(a, b, a, n); });
}
void CAudioBufferImpl::Subtract(IDatatype* other)
{
    WithOther(other, [](double* a, const double* b, int n) { return prim::vsub<prim::f64>(a, b, a, n); });
}
void CAudioBufferImpl::SubtractAbsolute(IDatatype* other)
{
    WithOther(other, [](double* a, const double* b, int n) {
        const prim::Status status = prim::vsub<prim::f64>(a, b, a, n);
        return status == prim::Status::Ok ? prim::vabs<prim::f64>(a, a, n) : status;
    });
}
void CAudioBufferImpl::Multiply(IDatatype* other)
{
    WithOther(other, [](double* a, const double* b, int n) { return prim::vmul<prim::f64>(a, b, a, n); });
}
void CAudioBufferImpl::Divide(IDatatype* other)
{
    WithOther(other, [](double* a, const double* b, int n) { return prim::vdiv<prim::f64>(a, b, a, n); });
}
bool CAudioBufferImpl::Max(IDatatype* other)
{
    bool changed = false;
    WithOther(other, [&](double* a, const double* b, int n) {
        for (int i = 0; i < n; ++i)
            if (b[i] > a[i])
                a[i] = b[i], changed = true;
        return prim::Status::Ok;
    });
    return changed;
}
bool CAudioBufferImpl::Min(IDatatype* other)
{
    bool changed = false;
    WithOther(other, [&](double* a, const double* b, int n) {
        for (int i = 0; i < n; ++i)
            if (b[i] < a[i])
                a[i] = b[i], changed = true;
        return prim::Status::Ok;
    });
    return changed;
}

void CAudioBufferImpl::AddDouble(double value)
{
    EachChannel([&](double* x, int n) { return prim::vadd_c<prim::f64>(x, value, x, n); });
}
void CAudioBufferImpl::SubtractDouble(double value)
{
    EachChannel([&](double* x, int n) { return prim::vsub_c<prim::f64>(x, value, x, n); });
}
void CAudioBufferImpl::SubtractInverseDouble(double value)
{
    EachChannel([&](double* x, int n) { return prim::vsub_c_rev<prim::f64>(x, value, x, n); });
}
void CAudioBufferImpl::MultiplyDouble(double value)
{
    EachChannel([&](double* x, int n) { return prim::vmul_c<prim::f64>(x, value, x, n); });
}
void CAudioBufferImpl::DivideDouble(double value)
{
    EachChannel([&](double* x, int n) { return prim::vdiv_c<prim::f64>(x, value, x, n); });
}
void CAudioBufferImpl::DivideInverseDouble(double value)
{
    EachChannel([&](double* x, int n) { return prim::vdiv_c_rev<prim::f64>(x, value, x, n); });
}
void CAudioBufferImpl::MaxDouble(double value)
{
    EachChannel([&](double* x, int n) { return prim::vthreshold_lt<prim::f64>(x, n, value); });
}
void CAudioBufferImpl::MinDouble(double value)
{
    EachChannel([&](double* x, int n) { return prim::vthreshold_gt<prim::f64>(x, n, value); });
}
void CAudioBufferImpl::SetDouble(double value)
{
    EachChannel([&](double* x, int n) { return prim::vset<prim::f64>(value, x, n); });
}

void CAudioBufferImpl::ThresholdAboveDouble(double threshold, double value)
{
    EachChannel([&](double* x, int n) { return prim::vthreshold_gt_val<prim::f64>(x, n, threshold, value); });
}
void CAudioBufferImpl::ThresholdBelowDouble(double threshold, double value)
{
    EachChannel([&](double* x, int n) { return prim::vthreshold_lt_val<prim::f64>(x, n, threshold, value); });
}
void CAudioBufferImpl::ThresholdOutsideDouble(double low, double lowValue, double high, double highValue)
{
    EachChannel([&](double* x, int n) {
        return prim::vthreshold_lt_val_gt_val<prim::f64>(x, n, low, lowValue, high, highValue);
    });
}

}  // namespace Qev
