#pragma once
// The hand-over of one OpenNI 2 stream's frames from OpenNI's thread to the
// block's Execute. Each new frame is copied into a free image of the
// block's frame sets (catalogs/rgbd_common/sensor/frame_sets.h), handed
// with the frame's time stamp, and the block is asked to run while the
// hand-over still holds the sets' lock; Execute only tries that lock and
// swaps the newest depth and image of one frame with its outputs together.
// No pixel is copied outside the frame notice.
//
// A frame is copied only when it has the image's size and holds every row
// the image needs: a short frame is dropped, never read past its end. YUV
// 4:2:2 frames are unpacked into the YUVA image pixel by pixel; JPEG frames,
// which the image cannot take as they come, are dropped.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "catalogs/rgbd_common/sensor/frame_sets.h"
#include "catalogs/rgbd_openni2/openni2_api.h"
#include "kernel/patch/counted.h"
#include "qev/IImage.h"

namespace Qev::openni2 {

enum class StreamKind : std::int32_t { kNone = 0, kInfrared = 1, kColour = 2, kDepth = 3 };

// The depth stream and the colour-or-infrared stream of a block, in this
// order in its frame sets.
using StreamFrameSets = rgbd::FrameSets<IImage, 2>;
inline constexpr std::size_t kDepthSet = 0;
inline constexpr std::size_t kImageSet = 1;

class VideoFrameListener final : public IFrameListener {
public:
    explicit VideoFrameListener(OpenNI2Api& api) : m_api(api) {}
    ~VideoFrameListener() = default;
    VideoFrameListener(const VideoFrameListener&) = delete;
    VideoFrameListener& operator=(const VideoFrameListener&) = delete;

    void SetKind(StreamKind kind) { m_kind = kind; }
    // The owner's member holding the stream, read at every frame.
    void SetStream(OpenNI2Api::StreamHandle* stream) { m_stream = stream; }
    void SetActivation(std::function<void()> activate);
    // Where its frames go: stream `index` of the block's frame sets.
    void SetFrames(StreamFrameSets* frames, std::size_t index);
    // Activation and frame sets forgotten.
    void Reset();

    // Registration with the stream, the handle kept for the unregistration.
    int Register();
    void Unregister();

    // The frames copied and the frames dropped unread since the start.
    std::int64_t CopiedFrames() const { return m_copied.load(); }
    std::int64_t DroppedFrames() const { return m_dropped.load(); }

    void OnNewFrame() override;
    // A frame its owner read from the stream: copied as OnNewFrame copies
    // what it reads, and released.
    void OnFrame(StreamFrame& frame);

private:
    bool Copy(const StreamFrame& frame, IImage& work);

    OpenNI2Api& m_api;
    OpenNI2Api::CallbackHandle m_callback = nullptr;  // null before registering: OpenNI refuses otherwise
    std::mutex m_lock;
    std::function<void()> m_activate;
    StreamKind m_kind = StreamKind::kNone;
    StreamFrameSets* m_frames = nullptr;
    std::size_t m_index = 0;
    OpenNI2Api::StreamHandle* m_stream = nullptr;
    std::vector<std::uint8_t> m_unpacked;
    std::atomic<std::int64_t> m_copied{0};
    std::atomic<std::int64_t> m_dropped{0};
};

// The bytes of one pixel of an image of those models, as the frames fill it.
std::int32_t FrameBytesPerPixel(std::int32_t colourModel, std::int32_t pixelModel);

// A YUV 4:2:2 row (U Y0 V Y1 for two pixels) unpacked into YUVA pixels.
void UnpackYuv422Row(const std::uint8_t* packed, std::int32_t width, std::uint8_t* yuva);

}  // namespace Qev::openni2
