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

// 32-bit float samples (-1 .. 1) into 16-bit ones, rounded, held within
// -32768 .. 32767 (NaN gives 0).
void FloatToPcm16(const float* samples, std::int32_t count, std::int16_t* out);

}  // namespace Qev::kinect
