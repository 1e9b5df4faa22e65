#pragma once
// For the tests of the recorded-file players: damaged copies of a sound
// depth recording (one the tests made), each with its file header intact and
// one thing of its structure broken (common/media/oni_recording.h):
//   flipped            305 bytes from offset 300 inverted (property records)
//   frames_claimed     the depth node claims 1000 frames
//   record_past_end    the first data record's payload runs past the end
//   negative_position  the first data record's undo position is negative
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/files/test_folder.h"

namespace tqc::testing {

inline constexpr const char* kDamagedRecordings[] = {"flipped", "frames_claimed", "record_past_end",
                                                     "negative_position"};

namespace detail {

inline void PutLittleEndian(std::string& bytes, std::size_t at, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
}

inline std::uint32_t U32At(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// The first record of that type, walking from the file header.
inline std::size_t FirstRecord(const std::string& bytes, std::uint32_t type)
{
    std::size_t at = 24;
    while (at + 28 <= bytes.size() && bytes.compare(at, 4, std::string("NIR\0", 4)) == 0) {
        if (U32At(bytes, at + 4) == type)
            return at;
        at += U32At(bytes, at + 12) + static_cast<std::size_t>(U32At(bytes, at + 16));
    }
    return std::string::npos;
}

}  // namespace detail

// Writes the damaged copy of `sound` named by the case to `path`; the
// offset where its structure first breaks (-1 for the flipped bytes).
inline std::int64_t WriteDamagedRecording(const std::string& sound, const std::string& path, const char* name)
{
    std::string bytes = ReadAll(sound);
    const std::string damage = name;
    std::int64_t offset = -1;
    if (damage == "flipped") {
        for (std::size_t i = 300; i < 300 + 305 && i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(~bytes[i]);
    } else if (damage == "frames_claimed") {
        const std::size_t node = detail::FirstRecord(bytes, 13);
        const std::size_t name = node + 28;
        detail::PutLittleEndian(bytes, name + 4 + detail::U32At(bytes, name) + 8, 1000, 4);
        offset = static_cast<std::int64_t>(node);
    } else if (damage == "record_past_end") {
        const std::size_t data = detail::FirstRecord(bytes, 10);
        detail::PutLittleEndian(bytes, data + 16, 0x7ffffff0u, 4);
        offset = static_cast<std::int64_t>(data + 12);
    } else if (damage == "negative_position") {
        const std::size_t data = detail::FirstRecord(bytes, 10);
        detail::PutLittleEndian(bytes, data + 20, static_cast<std::uint64_t>(-24), 8);
        offset = static_cast<std::int64_t>(data + 20);
    }
    std::ofstream(path, std::ios::binary) << bytes;
    return offset;
}

}  // namespace tqc::testing
