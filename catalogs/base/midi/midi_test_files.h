#pragma once
// Standard MIDI Files for the tests, built byte by byte: chunks, delta times
// and events; and written to a file of a test folder.
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace Qev::testing::midi {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Vlq(std::uint32_t value)
{
    Bytes out = {static_cast<std::uint8_t>(value & 0x7F)};
    while (value >>= 7)
        out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    return out;
}
inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}
inline Bytes Be(std::uint32_t value, int count)
{
    Bytes out;
    for (int i = count - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return out;
}
inline Bytes Header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division)
{
    return Join({{'M', 'T', 'h', 'd'}, Be(6, 4), Be(format, 2), Be(tracks, 2), Be(division, 2)});
}
inline Bytes Track(const Bytes& events) { return Join({{'M', 'T', 'r', 'k'}, Be(events.size(), 4), events}); }
// An event after a delta time.
inline Bytes At(std::uint32_t delta, const Bytes& event) { return Join({Vlq(delta), event}); }
inline Bytes Meta(std::uint8_t type, const std::string& data)
{
    return Join({{0xFF, type}, Vlq(static_cast<std::uint32_t>(data.size())), Bytes(data.begin(), data.end())});
}
inline Bytes Tempo(std::uint32_t microseconds) { return Join({{0xFF, 0x51, 0x03}, Be(microseconds, 3)}); }
inline Bytes EndOfTrack() { return {0xFF, 0x2F, 0x00}; }

inline std::string WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace Qev::testing::midi
