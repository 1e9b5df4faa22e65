#pragma once
// The decoder output layouts a frame grabber can be asked for, named by the
// media subtypes that readers choose among, and the conversion of decoded
// frames into them through the scaling library.
//
//   subtype         layout (image colour model)            bytes per pixel
//   RGB24           2 BGR                                  3
//   RGB32, ARGB32   9 BGRA                                 4
//   YUY2, YUYV      4 YUYV                                 2
//   UYVY            5 UYVY                                 2
//   YV12            7 YV12 (planes Y, V, U); with the      1
//                   grey flag 0 BW, its luma plane alone
//   IYUV            6 I420 (planes Y, U, V)                1
//   AYUV            11 YUVA (Y, U, V, alpha per pixel)     4
//
// The YUV layouts hold the image datatype's YUV in full range, as it turns
// them into BGR: the packed and planar ones its "YUV" (full-range Y, U =
// 0.492 (B - Y) + 128, V = 0.877 (R - Y) + 128), made of the frame's RGB;
// AYUV full-range YCbCr; the grey plane full-range luma. (A decoder's TV
// range, 16 to 235, would show black as 16 and white as 235.)
//
// A frame is converted whole, top row first, and a rectangle of it is then
// cut for the image's import (IImageConversion::ConvertFromBuffer): packed
// layouts by the rectangle's place in the rows (4:2:2 ones at an even
// column), planar ones at even positions and sizes into compact planes with
// the image's own 4:2:0 row step (three times the width).
#include <cstdint>
#include <vector>

#include "qev/BaseValueTypes.h"

struct AVFrame;
struct SwsContext;

namespace Qev::media {

enum class MediaSubtype : std::int32_t { RGB24, RGB32, ARGB32, YUY2, YUYV, UYVY, YV12, IYUV, AYUV };

const char* MediaSubtypeName(MediaSubtype subtype);

struct FrameLayout {
    std::int32_t colorModel;
    std::int32_t bytesPerPixel;
};
FrameLayout LayoutOf(MediaSubtype subtype, bool grey);

// A rectangle of a frame in a layout, as the image's import takes it.
struct LayoutRect {
    const std::uint8_t* data = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t step = 0;
};

class CFrameConverter {
public:
    CFrameConverter(MediaSubtype subtype, bool grey);
    ~CFrameConverter();
    CFrameConverter(const CFrameConverter&) = delete;
    CFrameConverter& operator=(const CFrameConverter&) = delete;

    const FrameLayout& Layout() const { return m_layout; }
    // Throws the libraries' failure text when frames of the decoder's pixel
    // format cannot be brought into the layout.
    void CheckSource(int pixelFormat) const;
    // Whether whole frames can be written straight into rows of the layout
    // (the packed layouts but AYUV's).
    bool WritesRows() const;

    // The frame in the layout, cut to the rectangle (frame pixels, within it).
    LayoutRect Convert(const AVFrame* frame, const ROI_2D_INT& rect);
    // A rectangle of a black-zero frame of that size in the layout.
    LayoutRect Blank(std::int32_t width, std::int32_t height, const ROI_2D_INT& rect);
    // The whole frame into caller's rows of the layout (WritesRows only).
    void ConvertInto(const AVFrame* frame, std::uint8_t* rows, std::int32_t step);

private:
    // The scaler's output: the layout's own, or RGB for the layouts made of
    // the frame's RGB.
    int ScalerTarget() const;
    // The frame in one of those layouts: packed rows into `rows`, planar
    // ones into the planes.
    void ConvertFromRgb(const AVFrame* frame, std::uint8_t* rows, std::int32_t step);
    void Allocate(std::int32_t width, std::int32_t height);
    SwsContext* ContextFor(const AVFrame* frame);
    LayoutRect Cut(const ROI_2D_INT& rect);

    MediaSubtype m_subtype;
    bool m_grey;
    bool m_fromRgb;
    FrameLayout m_layout;
    int m_target;
    SwsContext* m_context = nullptr;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    // The whole frame: packed rows, or the planes one after the other.
    std::vector<std::uint8_t> m_frame;
    std::uint8_t* m_planes[4] = {};
    int m_steps[4] = {};
    // AYUV's planes before they are packed, and the cut of a planar layout.
    std::vector<std::uint8_t> m_scratch;
    // The frame's RGB and its rows as YUYV, of the layouts made of RGB.
    std::vector<std::uint8_t> m_rgb;
    std::vector<std::uint8_t> m_yuv;
    std::vector<std::uint8_t> m_cut;
};

}  // namespace Qev::media
