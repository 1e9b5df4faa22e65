#pragma once
// The number of samples that a time (100-ns units) spans at a sample rate: the
// inverse of SamplesToTime (sdk/audio_quantities.h). 0 for a rate that is not
// above 0 or a negative time.
#include "qev/types.h"

namespace Qev {

constexpr double TimeToSamples(TIME time, double sampleRate)
{
    if (!(sampleRate > 0.0) || time < 0)
        return 0.0;
    return static_cast<double>(time) / 10'000'000.0 * sampleRate;
}

}  // namespace Qev
