#pragma once
// The audio capture's byte FIFO: captured bytes go in, blocks of a fixed
// size come out (at most one delivery before and one after each pass's
// bytes); bytes that do not fit are lost and reported. And the raw path's
// conversion of the device's float samples into the 16-bit samples the
// output declares.
#include <cstdint>
#include <functional>
#include <vector>

namespace Qev::kinect {

struct AudioSizes {
    std::int32_t blockBytes;  // channels x buffer size x 2
    std::int32_t fifoBytes;   // buffer size x channels x buffers x 2
};
AudioSizes AudioFifoSizes(std::int32_t bufferSize, std::int32_t channels, std::int32_t buffers);

class CAudioFifo {
public:
    using Deliver = std::function<void(const std::uint8_t* block)>;
    using Lost = std::function<void(std::int32_t bytesOfPass)>;

    CAudioFifo(std::int32_t blockBytes, std::int32_t fifoBytes);
    // One pass's bytes: blocks handed to `deliver`, a loss reported to
    // `lost` with the pass's byte count.
    void Push(const std::uint8_t* data, std::int32_t length, const Deliver& deliver, const Lost& lost);
    std::int32_t Fill() const { return m_fill; }

private:
    void DeliverBlock(const Deliver& deliver);
    void Append(const std::uint8_t* data, std::int32_t length);

    std::int32_t m_block;
    std::vector<std::uint8_t> m_bytes;
    std::int32_t m_fill = 0;
};

// The audio source's system mode (its echo canceller and beam former) for
// an "Audio_Format" of 1 to 4: 0, 2, 4, 5; -1 for any other. The source
// takes it as a 4-byte int under the property below.
std::int32_t AudioSystemMode(std::int32_t audioFormat);
inline constexpr const char* kAudioSystemModeKey = "{6F52C567-0360-4BD2-9617-CCBF1421C939}";
inline constexpr std::int32_t kAudioSystemModeId = 2;

// The raw capture endpoint opens in shared mode without persistence
// (stream flags 0x80000) with a buffer of 30 ms (300000 units of 100 ns).
inline constexpr std::uint32_t kCaptureStreamFlags = 0x80000;
inline constexpr std::int64_t kCaptureBufferDuration = 300000;

// 32-bit float samples (-1 .. 1) into 16-bit ones, rounded, held within
// -32768 .. 32767 (NaN gives 0).
void FloatToPcm16(const float* samples, std::int32_t count, std::int16_t* out);

}  // namespace Qev::kinect
