#include "hosts/editor/core/real_interval.h"

#include <cmath>

#include "common/base/exceptions.h"

CTQRealInterval::CTQRealInterval(int lowerKind, double lowerValue, int upperKind, double upperValue)
    : m_lowerKind(lowerKind), m_lowerValue(lowerValue), m_upperKind(upperKind), m_upperValue(upperValue)
{
    // An absent end places no constraint, whatever its value.
    if (lowerKind == kNoBound || upperKind == kNoBound)
        return;
    // A present end that is not a number bounds nothing a value could meet.
    if (std::isnan(lowerValue) || std::isnan(upperValue) || lowerValue > upperValue)
        throw CTQLogicException();
    if (lowerValue == upperValue && (lowerKind == kOpen || upperKind == kOpen))
        throw CTQLogicException();
}
