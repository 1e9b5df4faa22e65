#include "catalogs/system/media/frame_layout.h"

#include <algorithm>
#include <cstring>

#include "common/media/media_errors.h"
#include "common/media/scaler_source.h"
#include "common/primitives/color.h"
#include "sdk/ipp_exception.h"
#include "qev/IImageInitInfo.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace Qev::media {

namespace {

// As the command-line tools scale.
constexpr int kScalingFlags = SWS_BICUBIC;

// The packed 4:2:2 and planar 4:2:0 layouts, in the BT.601 studio range
// that the image datatype reads them in (black 16, white 235): made of the
// frame's RGB, as the command decodes it, the chroma of each pair (4:2:2) or
// square (4:2:0) averaged, so that a pair of one colour keeps that colour.
bool IsMadeOfRgb(MediaSubtype subtype, bool grey)
{
    switch (subtype) {
    case MediaSubtype::YUY2:
    case MediaSubtype::YUYV:
    case MediaSubtype::UYVY:
    case MediaSubtype::IYUV: return true;
    case MediaSubtype::YV12: return !grey;
    default: return false;
    }
}

AVPixelFormat TargetOf(MediaSubtype subtype)
{
    switch (subtype) {
    case MediaSubtype::RGB24: return AV_PIX_FMT_BGR24;
    case MediaSubtype::RGB32:
    case MediaSubtype::ARGB32: return AV_PIX_FMT_BGRA;
    case MediaSubtype::YUY2:
    case MediaSubtype::YUYV: return AV_PIX_FMT_YUYV422;
    case MediaSubtype::UYVY: return AV_PIX_FMT_UYVY422;
    case MediaSubtype::YV12:
    case MediaSubtype::IYUV: return AV_PIX_FMT_YUV420P;
    case MediaSubtype::AYUV: return AV_PIX_FMT_YUVA444P;
    }
    return AV_PIX_FMT_NONE;
}

bool IsPlanar(MediaSubtype subtype) { return subtype == MediaSubtype::YV12 || subtype == MediaSubtype::IYUV; }

bool Is422(MediaSubtype subtype)
{
    return subtype == MediaSubtype::YUY2 || subtype == MediaSubtype::YUYV || subtype == MediaSubtype::UYVY;
}

std::int32_t Even(std::int32_t value) { return value & ~1; }

}  // namespace

const char* MediaSubtypeName(MediaSubtype subtype)
{
    switch (subtype) {
    case MediaSubtype::RGB24: return "RGB24";
    case MediaSubtype::RGB32: return "RGB32";
    case MediaSubtype::ARGB32: return "ARGB32";
    case MediaSubtype::YUY2: return "YUY2";
    case MediaSubtype::YUYV: return "YUYV";
    case MediaSubtype::UYVY: return "UYVY";
    case MediaSubtype::YV12: return "YV12";
    case MediaSubtype::IYUV: return "IYUV";
    case MediaSubtype::AYUV: return "AYUV";
    }
    return "";
}

FrameLayout LayoutOf(MediaSubtype subtype, bool grey)
{
    switch (subtype) {
    case MediaSubtype::RGB24: return {COLOR_MODEL_BGR, 3};
    case MediaSubtype::RGB32:
    case MediaSubtype::ARGB32: return {COLOR_MODEL_BGRA, 4};
    case MediaSubtype::YUY2:
    case MediaSubtype::YUYV: return {COLOR_MODEL_YUYV, 2};
    case MediaSubtype::UYVY: return {COLOR_MODEL_UYVY, 2};
    case MediaSubtype::YV12: return {grey ? COLOR_MODEL_BW : COLOR_MODEL_YV12, 1};
    case MediaSubtype::IYUV: return {COLOR_MODEL_I420, 1};
    case MediaSubtype::AYUV: return {COLOR_MODEL_YUVA, 4};
    }
    return {COLOR_MODEL_NONE, 0};
}

CFrameConverter::CFrameConverter(MediaSubtype subtype, bool grey)
    : m_subtype(subtype),
      m_grey(grey),
      m_fromRgb(IsMadeOfRgb(subtype, grey)),
      m_layout(LayoutOf(subtype, grey)),
      m_target(TargetOf(subtype))
{
}

CFrameConverter::~CFrameConverter() { sws_freeContext(m_context); }

void CFrameConverter::CheckSource(int pixelFormat) const
{
    const auto source = static_cast<AVPixelFormat>(pixelFormat);
    if (source != AV_PIX_FMT_NONE && !sws_isSupportedInput(source))
        ThrowIfFailed(AVERROR(ENOSYS));
    if (!sws_isSupportedOutput(static_cast<AVPixelFormat>(ScalerTarget())))
        ThrowIfFailed(AVERROR(ENOSYS));
}

int CFrameConverter::ScalerTarget() const { return m_fromRgb ? AV_PIX_FMT_RGB24 : m_target; }

bool CFrameConverter::WritesRows() const { return !IsPlanar(m_subtype) && m_subtype != MediaSubtype::AYUV; }

