#pragma once
// The sine source of the synchronisation examples: QevBase's audio generator
// at a custom sampling rate, in buffers of a custom number of samples, one
// buffer for each new value on its clock input "Input_Clock".
#include "examples/patch_builder.h"

namespace Qev::examples {

struct SineBuffers {
    std::int32_t rate;     // samples per second
    std::int32_t samples;  // per buffer
    double frequency;      // Hz
    double phase = 0.0;    // cycles
};

inline IBlock* AddSineBuffers(PatchBuilder& b, IPatch& p, const char* label, const SineBuffers& sine)
{
    constexpr std::int32_t kCustomRate = 3;
    constexpr std::int32_t kCustomSamples = 8;
    constexpr std::int32_t kSineWave = 1;
    IBlock* tone = b.Add(p, "base", "GeneratorBufferAudio", label);
    b.SetInt(p, tone, "typefrequence", kCustomRate);
    b.SetInt(p, tone, "frequence", sine.rate);
    b.SetInt(p, tone, "typesample", kCustomSamples);
    b.SetInt(p, tone, "samples", sine.samples);
    b.SetInt(p, tone, "type_form", kSineWave);
    b.SetDouble(p, tone, "frequence_form", sine.frequency);
    b.SetDouble(p, tone, "amplitude_form", 1.0);
    b.SetDouble(p, tone, "phase", sine.phase);
    return tone;
}

}  // namespace Qev::examples
