#include "catalogs/steinberg/vst/vst_processing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "common/primitives/core.h"
#include "common/primitives/detail/simd3.h"
#include "sdk/clock_period.h"

namespace Qev::steinberg::vst {

namespace {

void ClearSamples(float* samples, std::size_t count);

}  // namespace

std::int32_t PinCount(std::int32_t channels, bool mono)
{
    if (channels <= 0)
        return 0;
    return mono ? channels : (channels + 1) / 2;
}

std::int64_t ActivationInterval(std::int32_t blockSize, float sampleRate)
{
    // A block shorter than a millisecond is made a thousand times a second at most.
    const double ticks = static_cast<double>(blockSize) * kKernelTimeUnitsPerSecond / static_cast<double>(sampleRate);
    return ClockPeriodAtLeastTheShortest(ticks).value_or(static_cast<std::int64_t>(ticks));
}

namespace {

// Each channel starts on a cache line of its own, so that the vector
// kernels' loads and stores never straddle two lines, with a line between
// channels so that no two of them lie a multiple of 4 KiB apart (as an input
// and its output would at a block of 1024 samples).
constexpr std::size_t kLineFloats = 64 / sizeof(float);

std::size_t ChannelStride(std::int32_t blockSize)
{
    return (static_cast<std::size_t>(blockSize) + kLineFloats - 1) / kLineFloats * kLineFloats + kLineFloats;
}

}  // namespace

VstChannelArrays::VstChannelArrays(const AEffect& effect, std::int32_t blockSize)
    : m_blockSize(std::max(blockSize, 0))
{
    const auto inputs = static_cast<std::size_t>(std::max(effect.numInputs, 0));
    const auto outputs = static_cast<std::size_t>(std::max(effect.numOutputs, 0));
    const std::size_t stride = ChannelStride(m_blockSize);
    m_storage.assign((inputs + outputs) * stride + kLineFloats, 0.0f);
    float* base = m_storage.data();
    base += (kLineFloats - reinterpret_cast<std::uintptr_t>(base) / sizeof(float) % kLineFloats) % kLineFloats;
    for (std::size_t c = 0; c < inputs; ++c)
        m_inputPointers.push_back(base + c * stride);
    for (std::size_t c = 0; c < outputs; ++c)
        m_outputPointers.push_back(base + (inputs + c) * stride);
    m_outputWritten.assign(outputs, 0);
}

void VstChannelArrays::Process(AEffect& effect)
{
    ProcessUnclipped(effect);
    for (float* array : m_outputPointers)
        ClipToLevel(array, static_cast<std::size_t>(m_blockSize), kClipLevel);
}

void VstChannelArrays::ProcessUnclipped(AEffect& effect)
{
    if (m_outputPointers.empty())
        return;
    for (std::size_t c = 0; c < m_outputPointers.size(); ++c)
        if (m_outputWritten[c]) {
            ClearSamples(m_outputPointers[c], static_cast<std::size_t>(m_blockSize));
            m_outputWritten[c] = 0;
        }
    if (effect.numInputs > Inputs() || effect.numOutputs > Outputs())
        return;
    ProcessProc process = (effect.flags & effFlagsCanReplacing) ? effect.processReplacing : effect.process;
    if (!process)
        return;
    std::fill(m_outputWritten.begin(), m_outputWritten.end(), 1);
    process(&effect, m_inputPointers.data(), m_outputPointers.data(), m_blockSize);
}

void VstChannelArrays::TakeOutput(std::int32_t channel, double* destination, float level)
{
    const auto c = static_cast<std::size_t>(channel);
    m_outputWritten[c] = 0;
    WidenClippedClearing(m_outputPointers[c], destination, static_cast<std::size_t>(m_blockSize), level);
}

namespace {

// The clipping looks at a block in stretches of this many samples.
constexpr std::size_t kStretch = 1024;

PRIM_HOT void NarrowPlain(const double* __restrict source, float* __restrict destination, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        destination[i] = static_cast<float>(source[i]);
}

// The comparisons of ClipToLevel in the same pass as the widening: on
// values (a vector unit's min and max, the NaN kept), the arrays apart.
[[gnu::always_inline]] inline void WidenClippedClearingSamples(float* __restrict source, double* __restrict destination,
                                                               std::size_t count, float level)
{
    const float low = -level;
    for (std::size_t i = 0; i < count; ++i) {
        const float sample = source[i];
        const float high = level < sample ? level : sample;
        destination[i] = static_cast<double>(high < low ? low : high);
        source[i] = 0.0f;
    }
}

PRIM_HOT void WidenClippedClearingPlain(float* __restrict source, double* __restrict destination, std::size_t count,
                                        float level)
{
    WidenClippedClearingSamples(source, destination, count, level);
}

#ifdef QEV_SIMD3
// The AVX2 kernels take sixteen samples a turn: four registers converted,
// then stored (one register a turn, or two joined by a lane insert as the
// compiler's own loop does, keeps the converter waiting and costs half as
// much again); the plain loops take the rest.
constexpr std::size_t kTurn = 16;

// The samples before `samples` reaches a boundary of a whole 256-bit
// register (none when it is not even on a sample's own boundary), at most
// `count`: a register that straddles two cache lines costs the load or store
// unit twice.
std::size_t SamplesBeforeRegisterBoundary(const double* samples, std::size_t count)
{
    constexpr std::uintptr_t kRegister = 32;
    const auto address = reinterpret_cast<std::uintptr_t>(samples);
    if (address % sizeof(double) != 0)
        return 0;
    return std::min<std::size_t>((kRegister - address % kRegister) % kRegister / sizeof(double), count);
}

// The whole of NarrowSamples: the samples before the 64-bit side reaches a
// register boundary and after the last whole turn one by one. One call with
// nothing to save, between passes whose stores fill the store unit.
QEV_AVX2_KERNEL void NarrowAvx2(const double* __restrict source, float* __restrict destination, std::size_t count)
{
    std::size_t i = 0;
    for (const std::size_t lead = SamplesBeforeRegisterBoundary(source, count); i < lead; ++i)
        destination[i] = static_cast<float>(source[i]);
    for (; i + kTurn <= count; i += kTurn) {
        const __m128 a = _mm256_cvtpd_ps(_mm256_loadu_pd(source + i));
        const __m128 b = _mm256_cvtpd_ps(_mm256_loadu_pd(source + i + 4));
        const __m128 c = _mm256_cvtpd_ps(_mm256_loadu_pd(source + i + 8));
        const __m128 d = _mm256_cvtpd_ps(_mm256_loadu_pd(source + i + 12));
        _mm_storeu_ps(destination + i, a);
        _mm_storeu_ps(destination + i + 4, b);
        _mm_storeu_ps(destination + i + 8, c);
        _mm_storeu_ps(destination + i + 12, d);
    }
    for (; i < count; ++i)
        destination[i] = static_cast<float>(source[i]);
}

// The whole of WidenClippedClearing for a level of 0 or more: the samples
// are widened as they are, and the 64-bit ones clipped afterwards when the
// magnitude of one of them lies beyond the level (the widening is exact, so
// they compare as the 32-bit ones would; a NaN counts as beyond and the
// clipping leaves it). The samples before the stores reach a register
// boundary and after the last whole turn are taken one by one.
// The range check keeps the largest magnitude's bits seen, eight samples a
// step (two steps a turn, against one conversion a turn of four samples): it
// then stays off the converter's ports, which a compare and an or on every
// register of four filled enough to cost a third more than the widening
// alone. The conversions read their samples straight from memory; the
// clearing's stores, half as many as the widening's, share its turns (a pass
// of their own before the plug-in costs a fifth more than both together).
// The clipping is the last call, so nothing is saved for it.
QEV_AVX2_KERNEL void WidenClearingAvx2(float* __restrict source, double* __restrict destination, std::size_t count,
                                       float level)
{
    const __m256i magnitude = _mm256_set1_epi32(std::numeric_limits<std::int32_t>::max());
    const __m256 zero = _mm256_setzero_ps();
    const std::size_t lead = SamplesBeforeRegisterBoundary(destination, count);
    WidenClippedClearingSamples(source, destination, lead, level);
    __m256i largest = _mm256_setzero_si256();
    std::size_t i = lead;
    for (; i + kTurn <= count; i += kTurn) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i + 8));
        // Magnitudes' bits are non-negative: their signed maximum is the
        // largest magnitude, a NaN above every level.
        largest =
            _mm256_max_epi32(largest, _mm256_max_epi32(_mm256_and_si256(low, magnitude), _mm256_and_si256(high, magnitude)));
        for (std::size_t k = 0; k < kTurn; k += 4)
            _mm256_storeu_pd(destination + i + k, _mm256_cvtps_pd(_mm_loadu_ps(source + i + k)));
        _mm256_storeu_ps(source + i, zero);
        _mm256_storeu_ps(source + i + 8, zero);
    }
    const std::size_t turns = i - lead;
    WidenClippedClearingSamples(source + i, destination + i, count - i, level);
    const __m256i beyond = _mm256_cmpgt_epi32(largest, _mm256_set1_epi32(std::bit_cast<std::int32_t>(level)));
    if (!_mm256_testz_si256(beyond, beyond)) [[unlikely]]
        ClipDoublesToLevel(destination + lead, turns, static_cast<double>(level));
}

