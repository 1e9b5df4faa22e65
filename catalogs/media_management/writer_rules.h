#pragma once
// The rules by which the media file writer turns its parameters into the
// writer's settings: the recorded PCM code of a sample-format choice, the
// FFmpeg sample format of a PCM code, and the time base of a frame-rate
// choice.
#include <cstdint>
#include <utility>

#include "qev/IAudioBuffer.h"

namespace Qev::media_writing {

// audio_sample_format choices.
inline constexpr std::int32_t kAutoFormat = 0;
inline constexpr std::int32_t kUnsigned8 = 1;
inline constexpr std::int32_t kSigned16 = 2;
inline constexpr std::int32_t kSigned32 = 3;
inline constexpr std::int32_t kFloat32 = 4;
inline constexpr std::int32_t kFloat64 = 5;

// The PCM code an input code is recorded in under "Auto": the codes FFmpeg
// takes as they are (8-bit unsigned, 16-bit signed, 32-bit signed, float)
// stay; the others go to the signed or float code of their width (8-bit
// signed and 16-bit unsigned to 16-bit signed, the 24-bit ones and 32-bit
// unsigned to 32-bit signed), so that no sample is declared as another sign
// or width than it has.
constexpr std::int32_t SupportedPCMCode(std::int32_t code)
{
    switch (code) {
    case PCM_FORMAT_8U:
    case PCM_FORMAT_16S:
    case PCM_FORMAT_32S:
    case PCM_FORMAT_32F:
        return code;
    case PCM_FORMAT_8S:
    case PCM_FORMAT_16U:
        return PCM_FORMAT_16S;
    case PCM_FORMAT_24U:
    case PCM_FORMAT_24S:
    case PCM_FORMAT_24PU:
    case PCM_FORMAT_24PS:
    case PCM_FORMAT_32U:
        return PCM_FORMAT_32S;
    default:
        return PCM_FORMAT_16S;
    }
}

// The PCM code recorded for a sample-format choice and the input's code.
// "64bits float" records 32-bit float, as "32bits float" does.
constexpr std::int32_t ToPCMSampleFormat(std::int32_t choice, std::int32_t inputCode)
{
    switch (choice) {
    case kAutoFormat:
        return SupportedPCMCode(inputCode);
    case kUnsigned8:
        return PCM_FORMAT_8U;
    case kSigned32:
        return PCM_FORMAT_32S;
    case kFloat32:
    case kFloat64:
        return PCM_FORMAT_32F;
    default:
        return PCM_FORMAT_16S;
    }
}

// The writer's sample format (0 unsigned 8-bit, 1 signed 16-bit, 2 signed
// 32-bit, 3 float) of a recorded PCM code.
constexpr int ToFFmpegSampleFormat(std::int32_t code)
{
    if (code == PCM_FORMAT_8U || code == PCM_FORMAT_8S)
        return 0;
    if (code >= PCM_FORMAT_24U && code <= PCM_FORMAT_32S)
        return 2;
    if (code == PCM_FORMAT_32F)
        return 3;
    return 1;
}

// video_framerate choices.
inline constexpr std::int32_t kCustomRate = 0;
inline constexpr std::int32_t kPal = 1;
inline constexpr std::int32_t kNtsc = 2;

// The time base (numerator, denominator) of a frame-rate choice.
constexpr std::pair<std::int32_t, std::int32_t> TimeBase(std::int32_t choice, std::int32_t numerator,
                                                         std::int32_t denominator)
{
    if (choice == kPal)
        return {1, 25};
    if (choice == kNtsc)
        return {1, 30};
    return {numerator, denominator};
}

}  // namespace Qev::media_writing
