#pragma once
// Windows Media profiles read from the runtime's XML profile format (a
// built-in resource or a .prx file, UTF-16 with a byte-order mark, or UTF-8):
// the profile element's version, storage format, name and description, and
// one stream configuration per stream with what the writer reads of it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wmv {

struct WmvStreamConfig {
    enum Kind { kOther = 0, kVideo, kAudio, kText };
    Kind kind = kOther;
    std::string majorType;
    std::string name;
    std::string inputName;
    std::int32_t number = 0;
    std::int64_t bitRate = 0;
    std::int32_t bufferWindow = 0;
    std::string decoderComplexity;
    std::string language;
    std::string subtype;
    std::int32_t sampleSize = 0;
    // Video.
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t videoBitRate = 0;
    std::int64_t averageTimePerFrame = 0;
    std::string compression;
    std::int32_t maxKeyFrameSpacing = 0;
    std::int32_t quality = 0;
    // Audio.
    std::int32_t formatTag = 0;
    std::int32_t channels = 0;
    std::int32_t samplesPerSecond = 0;
    std::int32_t averageBytesPerSecond = 0;
    std::int32_t blockAlign = 0;
    std::int32_t bitsPerSample = 0;
    std::string codecData;
};

struct WmvProfile {
    std::string version;
    std::int32_t storageFormat = 0;
    std::string name;
    std::string description;
    std::vector<WmvStreamConfig> streams;
};

// The profile of the text; nothing (with the reason in *error) when it is
// not a well-formed profile.
std::optional<WmvProfile> LoadProfileByData(const std::uint8_t* bytes, std::size_t length, std::string* error);
// The profile of a .prx file (a regular file, read whole); nothing when it
// cannot be read or holds no profile.
std::optional<WmvProfile> LoadProfileFile(const std::string& path, std::string* error);

}  // namespace wmv