void CFrameConverter::Allocate(std::int32_t width, std::int32_t height)
{
    const auto target = static_cast<AVPixelFormat>(m_target);
    std::fill(std::begin(m_planes), std::end(m_planes), nullptr);
    std::fill(std::begin(m_steps), std::end(m_steps), 0);
    if (m_subtype == MediaSubtype::AYUV) {
        m_scratch.resize(static_cast<std::size_t>(ThrowIfFailed(av_image_get_buffer_size(target, width, height, 1))));
        m_frame.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    } else {
        m_frame.resize(static_cast<std::size_t>(ThrowIfFailed(av_image_get_buffer_size(target, width, height, 1))));
    }
    ThrowIfFailed(av_image_fill_arrays(m_planes, m_steps, m_subtype == MediaSubtype::AYUV ? m_scratch.data() : m_frame.data(),
                                       target, width, height, 1));
    // YV12 keeps V before U: the scaler's second plane is written last.
    if (m_subtype == MediaSubtype::YV12)
        std::swap(m_planes[1], m_planes[2]);
    if (m_fromRgb) {
        m_rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        m_yuv.resize(m_rgb.size());
    }
    m_width = width;
    m_height = height;
}

SwsContext* CFrameConverter::ContextFor(const AVFrame* frame)
{
    if (frame->width != m_width || frame->height != m_height || m_frame.empty())
        Allocate(frame->width, frame->height);
    const auto target = static_cast<AVPixelFormat>(ScalerTarget());
    // A full-range picture's "J" format as the plain one in full range.
    const media::ScalerSource source =
        media::ScalerSourceOf(static_cast<AVPixelFormat>(frame->format), frame->color_range);
    m_context = sws_getCachedContext(m_context, frame->width, frame->height, source.format, frame->width,
                                     frame->height, target, kScalingFlags, nullptr, nullptr, nullptr);
    if (!m_context)
        ThrowIfFailed(AVERROR(EINVAL));
    // The frame's own colour matrix and range, when it tells them; a YUV
    // layout made by the scaler (AYUV, the grey plane) in full range, as
    // the image datatype reads it: black 0 and white 255, not 16 and 235.
    const AVPixFmtDescriptor* described = av_pix_fmt_desc_get(target);
    const bool fullRangeTarget = !m_fromRgb && described && !(described->flags & AV_PIX_FMT_FLAG_RGB);
    if (frame->colorspace != AVCOL_SPC_UNSPECIFIED || source.fullRange || fullRangeTarget) {
        int* inverse = nullptr;
        int* table = nullptr;
        int sourceRange = 0, range = 0, brightness = 0, contrast = 0, saturation = 0;
        if (sws_getColorspaceDetails(m_context, &inverse, &sourceRange, &table, &range, &brightness, &contrast,
                                     &saturation) >= 0) {
            const int* coefficients =
                frame->colorspace != AVCOL_SPC_UNSPECIFIED ? sws_getCoefficients(frame->colorspace) : inverse;
            sws_setColorspaceDetails(m_context, coefficients, source.fullRange ? 1 : sourceRange,
                                     fullRangeTarget ? sws_getCoefficients(SWS_CS_ITU601) : table,
                                     fullRangeTarget ? 1 : range, brightness, contrast, saturation);
        }
    }
    return m_context;
}

void CFrameConverter::ConvertFromRgb(const AVFrame* frame, std::uint8_t* rows, std::int32_t step)
{
    SwsContext* context = ContextFor(frame);
    std::uint8_t* rgb[4] = {m_rgb.data(), nullptr, nullptr, nullptr};
    int rgbSteps[4] = {3 * m_width, 0, 0, 0};
    ThrowIfFailed(sws_scale(context, frame->data, frame->linesize, 0, frame->height, rgb, rgbSteps));
    const prim::Size size{m_width, m_height};
    const prim::CView<std::uint8_t> source{m_rgb.data(), 3 * m_width};
    if (Is422(m_subtype)) {
        const prim::Packed422 packing =
            m_subtype == MediaSubtype::UYVY ? prim::Packed422::Uyvy : prim::Packed422::Yuyv;
        CheckIppStatus(prim::rgb_to_422<prim::C3>(source, {rows, step}, size, prim::RgbOrder::Rgb, packing));
        return;
    }
    // 4:2:0: the rows as YUYV, whose pairs' chroma is averaged again over
    // each two rows, into the planes (U and V where the layout keeps them).
    const std::int32_t pairStep = 2 * m_width;
    CheckIppStatus(prim::rgb_to_422<prim::C3>(source, {m_yuv.data(), pairStep}, size, prim::RgbOrder::Rgb,
                                             prim::Packed422::Yuyv));
    const auto at = [&](std::int32_t x, std::int32_t y) {
        return m_yuv[static_cast<std::size_t>(y) * static_cast<std::size_t>(pairStep) + static_cast<std::size_t>(x)];
    };
    for (std::int32_t y = 0; y < m_height; ++y)
        for (std::int32_t x = 0; x < m_width; ++x)
            m_planes[0][static_cast<std::ptrdiff_t>(y) * m_steps[0] + x] = at(2 * x, y);
    for (std::int32_t y = 0; y + 1 < m_height; y += 2)
        for (std::int32_t x = 0; x + 1 < m_width; x += 2)
            for (int c = 1; c < 3; ++c) {
                // U at byte 1 of a pair's four, V at byte 3.
                const std::int32_t byte = 2 * x + (c == 1 ? 1 : 3);
                m_planes[c][static_cast<std::ptrdiff_t>(y / 2) * m_steps[c] + x / 2] =
                    static_cast<std::uint8_t>((at(byte, y) + at(byte, y + 1) + 1) / 2);
            }
}

