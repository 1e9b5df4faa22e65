// The integer dispatchers (8u, 16u, 16s): scalar arithmetic, thresholds,
// image with image, monadic operations and logic.
//
// F is the full scale of the sample type (255, 65535, 32767). Double
// operands are normalised (1.0 is F) and become the integer operation of
// x × F truncated. Integer constants are clamped to 0..F, except that the
// three- and four-channel 16-bit images take the low 16 bits of a set value
// and of threshold arguments as they are; a negative operand turns addition
// into subtraction (and back), and makes multiplication and division invert
// the ROI first. Scalar multiplication and division take F as the factor
// 1.0. On four channels the scalar operations leave alpha as it was; Max,
// Min, the logic operations and the unsigned absolute difference take it
// along.
#include "catalogs/base_datatypes/image/image_dispatcher_family_shared.h"

#include <algorithm>
#include <array>

#include "catalogs/base_datatypes/base_messages.h"
#include "common/primitives/arith.h"
#include "common/primitives/logic.h"
#include "common/primitives/threshold.h"

namespace Qev {

namespace {

template <class T>
constexpr std::int64_t kF = std::numeric_limits<T>::max();

// A constant clamped to 0..F, once per colour channel.
template <class T>
std::array<T, 3> Constant(std::int64_t value)
{
    const T v = static_cast<T>(std::clamp<std::int64_t>(value, 0, kF<T>));
    return {v, v, v};
}

// A set value or threshold argument: clamped, or (three- and four-channel
// 16-bit images) its low 16 bits as they are.
template <class T, int Channels>
std::array<T, 3> Argument(std::int64_t value)
{
    if constexpr (sizeof(T) == 2 && Channels != 1) {
        const T v = static_cast<T>(static_cast<std::uint16_t>(value));
        return {v, v, v};
    } else {
        return Constant<T>(value);
    }
}

// x × F truncated; a double threshold argument is first limited to 0..1.
template <class T>
std::int32_t Scaled(double value)
{
    return dispatch::TruncateToInt32(value * static_cast<double>(kF<T>));
}
template <class T>
std::int32_t ScaledClamped(double value)
{
    return value == value ? Scaled<T>(std::clamp(value, 0.0, 1.0)) : 0;
}

// -x of an operand (the most negative one becomes the largest).
std::int64_t Negated(std::int32_t value) { return -static_cast<std::int64_t>(value); }

}  // namespace

// ---- Double operands ------------------------------------------------------------

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::SetDouble(double value)
{
    SetInt(Scaled<T>(value));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::AddDouble(double value)
{
    AddInt(Scaled<T>(value));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::SubtractDouble(double value)
{
    SubtractInt(Scaled<T>(value));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::MultiplyDouble(double value)
{
    MultiplyInt(Scaled<T>(value));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::DivideDouble(double value)
{
    DivideInt(Scaled<T>(value));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::MaxDouble(double value)
{
    MaxInt(Scaled<T>(value));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::MinDouble(double value)
{
    MinInt(Scaled<T>(value));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::ThresholdAboveDouble(double threshold, double value)
{
    ThresholdAboveInt(ScaledClamped<T>(threshold), ScaledClamped<T>(value));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::ThresholdBelowDouble(double threshold, double value)
{
    ThresholdBelowInt(ScaledClamped<T>(threshold), ScaledClamped<T>(value));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::ThresholdOutsideDouble(double low, double lowValue, double high,
                                                                       double highValue)
{
    ThresholdOutsideInt(ScaledClamped<T>(low), ScaledClamped<T>(lowValue), ScaledClamped<T>(high),
                        ScaledClamped<T>(highValue));
}

// ---- Integer operands ---------------------------------------------------------------

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::SetInt(std::int32_t value)
{
    this->template SetColourChannels<T, Channels>(Argument<T, Channels>(value)[0], false);
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::AddInt(std::int32_t value)
{
    if (value == 0)
        return;
    if (value < 0)
        return SubtractInt(static_cast<std::int32_t>(std::min<std::int64_t>(Negated(value), kF<T>)));
    CheckIppStatus(prim::add_c<T, kColour>(Constant<T>(value).data(), this->template RoiView<T>(), this->RoiSize()));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::SubtractInt(std::int32_t value)
{
    if (value == 0)
        return;
    if (value < 0)
        return AddInt(static_cast<std::int32_t>(std::min<std::int64_t>(Negated(value), kF<T>)));
    CheckIppStatus(prim::sub_c<T, kColour>(Constant<T>(value).data(), this->template RoiView<T>(), this->RoiSize()));
}

// Every bit of the ROI's colour samples inverted (F - s on unsigned images).
template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::InvertRoi()
{
    const prim::View<T> roi = this->template RoiView<T>();
    CheckIppStatus(prim::bit_not<Bits, kColour>({reinterpret_cast<Bits*>(roi.ptr), roi.step}, this->RoiSize()));
}

// Below F the factor is x / F (rounded); from F on a gain of 1 + k / 10 for
// k whole multiples of F above it, in steps of 1/32, at most F / 32.
template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::MultiplyInt(std::int32_t value)
{
    if (value == kF<T>)
        return;
    const prim::View<T> roi = this->template RoiView<T>();
    std::int64_t x = value;
    if (x < 0) {
        InvertRoi();
        x = -x;
    }
    if (x < kF<T>) {
        CheckIppStatus(prim::mul_c_scale<T, kColour>(Constant<T>(x).data(), roi, this->RoiSize()));
        return;
    }
    const std::int64_t tenths = (x - kF<T>) / kF<T>;
    const std::int64_t k = std::min<std::int64_t>(32 * tenths / 10 + 32, kF<T>);
    CheckIppStatus(prim::mul_c<T, kColour>(Constant<T>(k).data(), roi, this->RoiSize(), 5));
}

// Division by 0 sets F; below F a gain from 1 (at F) up to about 1 + 1/10
// × (F - 32) / 32 (at 0) in steps of 1/32; above F the factor F / x.
template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::DivideInt(std::int32_t value)
{
    if (value == kF<T>)
        return;
    const prim::View<T> roi = this->template RoiView<T>();
    std::int64_t x = value;
    if (x < 0) {
        InvertRoi();
        x = -x;
    } else if (x == 0) {
        this->template SetColourChannels<T, Channels>(static_cast<T>(kF<T>), false);
        return;
    }
    if (x >= kF<T>) {
        CheckIppStatus(
            prim::mul_c_scale<T, kColour>(Constant<T>(kF<T> * kF<T> / x).data(), roi, this->RoiSize()));
        return;
    }
    const std::int64_t k = std::clamp<std::int64_t>((kF<T> - x) * (kF<T> - 32) / (10 * kF<T>) + 32, 0, kF<T>);
    CheckIppStatus(prim::mul_c<T, kColour>(Constant<T>(k).data(), roi, this->RoiSize(), 5));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::MaxInt(std::int32_t value)
{
    CheckIppStatus(
        prim::threshold_lt<T, kColour>(Constant<T>(value).data(), this->template RoiView<T>(), this->RoiSize()));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::MinInt(std::int32_t value)
{
    CheckIppStatus(
        prim::threshold_gt<T, kColour>(Constant<T>(value).data(), this->template RoiView<T>(), this->RoiSize()));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::ThresholdAboveInt(std::int32_t threshold, std::int32_t value)
{
    CheckIppStatus(prim::threshold_gt_val<T, kColour>(Argument<T, Channels>(threshold).data(),
                                                      Argument<T, Channels>(value).data(),
                                                      this->template RoiView<T>(), this->RoiSize()));
}

// Samples up to and including the threshold become the value.
template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::ThresholdBelowInt(std::int32_t threshold, std::int32_t value)
{
    CheckIppStatus(prim::threshold_lt_val<T, kColour>(Constant<T>(std::int64_t{threshold} + 1).data(),
                                                      Argument<T, Channels>(value).data(),
                                                      this->template RoiView<T>(), this->RoiSize()));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::ThresholdOutsideInt(std::int32_t low, std::int32_t lowValue,
                                                                    std::int32_t high, std::int32_t highValue)
{
    ThresholdBelowInt(low, lowValue);
    ThresholdAboveInt(high, highValue);
}

// ---- Two images ---------------------------------------------------------------------
// The image method has narrowed this ROI to the source's and checked that
// both layouts are equal: the source at this ROI origin lies in its buffer.
// The one-channel 8-bit Add, Subtract and Divide read the source from its
// own ROI start.

template <class T, int Channels>
prim::CView<T> CImageImpl::COpDispatcherInt<T, Channels>::Operand(const CImageImpl& source) const
{
    if (Channels == 1 && sizeof(T) == 1)
        return {static_cast<const T*>(source.GetRoiData()), source.m_step};
    return this->SourceAtRoi(source);
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::Add(CImageImpl& source)
{
    CheckIppStatus(prim::add<T, kColour>(Operand(source), this->template RoiView<T>(), this->RoiSize()));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::Subtract(CImageImpl& source)
{
    CheckIppStatus(prim::sub<T, kColour>(Operand(source), this->template RoiView<T>(), this->RoiSize()));
}

// Unsigned: |this - other| on every sample, alpha too; signed: the
// saturated difference of the colour samples, then its absolute value.
template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::SubtractAbsolute(CImageImpl& source)
{
    const prim::View<T> roi = this->template RoiView<T>();
    const prim::Size size = this->RoiSize();
    if constexpr (std::is_signed_v<T>) {
        CheckIppStatus(prim::sub<T, kColour>(this->SourceAtRoi(source), roi, size));
        CheckIppStatus(prim::abs<T, kColour>(roi, size));
    } else {
        CheckIppStatus(
            prim::abs_diff<T, prim::C1>(this->SourceAtRoi(source), roi, roi, {size.width * Channels, size.height}));
    }
}

// this × other / F, rounded and saturated.
template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::Multiply(CImageImpl& source)
{
    CheckIppStatus(prim::mul_scale<T, kColour>(this->SourceAtRoi(source), this->template RoiView<T>(), this->RoiSize()));
}

// Unsigned four-channel images do not divide.
template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::Divide(CImageImpl& source)
{
    if constexpr (Channels == 4 && std::is_unsigned_v<T>)
        throw base::BaseError(base::MSG_NOT_IMPLEMENTED);
    else
        CheckIppStatus(prim::div<T, kColour>(Operand(source), this->template RoiView<T>(), this->RoiSize()));
}

// ---- Monadic and logic ------------------------------------------------------------------

template <class T, int Channels>
typename CImageImpl::COpDispatcherInt<T, Channels>::Region CImageImpl::COpDispatcherInt<T, Channels>::LogicRegion()
    const
{
    if (Channels == 1)
        return {this->template RoiView<T>(), this->RoiSize()};
    return {this->WholeView(), this->WholeSize()};
}

// √s scaled so that F stays about F (× 16 for 8 bits, × 256 for 16), and
// s² / (F + 1), saturated. A negative sample (16s) has no root: it becomes
// 0 and the operation reports the failure.
template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::Sqrt()
{
    const Region region = LogicRegion();
    CheckIppStatus(prim::sqrt<T, kColour>(region.view, region.size, -static_cast<int>(4 * sizeof(T))));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::Square()
{
    const Region region = LogicRegion();
    CheckIppStatus(prim::sqr<T, kColour>(region.view, region.size, static_cast<int>(8 * sizeof(T))));
}

// Unsigned samples are their own absolute values.
template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::Abs()
{
    if constexpr (std::is_signed_v<T>) {
        const Region region = LogicRegion();
        CheckIppStatus(prim::abs<T, kAll>(region.view, region.size));
    }
}

// The whole layout on every channel count.
template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::Not()
{
    const prim::View<T> whole = this->WholeView();
    CheckIppStatus(prim::bit_not<Bits, kAll>({reinterpret_cast<Bits*>(whole.ptr), whole.step}, this->WholeSize()));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::LogicWith(CImageImpl& source, InPlace op, bool invert)
{
    const Region region = LogicRegion();
    const prim::View<T> other = Channels == 1 ? this->SourceAtRoi(source) : this->template BufferView<T>(source);
    const prim::View<Bits> target{reinterpret_cast<Bits*>(region.view.ptr), region.view.step};
    CheckIppStatus(op({reinterpret_cast<const Bits*>(other.ptr), other.step}, target, region.size));
    if (invert)
        CheckIppStatus(prim::bit_not<Bits, kAll>(target, region.size));
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::And(CImageImpl& source)
{
    LogicWith(source, static_cast<InPlace>(prim::bit_and<Bits, kAll>), false);
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::Or(CImageImpl& source)
{
    LogicWith(source, static_cast<InPlace>(prim::bit_or<Bits, kAll>), false);
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::Xor(CImageImpl& source)
{
    LogicWith(source, static_cast<InPlace>(prim::bit_xor<Bits, kAll>), false);
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::Nand(CImageImpl& source)
{
    LogicWith(source, static_cast<InPlace>(prim::bit_and<Bits, kAll>), true);
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::Nor(CImageImpl& source)
{
    LogicWith(source, static_cast<InPlace>(prim::bit_or<Bits, kAll>), true);
}

template <class T, int Channels>
void CImageImpl::COpDispatcherInt<T, Channels>::Xnor(CImageImpl& source)
{
    LogicWith(source, static_cast<InPlace>(prim::bit_xor<Bits, kAll>), true);
}

template class CImageImpl::COpDispatcherInt<std::uint8_t, 1>;
template class CImageImpl::COpDispatcherInt<std::uint8_t, 3>;
template class CImageImpl::COpDispatcherInt<std::uint8_t, 4>;
template class CImageImpl::COpDispatcherInt<std::uint16_t, 1>;
template class CImageImpl::COpDispatcherInt<std::uint16_t, 3>;
template class CImageImpl::COpDispatcherInt<std::uint16_t, 4>;
template class CImageImpl::COpDispatcherInt<std::int16_t, 1>;
template class CImageImpl::COpDispatcherInt<std::int16_t, 3>;
template class CImageImpl::COpDispatcherInt<std::int16_t, 4>;

}  // namespace Qev