// Zeros the whole turns of `count` samples with whole registers; returns how
// many it took. A library fill of an array this short goes through the
// string instruction, whose start costs as much again as the stores.
QEV_AVX2_KERNEL std::size_t ClearAvx2(float* destination, std::size_t count)
{
    const __m256 zero = _mm256_setzero_ps();
    std::size_t i = 0;
    for (; i + kTurn <= count; i += kTurn) {
        _mm256_storeu_ps(destination + i, zero);
        _mm256_storeu_ps(destination + i + 8, zero);
    }
    return i;
}

// Whether a 64-bit sample of the whole turns of `count` lies beyond
// `levelBits`, as WidenAvx2 asks; `taken` the samples it looked at.
QEV_AVX2_KERNEL bool DoublesBeyondAvx2(const double* samples, std::size_t count, std::int64_t levelBits,
                                       std::size_t& taken)
{
    const __m256i magnitude = _mm256_set1_epi64x(std::numeric_limits<std::int64_t>::max());
    const __m256i level = _mm256_set1_epi64x(levelBits);
    __m256i beyond = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + kTurn <= count; i += kTurn) {
        __m256i over[4];
        for (int k = 0; k < 4; ++k)
            over[k] = _mm256_cmpgt_epi64(
                _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + i + 4 * k)), magnitude),
                level);
        beyond = _mm256_or_si256(beyond,
                                 _mm256_or_si256(_mm256_or_si256(over[0], over[1]), _mm256_or_si256(over[2], over[3])));
    }
    taken = i;
    return !_mm256_testz_si256(beyond, beyond);
}
#endif

