#pragma once
// The running side of the VST host block that needs no datatypes: one float
// array per plug-in channel, allocated once (each on a cache line) and reused
// by every block; the
// plug-in's channels mapped onto the audio pins; one block through
// processReplacing (or the accumulating process, on cleared arrays) with
// the outputs clipped to +-1.0; the MIDI events of one block as a VstEvents
// list; the activation interval of a plug-in without audio inputs.
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogs/steinberg/vst/vst_abi.h"

namespace Qev::steinberg::vst {

// Kernel time counts 100-nanosecond units.
inline constexpr double kKernelTimeUnitsPerSecond = 10'000'000.0;
// MIDI buffers stamp their events in milliseconds.
inline constexpr double kMidiStampUnitsPerSecond = 1000.0;
inline constexpr float kClipLevel = 1.0f;

struct PinChannel {
    std::int32_t pin;
    std::int32_t channel;
    bool operator==(const PinChannel&) const = default;
};

// Plug-in channel `channel` on mono pins (one channel each) or stereo pins
// (two each).
inline PinChannel MapChannelToPin(std::int32_t channel, bool mono)
{
    return mono ? PinChannel{channel, 0} : PinChannel{channel / 2, channel % 2};
}
// The number of pins `channels` plug-in channels take.
std::int32_t PinCount(std::int32_t channels, bool mono);

// The time-based activation interval of a block of `blockSize` samples at
// `sampleRate`, in kernel time units (truncated).
std::int64_t ActivationInterval(std::int32_t blockSize, float sampleRate);

class VstChannelArrays {
public:
    // Arrays for the plug-in's channels as its record says now, each of
    // `blockSize` samples (a negative count is taken as none).
    VstChannelArrays(const AEffect& effect, std::int32_t blockSize);

    std::int32_t BlockSize() const noexcept { return m_blockSize; }
    std::int32_t Inputs() const noexcept { return static_cast<std::int32_t>(m_inputPointers.size()); }
    std::int32_t Outputs() const noexcept { return static_cast<std::int32_t>(m_outputPointers.size()); }
    // Null for a channel the arrays do not have.
    float* Input(std::int32_t channel) noexcept
    {
        return channel >= 0 && channel < Inputs() ? m_inputPointers[static_cast<std::size_t>(channel)] : nullptr;
    }
    const float* Output(std::int32_t channel) const noexcept
    {
        return channel >= 0 && channel < Outputs() ? m_outputPointers[static_cast<std::size_t>(channel)] : nullptr;
    }

    // Clears the outputs, runs the plug-in over one block and clips every
    // output to +-1.0. A plug-in whose record now claims more channels than
    // there are arrays is not called.
    void Process(AEffect& effect);
    // The same without the clip, for a caller that takes each output with
    // TakeOutput, which clips it on the way.
    void ProcessUnclipped(AEffect& effect);
    // Output `channel` (one the arrays have) into `destination` as
    // WidenClippedClearing takes it: the array is then clear already for the
    // next block, which clears only the outputs not taken since the last.
    void TakeOutput(std::int32_t channel, double* destination, float level);

private:
    std::int32_t m_blockSize;
    std::vector<float> m_storage;  // every channel's array, in one piece
    std::vector<float*> m_inputPointers, m_outputPointers;
    std::vector<char> m_outputWritten;  // since it was last cleared, per output
};

// Clips in place: a sample whose magnitude exceeds `level` becomes `level`
// with its sign.
// 64-bit samples clipped in place as ClipToLevel clips 32-bit ones.
void ClipDoublesToLevel(double* samples, std::size_t count, double level);
void ClipToLevel(float* samples, std::size_t count, float level);

// A channel of 64-bit samples as the plug-in's 32-bit floats.
void NarrowSamples(const double* source, float* destination, std::size_t count);
// A plug-in's output into 64-bit samples, clipped on the way as ClipToLevel
// clips (a NaN goes through unchanged), and the output cleared in the same
// pass: its stores then share the turns of the widening's.
void WidenClippedClearing(float* source, double* destination, std::size_t count, float level);

struct MidiInput {
    std::uint32_t message;  // status, data 1, data 2 from the low byte up
    std::int32_t stamp;     // milliseconds
};

// One block's events, owned: the list record (a count, a reserved word and
// one 8-byte pointer per event) and the events it points to.
class VstEventList {
public:
    // Events stamped before the first event's stamp are left out; the
    // others land (stamp - first stamp) in seconds x rate frames into the
    // block, clamped into 0 .. blockSize - 1.
    VstEventList(const std::vector<MidiInput>& events, float sampleRate, std::int32_t blockSize);

    VstEvents* Events() noexcept { return reinterpret_cast<VstEvents*>(m_record.data()); }
    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(m_events.size()); }
    const VstMidiEvent& At(std::int32_t index) const { return m_events[static_cast<std::size_t>(index)]; }

private:
    std::vector<VstMidiEvent> m_events;
    std::vector<std::intptr_t> m_record;  // pointer-aligned storage for the list
};

// Delta frames of an event `stamp - base` milliseconds into the block.
std::int32_t MidiDeltaFrames(std::int32_t stamp, std::int32_t base, float sampleRate, std::int32_t blockSize);

}  // namespace Qev::steinberg::vst
