#pragma once
// The converter between what a capture node gives and the format asked of
// it, when the node accepts none of the formats asked: libswscale converts
// and scales the formats it knows; the node's other formats (MJPEG and the
// vendors' own) are first decoded to I420 by libv4lconvert, through the
// node's own calls.
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogs/system_directx/video/v4l2_calls.h"

namespace Qev::v4l2 {

struct PixelFormat {
    std::uint32_t fourcc = 0;
    std::uint32_t width = 0, height = 0;
    std::uint32_t bytesPerLine = 0;
    std::uint32_t imageBytes = 0;
};

class FrameConverter {
public:
    FrameConverter();
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // Prepares the conversion from the node's format into the target's
    // fourcc and size (tightly packed); false when it cannot be made.
    bool Prepare(std::shared_ptr<const V4L2Calls> calls, int fd, const PixelFormat& source, std::uint32_t fourcc,
                 std::uint32_t width, std::uint32_t height);
    // The frame of `used` bytes converted; null when it cannot be.
    const std::uint8_t* Convert(const std::uint8_t* frame, std::uint32_t used);
    const PixelFormat& Target() const { return m_target; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    PixelFormat m_target;
};

}  // namespace Qev::v4l2
