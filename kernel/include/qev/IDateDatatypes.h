#pragma once
// The kernel catalog's date and date-time datatypes (proleptic Gregorian
// calendar; valid years 1400 to 10000).
#include <cstdint>

#include "qev/IDatatype.h"
#include "qev/IOperators.h"

namespace Qev {

struct DATE_VALUE {
    std::int32_t year;
    std::int32_t month;
    std::int32_t day;
};

struct DATETIME_VALUE {
    std::int32_t year;
    std::int32_t month;
    std::int32_t day;
    std::int32_t reserved;  // unused; carried in the binary form as held
    TIME timeOfDay;         // 100-nanosecond ticks since midnight
};

class QEV_EXPORT IDate : public IDatatype, public IComparisonOp {
public:
    virtual void SetValue(const DATE_VALUE* value) = 0;
    // The object's own value, valid until it changes.
    virtual const DATE_VALUE* GetValue() const = 0;

protected:
    ~IDate() = default;
};

class QEV_EXPORT IDateTime : public IDatatype, public IComparisonOp {
public:
    virtual void SetValue(const DATETIME_VALUE* value) = 0;
    virtual const DATETIME_VALUE* GetValue() const = 0;

protected:
    ~IDateTime() = default;
};

}  // namespace Qev
