#pragma once
// Interval domains: the values of an integer or a double parameter between two
// optional bounds. Bound kinds: 0 none, 1 inclusive, 2 exclusive.
#include <cstdint>

#include "qev/IDatatype.h"

namespace Qev {

enum DomainBoundKind : std::int32_t {
    DOMAIN_BOUND_NONE = 0,
    DOMAIN_BOUND_INCLUSIVE = 1,
    DOMAIN_BOUND_EXCLUSIVE = 2,
};

template <class T>
class QEV_EXPORT IIntervalDomain : public IDatatypeDomain {
public:
    virtual void SetBounds(T minimum, std::int32_t minimumKind, T maximum, std::int32_t maximumKind) = 0;
    virtual void GetBounds(T* minimum, std::int32_t* minimumKind, T* maximum, std::int32_t* maximumKind) const = 0;
    virtual void SetMin(T value, bool inclusive) = 0;
    virtual void ClearMin() = 0;
    virtual void SetMax(T value, bool inclusive) = 0;
    virtual void ClearMax() = 0;
    virtual std::int32_t GetMinKind() const = 0;
    virtual std::int32_t GetMaxKind() const = 0;
    virtual bool HasMin() const = 0;
    virtual bool HasMax() const = 0;
    virtual bool IsMinInclusive() const = 0;
    virtual bool IsMaxInclusive() const = 0;
    virtual bool IsMinExclusive() const = 0;
    virtual bool IsMaxExclusive() const = 0;

protected:
    ~IIntervalDomain() = default;
};

class QEV_EXPORT IIntDomain : public IIntervalDomain<std::int32_t> {
protected:
    ~IIntDomain() = default;
};

class QEV_EXPORT IDoubleDomain : public IIntervalDomain<double> {
protected:
    ~IDoubleDomain() = default;
};

}  // namespace Qev
