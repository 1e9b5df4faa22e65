#pragma once
// Analysis files (.san2) for the tests of the sinusoidal tools, built byte by
// byte, and read back field by field: little-endian int32 and float32.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Qev::testing {

inline std::string San2Int(std::int32_t v)
{
    const auto bits = static_cast<std::uint32_t>(v);
    return {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
            static_cast<char>((bits >> 16) & 0xFF), static_cast<char>(bits >> 24)};
}
inline std::string San2Float(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return San2Int(static_cast<std::int32_t>(bits));
}

inline std::string San2Header(std::int32_t frames, std::int32_t flag, std::int32_t partials, float hopMs)
{
    return San2Int(frames) + San2Int(flag) + San2Int(partials) + San2Float(hopMs);
}

// One frame: its frequencies, amplitudes and (unless empty) phases.
struct San2Frame {
    std::vector<float> frequency, amplitude, phase;
};
inline std::string San2Frames(const std::vector<San2Frame>& frames)
{
    std::string bytes;
    for (const San2Frame& frame : frames)
        for (const std::vector<float>* part : {&frame.frequency, &frame.amplitude, &frame.phase})
            for (const float v : *part)
                bytes += San2Float(v);
    return bytes;
}
// A whole file: the header counts the frames, holds phases when the first
// frame has some, and the partials of the first frame.
inline std::string San2File(const std::vector<San2Frame>& frames, float hopMs)
{
    const std::int32_t partials = frames.empty() ? 1 : static_cast<std::int32_t>(frames[0].frequency.size());
    const std::int32_t flag = frames.empty() || !frames[0].phase.empty() ? 1 : 0;
    return San2Header(static_cast<std::int32_t>(frames.size()), flag, partials, hopMs) + San2Frames(frames);
}

inline std::int32_t San2IntAt(const std::string& bytes, std::size_t at)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return static_cast<std::int32_t>(bits);
}
inline float San2FloatAt(const std::string& bytes, std::size_t at)
{
    const auto bits = static_cast<std::uint32_t>(San2IntAt(bytes, at));
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace Qev::testing
