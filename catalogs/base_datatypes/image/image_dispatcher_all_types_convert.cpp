// What every family does alike for its sample type among the conversions:
// the copy between three and four channels, resizing, single channels, rows
// and fields; and the conversions of the 16-bit and float images (the 8-bit
// family has its own, image_dispatcher_8u_convert.cpp).
//
// No conversion reads or writes outside either image: every extent is cut to
// what both hold (the ROI narrowed to the source's layout, the smaller of two
// ROIs, the smaller of two layouts), and resize rectangles are cut to their
// images.
#include "catalogs/base_datatypes/image/image_dispatcher_family_shared.h"

#include <algorithm>
#include <cstring>

#include "catalogs/base_datatypes/base_messages.h"
#include "common/primitives/arith.h"
#include "common/primitives/color.h"
#include "common/primitives/convert.h"
#include "common/primitives/geometry.h"

namespace Qev {

namespace {

using base::BaseError;
using dispatch::IsEmpty;
using dispatch::Scratch;
using dispatch::Smaller;

void Check(prim::Status status) { CheckIppStatus(status); }

}  // namespace

// ---- Channel layout, resize ------------------------------------------------------------

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::CopyChannelLayout(CImageImpl& source)
{
    if constexpr (Channels == 1)
        throw BaseError(base::MSG_NO_ALPHA_CHANNEL);
    else {
        constexpr std::int32_t kSourceChannels = Channels == 3 ? 4 : 3;
        if (source.GetElementChannels() != kSourceChannels || source.m_layout->GetPixelModel() != this->Owner().m_layout->GetPixelModel())
            throw BaseError(base::MSG_NOT_COMPATIBLE);
        const prim::Size size = Smaller({this->RoiSize().width, this->RoiSize().height},
                                        {source.m_roi.width, source.m_roi.height});
        if (IsEmpty(size))
            return;
        const prim::CView<T> s{static_cast<const T*>(source.GetRoiData()), source.m_step};
        const prim::View<T> d = this->template RoiView<T>();
        if constexpr (Channels == 3)
            Check(prim::copy_ac4c3<T>(s, d, size));
        else {
            Check(prim::copy_c3ac4<T>(s, d, size));
            Check(prim::set_channel<T>(kFullScale, {d.ptr + 3, d.step}, 4, size));
        }
    }
}

namespace {

// A rectangle cut to the size; the part cut off at the left and top is returned.
ROI_2D_INT CutTo(ROI_2D_INT rect, SIZE_2D_INT size, POINT_2D_INT* cutOff = nullptr)
{
    const std::int64_t x = std::max(rect.x, 0), y = std::max(rect.y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{rect.x} + rect.width, size.width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{rect.y} + rect.height, size.height);
    if (cutOff)
        *cutOff = {static_cast<std::int32_t>(x - rect.x), static_cast<std::int32_t>(y - rect.y)};
    return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
            static_cast<std::int32_t>(std::max<std::int64_t>(right - x, 0)),
            static_cast<std::int32_t>(std::max<std::int64_t>(bottom - y, 0))};
}

}  // namespace

