// The 8-bit dispatchers: conversions from other pixel and colour models, the
// copy between three and four channels, resizing, single channels, fields
// and pastes.
//
// No conversion reads or writes outside either image: every extent is cut to
// what both hold (the ROI narrowed to the source's layout, the smaller of two
// ROIs, the smaller of two layouts), and resize rectangles are cut to their
// images. A colour pair that a destination cannot make is reported with 8006
// "Invalid color model" on one and four channels; on three channels such a
// pair leaves the image as it was.
#include "catalogs/base_datatypes/image/image_dispatcher_family_shared.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "catalogs/base_datatypes/base_messages.h"
#include "common/primitives/color.h"
#include "common/primitives/convert.h"
#include "common/primitives/geometry.h"
#include "sdk/color_models.h"

namespace Qev {

namespace {

using Byte = std::uint8_t;
using base::BaseError;
using dispatch::IsEmpty;
using dispatch::Scratch;
using dispatch::Smaller;

// The YUV (and YUVA) model of 8-bit images, one set both ways and in both
// channel orders: full-range YCbCr (Y = 0.299 R + 0.587 G + 0.114 B, Cb and
// Cr = 128 + the halved colour differences), so that a colour made YUV and
// back is itself within a level (no colour is clipped). B, G, R and R, G, B
// to Y, U, V; Y, U, V back to B, G, R and to R, G, B.
constexpr prim::f32 kBgrToYuv[3][4] = {
    {0.114f, 0.587f, 0.299f, 0.0f}, {0.5f, -0.33126f, -0.16874f, 128.0f}, {-0.08131f, -0.41869f, 0.5f, 128.0f}};
constexpr prim::f32 kRgbToYuv[3][4] = {
    {0.299f, 0.587f, 0.114f, 0.0f}, {-0.16874f, -0.33126f, 0.5f, 128.0f}, {0.5f, -0.41869f, -0.08131f, 128.0f}};
constexpr prim::f32 kYuvToBgr[3][4] = {
    {1.0f, 1.772f, 0.0f, -226.816f}, {1.0f, -0.34414f, -0.71414f, 135.45984f}, {1.0f, 0.0f, 1.402f, -179.456f}};
constexpr prim::f32 kYuvToRgb[3][4] = {
    {1.0f, 0.0f, 1.402f, -179.456f}, {1.0f, -0.34414f, -0.71414f, 135.45984f}, {1.0f, 1.772f, 0.0f, -226.816f}};
// Channels 0 and 2 exchanged.
constexpr int kSwapOrder[3] = {2, 1, 0};

[[noreturn]] void InvalidColorModel() { throw BaseError(base::MSG_INVALID_COLOR_MODEL); }

void Check(prim::Status status) { CheckIppStatus(status); }

}  // namespace

// ---- Pixel model ------------------------------------------------------------------

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::ConvertPixelModel(CImageImpl& source, EAlgorithm pixelOption)
{
    const prim::Hint hint = COpDispatcher::ToIppHint(pixelOption);
    const std::int32_t pixelModel = source.m_layout->GetPixelModel();
    if (pixelModel != PIXEL_MODEL_16U && pixelModel != PIXEL_MODEL_16S && pixelModel != PIXEL_MODEL_32F)
        throw BaseError(base::MSG_INVALID_PIXEL_MODEL);
    if (source.GetElementChannels() != Channels)
        throw BaseError(base::MSG_NOT_COMPATIBLE);
    this->WithinLayout(source.m_layout->GetWidth(), source.m_layout->GetHeight(), [&] {
        const prim::View<T> to = this->template RoiView<T>();
        const prim::Size size = this->RoiSize();
        if (pixelModel == PIXEL_MODEL_16U)
            Check(prim::scale<std::uint16_t, T, Channels>(this->template AtOwnerRoiOrigin<std::uint16_t>(source), to,
                                                          size, hint));
        else if (pixelModel == PIXEL_MODEL_16S)
            Check(prim::scale<std::int16_t, T, Channels>(this->template AtOwnerRoiOrigin<std::int16_t>(source), to,
                                                         size, hint));
        else
            Check(prim::scale<float, T, Channels>(this->template AtOwnerRoiOrigin<float>(source), to, size, 0.0f,
                                                  1.0f, hint));
    });
}

// ---- Colour model -----------------------------------------------------------------

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::ConvertColorModel(CImageImpl& source)
{
    if (source.m_layout->GetPixelModel() != PIXEL_MODEL_8U)
        throw BaseError(base::MSG_INVALID_PIXEL_MODEL);
    if constexpr (Channels == 1)
        ConvertToOneChannel(source);
    else if constexpr (Channels == 3)
        ConvertToThreeChannels(source);
    else
        ConvertToFourChannels(source);
}

// Grey from the source's ROI, or packed 4:2:2 from RGB, BGR, BGRA or the
// other byte order; over the smaller of the two ROIs (in image pixels).
template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::ConvertToOneChannel(CImageImpl& source)
{
    const std::int32_t colorModel = this->Owner().GetColorModel();
    const std::int32_t from = source.GetColorModel();
    const prim::Size size = Smaller(dispatch::RoiPixels(this->Owner()), dispatch::RoiPixels(source));
    const prim::CView<T> roi{static_cast<const T*>(source.GetRoiData()), source.m_step};
    const prim::View<T> to = this->template RoiView<T>();
    if (colorModel == COLOR_MODEL_BW) {
        if (IsEmpty(size) && from != COLOR_MODEL_YV12)
            return;
        switch (from) {
        case COLOR_MODEL_RGB: return Check(prim::rgb_to_gray<T, prim::C3>(roi, to, size));
        case COLOR_MODEL_BGR: return Check(prim::bgr_to_gray<T, prim::C3>(roi, to, size));
        case COLOR_MODEL_YUV: return Check(prim::copy_c3c1<T>(roi, to, size));
        // Y is every other byte: the first of each pair in YUYV, the second in UYVY.
        case COLOR_MODEL_YUYV: return Check(prim::copy_channels<T>(roi, 2, to, 1, 1, size));
        case COLOR_MODEL_UYVY: return Check(prim::copy_channels<T>({roi.ptr + 1, roi.step}, 2, to, 1, 1, size));
        case COLOR_MODEL_YV12: {
            // The luma plane lies at the buffer start with a step of the width.
            const prim::Size plane = Smaller(dispatch::RoiPixels(this->Owner()), {source.GetWidth(), source.GetHeight()});
            if (IsEmpty(plane))
                return;
            return Check(prim::copy<T, prim::C1>({source.m_buffer, source.GetWidth()}, to, plane));
        }
        case COLOR_MODEL_BGRA: return Check(prim::bgr_to_gray<T, prim::AC4>(roi, to, size));
        case COLOR_MODEL_RGBA: return Check(prim::rgb_to_gray<T, prim::AC4>(roi, to, size));
        case COLOR_MODEL_YUVA: return Check(prim::copy_c4c1<T>(roi, to, size));
        default: InvalidColorModel();
        }
    }
    if (colorModel != COLOR_MODEL_YUYV && colorModel != COLOR_MODEL_UYVY)
        InvalidColorModel();
    const bool yuyv = colorModel == COLOR_MODEL_YUYV;
    const prim::Packed422 packing = yuyv ? prim::Packed422::Yuyv : prim::Packed422::Uyvy;
    const bool otherOrder = from == (yuyv ? COLOR_MODEL_UYVY : COLOR_MODEL_YUYV);
    if (from != COLOR_MODEL_RGB && from != COLOR_MODEL_BGR && from != COLOR_MODEL_BGRA && !otherOrder)
        InvalidColorModel();
    if (IsEmpty(size))
        return;
    if (from == COLOR_MODEL_RGB)
        Check(prim::rgb_to_422<prim::C3>(roi, to, size, prim::RgbOrder::Rgb, packing));
    else if (from == COLOR_MODEL_BGR)
        Check(prim::rgb_to_422<prim::C3>(roi, to, size, prim::RgbOrder::Bgr, packing));
    else if (from == COLOR_MODEL_BGRA)
        Check(prim::rgb_to_422<prim::AC4>(roi, to, size, prim::RgbOrder::Bgr, packing));
    else
        Check(prim::swap_422(roi, to, size));
}

// Three channels: the source picks the row, this image the column; a pair
// without a rule leaves the image as it was. The pairs over ROIs read the
// source at its own ROI origin, over the smaller of the two ROIs.
template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::ConvertToThreeChannels(CImageImpl& source)
{
    CImageImpl& owner = this->Owner();
    const std::int32_t to = owner.GetColorModel();
    const std::int32_t from = source.GetColorModel();
    // I420 planes are made of RGB and BGR pictures (the whole image, as they
    // are read); no other picture is made into 4:2:0 planes: such a pair
    // fails rather than leave them as they were.
    if (to == COLOR_MODEL_I420 && (from == COLOR_MODEL_RGB || from == COLOR_MODEL_BGR))
        return ConvertToI420(source);
    if (from == COLOR_MODEL_YV12 || from > COLOR_MODEL_HSV || from < 0 || to == COLOR_MODEL_I420 ||
        to == COLOR_MODEL_YV12)
        InvalidColorModel();
    const bool rgb = to == COLOR_MODEL_RGB, bgr = to == COLOR_MODEL_BGR, yuv = to == COLOR_MODEL_YUV;
    const bool hsv = to == COLOR_MODEL_HSV;
    const prim::View<T> all = this->template BufferView<T>(owner);
    const SIZE_2D_INT layout{owner.m_layout->GetWidth(), owner.m_layout->GetHeight()};
    // The whole image from both buffer starts, as far as both reach (in source pixels).
    const auto whole = [&](SIZE_2D_INT sourcePixels) { return Smaller(layout, sourcePixels); };
    const prim::CView<T> sourceStart = this->template BufferView<T>(source);
    const auto swapInPlace = [&](prim::View<T> view, prim::Size size) {
        Check(prim::swap_channels<T, prim::C3>(view, size, kSwapOrder));
    };
    // The smaller of the two ROIs, each image at its own ROI origin.
    const auto roi = [&](auto f) { this->template OverBothRois<T>(source, f); };
    switch (from) {
    case COLOR_MODEL_BW: {
        const prim::Size size = whole({source.m_layout->GetWidth(), source.m_layout->GetHeight()});
        if (IsEmpty(size) || hsv)
            return;
        if (rgb || bgr) {
            for (int c = 0; c < 3; ++c)
                Check(prim::copy_c1c3<T>(sourceStart, {all.ptr + c, all.step}, size));
        } else if (yuv) {
            // A grey's chroma is the middle of the range (0 is a green).
            Check(prim::copy_c1c3<T>(sourceStart, all, size));
            for (int c = 1; c < 3; ++c)
                Check(prim::set_channel<T>(128, {all.ptr + c, all.step}, 3, size));
        }
        return;
    }
    case COLOR_MODEL_RGB:
        return roi([&](prim::CView<T> s, prim::View<T> d, prim::Size size) {
            if (bgr)
                Check(prim::swap_channels<T, prim::C3>(s, d, size, kSwapOrder));
            else if (yuv)
                Check(prim::color_twist<T, prim::C3>(s, d, size, kRgbToYuv));
            else if (hsv)
                Check(prim::rgb_to_hsv<prim::C3>(s, d, size));
        });
    case COLOR_MODEL_BGR:
        return roi([&](prim::CView<T> s, prim::View<T> d, prim::Size size) {
            if (rgb)
                Check(prim::swap_channels<T, prim::C3>(s, d, size, kSwapOrder));
            else if (yuv)
                Check(prim::color_twist<T, prim::C3>(s, d, size, kBgrToYuv));
            else if (hsv)
                Check(prim::bgr_to_hsv<prim::C3>(s, d, size));
        });
    case COLOR_MODEL_YUV: {
        const prim::Size size = whole({source.m_layout->GetWidth(), source.m_layout->GetHeight()});
        if (IsEmpty(size) || !(rgb || bgr))
            return;
        Check(prim::color_twist<T, prim::C3>(sourceStart, all, size, bgr ? kYuvToBgr : kYuvToRgb));
        return;
    }
    case COLOR_MODEL_YUYV:
    case COLOR_MODEL_UYVY: {
        const prim::Size size = whole({source.GetWidth(), source.GetHeight()});
        if (IsEmpty(size) || hsv || (from == COLOR_MODEL_UYVY && yuv))
            return;
        prim::CView<T> packed = sourceStart;
        Scratch reordered(from == COLOR_MODEL_UYVY ? size : prim::Size{}, 2);
        if (from == COLOR_MODEL_UYVY) {
            Check(prim::swap_422(sourceStart, reordered.View(), size));
            packed = reordered.View();
        }
        if (yuv) {
            Scratch rgbPixels(size, 3);
            Check(prim::yuv422_to_rgb(packed, rgbPixels.View(), size));
            Check(prim::color_twist<T, prim::C3>(rgbPixels.View(), all, size, kRgbToYuv));
            return;
        }
        // BGR in one pass, not RGB with its outer channels exchanged after.
        Check(bgr ? prim::yuv422_to_bgr(packed, all, size) : prim::yuv422_to_rgb(packed, all, size));
        return;
    }
    case COLOR_MODEL_I420: {
        // Planes at a step of the width (chroma: half of it) from the buffer
        // start: Y, then U, then V. Even sizes only, so that every chroma
        // sample read lies in its plane.
        const std::int32_t w = source.GetWidth(), h = source.GetHeight();
        const prim::Size size = whole({w & ~1, h & ~1});
        if (IsEmpty(size) || !(rgb || bgr))
            return;
        const Byte* y = source.m_buffer;
        const Byte* const planes[3] = {y, y + static_cast<std::size_t>(w) * h,
                                       y + static_cast<std::size_t>(w) * h + static_cast<std::size_t>(h / 2) * (w / 2)};
        const int steps[3] = {w, w / 2, w / 2};
        Check(prim::yuv420_to_bgr(planes, steps, all, size));
        if (rgb)
            swapInPlace(all, size);
        return;
    }
    case COLOR_MODEL_HSV:
        return roi([&](prim::CView<T> s, prim::View<T> d, prim::Size size) {
            if (!(rgb || bgr))
                return;
            Check(prim::hsv_to_rgb<prim::C3>(s, d, size));
            if (bgr)
                swapInPlace(d, size);
        });
    default: return;
    }
}

// RGB or BGR into I420: the planes Y, U, V at a step of the width (chroma:
// half of it) from the buffer start, as I420 sources are read, over the
// whole image as far as both reach, in even sizes.
template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::ConvertToI420(CImageImpl& source)
{
    if constexpr (Channels == 3) {
        CImageImpl& owner = this->Owner();
        const std::int32_t w = owner.GetWidth(), h = owner.GetHeight();
        const prim::Size size = Smaller({w & ~1, h & ~1}, {source.GetWidth() & ~1, source.GetHeight() & ~1});
        if (IsEmpty(size))
            return;
        Byte* y = owner.m_buffer;
        Byte* const planes[3] = {y, y + static_cast<std::size_t>(w) * h,
                                 y + static_cast<std::size_t>(w) * h + static_cast<std::size_t>(h / 2) * (w / 2)};
        const int steps[3] = {w, w / 2, w / 2};
        Check(prim::rgb_to_yuv420(this->template BufferView<T>(source), planes, steps, size,
                                  source.GetColorModel() == COLOR_MODEL_BGR ? prim::RgbOrder::Bgr
                                                                            : prim::RgbOrder::Rgb));
    }
}

// Four channels: the source picks the row, this image the column; the
// colour conversions leave alpha as it was, grey sources make it opaque;
// over the smaller of the two ROIs, the source at its own ROI origin.
template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::ConvertToFourChannels(CImageImpl& source)
{
    CImageImpl& owner = this->Owner();
    const std::int32_t to = owner.GetColorModel();
    const std::int32_t from = source.GetColorModel();
    const bool bgra = to == COLOR_MODEL_BGRA, rgba = to == COLOR_MODEL_RGBA, yuva = to == COLOR_MODEL_YUVA;
    const bool hsva = to == COLOR_MODEL_HSVA;
    const bool knownSource = from == COLOR_MODEL_BW || from == COLOR_MODEL_I420 ||
                             (from >= COLOR_MODEL_BGRA && from <= COLOR_MODEL_HSVA);
    if (!knownSource || !(bgra || rgba || yuva || hsva))
        InvalidColorModel();
    const auto swapInPlace = [](prim::View<T> view, prim::Size size) {
        Check(prim::swap_channels<T, prim::AC4>(view, size, kSwapOrder));
    };
    if (from == COLOR_MODEL_I420) {
        if (!(bgra || rgba))
            InvalidColorModel();
        const std::int32_t w = source.GetWidth(), h = source.GetHeight();
        const prim::Size size = Smaller({owner.m_layout->GetWidth(), owner.m_layout->GetHeight()}, {w & ~1, h & ~1});
        if (IsEmpty(size))
            return;
        const prim::View<T> all = this->template BufferView<T>(owner);
        const Byte* y = source.m_buffer;
        const Byte* const planes[3] = {y, y + static_cast<std::size_t>(w) * h,
                                       y + static_cast<std::size_t>(w) * h + static_cast<std::size_t>(h / 2) * (w / 2)};
        const int steps[3] = {w, w / 2, w / 2};
        Check(prim::yuv420_to_rgb_ac4(planes, steps, all, size));
        if (bgra)
            swapInPlace(all, size);
        return;
    }
    // The pairs without a rule.
    if ((from == COLOR_MODEL_BW && hsva) || (from == COLOR_MODEL_YUVA && hsva) ||
        (from == COLOR_MODEL_HSVA && yuva))
        InvalidColorModel();
    this->template OverBothRois<T>(source, [&](const prim::CView<T> s, const prim::View<T> d, const prim::Size size) {
        switch (from) {
        case COLOR_MODEL_BW:
            if (yuva) {
                Check(prim::copy_c1c4<T>(s, d, size));
                for (int c = 1; c < 3; ++c)
                    Check(prim::set_channel<T>(128, {d.ptr + c, d.step}, 4, size));
            } else {
                for (int c = 0; c < 3; ++c)
                    Check(prim::copy_c1c4<T>(s, {d.ptr + c, d.step}, size));
            }
            Check(prim::set_channel<T>(255, {d.ptr + 3, d.step}, 4, size));
            return;
        case COLOR_MODEL_BGRA:
            if (rgba)
                Check(prim::swap_channels<T, prim::AC4>(s, d, size, kSwapOrder));
            else if (yuva)
                Check(prim::color_twist<T, prim::AC4>(s, d, size, kBgrToYuv));
            else
                Check(prim::bgr_to_hsv<prim::AC4>(s, d, size));
            return;
        case COLOR_MODEL_RGBA:
            if (bgra)
                Check(prim::swap_channels<T, prim::AC4>(s, d, size, kSwapOrder));
            else if (yuva)
                Check(prim::color_twist<T, prim::AC4>(s, d, size, kRgbToYuv));
            else
                Check(prim::rgb_to_hsv<prim::AC4>(s, d, size));
            return;
        case COLOR_MODEL_YUVA:
            Check(prim::color_twist<T, prim::AC4>(s, d, size, bgra ? kYuvToBgr : kYuvToRgb));
            return;
        default:  // HSVA
            Check(prim::hsv_to_rgb<prim::AC4>(s, d, size));
            if (bgra)
                swapInPlace(d, size);
            return;
        }
    });
}

// Parity 0 only resets the stored parity; another parity than the stored one
// moves the image up by one row (the stored parity stays).
template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::AlignFieldParity(std::int32_t parity)
{
    CImageImpl& owner = this->Owner();
    if (parity == 0) {
        owner.m_fieldParity = 0;
        return;
    }
    if (parity == owner.m_fieldParity)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(this->LayoutRowBytes());
    for (std::int32_t y = 0; y + 1 < owner.m_layout->GetHeight(); ++y)
        std::memcpy(owner.m_buffer + static_cast<std::int64_t>(y) * owner.m_step,
                    owner.m_buffer + static_cast<std::int64_t>(y + 1) * owner.m_step, rowBytes);
}

// The other image's ROI into this ROI, over the smaller of the two.
template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::PasteRoi(CImageImpl& other)
{
    if (other.GetElementChannels() != Channels || other.m_layout->GetPixelModel() != PIXEL_MODEL_8U)
        throw BaseError(base::MSG_NOT_COMPATIBLE);
    const prim::Size size =
        Smaller({this->RoiSize().width, this->RoiSize().height}, {other.m_roi.width, other.m_roi.height});
    if (IsEmpty(size))
        return;
    Check(prim::copy<T, kAll>({static_cast<const T*>(other.GetRoiData()), other.m_step}, this->template RoiView<T>(),
                              size));
}

template class CImageImpl::COpDispatcher8u<1>;
template class CImageImpl::COpDispatcher8u<3>;
template class CImageImpl::COpDispatcher8u<4>;

}  // namespace Qev