void ClearSamples(float* samples, std::size_t count)
{
#ifdef QEV_SIMD3
    if (prim::detail::avx2()) {
        const std::size_t taken = ClearAvx2(samples, count);
        samples += taken;
        count -= taken;
    }
#endif
    std::fill_n(samples, count, 0.0f);
}

}  // namespace


void NarrowSamples(const double* __restrict source, float* __restrict destination, std::size_t count)
{
#ifdef QEV_SIMD3
    if (prim::detail::avx2())
        return NarrowAvx2(source, destination, count);
#endif
    NarrowPlain(source, destination, count);
}

void WidenClippedClearing(float* __restrict source, double* __restrict destination, std::size_t count, float level)
{
#ifdef QEV_SIMD3
    // Audio mostly lies within the level (see WidenClearingAvx2).
    if (level >= 0.0f && prim::detail::avx2())
        return WidenClearingAvx2(source, destination, count, level);
#endif
    WidenClippedClearingPlain(source, destination, count, level);
}

namespace {

// Audio mostly lies within the level: each stretch is only read, and written
// only when a sample of it lies beyond (min and max of values, not of
// references, vectorise; a NaN compares false there and goes through
// unchanged). The scan compares the magnitude's bits as signed integers of
// the sample's width, which the plainest vector unit has (a NaN counts as
// beyond, and the clipping leaves it unchanged).
template <class Sample, class Bits>
[[gnu::always_inline]] inline void ClipStretches(Sample* samples, std::size_t count, Sample level)
{
    constexpr Bits kMagnitudeBits = std::numeric_limits<Bits>::max();
    const Bits levelBits = std::bit_cast<Bits>(std::fabs(level));
    for (std::size_t start = 0; start < count; start += kStretch) {
        Sample* stretch = samples + start;
        const std::size_t length = std::min(kStretch, count - start);
        std::size_t scanned = 0;
        Bits beyond = 0;
#ifdef QEV_SIMD3
        if constexpr (std::is_same_v<Sample, double>)
            if (prim::detail::avx2())
                beyond = DoublesBeyondAvx2(stretch, length, levelBits, scanned) ? Bits(-1) : Bits(0);
#endif
        for (std::size_t i = scanned; i < length; ++i)
            beyond |= (std::bit_cast<Bits>(stretch[i]) & kMagnitudeBits) > levelBits ? Bits(-1) : Bits(0);
        if (!beyond)
            continue;
        for (std::size_t i = 0; i < length; ++i) {
            const Sample high = stretch[i] > level ? level : stretch[i];
            stretch[i] = high < -level ? -level : high;
        }
    }
}

}  // namespace

