// Fills, noise and patterns, mirror, statistics, filters and morphology,
// template matching, rotation, transposition, remapping and alpha, by sample
// type.
//
// Values cross on a 0..1 scale of the full scale F (255, 65535, 32767, 1.0):
// results are divided by F (16s: s / 65535 + 0.5, so that -32768..32767
// spans 0..1), and a double stored is × F truncated with its low bits kept.
// Filters read their neighbourhood inside the source only: where it would
// reach past the source's edge the edge pixels are repeated (the median keeps
// its own narrowing of the ROI, cut further where that one would still reach
// out). The 16-bit images have no morphology, remap, rotation, transposition,
// count or template matching; float images count, erode and dilate on one
// channel and are the only template-matching destinations.
#include "catalogs/base_datatypes/image/image_dispatcher_family_shared.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "catalogs/base_datatypes/base_messages.h"
#include "common/primitives/copy.h"
#include "common/primitives/core.h"
#include "common/primitives/filter.h"
#include "common/primitives/geometry.h"
#include "common/primitives/pattern.h"
#include "common/primitives/stats.h"
#include "common/primitives/vision.h"
#include "sdk/color_models.h"

namespace Qev {

namespace {

using Byte = std::uint8_t;
using base::BaseError;
using dispatch::IsEmpty;
using dispatch::Scratch;
using dispatch::Smaller;

void Check(prim::Status status) { CheckIppStatus(status); }

// v × 255 truncated, low 8 bits.
Byte Stored(double value) { return static_cast<Byte>(dispatch::TruncateToInt64(value * 255.0)); }

template <class T>
constexpr bool kIsFloat = std::is_floating_point_v<T>;
template <class T>
constexpr bool kIs16 = sizeof(T) == 2;
// What a sample is divided by, and what is added then (16s: its range onto 0..1).
template <class T>
constexpr double kScale = std::is_signed_v<T> && !kIsFloat<T> ? 65535.0 : double(std::is_floating_point_v<T> ? 1 : std::numeric_limits<T>::max());
template <class T>
constexpr double kOffset = std::is_signed_v<T> && !kIsFloat<T> ? 0.5 : 0.0;

// The grey of a red, green, blue triple, the green term first.
double Grey(double red, double green, double blue) { return 0.587 * green + 0.299 * red + 0.114 * blue; }

// Y, U, V of the YUV models: ((a × 255 + 128) >> 8) + offset, modulo 256.
// A component of full-range YCbCr (a fraction of the full scale) about its
// offset, rounded and saturated to a byte.
Byte FullRangeYuv(double component, double offset)
{
    return static_cast<Byte>(std::clamp<std::int64_t>(dispatch::TruncateToInt64(component * 255.0 + offset + 0.5), 0, 255));
}

}  // namespace

template <class T, int Channels>
T CImageImpl::COpDispatcherOf<T, Channels>::Stored(double value)
{
    if constexpr (kIsFloat<T>)
        return static_cast<T>(value);
    else
        return static_cast<T>(dispatch::TruncateToInt64(value * static_cast<double>(kFullScale)));
}

template <class T, int Channels>
double CImageImpl::COpDispatcherOf<T, Channels>::Normalised(double sample)
{
    return sample / kScale<T> + kOffset<T>;
}

// ---- Fill, noise, patterns -----------------------------------------------------------

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::Fill(double first, double second, double third, double alpha)
{
    CImageImpl& owner = this->Owner();
    const std::int32_t colorModel = owner.GetColorModel();
    const prim::View<T> roi = this->template RoiView<T>();
    const prim::Size size = this->RoiSize();
    if constexpr (Channels == 1) {
        const Byte y = Stored(Grey(first, second, third));
        if (colorModel != COLOR_MODEL_YUYV && colorModel != COLOR_MODEL_UYVY)
            return Check(prim::set<T, prim::C1>(&y, roi, size));
        const double u = (0.436 * third - (0.289 * second + 0.147 * first)) * 255.0 + 128.0;
        const double v = (0.615 * first - 0.515 * second - 0.1 * third) * 255.0 + 128.0;
        const Byte cb = static_cast<Byte>(std::min<std::int64_t>(dispatch::TruncateToInt64(u), 255));
        const Byte cr = static_cast<Byte>(std::min<std::int64_t>(dispatch::TruncateToInt64(v), 255));
        const Byte yuyv[4] = {y, cb, y, cr};
        const Byte uyvy[4] = {cb, y, cr, y};
        // One four-byte group per pixel pair of the ROI (whose origin and
        // width count bytes), within the row.
        const std::int64_t start = owner.m_roi.x;
        const std::int64_t groups = std::min<std::int64_t>(size.width / 4, (this->LayoutRowBytes() - start) / 4);
        if (groups < 1)
            return;
        const prim::View<T> at{owner.m_buffer + std::int64_t{owner.m_roi.y} * owner.m_step + start, owner.m_step};
        return Check(prim::set<T, prim::C4>(colorModel == COLOR_MODEL_YUYV ? yuyv : uyvy, at,
                                            {static_cast<int>(groups), size.height}));
    } else {
        Byte values[4] = {0, 0, 0, Stored(alpha)};
        switch (colorModel) {
        case COLOR_MODEL_RGB:
        case COLOR_MODEL_RGBA: values[0] = Stored(first), values[1] = Stored(second), values[2] = Stored(third); break;
        case COLOR_MODEL_BGR:
        case COLOR_MODEL_BGRA: values[0] = Stored(third), values[1] = Stored(second), values[2] = Stored(first); break;
        case COLOR_MODEL_YUV:
        case COLOR_MODEL_YUVA:
            // The model's full-range YCbCr: black is (0, 128, 128).
            values[0] = FullRangeYuv(0.299 * first + 0.587 * second + 0.114 * third, 0.0);
            values[1] = FullRangeYuv(-0.16874 * first - 0.33126 * second + 0.5 * third, 128.0);
            values[2] = FullRangeYuv(0.5 * first - 0.41869 * second - 0.08131 * third, 128.0);
            break;
        case COLOR_MODEL_HSV:
        case COLOR_MODEL_HSVA: {
            const HSV_COLOR hsv = RgbToHsv(first, second, third);
            values[0] = Stored(hsv.hue), values[1] = Stored(hsv.saturation), values[2] = Stored(hsv.value);
            break;
        }
        default: throw BaseError(base::MSG_INVALID_COLOR_MODEL);
        }
        Check(prim::set<T, kAll>(values, roi, size));
    }
}

// The 16-bit and float fill over the ROI: one channel the grey, three
// channels the colour in the image's model, × F truncated and saturated,
// four channels the colour in the model with alpha last and the alpha.
template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::Fill(double first, double second, double third, double alpha)
{
    if constexpr (std::is_same_v<T, std::uint8_t>) {
        COpDispatcher::Fill(first, second, third, alpha);
    } else {
        const double f = static_cast<double>(kFullScale);
        const auto sample = [](double v) {
            if constexpr (kIsFloat<T>)
                return static_cast<T>(v);
            else
                return static_cast<T>(std::clamp<std::int64_t>(dispatch::TruncateToInt64(v),
                                                               std::numeric_limits<T>::min(), kFullScale));
        };
        // The grey's weights × F (for 16 bits as the weights were always
        // given, so that white is exactly F).
        const double weights[3] = {kIsFloat<T> ? 0.299 : std::is_signed_v<T> ? 9797.333 : 19594.965,
                                   kIsFloat<T> ? 0.587 : std::is_signed_v<T> ? 19234.229 : 38469.045,
                                   kIsFloat<T> ? 0.114 : std::is_signed_v<T> ? 3735.438 : 7470.99};
        const double grey = weights[0] * first + weights[1] * second + weights[2] * third;
        T values[4] = {sample(grey), sample(grey), sample(grey), sample(alpha * f)};
        if constexpr (Channels > 1) {
            // The colour in the model's order; a model with alpha last has its
            // alpha after the colour.
            const std::int32_t model = this->Owner().GetColorModel();
            switch (Channels == 4 && IsColorModelAlphaLast(model) ? ToggleColorModelAlpha(model) : model) {
            case COLOR_MODEL_RGB: values[0] = sample(first * f), values[1] = sample(second * f), values[2] = sample(third * f); break;
            case COLOR_MODEL_BGR: values[0] = sample(third * f), values[1] = sample(second * f), values[2] = sample(first * f); break;
            case COLOR_MODEL_YUV: {
                // Full-range YCbCr about the middle of the range, as 8 bits.
                const double middle = dispatch::YuvChromaMiddle<T>();
                const double rounding = kIsFloat<T> ? 0.0 : 0.5;
                values[1] = sample(middle + (-0.16874 * first - 0.33126 * second + 0.5 * third) * f + rounding);
                values[2] = sample(middle + (0.5 * first - 0.41869 * second - 0.08131 * third) * f + rounding);
                break;
            }
            default: throw BaseError(base::MSG_INVALID_COLOR_MODEL);
            }
            if (Channels == 4 && !IsColorModelAlphaLast(model))
                throw BaseError(base::MSG_INVALID_COLOR_MODEL);
        }
        Check(prim::set<T, kAll>(values, this->template RoiView<T>(), this->RoiSize()));
    }
}

// The ROI is cleared first (opaque black on four channels, which the 16-bit
// and float images cannot fill).
template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::ClearForNoise()
{
    if (Channels == 4 || kIsFloat<T>)
        Fill(0.0, 0.0, 0.0, 1.0);
    else
        this->SetDouble(0.0);
}

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::AddNoiseUniform(double low, double high, std::uint32_t* seed)
{
    ClearForNoise();
    Check(prim::add_rand_uniform<T, kAll>(this->template RoiView<T>(), this->RoiSize(), Stored(low), Stored(high),
                                          seed));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::AddNoiseGauss(double mean, double deviation, std::uint32_t* seed)
{
    ClearForNoise();
    Check(prim::add_rand_gauss<T, kAll>(this->template RoiView<T>(), this->RoiSize(), Stored(mean),
                                        Stored(deviation), seed));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::DrawJaehne()
{
    Check(prim::image_jaehne<T, Channels>(this->template RoiView<T>(), this->RoiSize()));
}

// Axis 0 along x, 1 along y, 2 along x × y.
template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::DrawRamp(double offset, double slope, std::int32_t axis)
{
    if (axis < 0 || axis > 2)
        throw CLogicExceptionImpl();
    Check(prim::image_ramp<T, Channels>(this->template RoiView<T>(), this->RoiSize(), static_cast<float>(offset),
                                        static_cast<float>(slope), static_cast<prim::Axis>(axis)));
}

// From the source's own ROI start (the image method has narrowed this ROI to the source's).
template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::Mirror(CImageImpl& source, bool aroundHorizontal, bool aroundVertical)
{
    if (!aroundHorizontal && !aroundVertical)
        return;
    const prim::Axis axis = aroundHorizontal && aroundVertical ? prim::Axis::Both
                            : aroundHorizontal                ? prim::Axis::Horizontal
                                                              : prim::Axis::Vertical;
    Check(prim::mirror<T, Channels>({static_cast<const T*>(source.GetRoiData()), source.m_step},
                                    this->template RoiView<T>(), this->RoiSize(), axis));
}

// ---- Statistics -------------------------------------------------------------------------
// Over the ROI, one value (or position) per channel; null places are not wanted.

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::GetMinMax(double* minimum, double* maximum)
{
    T low[4] = {}, high[4] = {};
    const prim::CView<T> roi = this->template RoiView<T>();
    if (minimum && maximum)
        Check(prim::min_max<T, kAll>(roi, this->RoiSize(), low, high));
    else if (minimum)
        Check(prim::min<T, kAll>(roi, this->RoiSize(), low));
    else if (maximum)
        Check(prim::max<T, kAll>(roi, this->RoiSize(), high));
    for (int c = 0; c < Channels; ++c) {
        if (minimum)
            minimum[c] = Normalised(low[c]);
        if (maximum)
            maximum[c] = Normalised(high[c]);
    }
}

// Four channels: the colour channels, the fourth value 0.
template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::GetMeanStdDev(double* mean, double* deviation)
{
    if (!mean && !deviation)
        return;
    const prim::CView<T> roi = this->template RoiView<T>();
    constexpr int kChannels = Channels == 4 ? 3 : Channels;
    for (int c = 0; c < kChannels; ++c) {
        double m = 0.0, d = 0.0;
        Check(prim::mean_stddev<T>(roi, Channels, Channels == 1 ? 0 : c + 1, this->RoiSize(), &m, &d));
        if (mean)
            mean[c] = Normalised(m);
        if (deviation)
            deviation[c] = d / kScale<T>;
    }
    if (Channels == 4) {
        if (mean)
            mean[3] = 0.0;
        if (deviation)
            deviation[3] = 0.0;
    }
}

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::GetSum(double* sum)
{
    if (!sum)
        return;
    double sums[4] = {};
    Check(prim::sum<T, kAll>(this->template RoiView<T>(), this->RoiSize(), sums));
    const double pixels = static_cast<double>(this->RoiSize().width) * this->RoiSize().height;
    for (int c = 0; c < Channels; ++c)
        sum[c] = sums[c] / kScale<T> + kOffset<T> * pixels;
}

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::PositionsAndValues(double* minimum, double* maximum,
                                                               POINT_2D_INT* minimumPosition,
                                                               POINT_2D_INT* maximumPosition)
{
    const prim::CView<T> roi = this->template RoiView<T>();
    T values[4] = {};
    prim::Point positions[4] = {};
    const auto hand = [&](double* value, POINT_2D_INT* position) {
        for (int c = 0; c < Channels; ++c) {
            if (value)
                value[c] = Normalised(values[c]);
            if (position)
                position[c] = {positions[c].x, positions[c].y};
        }
    };
    if ((minimum || minimumPosition) && (maximum || maximumPosition)) {
        T highs[4] = {};
        prim::Point highAt[4] = {};
        Check(prim::min_max_indx_all<T, kAll>(roi, this->RoiSize(), values, highs, positions, highAt));
        hand(minimum, minimumPosition);
        std::copy(highs, highs + 4, values);
        std::copy(highAt, highAt + 4, positions);
        hand(maximum, maximumPosition);
        return;
    }
    if (minimum || minimumPosition) {
        Check(prim::min_indx<T, kAll>(roi, this->RoiSize(), values, positions));
        hand(minimum, minimumPosition);
    }
    if (maximum || maximumPosition) {
        Check(prim::max_indx<T, kAll>(roi, this->RoiSize(), values, positions));
        hand(maximum, maximumPosition);
    }
}

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::GetMinIndex(POINT_2D_INT* minimumPosition, POINT_2D_INT* maximumPosition)
{
    PositionsAndValues(nullptr, nullptr, minimumPosition, maximumPosition);
}

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::GetMaxIndex(double* minimum, double* maximum,
                                                        POINT_2D_INT* minimumPosition, POINT_2D_INT* maximumPosition)
{
    if (!minimumPosition && !maximumPosition)
        return GetMinMax(minimum, maximum);
    PositionsAndValues(minimum, maximum, minimumPosition, maximumPosition);
}

// One channel only (the others keep the base's answer).
template <class T, int Channels>
std::int32_t CImageImpl::COpDispatcherOf<T, Channels>::CountInRange(double lower, double upper)
{
    if (Channels != 1 || kIs16<T>)
        return COpDispatcher::CountInRange(lower, upper);
    int count = 0;
    Check(prim::count_in_range<T>(this->template RoiView<T>(), this->RoiSize(), Stored(lower), Stored(upper), &count));
    return count;
}

// ---- Filters ------------------------------------------------------------------------------

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::FilterWithBorder(CImageImpl& source, Reach reach, Neighbourhood run,
                                                             const void* context)
{
    CImageImpl& owner = this->Owner();
    this->IntersectRoi({source.m_roi.x, source.m_roi.y}, {source.m_roi.width, source.m_roi.height});
    if (owner.IsRoiEmpty())
        return;
    const ROI_2D_INT roi = owner.m_roi;
    const std::int32_t width = std::min(source.m_layout->GetWidth(), owner.m_layout->GetWidth());
    const std::int32_t height = std::min(source.m_layout->GetHeight(), owner.m_layout->GetHeight());
    const prim::CView<T> from = this->template BufferView<T>(source);
    const prim::View<T> to = this->template BufferView<T>(owner);
    // The part of the ROI whose neighbourhood lies in the source.
    const std::int32_t x0 = std::min(std::max(roi.x, reach.left), roi.x + roi.width);
    const std::int32_t y0 = std::min(std::max(roi.y, reach.top), roi.y + roi.height);
    const std::int32_t x1 = std::max(x0, std::min(roi.x + roi.width, width - reach.right));
    const std::int32_t y1 = std::max(y0, std::min(roi.y + roi.height, height - reach.bottom));
    // The strips around it, through copies with repeated edges.
    const ROI_2D_INT strips[4] = {
        {roi.x, roi.y, roi.width, (y1 > y0 ? y0 : roi.y + roi.height) - roi.y},
        {roi.x, y1 > y0 ? y1 : roi.y + roi.height, roi.width, y1 > y0 ? roi.y + roi.height - y1 : 0},
        {roi.x, y0, x0 - roi.x, y1 > y0 ? y1 - y0 : 0},
        {x1, y0, roi.x + roi.width - x1, y1 > y0 ? y1 - y0 : 0},
    };
    // The ROI's rows in bands over the primitives' threads: each band filters
    // its rows of the inner part and of the strips, whose copies read the
    // source rows the band has just read. Every output pixel depends on its
    // neighbourhood alone, so the bands give the same pixels as one pass.
    prim::for_rows(
        roi.height, 16,
        [&](int first, int end) {
            const std::int32_t top = roi.y + first, bottom = roi.y + end;
            const std::int32_t innerTop = std::max(y0, top), innerBottom = std::min(y1, bottom);
            if (x1 > x0 && innerBottom > innerTop)
                run(from.at(x0, innerTop, Channels), to.at(x0, innerTop, Channels),
                    {x1 - x0, innerBottom - innerTop}, context);
            for (ROI_2D_INT strip : strips) {
                const std::int32_t stripTop = std::max(strip.y, top);
                const std::int32_t stripBottom = std::min(strip.y + strip.height, bottom);
                if (strip.width < 1 || stripBottom <= stripTop)
                    continue;
                strip.y = stripTop;
                strip.height = stripBottom - stripTop;
                const int copyWidth = strip.width + reach.left + reach.right;
                const int copyHeight = strip.height + reach.top + reach.bottom;
                const int step = copyWidth * Channels;
                std::vector<T> copy(static_cast<std::size_t>(step) * copyHeight);
                for (int y = 0; y < copyHeight; ++y) {
                    const int sy = std::clamp(strip.y - reach.top + y, 0, height - 1);
                    for (int x = 0; x < copyWidth; ++x) {
                        const int sx = std::clamp(strip.x - reach.left + x, 0, width - 1);
                        std::memcpy(&copy[static_cast<std::size_t>(y) * step + x * Channels],
                                    from.row(sy) + sx * Channels, Channels * sizeof(T));
                    }
                }
                const prim::CView<T> padded{copy.data(), static_cast<int>(step * sizeof(T))};
                run(padded.at(reach.left, reach.top, Channels), to.at(strip.x, strip.y, Channels),
                    {strip.width, strip.height}, context);
            }
        },
        roi.width);
}

// The fixed filters work on the colour channels; a four-channel image takes
// the source's alpha as it is, as a picture filtered keeps its transparency
// (alpha filtered by an edge or high-pass kernel came out 0 everywhere, and
// the channel-leaving forms left the target's own alpha, 0 in a new image).
template <class T, int Channels>
template <prim::Fixed Kind, prim::Mask Size>
void CImageImpl::COpDispatcherOf<T, Channels>::FixedFilter(CImageImpl& source)
{
    constexpr std::int32_t r = Size == prim::Mask::M5x5 ? 2 : 1;
    FilterWithBorder(source, {r, r, r, r},
                     [](prim::CView<T> s, prim::View<T> d, prim::Size size, const void*) {
                         Check(prim::filter_fixed<T, kColour>(Kind, Size, s, d, size));
                         if constexpr (Channels == 4)
                             Check(prim::copy_channels<T>({s.ptr + 3, s.step}, 4, {d.ptr + 3, d.step}, 4, 1, size));
                     },
                     nullptr);
}

#define QEV_FIXED_FILTER(name, kind, mask)                                                  \
    template <class T, int Channels>                                                        \
    void CImageImpl::COpDispatcherOf<T, Channels>::name(CImageImpl& source)                 \
    {                                                                                       \
        FixedFilter<prim::Fixed::kind, prim::Mask::mask>(source);                           \
    }
QEV_FIXED_FILTER(FilterPrewittHoriz, PrewittHoriz, M3x3)
QEV_FIXED_FILTER(FilterPrewittVert, PrewittVert, M3x3)
QEV_FIXED_FILTER(FilterSobelHoriz, SobelHoriz, M3x3)
QEV_FIXED_FILTER(FilterSobelVert, SobelVert, M3x3)
QEV_FIXED_FILTER(FilterRobertsDown, RobertsDown, M3x3)
QEV_FIXED_FILTER(FilterRobertsUp, RobertsUp, M3x3)
QEV_FIXED_FILTER(FilterLaplace3x3, Laplace, M3x3)
QEV_FIXED_FILTER(FilterLaplace5x5, Laplace, M5x5)
QEV_FIXED_FILTER(FilterGauss3x3, Gauss, M3x3)
QEV_FIXED_FILTER(FilterGauss5x5, Gauss, M5x5)
QEV_FIXED_FILTER(FilterHipass3x3, Hipass, M3x3)
QEV_FIXED_FILTER(FilterHipass5x5, Hipass, M5x5)
QEV_FIXED_FILTER(FilterLowpass3x3, Lowpass, M3x3)
QEV_FIXED_FILTER(FilterLowpass5x5, Lowpass, M5x5)
QEV_FIXED_FILTER(FilterSharpen, Sharpen, M3x3)
#undef QEV_FIXED_FILTER

// The kernel's values truncated to integers; the anchor at (columns / 2, rows / 2).
template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::Filter(CImageImpl& source, const double* kernel, std::int32_t rows,
                                                   std::int32_t columns, std::int32_t divisor)
{
    if (rows < 1 || columns < 1)
        throw CLogicExceptionImpl("Invalid filter kernel of %d rows and %d columns: both must be at least 1\n",
                                  static_cast<int>(rows), static_cast<int>(columns));
    // Float images take the kernel as it is, without a divisor.
    using Weight = std::conditional_t<kIsFloat<T>, prim::f32, prim::s32>;
    struct Kernel {
        std::vector<Weight> values;
        prim::Size size;
        prim::Point anchor;
        int divisor;
    } k{std::vector<Weight>(static_cast<std::size_t>(rows) * columns), {columns, rows}, {columns / 2, rows / 2},
        divisor};
    for (std::size_t i = 0; i < k.values.size(); ++i)
        k.values[i] = kIsFloat<T> ? static_cast<Weight>(kernel[i]) : static_cast<Weight>(dispatch::TruncateToInt32(kernel[i]));
    // The convolution reads from anchor - (size - 1) to anchor around each pixel.
    FilterWithBorder(source, {columns - 1 - k.anchor.x, rows - 1 - k.anchor.y, k.anchor.x, k.anchor.y},
                     [](prim::CView<T> s, prim::View<T> d, prim::Size size, const void* context) {
                         const Kernel& kk = *static_cast<const Kernel*>(context);
                         if constexpr (kIsFloat<T>)
                             Check(prim::filter<T, kAll>(s, d, size, kk.values.data(), kk.size, kk.anchor));
                         else
                             Check(prim::filter<T, kAll>(s, d, size, kk.values.data(), kk.size, kk.anchor, kk.divisor));
                     },
                     &k);
}

// The ROI narrowed as the median always was (a mask reaching past the left or
// top edge moves the ROI in; past the right or bottom it shrinks by the
// mask's reach), then cut so that no mask reaches past the source; the ROI
// is put back afterwards.
template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::FilterMedian(CImageImpl& source, const SIZE_2D_INT& mask,
                                                         const POINT_2D_INT& anchor)
{
    CImageImpl& owner = this->Owner();
    const ROI_2D_INT saved = owner.m_roi;
    const dispatch::AtScopeExit restore{[&] { owner.SetLayoutRoi(saved); }};
    this->IntersectRoi({source.m_roi.x, source.m_roi.y}, {source.m_roi.width, source.m_roi.height});
    if (mask.width < 1 || mask.height < 1 || anchor.x < 0 || anchor.y < 0 || anchor.x >= mask.width ||
        anchor.y >= mask.height)
        throw CLogicExceptionImpl();
    ROI_2D_INT roi = owner.m_roi;
    const std::int64_t imageWidth = owner.m_layout->GetWidth(), imageHeight = owner.m_layout->GetHeight();
    const auto narrow = [](std::int32_t& start, std::int32_t& extent, std::int64_t full, std::int32_t maskSize,
                           std::int32_t anchorAt) {
        const std::int32_t before = extent;
        const std::int64_t d = std::int64_t{start} - anchorAt;
        if (d < 0) {
            start += static_cast<std::int32_t>(-d);
            if (full - extent <= -d)
                extent -= static_cast<std::int32_t>(-d);
        }
        if (full - before - (maskSize - anchorAt) < 0)
            extent -= maskSize - anchorAt;
    };
    narrow(roi.x, roi.width, imageWidth, mask.width, anchor.x);
    narrow(roi.y, roi.height, imageHeight, mask.height, anchor.y);
    if (roi.width < 1 || roi.height < 1)
        return;
    // No mask reaches past either image.
    const std::int64_t width = std::min<std::int64_t>(imageWidth, source.m_layout->GetWidth());
    const std::int64_t height = std::min<std::int64_t>(imageHeight, source.m_layout->GetHeight());
    roi.width = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::min<std::int64_t>(roi.width, width - (mask.width - 1 - anchor.x) - roi.x), 0,
                                 roi.width));
    roi.height = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::min<std::int64_t>(roi.height, height - (mask.height - 1 - anchor.y) - roi.y), 0, roi.height));
    if (roi.width < 1 || roi.height < 1)
        return;
    owner.SetLayoutRoi(roi);
    Check(prim::filter_median<T, kColour>(this->template AtOwnerRoiOrigin<T>(source), this->template RoiView<T>(),
                                          this->RoiSize(), {mask.width, mask.height}, {anchor.x, anchor.y}));
}