// The source rectangle scaled onto the destination rectangle; both are cut
// to their images (a destination cut at its left or top moves the source
// rectangle along).
template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::Resize(CImageImpl& source, const ROI_2D_INT& sourceRect,
                                                   const ROI_2D_INT& destinationRect, EInterpolation interpolation)
{
    prim::Interp interp = COpDispatcher::ToIppInterpolation(interpolation);
    if (sourceRect.width < 1 || sourceRect.height < 1 || destinationRect.width < 1 || destinationRect.height < 1)
        return;
    if (source.GetElementChannels() != Channels || source.m_layout->GetPixelModel() != this->Owner().m_layout->GetPixelModel())
        throw BaseError(base::MSG_NOT_COMPATIBLE);
    const double fx = static_cast<double>(destinationRect.width) / sourceRect.width;
    const double fy = static_cast<double>(destinationRect.height) / sourceRect.height;
    if (interp == prim::Interp::Super && (fx > 1.0 || fy > 1.0))
        interp = prim::Interp::Cubic;
    CImageImpl& owner = this->Owner();
    const std::int32_t colorModel = owner.GetColorModel();
    if constexpr (std::is_same_v<T, std::uint8_t>)
        if (Channels == 1 && (colorModel == COLOR_MODEL_YUYV || colorModel == COLOR_MODEL_UYVY))
            return ResizePacked(source, sourceRect, destinationRect, interp);
    if (Channels == 1 && colorModel != COLOR_MODEL_BW)
        return;
    POINT_2D_INT cut;
    const ROI_2D_INT to = CutTo(destinationRect, {owner.m_layout->GetWidth(), owner.m_layout->GetHeight()}, &cut);
    ROI_2D_INT from = sourceRect;
    from.x += static_cast<std::int32_t>(cut.x / fx);
    from.y += static_cast<std::int32_t>(cut.y / fy);
    from.width -= static_cast<std::int32_t>(cut.x / fx);
    from.height -= static_cast<std::int32_t>(cut.y / fy);
    from = CutTo(from, {source.m_layout->GetWidth(), source.m_layout->GetHeight()});
    if (to.width < 1 || to.height < 1 || from.width < 1 || from.height < 1)
        return;
    Check(prim::resize<T, Channels>(this->template BufferView<T>(source),
                                    {source.m_layout->GetWidth(), source.m_layout->GetHeight()},
                                    {from.x, from.y, from.width, from.height}, this->template BufferView<T>(owner),
                                    {to.x, to.y, to.width, to.height}, fx, fy, interp));
}

// Packed 4:2:2: rectangles in image pixels (two bytes each), UYVY through
// YUYV copies.
template <class T, int Channels>
template <class U>
    requires std::is_same_v<U, std::uint8_t>
void CImageImpl::COpDispatcherOf<T, Channels>::ResizePacked(CImageImpl& source, ROI_2D_INT sourceRect,
                                                            ROI_2D_INT destinationRect, prim::Interp interp)
{
    CImageImpl& owner = this->Owner();
    const ROI_2D_INT from = CutTo(sourceRect, {source.GetWidth(), source.GetHeight()});
    const ROI_2D_INT to = CutTo(destinationRect, {owner.GetWidth(), owner.GetHeight()});
    if (from.width < 1 || from.height < 1 || to.width < 1 || to.height < 1)
        return;
    const bool uyvy = owner.GetColorModel() == COLOR_MODEL_UYVY;
    if (uyvy != (source.GetColorModel() == COLOR_MODEL_UYVY))
        throw BaseError(base::MSG_NOT_COMPATIBLE);
    const prim::CView<T> s = prim::CView<T>(this->template BufferView<T>(source)).at(from.x * 2, from.y);
    const prim::View<T> d = this->template BufferView<T>(owner).at(to.x * 2, to.y);
    const prim::Size fromSize{from.width, from.height}, toSize{to.width, to.height};
    if (!uyvy)
        return Check(prim::resize_yuv422(s, fromSize, d, toSize, interp));
    Scratch sourceYuyv(fromSize, 2), resized(toSize, 2);
    Check(prim::swap_422(s, sourceYuyv.View(), fromSize));
    Check(prim::resize_yuv422(sourceYuyv.View(), fromSize, resized.View(), toSize, interp));
    Check(prim::swap_422(resized.View(), d, toSize));
}

