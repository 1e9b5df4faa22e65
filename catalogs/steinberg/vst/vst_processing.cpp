#include "catalogs/steinberg/vst/vst_processing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "common/primitives/core.h"

namespace Qev::steinberg::vst {

namespace {

PRIM_HOT void ClearSamples(float* samples, std::size_t count) { std::fill_n(samples, count, 0.0f); }

}  // namespace

PinChannel MapChannelToPin(std::int32_t channel, bool mono)
{
    return mono ? PinChannel{channel, 0} : PinChannel{channel / 2, channel % 2};
}

std::int32_t PinCount(std::int32_t channels, bool mono)
{
    if (channels <= 0)
        return 0;
    return mono ? channels : (channels + 1) / 2;
}

std::int64_t ActivationInterval(std::int32_t blockSize, float sampleRate)
{
    return static_cast<std::int64_t>(static_cast<double>(blockSize) * kKernelTimeUnitsPerSecond /
                                     static_cast<double>(sampleRate));
}

VstChannelArrays::VstChannelArrays(const AEffect& effect, std::int32_t blockSize)
    : m_blockSize(std::max(blockSize, 0)),
      m_inputs(static_cast<std::size_t>(std::max(effect.numInputs, 0)),
               std::vector<float>(static_cast<std::size_t>(m_blockSize))),
      m_outputs(static_cast<std::size_t>(std::max(effect.numOutputs, 0)),
                std::vector<float>(static_cast<std::size_t>(m_blockSize)))
{
    for (auto& array : m_inputs)
        m_inputPointers.push_back(array.data());
    for (auto& array : m_outputs)
        m_outputPointers.push_back(array.data());
}

float* VstChannelArrays::Input(std::int32_t channel) noexcept
{
    return channel >= 0 && channel < Inputs() ? m_inputs[static_cast<std::size_t>(channel)].data() : nullptr;
}

const float* VstChannelArrays::Output(std::int32_t channel) const noexcept
{
    return channel >= 0 && channel < Outputs() ? m_outputs[static_cast<std::size_t>(channel)].data() : nullptr;
}

void VstChannelArrays::Process(AEffect& effect)
{
    ProcessUnclipped(effect);
    for (auto& array : m_outputs)
        ClipToLevel(array.data(), array.size(), kClipLevel);
}

void VstChannelArrays::ProcessUnclipped(AEffect& effect)
{
    if (m_outputs.empty())
        return;
    for (auto& array : m_outputs)
        ClearSamples(array.data(), array.size());
    if (effect.numInputs > Inputs() || effect.numOutputs > Outputs())
        return;
    ProcessProc process = (effect.flags & effFlagsCanReplacing) ? effect.processReplacing : effect.process;
    if (!process)
        return;
    process(&effect, m_inputPointers.data(), m_outputPointers.data(), m_blockSize);
}

PRIM_HOT void NarrowSamples(const double* __restrict source, float* __restrict destination, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        destination[i] = static_cast<float>(source[i]);
}

PRIM_HOT void WidenClipped(const float* __restrict source, double* __restrict destination, std::size_t count,
                           float level)
{
    // The comparisons of ClipToLevel in the same pass as the widening: on
    // values (a vector unit's min and max, the NaN kept), the arrays apart.
    const float low = -level;
    for (std::size_t i = 0; i < count; ++i) {
        const float sample = source[i];
        const float high = level < sample ? level : sample;
        destination[i] = static_cast<double>(high < low ? low : high);
    }
}

PRIM_HOT void ClipDoublesToLevel(double* samples, std::size_t count, double level)
{
    const double low = -level;
    for (std::size_t i = 0; i < count; ++i) {
        const double sample = samples[i];
        const double high = level < sample ? level : sample;
        samples[i] = high < low ? low : high;
    }
}

PRIM_HOT void ClipToLevel(float* samples, std::size_t count, float level)
{
    // Audio mostly lies within the level: each stretch is only read, and
    // written only when a sample of it lies beyond (min and max of values,
    // not of references, vectorise; a NaN compares false there and goes
    // through unchanged).
    constexpr std::size_t kStretch = 1024;
    constexpr std::int32_t kMagnitudeBits = 0x7fffffff;
    const std::int32_t levelBits = std::bit_cast<std::int32_t>(std::fabs(level));
    for (std::size_t start = 0; start < count; start += kStretch) {
        float* stretch = samples + start;
        const std::size_t length = std::min(kStretch, count - start);
        // On the magnitude's bits: a signed integer comparison, which the
        // plainest vector unit has (a NaN counts as beyond, and the clipping
        // leaves it unchanged).
        std::int32_t beyond = 0;
        for (std::size_t i = 0; i < length; ++i)
            beyond |= (std::bit_cast<std::int32_t>(stretch[i]) & kMagnitudeBits) > levelBits ? -1 : 0;
        if (!beyond)
            continue;
        for (std::size_t i = 0; i < length; ++i) {
            const float high = stretch[i] > level ? level : stretch[i];
            stretch[i] = high < -level ? -level : high;
        }
    }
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
