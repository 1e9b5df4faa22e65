#include "catalogs/rgbd_openni2/video_frame_listener.h"

#include <utility>

#include "catalogs/rgbd_openni2/openni2_texts.h"
#include "qev/IImageInitInfo.h"

namespace Qev::openni2 {

namespace {

constexpr std::int32_t kYuvaBytes = 4;
constexpr std::uint8_t kOpaque = 255;

}  // namespace

std::int32_t FrameBytesPerPixel(std::int32_t colourModel, std::int32_t pixelModel)
{
    std::int32_t bytes = 1;
    if (colourModel == COLOR_MODEL_RGB)
        bytes = 3;
    else if (colourModel == COLOR_MODEL_YUVA)
        bytes = kYuvaBytes;
    return pixelModel == PIXEL_MODEL_16U ? 2 * bytes : bytes;
}

void UnpackYuv422Row(const std::uint8_t* packed, std::int32_t width, std::uint8_t* yuva)
{
    for (std::int32_t x = 0; x + 1 < width; x += 2, packed += 4) {
        const std::uint8_t u = packed[0], y0 = packed[1], v = packed[2], y1 = packed[3];
        std::uint8_t* pixel = yuva + static_cast<std::ptrdiff_t>(x) * kYuvaBytes;
        pixel[0] = y0, pixel[1] = u, pixel[2] = v, pixel[3] = kOpaque;
        pixel[4] = y1, pixel[5] = u, pixel[6] = v, pixel[7] = kOpaque;
    }
    if (width % 2) {
        std::uint8_t* pixel = yuva + static_cast<std::ptrdiff_t>(width - 1) * kYuvaBytes;
        pixel[0] = packed[1], pixel[1] = packed[0], pixel[2] = packed[2], pixel[3] = kOpaque;
    }
}

void VideoFrameListener::SetActivation(std::function<void()> activate)
{
    std::lock_guard lock(m_lock);
    m_activate = std::move(activate);
}

void VideoFrameListener::SetFrames(StreamFrameSets* frames, std::size_t index)
{
    std::lock_guard lock(m_lock);
    m_frames = frames;
    m_index = index;
}

void VideoFrameListener::Reset()
{
    std::lock_guard lock(m_lock);
    m_activate = nullptr;
    m_frames = nullptr;
}

int VideoFrameListener::Register()
{
    if (!m_stream || !*m_stream)
        return kStatusError;
    m_callback = nullptr;
    return m_api.StreamRegisterNewFrameCallback(*m_stream, *this, &m_callback);
}

void VideoFrameListener::Unregister()
{
    // After this no notice is on its way.
    if (m_callback && m_stream && *m_stream)
        m_api.StreamUnregisterNewFrameCallback(*m_stream, m_callback);
    m_callback = nullptr;
}

bool VideoFrameListener::Copy(const StreamFrame& frame, IImage& work)
{
    const std::int32_t width = work.GetWidth();
    const std::int32_t height = work.GetHeight();
    if (!frame.data || frame.width != width || frame.height != height || height <= 0)
        return false;
    if (frame.pixelFormat == kPixelFormatJpeg)
        return false;
    const auto size = static_cast<std::int64_t>(frame.dataSize);
    if (frame.pixelFormat == kPixelFormatYuv422) {
        if (work.GetColorModel() != COLOR_MODEL_YUVA || work.GetPixelModel() != PIXEL_MODEL_8U)
            return false;
        const std::int64_t packedRow = 2 * static_cast<std::int64_t>(width + width % 2);
        const std::int64_t stride = frame.stride > 0 ? frame.stride : packedRow;
        if (stride < packedRow || size < stride * (height - 1) + packedRow)
            return false;
        const std::size_t row = static_cast<std::size_t>(width) * kYuvaBytes;
        m_unpacked.resize(row * static_cast<std::size_t>(height));
        const auto* packed = static_cast<const std::uint8_t*>(frame.data);
        for (std::int32_t y = 0; y < height; ++y)
            UnpackYuv422Row(packed + stride * y, width, m_unpacked.data() + row * static_cast<std::size_t>(y));
        work.CopyFromBuffer(m_unpacked.data(), static_cast<std::uint32_t>(row));
        return true;
    }
    const std::int64_t rowBytes =
        static_cast<std::int64_t>(width) * FrameBytesPerPixel(work.GetColorModel(), work.GetPixelModel());
    const std::int64_t stride = frame.stride > 0 ? frame.stride : rowBytes;
    if (stride < rowBytes || size < stride * (height - 1) + rowBytes)
        return false;
    work.CopyFromBuffer(frame.data, static_cast<std::uint32_t>(stride));
    return true;
}

void VideoFrameListener::OnNewFrame()
{
    {
        std::lock_guard lock(m_lock);
        if (m_kind == StreamKind::kNone || !m_frames)
            return;  // left unread
    }
    StreamFrame frame;
    const OpenNI2Api::StreamHandle stream = m_stream ? *m_stream : nullptr;
    const int status = stream ? m_api.StreamReadFrame(stream, frame) : kStatusError;
    if (status != kStatusOK) {
        m_api.FrameRelease(frame);
        return;
    }
    OnFrame(frame);
}

void VideoFrameListener::OnFrame(StreamFrame& frame)
{
    StreamFrameSets* frames = nullptr;
    std::size_t index = 0;
    {
        std::lock_guard lock(m_lock);
        frames = m_frames;
        index = m_index;
    }
    if (m_kind == StreamKind::kNone || !frames) {
        m_api.FrameRelease(frame);
        return;
    }
    IImage* work = frames->Fill(index);
    const bool copied = work && Copy(frame, *work);
    const std::int64_t time = static_cast<std::int64_t>(frame.timestamp);
    m_api.FrameRelease(frame);
    if (!copied) {
        frames->Abandon(index);
        ++m_dropped;
        return;
    }
    ++m_copied;
    frames->Hand(index, time, [this] {
        std::lock_guard lock(m_lock);
        if (m_activate)
            m_activate();
    });
}

}  // namespace Qev::openni2
