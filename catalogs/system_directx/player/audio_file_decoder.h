#pragma once
// The first audio stream of a media file decoded through FFmpeg and
// converted to interleaved 16-bit stereo at the rate its user plays at.
// Times are in 100-ns units. Used by one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qev/types.h"

namespace Qev::directx {

class CAudioFileDecoder {
public:
    // The decoder of the file's first audio stream; none, with the reason,
    // when the file cannot be opened (only a regular file is), has no audio
    // stream or no decoder for it.
    static std::unique_ptr<CAudioFileDecoder> Open(const std::string& path, std::int32_t rate, std::string* reason);
    ~CAudioFileDecoder();
    CAudioFileDecoder(const CAudioFileDecoder&) = delete;
    CAudioFileDecoder& operator=(const CAudioFileDecoder&) = delete;

    std::int32_t Rate() const { return m_rate; }
    // The file's duration (0 when it does not say).
    TIME Duration() const { return m_duration; }
    // Appends the next decoded frames (pairs of samples, left then right);
    // false at the end of the stream, once every frame was given.
    bool Decode(std::vector<std::int16_t>& samples);
    // Goes to the time: the next frames given are those from there.
    bool Seek(TIME time);

    struct Context;

private:
    explicit CAudioFileDecoder(std::unique_ptr<Context> context, std::int32_t rate, TIME duration);
    void Convert(std::vector<std::int16_t>& samples, bool flush);

    std::unique_ptr<Context> m_context;
    std::int32_t m_rate;
    TIME m_duration;
    // The output frames still to drop after a seek.
    std::int64_t m_skip = 0;
    TIME m_seekTarget = -1;
    bool m_ended = false;
};

}  // namespace Qev::directx