LayoutRect CFrameConverter::Convert(const AVFrame* frame, const ROI_2D_INT& rect)
{
    if (m_fromRgb) {
        ConvertFromRgb(frame, m_planes[0], m_steps[0]);
        return Cut(rect);
    }
    SwsContext* context = ContextFor(frame);
    ThrowIfFailed(sws_scale(context, frame->data, frame->linesize, 0, frame->height, m_planes, m_steps));
    if (m_subtype == MediaSubtype::AYUV) {
        const std::size_t pixels = static_cast<std::size_t>(m_width);
        for (std::int32_t row = 0; row < m_height; ++row) {
            std::uint8_t* packed = m_frame.data() + static_cast<std::size_t>(row) * pixels * 4;
            const std::uint8_t* planes[4];
            for (int p = 0; p < 4; ++p)
                planes[p] = m_planes[p] + static_cast<std::ptrdiff_t>(row) * m_steps[p];
            for (std::size_t x = 0; x < pixels; ++x)
                for (int p = 0; p < 4; ++p)
                    packed[4 * x + static_cast<std::size_t>(p)] = planes[p][x];
        }
    }
    return Cut(rect);
}

LayoutRect CFrameConverter::Blank(std::int32_t width, std::int32_t height, const ROI_2D_INT& rect)
{
    Allocate(width, height);
    std::fill(m_frame.begin(), m_frame.end(), std::uint8_t{0});
    return Cut(rect);
}

void CFrameConverter::ConvertInto(const AVFrame* frame, std::uint8_t* rows, std::int32_t step)
{
    if (m_fromRgb) {
        ConvertFromRgb(frame, rows, step);
        return;
    }
    SwsContext* context = ContextFor(frame);
    std::uint8_t* planes[4] = {rows, nullptr, nullptr, nullptr};
    int steps[4] = {step, 0, 0, 0};
    ThrowIfFailed(sws_scale(context, frame->data, frame->linesize, 0, frame->height, planes, steps));
}

LayoutRect CFrameConverter::Cut(const ROI_2D_INT& rect)
{
    ROI_2D_INT r = rect;
    if (Is422(m_subtype) || IsPlanar(m_subtype)) {
        r.x = Even(r.x);
        r.width = Even(r.width);
    }
    if (IsPlanar(m_subtype) && !m_grey) {
        r.y = Even(r.y);
        r.height = Even(r.height);
    }
    if (r.width <= 0 || r.height <= 0)
        return {};
    const auto at = [](const std::uint8_t* plane, int step, std::int32_t x, std::int32_t y) {
        return plane + static_cast<std::ptrdiff_t>(y) * step + x;
    };
    if (m_subtype == MediaSubtype::AYUV) {
        const int step = m_width * 4;
        return {at(m_frame.data(), step, r.x * 4, r.y), r.width, r.height, step};
    }
    if (!IsPlanar(m_subtype))
        return {at(m_planes[0], m_steps[0], r.x * m_layout.bytesPerPixel, r.y), r.width, r.height, m_steps[0]};
    if (m_grey)
        return {at(m_planes[0], m_steps[0], r.x, r.y), r.width, r.height, m_steps[0]};
    // Compact planes in the layout's order, from the frame's planes in theirs.
    const std::size_t lumaSize = static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height);
    m_cut.resize(lumaSize + lumaSize / 2);
    std::uint8_t* out = m_cut.data();
    const auto copy = [&](const std::uint8_t* plane, int step, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height) {
        for (std::int32_t row = 0; row < height; ++row, out += width)
            std::memcpy(out, at(plane, step, x, y + row), static_cast<std::size_t>(width));
    };
    copy(m_planes[0], m_steps[0], r.x, r.y, r.width, r.height);
    const bool uFirst = m_subtype == MediaSubtype::IYUV;
    const int first = uFirst ? 1 : 2;
    const int second = uFirst ? 2 : 1;
    copy(m_planes[first], m_steps[first], r.x / 2, r.y / 2, r.width / 2, r.height / 2);
    copy(m_planes[second], m_steps[second], r.x / 2, r.y / 2, r.width / 2, r.height / 2);
    return {m_cut.data(), r.width, r.height, 3 * r.width};
}

}  // namespace Qev::media
