#pragma once
// Units of measure as ratios of a base unit, with exact integer conversion of
// counts between them.
//
// A unit is numerator / denominator base units. A count c of unit F converts to
// unit G as (c / d) * e + ((c % d) * e) / d with d = F.denominator * G.numerator
// and e = F.numerator * G.denominator, all in the unit's own type with integer
// division toward zero: c * e / d whenever that product fits, and still exact
// for large counts while (d - 1) * e fits. Equal units give the count unchanged.
// Products beyond the type wrap (8- and 16-bit units truncate d and e to their
// type and compute the rest in int); a divisor of 0, from a zero member or a
// product that wraps to 0, throws CTQDivisionByZeroException.
#include <cstdint>

#include "common/base/export.h"

template <class T>
class QEV_EXPORT CTQMeasUnit {
 public:
    constexpr CTQMeasUnit(T numerator, T denominator) noexcept : m_numerator(numerator), m_denominator(denominator)
    {
    }
    virtual ~CTQMeasUnit();

    // A count of this unit in the other unit, and a count of the other unit in this one.
    virtual T ConvertTo(T count, const CTQMeasUnit& other) const;
    virtual T ConvertFrom(T count, const CTQMeasUnit& other) const;
    // A count of this unit in the identity unit 1/1, and the other way.
    virtual T ToBase(T count) const;
    virtual T FromBase(T count) const;

    // Both members equal: 1/1 and 2/2 are different units.
    bool operator==(const CTQMeasUnit& other) const noexcept
    {
        return m_numerator == other.m_numerator && m_denominator == other.m_denominator;
    }

    T GetNumerator() const noexcept { return m_numerator; }
    T GetDenominator() const noexcept { return m_denominator; }

    // The identity unit 1/1 of the type.
    static const CTQMeasUnit Identity;

 protected:
    T m_numerator;
    T m_denominator;
};

extern template class CTQMeasUnit<char>;
extern template class CTQMeasUnit<unsigned char>;
extern template class CTQMeasUnit<short>;
extern template class CTQMeasUnit<unsigned short>;
extern template class CTQMeasUnit<int>;
extern template class CTQMeasUnit<unsigned int>;
extern template class CTQMeasUnit<long>;
extern template class CTQMeasUnit<unsigned long>;
extern template class CTQMeasUnit<long long>;
extern template class CTQMeasUnit<unsigned long long>;

// Units of time in 64-bit counts; the base unit is the second.
class QEV_EXPORT CTQTimeMeasUnit : public CTQMeasUnit<long long> {
 public:
    using CTQMeasUnit<long long>::CTQMeasUnit;
    ~CTQTimeMeasUnit() override;

    static const CTQTimeMeasUnit Second;       // 1 / 1
    static const CTQTimeMeasUnit Minute;       // 60 / 1
    static const CTQTimeMeasUnit Hour;         // 3600 / 1
    static const CTQTimeMeasUnit Millisecond;  // 1 / 1000
    static const CTQTimeMeasUnit Microsecond;  // 1 / 1000000
    static const CTQTimeMeasUnit Tick;         // 100 ns: 1 / 10000000
    // The tick of the monotonic clock that times the program: one nanosecond.
    static const CTQTimeMeasUnit PerformanceCounter;
};