PRIM_HOT void ClipDoublesToLevel(double* samples, std::size_t count, double level)
{
    if (level >= 0.0) {
        ClipStretches<double, std::int64_t>(samples, count, level);
        return;
    }
    // A negative level (or a NaN): every sample through the comparisons, the
    // scan's shortcut holds for levels of 0 or more only.
    for (std::size_t i = 0; i < count; ++i) {
        const double high = level < samples[i] ? level : samples[i];
        samples[i] = high < -level ? -level : high;
    }
}

PRIM_HOT void ClipToLevel(float* samples, std::size_t count, float level)
{
    ClipStretches<float, std::int32_t>(samples, count, level);
}

std::int32_t MidiDeltaFrames(std::int32_t stamp, std::int32_t base, float sampleRate, std::int32_t blockSize)
{
    const double seconds = (static_cast<double>(stamp) - static_cast<double>(base)) / kMidiStampUnitsPerSecond;
    const double frames = std::floor(seconds * static_cast<double>(sampleRate));
    const double last = static_cast<double>(std::max(blockSize - 1, 0));
    return static_cast<std::int32_t>(std::clamp(std::isfinite(frames) ? frames : 0.0, 0.0, last));
}

VstEventList::VstEventList(const std::vector<MidiInput>& events, float sampleRate, std::int32_t blockSize)
{
    if (!events.empty()) {
        const std::int32_t base = events.front().stamp;
        for (const MidiInput& input : events) {
            if (input.stamp < base)
                continue;
            VstMidiEvent event{};
            event.type = kVstMidiType;
            event.byteSize = static_cast<std::int32_t>(sizeof(VstMidiEvent));
            event.deltaFrames = MidiDeltaFrames(input.stamp, base, sampleRate, blockSize);
            for (int b = 0; b < 3; ++b)
                event.midiData[b] = static_cast<char>((input.message >> (8 * b)) & 0xFF);
            m_events.push_back(event);
        }
    }
    // The count and the reserved word, then one pointer per event (at least
    // the two slots of the declared record).
    m_record.assign(2 + std::max<std::size_t>(m_events.size(), 2), 0);
    const std::int32_t count = Count();
    std::memcpy(m_record.data(), &count, sizeof count);
    for (std::size_t i = 0; i < m_events.size(); ++i)
        m_record[2 + i] = reinterpret_cast<std::intptr_t>(reinterpret_cast<VstEvent*>(&m_events[i]));
}

}  // namespace Qev::steinberg::vst