// ---- Channels ------------------------------------------------------------------------------

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::GetChannel(CImageImpl& source, std::int32_t channel)
{
    const std::int32_t channels = source.GetElementChannels();
    if (Channels != 1 || channel < 0 || channel >= channels || source.m_layout->GetPixelModel() != this->Owner().m_layout->GetPixelModel())
        throw CLogicExceptionImpl();
    const prim::Size size =
        Smaller({this->RoiSize().width, this->RoiSize().height}, {source.m_roi.width, source.m_roi.height});
    if (IsEmpty(size))
        return;
    const prim::CView<T> s{static_cast<const T*>(source.GetRoiData()) + channel, source.m_step};
    Check(prim::copy_channels<T>(s, channels, this->template RoiView<T>(), 1, 1, size));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::SetChannel(CImageImpl& source, std::int32_t channel)
{
    if (channel < 0 || channel >= Channels || source.m_layout->GetPixelModel() != this->Owner().m_layout->GetPixelModel())
        throw CLogicExceptionImpl();
    const CImageImpl& owner = this->Owner();
    const prim::Size size = Smaller({owner.m_layout->GetWidth(), owner.m_layout->GetHeight()},
                                    {source.m_layout->GetWidth(), source.m_layout->GetHeight()});
    if (IsEmpty(size))
        return;
    const prim::View<T> all = this->template BufferView<T>(owner);
    Check(prim::copy_channels<T>(this->template BufferView<T>(source), 1, {all.ptr + channel, all.step}, Channels, 1,
                                 size));
}

// ---- Rows and fields -------------------------------------------------------------------------
// Rows counted from the buffer start, of the layout's row bytes.

namespace {

std::int64_t LayoutRowBytesOf(const CImageImpl& image)
{
    return static_cast<std::int64_t>(image.GetLayoutInitInfo().GetWidth()) * image.GetElementChannels() *
           (image.GetBitsPerChannel() / 8);
}

}  // namespace

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::SwapRows(std::int32_t first, std::int32_t second)
{
    std::uint8_t* a = this->SampleAddress(first, 0);
    std::uint8_t* b = this->SampleAddress(second, 0);
    if (a != b)
        std::swap_ranges(a, a + this->LayoutRowBytes(), b);
}

namespace {

// Every other row of one image (from its first or second row) into rows of
// another, or from rows of one into every other row of another; as many rows
// and bytes as both hold.
void CopyRows(const std::uint8_t* from, std::int64_t fromStep, std::int64_t fromRows, std::int64_t fromRowBytes, std::uint8_t* to,
              std::int64_t toStep, std::int64_t toRows, std::int64_t toRowBytes)
{
    const std::int64_t rows = std::min(fromRows, toRows);
    const std::int64_t bytes = std::min(fromRowBytes, toRowBytes);
    for (std::int64_t y = 0; y < rows; ++y)
        std::memcpy(to + y * toStep, from + y * fromStep, static_cast<std::size_t>(bytes));
}

}  // namespace

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::SplitFields(CImageImpl& evenRows, CImageImpl& oddRows)
{
    const CImageImpl& owner = this->Owner();
    const std::int64_t fieldRows = owner.m_layout->GetHeight() / 2;
    for (CImageImpl* target : {&evenRows, &oddRows}) {
        const std::int64_t start = target == &evenRows ? 0 : owner.m_step;
        CopyRows(owner.m_buffer + start, 2 * std::int64_t{owner.m_step}, fieldRows, this->LayoutRowBytes(),
                 target->m_buffer, target->m_step, target->m_layout->GetHeight(), LayoutRowBytesOf(*target));
    }
}

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::CopyField(CImageImpl& source, bool sourceEven, bool targetEven)
{
    CImageImpl& owner = this->Owner();
    const std::int64_t fieldRows = owner.m_layout->GetHeight() / 2;
    CopyRows(source.m_buffer + (sourceEven ? 0 : source.m_step), 2 * std::int64_t{source.m_step},
             source.m_layout->GetHeight() / 2, LayoutRowBytesOf(source), owner.m_buffer + (targetEven ? 0 : owner.m_step),
             2 * std::int64_t{owner.m_step}, fieldRows, this->LayoutRowBytes());
}

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::GetField(CImageImpl& target, bool even)
{
    const CImageImpl& owner = this->Owner();
    CopyRows(owner.m_buffer + (even ? 0 : owner.m_step), 2 * std::int64_t{owner.m_step},
             owner.m_layout->GetHeight() / 2, this->LayoutRowBytes(), target.m_buffer, target.m_step,
             target.m_layout->GetHeight(), LayoutRowBytesOf(target));
}


// ---- Pixel model (16-bit and float images) ------------------------------------------
// Over the ROI narrowed to the source's layout, the source read at the same
// place. Into 16 bits: 8-bit samples spread over the type's range, the other
// 16-bit type's bits copied as they are, float samples × 65535 rounded and
// saturated. Into float: 8-bit samples / 255, 16u samples / 65535 and 16s
// samples / 65535 (so -32768..32767 becomes -0.50001..0.49999, and float
// back to 16s, × 65535, gives every sample back); the four-channel float
// image takes 8-bit sources only.

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::ConvertPixelModel(CImageImpl& source, EAlgorithm pixelOption)
{
    COpDispatcher::ToIppHint(pixelOption);
    if constexpr (std::is_same_v<T, std::uint8_t>) {
        COpDispatcher::ConvertPixelModel(source, pixelOption);
    } else {
        const std::int32_t from = source.m_layout->GetPixelModel();
        if (from == this->Owner().m_layout->GetPixelModel() || from < PIXEL_MODEL_8U || from > PIXEL_MODEL_32F)
            throw BaseError(base::MSG_INVALID_PIXEL_MODEL);
        if (source.GetElementChannels() != Channels)
            throw BaseError(base::MSG_NOT_COMPATIBLE);
        this->WithinLayout(source.m_layout->GetWidth(), source.m_layout->GetHeight(), [&] {
            const prim::View<T> to = this->template RoiView<T>();
            const prim::Size size = this->RoiSize();
            const auto at = [&]<class S>(S) { return prim::CView<S>(this->template AtOwnerRoiOrigin<S>(source)); };
            if (from == PIXEL_MODEL_8U) {
                if constexpr (std::is_floating_point_v<T>)
                    Check(prim::scale<std::uint8_t, T, Channels>(at(std::uint8_t{}), to, size, 0.0f, 1.0f));
                else
                    Check(prim::scale<std::uint8_t, T, Channels>(at(std::uint8_t{}), to, size));
            } else if constexpr (std::is_floating_point_v<T>) {
                if (from == PIXEL_MODEL_16U)
                    Check(prim::convert_div<std::uint16_t, Channels>(at(std::uint16_t{}), to, size, 65535.0f));
                else
                    Check(prim::convert_div<std::int16_t, Channels>(at(std::int16_t{}), to, size, 65535.0f));
            } else if (from == PIXEL_MODEL_32F) {
                Check(prim::convert_mul<T, Channels>(at(float{}), to, size, 65535.0f));
            } else {
                // The other 16-bit type: the bits as they are.
                using Other = std::conditional_t<std::is_signed_v<T>, std::uint16_t, std::int16_t>;
                const prim::CView<Other> bits = at(Other{});
                Check(prim::copy<T, kAll>({reinterpret_cast<const T*>(bits.ptr), bits.step}, to, size));
            }
        });
    }
}

// ---- Colour model (16-bit and float images) -------------------------------------------
// BW, RGB, BGR and YUV among each other, and grey from BGRA, RGBA and YUVA;
// a source model outside these, or a pair this image cannot make (every
// four-channel image), is reported with 8006 "Invalid color model". Over the
// smaller of the two ROIs, the source read from its own ROI start.

namespace {

constexpr prim::f32 kBgrGreyWeights[3] = {0.114f, 0.587f, 0.299f};

// The YUV model of 16-bit and float images is the 8-bit one's: full-range
// YCbCr (Y = 0.299 R + 0.587 G + 0.114 B, Cb and Cr the halved colour
// differences) with the chroma about the middle of the range (32768 of
// 16 bits, 0.5 of float, as 128 of 8 bits), so that a colour made YUV and
// back is itself at every pixel model and a YUV picture keeps its colours
// through a change of pixel model. Negative chroma had no place in 16 bits.
struct YuvTwists {
    prim::f32 rgbToYuv[3][4], bgrToYuv[3][4], yuvToRgb[3][4], yuvToBgr[3][4];
};
constexpr YuvTwists MakeYuvTwists(prim::f32 half)
{
    return {{{0.299f, 0.587f, 0.114f, 0.0f}, {-0.16874f, -0.33126f, 0.5f, half}, {0.5f, -0.41869f, -0.08131f, half}},
            {{0.114f, 0.587f, 0.299f, 0.0f}, {0.5f, -0.33126f, -0.16874f, half}, {-0.08131f, -0.41869f, 0.5f, half}},
            {{1.0f, 0.0f, 1.402f, -1.402f * half},
             {1.0f, -0.34414f, -0.71414f, 1.05828f * half},
             {1.0f, 1.772f, 0.0f, -1.772f * half}},
            {{1.0f, 1.772f, 0.0f, -1.772f * half},
             {1.0f, -0.34414f, -0.71414f, 1.05828f * half},
             {1.0f, 0.0f, 1.402f, -1.402f * half}}};
}
template <class T>
const YuvTwists& YuvTwistsOf()
{
    static constexpr YuvTwists twists = MakeYuvTwists(dispatch::YuvChromaMiddle<T>());
    return twists;
}
constexpr int kSwapOrder[3] = {2, 1, 0};

[[noreturn]] void InvalidColorModel() { throw BaseError(base::MSG_INVALID_COLOR_MODEL); }

}  // namespace

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::ConvertColorModel(CImageImpl& source)
{
    if constexpr (std::is_same_v<T, std::uint8_t>) {
        COpDispatcher::ConvertColorModel(source);
    } else {
        CImageImpl& owner = this->Owner();
        if (source.m_layout->GetPixelModel() != owner.m_layout->GetPixelModel())
            throw BaseError(base::MSG_INVALID_PIXEL_MODEL);
        const std::int32_t from = source.GetColorModel();
        if constexpr (Channels == 1) {
            const bool colour = from == COLOR_MODEL_RGB || from == COLOR_MODEL_BGR || from == COLOR_MODEL_YUV;
            const bool alpha = from == COLOR_MODEL_BGRA || from == COLOR_MODEL_RGBA || from == COLOR_MODEL_YUVA;
            if (!colour && !alpha)
                InvalidColorModel();
            if (source.GetElementChannels() != (colour ? 3 : 4))
                throw BaseError(base::MSG_NOT_COMPATIBLE);
            const prim::Size size = Smaller(dispatch::RoiPixels(owner), dispatch::RoiPixels(source));
            if (IsEmpty(size))
                return;
            const prim::CView<T> s{static_cast<const T*>(source.GetRoiData()), source.m_step};
            const prim::View<T> d = this->template RoiView<T>();
            switch (from) {
            case COLOR_MODEL_RGB: return Check(prim::rgb_to_gray<T, prim::C3>(s, d, size));
            case COLOR_MODEL_BGR: return Check(prim::color_to_gray<T, prim::C3>(s, d, size, kBgrGreyWeights));
            case COLOR_MODEL_YUV: return Check(prim::copy_c3c1<T>(s, d, size));
            case COLOR_MODEL_BGRA: return Check(prim::color_to_gray<T, prim::AC4>(s, d, size, kBgrGreyWeights));
            case COLOR_MODEL_RGBA: return Check(prim::rgb_to_gray<T, prim::AC4>(s, d, size));
            default: return Check(prim::copy_c4c1<T>(s, d, size));
            }
        } else if constexpr (Channels == 4) {
            ConvertIntoAlphaModel(source);
        } else {
            const std::int32_t to = owner.GetColorModel();
            const bool known = from == COLOR_MODEL_BW || from == COLOR_MODEL_RGB || from == COLOR_MODEL_BGR ||
                               from == COLOR_MODEL_YUV;
            const bool made = Channels == 3 && (to == COLOR_MODEL_RGB || to == COLOR_MODEL_BGR || to == COLOR_MODEL_YUV);
            if (!known || !made)
                InvalidColorModel();
            if (source.GetElementChannels() != (from == COLOR_MODEL_BW ? 1 : 3))
                throw BaseError(base::MSG_NOT_COMPATIBLE);
            this->template OverBothRois<T>(source, [&](const prim::CView<T> s, const prim::View<T> d,
                                                        const prim::Size size) {
                const YuvTwists& yuv = YuvTwistsOf<T>();
                if (from == COLOR_MODEL_BW) {
                    // Grey into every channel, or into Y with U and V at the middle.
                    for (int c = 0; c < (to == COLOR_MODEL_YUV ? 1 : 3); ++c)
                        Check(prim::copy_c1c3<T>(s, {d.ptr + c, d.step}, size));
                    for (int c = 1; to == COLOR_MODEL_YUV && c < 3; ++c)
                        Check(prim::set_channel<T>(static_cast<T>(dispatch::YuvChromaMiddle<T>()), {d.ptr + c, d.step}, 3,
                                                   size));
                } else if (from == COLOR_MODEL_RGB) {
                    if (to == COLOR_MODEL_BGR)
                        Check(prim::swap_channels<T, prim::C3>(s, d, size, kSwapOrder));
                    else
                        Check(prim::color_twist<T, prim::C3>(s, d, size, yuv.rgbToYuv));
                } else if (from == COLOR_MODEL_BGR) {
                    if (to == COLOR_MODEL_RGB)
                        Check(prim::swap_channels<T, prim::C3>(s, d, size, kSwapOrder));
                    else
                        Check(prim::color_twist<T, prim::C3>(s, d, size, yuv.bgrToYuv));
                } else {
                    Check(prim::color_twist<T, prim::C3>(s, d, size, to == COLOR_MODEL_RGB ? yuv.yuvToRgb : yuv.yuvToBgr));
                }
            });
        }
    }
}

// The models with alpha last of 16-bit and float images (BGRA, RGBA, YUVA)
// from each other and from grey, as the 8-bit image makes them: the colours
// converted and the image's own alpha left (Convert copies the source's
// first), a grey made opaque. Three-channel sources reach them through the
// alpha step of a conversion first.
template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::ConvertIntoAlphaModel(CImageImpl& source)
{
    const std::int32_t from = source.GetColorModel();
    const std::int32_t to = this->Owner().GetColorModel();
    const auto alphaModel = [](std::int32_t m) {
        return m == COLOR_MODEL_BGRA || m == COLOR_MODEL_RGBA || m == COLOR_MODEL_YUVA;
    };
    if (!alphaModel(to) || !(alphaModel(from) || from == COLOR_MODEL_BW) || from == to)
        InvalidColorModel();
    if (source.GetElementChannels() != (from == COLOR_MODEL_BW ? 1 : 4))
        throw BaseError(base::MSG_NOT_COMPATIBLE);
    const YuvTwists& yuv = YuvTwistsOf<T>();
    this->template OverBothRois<T>(source, [&](const prim::CView<T> s, const prim::View<T> d, const prim::Size size) {
        if (from == COLOR_MODEL_BW) {
            for (int c = 0; c < 3; ++c)
                Check(prim::copy_c1c4<T>(s, {d.ptr + c, d.step}, size));
            for (int c = 1; to == COLOR_MODEL_YUVA && c < 3; ++c)
                Check(prim::set_channel<T>(static_cast<T>(dispatch::YuvChromaMiddle<T>()), {d.ptr + c, d.step}, 4,
                                           size));
            Check(prim::set_channel<T>(kFullScale, {d.ptr + 3, d.step}, 4, size));
            return;
        }
        const bool rgba = to == COLOR_MODEL_RGBA, bgra = to == COLOR_MODEL_BGRA;
        if (from == COLOR_MODEL_YUVA)
            return Check(prim::color_twist<T, prim::AC4>(s, d, size, rgba ? yuv.yuvToRgb : yuv.yuvToBgr));
        if (rgba || bgra)
            return Check(prim::swap_channels<T, prim::AC4>(s, d, size, kSwapOrder));
        Check(prim::color_twist<T, prim::AC4>(s, d, size, from == COLOR_MODEL_RGBA ? yuv.rgbToYuv : yuv.bgrToYuv));
    });
}

// ---- Fields (16-bit and float images) ----------------------------------------------------
// Parity 0 only resets the stored parity; another parity than the stored one
// exchanges the even and the odd rows (the stored parity stays); the last
// row of an odd height has no partner.

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::AlignFieldParity(std::int32_t parity)
{
    CImageImpl& owner = this->Owner();
    if (parity == 0) {
        owner.m_fieldParity = 0;
        return;
    }
    if (parity == owner.m_fieldParity)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(this->LayoutRowBytes());
    for (std::int32_t y = 0; y + 1 < owner.m_layout->GetHeight(); y += 2) {
        std::uint8_t* even = owner.m_buffer + static_cast<std::int64_t>(y) * owner.m_step;
        std::swap_ranges(even, even + rowBytes, even + owner.m_step);
    }
}

// Float images paste this ROI into the other image's ROI (8-bit images take
// the other's into theirs), over the smaller of the two.
template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::PasteRoi(CImageImpl& other)
{
    if constexpr (!std::is_floating_point_v<T>) {
        COpDispatcher::PasteRoi(other);
    } else {
        if (other.GetElementChannels() != Channels || other.m_layout->GetPixelModel() != PIXEL_MODEL_32F)
            throw BaseError(base::MSG_NOT_COMPATIBLE);
        const prim::Size size =
            Smaller({this->RoiSize().width, this->RoiSize().height}, {other.m_roi.width, other.m_roi.height});
        if (IsEmpty(size))
            return;
        Check(prim::copy<T, kAll>(this->template RoiView<T>(), {static_cast<T*>(other.GetRoiData()), other.m_step},
                                  size));
    }
}

QEV_INSTANTIATE_DISPATCHERS_OF

}  // namespace Qev
