#include "catalogs/system_directx/video/frame_converter.h"

#include <libv4l-plugin.h>
#include <libv4lconvert.h>
#include <linux/videodev2.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <utility>

#include "catalogs/system_directx/video/frame_layout.h"

namespace Qev::v4l2 {

namespace {

// The swscale format of a fourcc, and whether its chroma planes come V first.
struct SwsFormat {
    AVPixelFormat format = AV_PIX_FMT_NONE;
    bool chromaSwapped = false;
};

SwsFormat SwsOf(std::uint32_t fourcc)
{
    switch (fourcc) {
    case V4L2_PIX_FMT_GREY:
        return {AV_PIX_FMT_GRAY8};
    case V4L2_PIX_FMT_YVU410:
        return {AV_PIX_FMT_YUV410P, true};
    case V4L2_PIX_FMT_YVU420:
        return {AV_PIX_FMT_YUV420P, true};
    case V4L2_PIX_FMT_YUV420:
        return {AV_PIX_FMT_YUV420P};
    case V4L2_PIX_FMT_YUYV:
        return {AV_PIX_FMT_YUYV422};
    case V4L2_PIX_FMT_UYVY:
        return {AV_PIX_FMT_UYVY422};
    case V4L2_PIX_FMT_BGR24:
        return {AV_PIX_FMT_BGR24};
    case V4L2_PIX_FMT_RGB24:
        return {AV_PIX_FMT_RGB24};
    case V4L2_PIX_FMT_XBGR32:
        return {AV_PIX_FMT_BGR0};
    case V4L2_PIX_FMT_ABGR32:
        return {AV_PIX_FMT_BGRA};
    default:
        return {};
    }
}

// The planes of a frame of the format at the address.
void Planes(const PixelFormat& f, bool swapped, const std::uint8_t* data, const std::uint8_t* planes[4],
            int strides[4])
{
    for (int i = 0; i < 4; ++i)
        planes[i] = nullptr, strides[i] = 0;
    planes[0] = data;
    strides[0] = static_cast<int>(f.bytesPerLine);
    const bool planar410 = f.fourcc == V4L2_PIX_FMT_YVU410;
    const bool planar420 = f.fourcc == V4L2_PIX_FMT_YVU420 || f.fourcc == V4L2_PIX_FMT_YUV420;
    if (!planar410 && !planar420)
        return;
    const std::uint32_t factor = planar410 ? 4 : 2;
    const std::uint32_t chromaLine = (f.bytesPerLine + factor - 1) / factor;
    const std::uint32_t chromaRows = (f.height + factor - 1) / factor;
    const std::uint8_t* first = data + std::size_t(f.bytesPerLine) * f.height;
    const std::uint8_t* second = first + std::size_t(chromaLine) * chromaRows;
    planes[1] = swapped ? second : first;
    planes[2] = swapped ? first : second;
    strides[1] = strides[2] = static_cast<int>(chromaLine);
}

// The node's calls for libv4lconvert's own queries.
int ConverterIoctl(void* calls, int fd, unsigned long request, void* argument)
{
    return RetryingIoctl(*static_cast<const V4L2Calls*>(calls), fd, request, argument);
}

const libv4l_dev_ops kConverterOps = [] {
    libv4l_dev_ops ops{};
    ops.ioctl = &ConverterIoctl;
    return ops;
}();

}  // namespace

// libswscale has fast paths from planar 4:2:2 to packed RGB but none from
// packed 4:2:2: such frames are made planar first (627 to 171 us for 640 x 480
// YUYV to BGR24).
bool ViaPlanar422(AVPixelFormat from, AVPixelFormat to)
{
    return (from == AV_PIX_FMT_YUYV422 || from == AV_PIX_FMT_UYVY422) &&
           (to == AV_PIX_FMT_BGR24 || to == AV_PIX_FMT_RGB24 || to == AV_PIX_FMT_BGR0 || to == AV_PIX_FMT_BGRA);
}

struct FrameConverter::State {
    std::shared_ptr<const V4L2Calls> calls;
    PixelFormat source;
    SwsFormat from, to;
    SwsContext* planar = nullptr;  // packed 4:2:2 to planar, when ViaPlanar422
    std::vector<std::uint8_t> planes;
    SwsContext* scaler = nullptr;
    v4lconvert_data* decoder = nullptr;
    PixelFormat decoded;  // the decoder's I420 frame
    std::vector<std::uint8_t> decodedBytes, output;