// ---- Morphology and geometry ----------------------------------------------------------------
// Erosion and dilation: one channel, the 3 × 3 cross, in place on the ROI
// less its outer ring.

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::Erode()
{
    if (Channels != 1 || kIs16<T>)
        return COpDispatcher::Erode();
    const prim::Size size = this->RoiSize();
    if (size.width > 2 && size.height > 2)
        Check(prim::erode3x3<T>(this->template RoiView<T>().at(1, 1), {size.width - 2, size.height - 2}));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::Dilate()
{
    if (Channels != 1 || kIs16<T>)
        return COpDispatcher::Dilate();
    const prim::Size size = this->RoiSize();
    if (size.width > 2 && size.height > 2)
        Check(prim::dilate3x3<T>(this->template RoiView<T>().at(1, 1), {size.width - 2, size.height - 2}));
}

// The whole image cleared, then the source's ROI turned about the centre into
// this ROI (the image method has set it to the source's ROI within this image).
template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::RotateCenter(CImageImpl& source, double angle, double centerX,
                                                         double centerY)
{
    if constexpr (kIs16<T>)
        return COpDispatcher::RotateCenter(source, angle, centerX, centerY);
    if (source.GetElementChannels() != Channels ||
        source.m_layout->GetPixelModel() != this->Owner().m_layout->GetPixelModel())
        throw BaseError(base::MSG_NOT_COMPATIBLE);
    CImageImpl& owner = this->Owner();
    const T zeros[4] = {};
    Check(prim::set<T, kAll>(zeros, this->template BufferView<T>(owner),
                             {owner.m_layout->GetWidth(), owner.m_layout->GetHeight()}));
    const ROI_2D_INT& from = source.m_roi;
    const ROI_2D_INT& to = owner.m_roi;
    Check(prim::rotate_center<T, Channels>(this->template BufferView<T>(source),
                                           {source.m_layout->GetWidth(), source.m_layout->GetHeight()},
                                           {from.x, from.y, from.width, from.height}, this->template BufferView<T>(owner),
                                           {to.x, to.y, to.width, to.height}, angle, centerX, centerY,
                                           prim::Interp::Linear));
}

// The source's rows become this image's columns, as far as both reach, at
// every pixel model.
template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::Transpose(CImageImpl& source)
{
    if (source.GetElementChannels() != Channels ||
        source.m_layout->GetPixelModel() != this->Owner().m_layout->GetPixelModel())
        throw BaseError(base::MSG_NOT_COMPATIBLE);
    const CImageImpl& owner = this->Owner();
    const prim::Size size{std::min(source.m_layout->GetWidth(), owner.m_layout->GetHeight()),
                          std::min(source.m_layout->GetHeight(), owner.m_layout->GetWidth())};
    if (size.width < 1 || size.height < 1)
        return;
    Check(prim::transpose<T, Channels>(this->template BufferView<T>(source), this->template BufferView<T>(owner), size));
}

// Packed models of three and four channels remap pixel by pixel (YUV and YUVA
// as RGB and RGBA do); HSV, the planar and the alpha-first models do not, nor
// do four-channel float images.
template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::Remap(CImageImpl& source, CImageImpl& xMap, CImageImpl& yMap,
                                                  EInterpolation interpolation)
{
    if constexpr (kIs16<T>)
        return COpDispatcher::Remap(source, xMap, yMap, interpolation);
    const prim::Interp interp = COpDispatcher::ToIppInterpolation(interpolation);
    const std::int32_t from = source.GetColorModel();
    const bool supported = Channels == 1 || from == COLOR_MODEL_RGB || from == COLOR_MODEL_BGR ||
                           from == COLOR_MODEL_YUV ||
                           (!kIsFloat<T> && (from == COLOR_MODEL_BGRA || from == COLOR_MODEL_RGBA ||
                                             from == COLOR_MODEL_YUVA));
    if (!supported)
        throw CLogicExceptionImpl("Color model not supported");
    // The maps are read at every ROI pixel from their starts.
    const prim::Size roi = this->RoiSize();
    const prim::Size size{std::min({roi.width, xMap.m_layout->GetWidth(), yMap.m_layout->GetWidth()}),
                          std::min({roi.height, xMap.m_layout->GetHeight(), yMap.m_layout->GetHeight()})};
    if (size.width < 1 || size.height < 1)
        return;
    const ROI_2D_INT& r = source.m_roi;
    Check(prim::remap<T, Channels>(this->template BufferView<T>(source),
                                   {source.m_layout->GetWidth(), source.m_layout->GetHeight()}, {r.x, r.y, r.width, r.height},
                                   this->template BufferView<float>(xMap), this->template BufferView<float>(yMap),
                                   this->template RoiView<T>(), size, interp));
}

// ---- Alpha -----------------------------------------------------------------------------------

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::AlphaPremultiply()
{
    if constexpr (Channels != 4 || !(std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t>))
        return COpDispatcher::AlphaPremultiply();
    else
    Check(prim::alpha_premul<T>(this->template RoiView<T>(), this->RoiSize()));
}

// This image over (in, out, ...) the other at the same place, into this ROI.
template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::AlphaComposite(CImageImpl& source, std::int32_t alphaType)
{
    constexpr bool kComposes = (Channels == 4 && (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t>)) ||
                               (Channels == 1 && (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t>));
    if constexpr (!kComposes) {
        return COpDispatcher::AlphaComposite(source, alphaType);
    } else {
    if (source.GetElementChannels() != Channels ||
        source.m_layout->GetPixelModel() != this->Owner().m_layout->GetPixelModel())
        throw BaseError(base::MSG_NOT_COMPATIBLE);
    const prim::View<T> roi = this->template RoiView<T>();
    if constexpr (Channels == 1)
        Check(prim::alpha_comp_c1<T>(roi, this->SourceAtRoi(source), roi, this->RoiSize(),
                                     COpDispatcher::ToIppAlphaType(alphaType)));
    else
        Check(prim::alpha_comp<T>(roi, this->SourceAtRoi(source), roi, this->RoiSize(),
                                  COpDispatcher::ToIppAlphaType(alphaType)));
    }
}

// The other image's ROI over (in, out, ...) this ROI, over the smaller of the two.
template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::AlphaCompositeInPlace(CImageImpl& source, std::int32_t alphaType)
{
    if constexpr (Channels != 4 || !std::is_same_v<T, std::uint8_t>) {
        return COpDispatcher::AlphaCompositeInPlace(source, alphaType);
    } else {
    if (source.GetElementChannels() != Channels ||
        source.m_layout->GetPixelModel() != this->Owner().m_layout->GetPixelModel())
        throw BaseError(base::MSG_NOT_COMPATIBLE);
    const prim::Size size{std::min(this->RoiSize().width, source.m_roi.width),
                          std::min(this->RoiSize().height, source.m_roi.height)};
    const prim::View<T> roi = this->template RoiView<T>();
    Check(prim::alpha_comp<T>({static_cast<const T*>(source.GetRoiData()), source.m_step}, roi, roi, size,
                              COpDispatcher::ToIppAlphaType(alphaType)));
    }
}

// ---- Template matching -------------------------------------------------------------------------
// Float images only receive the map: the normalised squared distance or
// cross-correlation of the source's ROI with the pattern's ROI, one value per
// placement (the source's samples outside its ROI count as 0 for Same and
// Full), into this ROI as far as it reaches. The source and the pattern are
// 8-bit or float images of this image's channel count (four channels: the
// colour channels).

template <class T, int Channels>
void CImageImpl::COpDispatcherOf<T, Channels>::Match(CImageImpl& source, CImageImpl& pattern, bool distance, int shape)
{
    if constexpr (!kIsFloat<T>) {
        COpDispatcher::NotImplemented();
    } else {
        const std::int32_t model = source.m_layout->GetPixelModel();
        if ((model != PIXEL_MODEL_8U && model != PIXEL_MODEL_32F) || pattern.m_layout->GetPixelModel() != model ||
            source.GetElementChannels() != Channels || pattern.GetElementChannels() != Channels)
            throw BaseError(base::MSG_NOT_COMPATIBLE);
        const prim::Size image{source.m_roi.width, source.m_roi.height};
        const prim::Size tpl{pattern.m_roi.width, pattern.m_roi.height};
        const auto matchShape = static_cast<prim::MatchShape>(shape);
        const prim::Size result = prim::match_result_size(image, tpl, matchShape);
        const prim::Size size = Smaller({result.width, result.height}, {this->RoiSize().width, this->RoiSize().height});
        if (IsEmpty(size))
            return;
        Scratch<float> map(result, Channels);
        const auto run = [&]<class S>(S) {
            const prim::CView<S> s{static_cast<const S*>(source.GetRoiData()), source.m_step};
            const prim::CView<S> p{static_cast<const S*>(pattern.GetRoiData()), pattern.m_step};
            if (distance)
                Check(prim::sqr_distance_norm<S, kColour>(s, image, p, tpl, map.View(), matchShape));
            else
                Check(prim::cross_corr_norm<S, kColour>(s, image, p, tpl, map.View(), matchShape));
        };
        if (model == PIXEL_MODEL_8U)
            run(std::uint8_t{});
        else
            run(float{});
        Check(prim::copy<float, kColour>(map.View(), this->template RoiView<float>(), size));
    }
}

#define QEV_MATCH(name, distance, shape)                                                          \
    template <class T, int Channels>                                                              \
    void CImageImpl::COpDispatcherOf<T, Channels>::name(CImageImpl& source, CImageImpl& pattern) \
    {                                                                                             \
        Match(source, pattern, distance, static_cast<int>(prim::MatchShape::shape));              \
    }
QEV_MATCH(SqrDistanceSame, true, Same)
QEV_MATCH(SqrDistanceFull, true, Full)
QEV_MATCH(SqrDistanceValid, true, Valid)
QEV_MATCH(CrossCorrSame, false, Same)
QEV_MATCH(CrossCorrFull, false, Full)
QEV_MATCH(CrossCorrValid, false, Valid)
#undef QEV_MATCH

// Reserved: nothing on float images.
#define QEV_RESERVED_PAIR(name)                                                                  \
    template <class T, int Channels>                                                             \
    void CImageImpl::COpDispatcherOf<T, Channels>::name(CImageImpl& first, CImageImpl& second) \
    {                                                                                            \
        if (!kIsFloat<T>)                                                                        \
            COpDispatcher::name(first, second);                                                  \
    }
QEV_RESERVED_PAIR(ReservedPairOp1)
QEV_RESERVED_PAIR(ReservedPairOp2)
QEV_RESERVED_PAIR(ReservedPairOp3)
#undef QEV_RESERVED_PAIR

template class CImageImpl::COpDispatcher8u<1>;
template class CImageImpl::COpDispatcher8u<3>;
template class CImageImpl::COpDispatcher8u<4>;
QEV_INSTANTIATE_DISPATCHERS_OF

}  // namespace Qev
