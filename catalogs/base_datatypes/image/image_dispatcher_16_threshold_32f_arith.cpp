// The 16-bit and float dispatchers: what differs from the other integer
// families (the 16s outside threshold) and the float arithmetic.
//
// Float images take their constants as they are; the scalar and monadic
// operations cover the whole image, the operations with a second image this
// image's ROI (narrowed to the other's) with the other read at the same
// place. Four channels leave alpha as it was, except Abs, Max and Min.
#include "catalogs/base_datatypes/image/image_dispatcher_family_shared.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "catalogs/base_datatypes/base_messages.h"
#include "common/primitives/arith.h"
#include "common/primitives/threshold.h"

namespace Qev {

// Signed one- and three-channel images: one pass, samples below `low` (not
// up to it) become lowValue, above `high` highValue; the one-channel image
// clamps the four arguments to 0..32767, the three-channel one takes their
// low 16 bits. The others: ThresholdBelowInt, then ThresholdAboveInt.
template <class T, int Channels>
void CImageImpl::COpDispatcher16<T, Channels>::ThresholdOutsideInt(std::int32_t low, std::int32_t lowValue,
                                                                   std::int32_t high, std::int32_t highValue)
{
    if constexpr (std::is_signed_v<T> && Channels != 4) {
        const auto argument = [](std::int32_t v) {
            return Channels == 1 ? static_cast<T>(std::clamp<std::int32_t>(v, 0, 32767))
                                 : static_cast<T>(static_cast<std::uint16_t>(v));
        };
        const T lo[3] = {argument(low), argument(low), argument(low)};
        const T vlo[3] = {argument(lowValue), argument(lowValue), argument(lowValue)};
        const T hi[3] = {argument(high), argument(high), argument(high)};
        const T vhi[3] = {argument(highValue), argument(highValue), argument(highValue)};
        CheckIppStatus(prim::threshold_lt_val_gt_val<T, dispatch::kColourChannels<Channels>>(
            lo, vlo, hi, vhi, this->template RoiView<T>(), this->RoiSize()));
    } else {
        COpDispatcherInt<T, Channels>::ThresholdOutsideInt(low, lowValue, high, highValue);
    }
}

// ---- Float scalar operations ------------------------------------------------------

namespace {

using F32 = float;

// The smallest normal float: "below t" holds for samples less than t plus it.
constexpr F32 kBelowMargin = std::numeric_limits<F32>::min();

std::array<F32, 3> Three(double value)
{
    const F32 v = static_cast<F32>(value);
    return {v, v, v};
}

}  // namespace

template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::SetDouble(double value)
{
    this->template SetColourChannels<F32, Channels>(static_cast<F32>(value), true);
}

template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::SetInt(std::int32_t value)
{
    SetDouble(static_cast<double>(value));
}

template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::AddDouble(double value)
{
    if (value == 0.0 || value != value)
        return;
    if (value < 0.0)
        return SubtractDouble(-value);
    CheckIppStatus(prim::add_c<F32, kColour>(Three(value).data(), this->WholeView(), this->WholeSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::SubtractDouble(double value)
{
    if (value == 0.0 || value != value)
        return;
    if (value < 0.0)
        return AddDouble(-value);
    CheckIppStatus(prim::sub_c<F32, kColour>(Three(value).data(), this->WholeView(), this->WholeSize()));
}

// A negative factor x gives |x| × (1 - v).
template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::MultiplyDouble(double value)
{
    if (value == 1.0)
        return;
    CheckIppStatus(prim::mul_c<F32, kColour>(Three(value).data(), this->WholeView(), this->WholeSize()));
    if (value < 0.0)
        AddDouble(-value);
}

template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::DivideDouble(double value)
{
    if (value == 1.0)
        return;
    if (value == 0.0)
        throw base::BaseError(base::MSG_DIVISION_BY_ZERO);
    MultiplyDouble(1.0 / value);
}

template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::MaxDouble(double value)
{
    const double limit = value == value ? std::clamp(value, 0.0, 1.0) : 0.0;
    CheckIppStatus(prim::threshold_lt<F32, kColour>(Three(limit).data(), this->WholeView(), this->WholeSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::MinDouble(double value)
{
    const double limit = value == value ? std::clamp(value, 0.0, 1.0) : 1.0;
    CheckIppStatus(prim::threshold_gt<F32, kColour>(Three(limit).data(), this->WholeView(), this->WholeSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::ThresholdAboveDouble(double threshold, double value)
{
    CheckIppStatus(prim::threshold_gt_val<F32, kColour>(Three(threshold).data(), Three(value).data(),
                                                        this->WholeView(), this->WholeSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::ThresholdBelowDouble(double threshold, double value)
{
    CheckIppStatus(prim::threshold_lt_val<F32, kColour>(Three(static_cast<F32>(threshold) + kBelowMargin).data(),
                                                        Three(value).data(), this->WholeView(), this->WholeSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::ThresholdOutsideDouble(double low, double lowValue, double high,
                                                                    double highValue)
{
    CheckIppStatus(prim::threshold_lt_val_gt_val<F32, kColour>(
        Three(static_cast<F32>(low) + kBelowMargin).data(), Three(lowValue).data(), Three(high).data(),
        Three(highValue).data(), this->WholeView(), this->WholeSize()));
}

// ---- Float with a second image, monadic ---------------------------------------------

template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::Add(CImageImpl& source)
{
    CheckIppStatus(prim::add<F32, kColour>(this->SourceAtRoi(source), this->template RoiView<F32>(), this->RoiSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::Subtract(CImageImpl& source)
{
    CheckIppStatus(prim::sub<F32, kColour>(this->SourceAtRoi(source), this->template RoiView<F32>(), this->RoiSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::SubtractAbsolute(CImageImpl& source)
{
    Subtract(source);
    CheckIppStatus(prim::abs<F32, kColour>(this->template RoiView<F32>(), this->RoiSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::Multiply(CImageImpl& source)
{
    CheckIppStatus(prim::mul<F32, kColour>(this->SourceAtRoi(source), this->template RoiView<F32>(), this->RoiSize()));
}

// A zero divisor writes the IEEE quotient and reports the failure.
template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::Divide(CImageImpl& source)
{
    CheckIppStatus(prim::div<F32, kColour>(this->SourceAtRoi(source), this->template RoiView<F32>(), this->RoiSize()));
}

// A negative sample has no root: it becomes NaN and the failure is reported.
template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::Sqrt()
{
    CheckIppStatus(prim::sqrt<F32, kColour>(this->WholeView(), this->WholeSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::Square()
{
    CheckIppStatus(prim::sqr<F32, kColour>(this->WholeView(), this->WholeSize()));
}

template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::Abs()
{
    CheckIppStatus(prim::abs<F32, kAll>(this->WholeView(), this->WholeSize()));
}

// One channel only, on the ROI.
template <int Channels>
void CImageImpl::COpDispatcher32f<Channels>::Exp()
{
    if constexpr (Channels != 1)
        throw base::BaseError(base::MSG_NOT_IMPLEMENTED);
    else
        CheckIppStatus(prim::exp<F32, prim::C1>(this->template RoiView<F32>(), this->RoiSize()));
}

template class CImageImpl::COpDispatcher16<std::uint16_t, 1>;
template class CImageImpl::COpDispatcher16<std::uint16_t, 3>;
template class CImageImpl::COpDispatcher16<std::uint16_t, 4>;
template class CImageImpl::COpDispatcher16<std::int16_t, 1>;
template class CImageImpl::COpDispatcher16<std::int16_t, 3>;
template class CImageImpl::COpDispatcher16<std::int16_t, 4>;
template class CImageImpl::COpDispatcher32f<1>;
template class CImageImpl::COpDispatcher32f<3>;
template class CImageImpl::COpDispatcher32f<4>;

}  // namespace Qev
