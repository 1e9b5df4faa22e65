#pragma once
// The frames per buffer that an audio clock gives a source of another rate:
// the clock's own count at its own rate, else the same duration at the
// source's rate, truncated, with a warning when it is not whole.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "qev/IAudioClock.h"
#include "sdk/catalog_block.h"

namespace Qev::base_audio {

inline constexpr const char* kNonIntegerSize =
    "A non-integer buffer size cannot be used, thus the exact buffer size %f has been aproximated with %d. This might "
    "cause undesiderable glitches on the rendered sound. Probably the input audio clock source is set to a sampling "
    "rate which is not compatible with the audio file.\n";

// Nothing, with the error posted, when the clock's rate is not positive; a
// cast exception when the clock has no audio clock init info.
inline std::optional<std::int32_t> ClockFrames(CCatalogBlock& block, IAudioClock* clock, double rate)
{
    auto* info = dynamic_cast<IAudioClockInitInfo*>(dynamic_cast<IDatatype*>(clock)->GetInitInfo());
    if (!info)
        throw CCastExceptionImpl();
    const double clockRate = info->GetSamplingRate();
    if (!(clockRate > 0.0)) {
        block.NotifyError("Invalid AudioClock sampling rate\n");
        return std::nullopt;
    }
    if (clockRate == rate)
        return info->GetNumSamples();
    const double exact = info->GetNumSamples() / clockRate * rate;
    const auto frames =
        static_cast<std::int32_t>(std::clamp(exact, 0.0, double{std::numeric_limits<std::int32_t>::max()}));
    if (frames != exact)
        block.NotifyWarning(kNonIntegerSize, exact, frames);
    return frames;
}

}  // namespace Qev::base_audio
