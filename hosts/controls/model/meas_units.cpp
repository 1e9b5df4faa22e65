#include "hosts/controls/model/meas_units.h"

#include <type_traits>

#include "common/base/exceptions.h"

namespace {

// The conversion in the arithmetic of the unit's type: W is T, or int for
// types narrower than int (whose products d and e are first cut to T). Signed
// products wrap as two's complement, never as undefined behaviour.
template <class T>
T ConvertCount(T count, const CTQMeasUnit<T>& from, const CTQMeasUnit<T>& to)
{
    if (from == to)
        return count;
    using W = std::conditional_t<(sizeof(T) < sizeof(int)), int, T>;
    using U = std::make_unsigned_t<W>;
    const auto multiply = [](W a, W b) { return static_cast<W>(static_cast<U>(a) * static_cast<U>(b)); };
    const W d = static_cast<T>(multiply(from.GetDenominator(), to.GetNumerator()));
    const W e = static_cast<T>(multiply(from.GetNumerator(), to.GetDenominator()));
    if (from.GetDenominator() == 0 || to.GetNumerator() == 0 || d == 0)
        throw CTQDivisionByZeroException();
    const W c = count;
    W quotient = 0;
    W remainder = 0;
    if (std::is_signed_v<W> && d == static_cast<W>(-1)) {
        quotient = static_cast<W>(U{0} - static_cast<U>(c));  // -c, wrapping at the lowest value
    } else {
        quotient = c / d;
        remainder = c % d;
    }
    return static_cast<T>(static_cast<U>(multiply(quotient, e)) + static_cast<U>(multiply(remainder, e) / d));
}

}  // namespace

template <class T>
CTQMeasUnit<T>::~CTQMeasUnit() = default;

template <class T>
T CTQMeasUnit<T>::ConvertTo(T count, const CTQMeasUnit& other) const
{
    return ConvertCount(count, *this, other);
}

template <class T>
T CTQMeasUnit<T>::ConvertFrom(T count, const CTQMeasUnit& other) const
{
    return ConvertCount(count, other, *this);
}

template <class T>
T CTQMeasUnit<T>::ToBase(T count) const
{
    return ConvertCount(count, *this, Identity);
}

template <class T>
T CTQMeasUnit<T>::FromBase(T count) const
{
    return ConvertCount(count, Identity, *this);
}

template <class T>
const CTQMeasUnit<T> CTQMeasUnit<T>::Identity(1, 1);

template class CTQMeasUnit<char>;
template class CTQMeasUnit<unsigned char>;
template class CTQMeasUnit<short>;
template class CTQMeasUnit<unsigned short>;
template class CTQMeasUnit<int>;
template class CTQMeasUnit<unsigned int>;
template class CTQMeasUnit<long>;
template class CTQMeasUnit<unsigned long>;
template class CTQMeasUnit<long long>;
template class CTQMeasUnit<unsigned long long>;

CTQTimeMeasUnit::~CTQTimeMeasUnit() = default;

const CTQTimeMeasUnit CTQTimeMeasUnit::Second(1, 1);
const CTQTimeMeasUnit CTQTimeMeasUnit::Minute(60, 1);
const CTQTimeMeasUnit CTQTimeMeasUnit::Hour(3600, 1);
const CTQTimeMeasUnit CTQTimeMeasUnit::Millisecond(1, 1000);
const CTQTimeMeasUnit CTQTimeMeasUnit::Microsecond(1, 1000000);
const CTQTimeMeasUnit CTQTimeMeasUnit::Tick(1, 10000000);
const CTQTimeMeasUnit CTQTimeMeasUnit::PerformanceCounter(1, 1000000000);