    ~State()
    {
        if (planar)
            sws_freeContext(planar);
        if (scaler)
            sws_freeContext(scaler);
        if (decoder)
            v4lconvert_destroy(decoder);
    }
};

FrameConverter::FrameConverter() = default;
FrameConverter::~FrameConverter() = default;

bool FrameConverter::Prepare(std::shared_ptr<const V4L2Calls> calls, int fd, const PixelFormat& source,
                             std::uint32_t fourcc, std::uint32_t width, std::uint32_t height)
{
    m_state.reset();
    auto state = std::make_unique<State>();
    state->calls = std::move(calls);
    state->source = source;
    state->to = SwsOf(fourcc);
    const FrameLayout target = LayoutOf(fourcc, width, height);
    if (state->to.format == AV_PIX_FMT_NONE || target.imageBytes == 0 || source.width == 0 || source.height == 0)
        return false;
    m_target = {fourcc, width, height, target.bytesPerLine, target.imageBytes};
    state->from = SwsOf(source.fourcc);
    PixelFormat scaled = source;
    if (state->from.format == AV_PIX_FMT_NONE) {
        state->decoder = v4lconvert_create_with_dev_ops(fd, const_cast<V4L2Calls*>(state->calls.get()), &kConverterOps);
        if (!state->decoder)
            return false;
        const FrameLayout decoded = LayoutOf(V4L2_PIX_FMT_YUV420, source.width, source.height);
        state->decoded = {V4L2_PIX_FMT_YUV420, source.width, source.height, decoded.bytesPerLine, decoded.imageBytes};
        state->decodedBytes.resize(decoded.imageBytes);
        state->from = SwsOf(V4L2_PIX_FMT_YUV420);
        scaled = state->decoded;
    }
    const int w = static_cast<int>(scaled.width), h = static_cast<int>(scaled.height);
    AVPixelFormat scaledFrom = state->from.format;
    if (ViaPlanar422(state->from.format, state->to.format)) {
        state->planar = sws_getContext(w, h, state->from.format, w, h, AV_PIX_FMT_YUV422P, SWS_BILINEAR, nullptr,
                                       nullptr, nullptr);
        if (!state->planar)
            return false;
        state->planes.resize(std::size_t(w) * h + 2 * std::size_t((w + 1) / 2) * h);
        scaledFrom = AV_PIX_FMT_YUV422P;
    }
    state->scaler = sws_getContext(w, h, scaledFrom, static_cast<int>(width), static_cast<int>(height),
                                   state->to.format, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!state->scaler)
        return false;
    state->output.resize(target.imageBytes);
    m_state = std::move(state);
    return true;
}

const std::uint8_t* FrameConverter::Convert(const std::uint8_t* frame, std::uint32_t used)
{
    if (!m_state || !frame)
        return nullptr;
    State& s = *m_state;
    const std::uint8_t* input = frame;
    PixelFormat inputFormat = s.source;
    if (s.decoder) {
        v4l2_format from{}, to{};
        from.type = to.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        from.fmt.pix.pixelformat = s.source.fourcc;
        from.fmt.pix.width = s.source.width, from.fmt.pix.height = s.source.height;
        from.fmt.pix.bytesperline = s.source.bytesPerLine, from.fmt.pix.sizeimage = s.source.imageBytes;
        to.fmt.pix.pixelformat = V4L2_PIX_FMT_YUV420;
        to.fmt.pix.width = s.decoded.width, to.fmt.pix.height = s.decoded.height;
        to.fmt.pix.bytesperline = s.decoded.bytesPerLine, to.fmt.pix.sizeimage = s.decoded.imageBytes;
        const int made = v4lconvert_convert(s.decoder, &from, &to, const_cast<std::uint8_t*>(frame),
                                            static_cast<int>(used), s.decodedBytes.data(),
                                            static_cast<int>(s.decodedBytes.size()));
        if (made <= 0)
            return nullptr;
        input = s.decodedBytes.data();
        inputFormat = s.decoded;
    } else if (used < s.source.imageBytes) {
        return nullptr;  // a short frame is not read past its end
    }
    const std::uint8_t* sourcePlanes[4];
    int sourceStrides[4];
    Planes(inputFormat, s.from.chromaSwapped, input, sourcePlanes, sourceStrides);
    const std::uint8_t* targetPlanes[4];
    int targetStrides[4];
    Planes(m_target, s.to.chromaSwapped, s.output.data(), targetPlanes, targetStrides);
    std::uint8_t* writable[4];
    for (int i = 0; i < 4; ++i)
        writable[i] = const_cast<std::uint8_t*>(targetPlanes[i]);
    const int rows = static_cast<int>(inputFormat.height);
    if (s.planar) {
        const int w = static_cast<int>(inputFormat.width), cw = (w + 1) / 2;
        std::uint8_t* planes[4] = {s.planes.data(), s.planes.data() + std::size_t(w) * rows,
                                   s.planes.data() + std::size_t(w) * rows + std::size_t(cw) * rows, nullptr};
        int strides[4] = {w, cw, cw, 0};
        sws_scale(s.planar, sourcePlanes, sourceStrides, 0, rows, planes, strides);
        const std::uint8_t* planar[4] = {planes[0], planes[1], planes[2], nullptr};
        sws_scale(s.scaler, planar, strides, 0, rows, writable, targetStrides);
    } else {
        sws_scale(s.scaler, sourcePlanes, sourceStrides, 0, rows, writable, targetStrides);
    }
    return s.output.data();
}

}  // namespace Qev::v4l2
