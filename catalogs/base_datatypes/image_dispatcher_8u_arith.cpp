// The 8-bit dispatchers: scalar arithmetic, thresholds, image with image,
// monadic operations, logic and comparisons.
//
// Double operands are normalised (1.0 is 255) and become the integer
// operation of x × 255 truncated. Integer constants are clamped to 0..255;
// a negative operand turns addition into subtraction (and back), and makes
// multiplication and division invert the ROI first. Scalar multiplication
// and division take 255 as the factor 1.0. On four channels the scalar
// operations leave alpha as it was; Max, Min, the logic operations and the
// absolute difference take it along.
#include "catalogs/base_datatypes/image_dispatcher_helpers.h"

#include <algorithm>
#include <array>
#include <vector>

#include "catalogs/base_datatypes/base_messages.h"
#include "common/primitives/arith.h"
#include "common/primitives/logic.h"
#include "common/primitives/threshold.h"

namespace Qev {

namespace {

using Byte = std::uint8_t;

// A constant clamped to 0..255, once per colour channel.
std::array<Byte, 3> Constant(std::int64_t value)
{
    const Byte v = static_cast<Byte>(std::clamp<std::int64_t>(value, 0, 255));
    return {v, v, v};
}

// x × 255 truncated; a double threshold argument is first limited to 0..1.
std::int32_t Scaled(double value) { return dispatch::TruncateToInt32(value * 255.0); }
std::int32_t ScaledClamped(double value)
{
    return value == value ? Scaled(std::clamp(value, 0.0, 1.0)) : 0;
}

// -x of an operand (the most negative one becomes the largest).
std::int64_t Negated(std::int32_t value) { return -static_cast<std::int64_t>(value); }

}  // namespace

// ---- Double operands ------------------------------------------------------------

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::AddDouble(double value)
{
    AddInt(Scaled(value));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::SubtractDouble(double value)
{
    SubtractInt(Scaled(value));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::MultiplyDouble(double value)
{
    MultiplyInt(Scaled(value));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::DivideDouble(double value)
{
    DivideInt(Scaled(value));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::MaxDouble(double value)
{
    MaxInt(Scaled(value));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::MinDouble(double value)
{
    MinInt(Scaled(value));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::ThresholdAboveDouble(double threshold, double value)
{
    ThresholdAboveInt(ScaledClamped(threshold), ScaledClamped(value));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::ThresholdBelowDouble(double threshold, double value)
{
    ThresholdBelowInt(ScaledClamped(threshold), ScaledClamped(value));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::ThresholdOutsideDouble(double low, double lowValue, double high,
                                                                   double highValue)
{
    ThresholdOutsideInt(ScaledClamped(low), ScaledClamped(lowValue), ScaledClamped(high), ScaledClamped(highValue));
}

// ---- Integer operands ---------------------------------------------------------------

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::AddInt(std::int32_t value)
{
    if (value == 0)
        return;
    if (value < 0)
        return SubtractInt(static_cast<std::int32_t>(std::min<std::int64_t>(Negated(value), 255)));
    CheckIppStatus(prim::add_c<T, kColour>(Constant(value).data(), this->template RoiView<T>(), this->RoiSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::SubtractInt(std::int32_t value)
{
    if (value == 0)
        return;
    if (value < 0)
        return AddInt(static_cast<std::int32_t>(std::min<std::int64_t>(Negated(value), 255)));
    CheckIppStatus(prim::sub_c<T, kColour>(Constant(value).data(), this->template RoiView<T>(), this->RoiSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::MultiplyInt(std::int32_t value)
{
    if (value == 255)
        return;
    const prim::View<T> roi = this->template RoiView<T>();
    std::int64_t x = value;
    if (x < 0) {
        CheckIppStatus(prim::bit_not<T, kColour>(roi, this->RoiSize()));
        x = -x;
    }
    if (x < 255) {
        CheckIppStatus(prim::mul_c_scale<T, kColour>(Constant(x).data(), roi, this->RoiSize()));
        return;
    }
    // k / 32 for the factor (x - 255) / 255 in tenths, at most 255 / 32.
    const std::int64_t tenths = (x - 255) / 255;
    const std::int64_t k = std::min<std::int64_t>(32 * tenths / 10 + 32, 255);
    CheckIppStatus(prim::mul_c<T, kColour>(Constant(k).data(), roi, this->RoiSize(), 5));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::DivideInt(std::int32_t value)
{
    if (value == 255)
        return;
    const prim::View<T> roi = this->template RoiView<T>();
    std::int64_t x = value;
    if (x < 0) {
        CheckIppStatus(prim::bit_not<T, kColour>(roi, this->RoiSize()));
        x = -x;
    } else if (x == 0) {
        this->template SetColourChannels<T, Channels>(255, false);
        return;
    }
    if (x >= 255) {
        CheckIppStatus(prim::mul_c_scale<T, kColour>(Constant(65025 / x).data(), roi, this->RoiSize()));
        return;
    }
    const std::int64_t k = std::clamp<std::int64_t>((255 - x) * 223 / 2550 + 32, 0, 255);
    CheckIppStatus(prim::mul_c<T, kColour>(Constant(k).data(), roi, this->RoiSize(), 5));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::MaxInt(std::int32_t value)
{
    CheckIppStatus(prim::threshold_lt<T, kColour>(Constant(value).data(), this->template RoiView<T>(), this->RoiSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::MinInt(std::int32_t value)
{
    CheckIppStatus(prim::threshold_gt<T, kColour>(Constant(value).data(), this->template RoiView<T>(), this->RoiSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::ThresholdAboveInt(std::int32_t threshold, std::int32_t value)
{
    CheckIppStatus(prim::threshold_gt_val<T, kColour>(Constant(threshold).data(), Constant(value).data(),
                                                      this->template RoiView<T>(), this->RoiSize()));
}

// Samples up to and including the threshold become the value.
template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::ThresholdBelowInt(std::int32_t threshold, std::int32_t value)
{
    CheckIppStatus(prim::threshold_lt_val<T, kColour>(Constant(std::int64_t{threshold} + 1).data(),
                                                      Constant(value).data(), this->template RoiView<T>(),
                                                      this->RoiSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::ThresholdOutsideInt(std::int32_t low, std::int32_t lowValue,
                                                                std::int32_t high, std::int32_t highValue)
{
    ThresholdBelowInt(low, lowValue);
    ThresholdAboveInt(high, highValue);
}

// ---- Two images ---------------------------------------------------------------------
// The image method has narrowed this ROI to the source's and checked that
// both layouts are equal: the source at this ROI origin lies in its buffer.
// The one-channel Add and Subtract read the source from its own ROI start.

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::Add(CImageImpl& source)
{
    const prim::CView<T> other =
        Channels == 1 ? prim::CView<T>{static_cast<const T*>(source.GetRoiData()), source.m_step} : SourceAtRoi(source);
    CheckIppStatus(prim::add<T, kColour>(other, this->template RoiView<T>(), this->RoiSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::Subtract(CImageImpl& source)
{
    const prim::CView<T> other =
        Channels == 1 ? prim::CView<T>{static_cast<const T*>(source.GetRoiData()), source.m_step} : SourceAtRoi(source);
    CheckIppStatus(prim::sub<T, kColour>(other, this->template RoiView<T>(), this->RoiSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::SubtractAbsolute(CImageImpl& source)
{
    const prim::View<T> roi = this->template RoiView<T>();
    const prim::Size size = this->RoiSize();
    CheckIppStatus(prim::abs_diff<T, prim::C1>(SourceAtRoi(source), roi, roi, {size.width * Channels, size.height}));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::Multiply(CImageImpl& source)
{
    CheckIppStatus(prim::mul_scale<T, kColour>(SourceAtRoi(source), this->template RoiView<T>(), this->RoiSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::Divide(CImageImpl& source)
{
    if constexpr (Channels == 4)
        throw base::BaseError(base::MSG_NOT_IMPLEMENTED);
    else {
        const prim::CView<T> other = Channels == 1
                                         ? prim::CView<T>{static_cast<const T*>(source.GetRoiData()), source.m_step}
                                         : SourceAtRoi(source);
        CheckIppStatus(prim::div<T, kColour>(other, this->template RoiView<T>(), this->RoiSize()));
    }
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::Max(CImageImpl& source)
{
    CheckIppStatus(prim::max_every<T, kAll>(SourceAtRoi(source), this->template RoiView<T>(), this->RoiSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::Min(CImageImpl& source)
{
    CheckIppStatus(prim::min_every<T, kAll>(SourceAtRoi(source), this->template RoiView<T>(), this->RoiSize()));
}

// ---- Monadic and logic ------------------------------------------------------------------

template <int Channels>
typename CImageImpl::COpDispatcher8u<Channels>::Region CImageImpl::COpDispatcher8u<Channels>::LogicRegion() const
{
    if (Channels == 1)
        return {this->template RoiView<T>(), this->RoiSize()};
    const CImageImpl& owner = this->Owner();
    return {this->template BufferView<T>(owner), {owner.m_layout->GetWidth(), owner.m_layout->GetHeight()}};
}

// √sample × 16 and sample² / 256, saturated.
template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::Sqrt()
{
    const Region region = LogicRegion();
    CheckIppStatus(prim::sqrt<T, kColour>(region.view, region.size, -4));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::Square()
{
    const Region region = LogicRegion();
    CheckIppStatus(prim::sqr<T, kColour>(region.view, region.size, 8));
}

// The whole layout on every channel count.
template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::Not()
{
    const CImageImpl& owner = this->Owner();
    CheckIppStatus(prim::bit_not<T, kAll>(this->template BufferView<T>(owner),
                                          {owner.m_layout->GetWidth(), owner.m_layout->GetHeight()}));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::LogicWith(CImageImpl& source, InPlace op, bool invert)
{
    const Region region = LogicRegion();
    const prim::CView<T> other = Channels == 1 ? SourceAtRoi(source) : prim::CView<T>(this->template BufferView<T>(source));
    CheckIppStatus(op(other, region.view, region.size));
    if (invert)
        CheckIppStatus(prim::bit_not<T, kAll>(region.view, region.size));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::And(CImageImpl& source)
{
    LogicWith(source, static_cast<InPlace>(prim::bit_and<T, kAll>), false);
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::Or(CImageImpl& source)
{
    LogicWith(source, static_cast<InPlace>(prim::bit_or<T, kAll>), false);
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::Xor(CImageImpl& source)
{
    LogicWith(source, static_cast<InPlace>(prim::bit_xor<T, kAll>), false);
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::Nand(CImageImpl& source)
{
    LogicWith(source, static_cast<InPlace>(prim::bit_and<T, kAll>), true);
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::Nor(CImageImpl& source)
{
    LogicWith(source, static_cast<InPlace>(prim::bit_or<T, kAll>), true);
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::Xnor(CImageImpl& source)
{
    LogicWith(source, static_cast<InPlace>(prim::bit_xor<T, kAll>), true);
}

// ---- Comparisons ---------------------------------------------------------------------------
// Every sample of the ROI compared with the source's sample at the same place:
// 255 where the comparison holds, 0 elsewhere, on every channel count (alpha
// left as it was); nothing outside the ROI changes.

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::CompareRoi(CImageImpl& source, prim::Cmp code, bool invert)
{
    const prim::View<T> roi = this->template RoiView<T>();
    const prim::Size samples{this->RoiSize().width * Channels, this->RoiSize().height};
    std::vector<T> mask(static_cast<std::size_t>(samples.width) * static_cast<std::size_t>(samples.height));
    const prim::View<T> maskView{mask.data(), samples.width};
    CheckIppStatus(prim::compare<T>(roi, SourceAtRoi(source), maskView, samples, code));
    if (invert)
        CheckIppStatus(prim::vnot<T>(mask.data(), static_cast<int>(mask.size())));
    CheckIppStatus(prim::copy<T, kColour>(maskView, roi, this->RoiSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::Compare(CImageImpl& source, prim::Cmp code)
{
    CompareRoi(source, code, false);
}

template <int Channels>
void CImageImpl::COpDispatcher8u<Channels>::CompareNotEqual(CImageImpl& source)
{
    CompareRoi(source, prim::Cmp::Eq, true);
}

template class CImageImpl::COpDispatcher8u<1>;
template class CImageImpl::COpDispatcher8u<3>;
template class CImageImpl::COpDispatcher8u<4>;

}  // namespace Qev
