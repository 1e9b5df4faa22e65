#pragma once
// The kernel catalog's string and string-pair datatypes. Texts returned are lent:
// valid until the value changes or the object is destroyed.
#include "qev/IDatatype.h"
#include "qev/IOperators.h"

namespace Qev {

class QEV_EXPORT IString : public IDatatype, public IComparisonOp {
public:
    virtual const char* GetValue() const = 0;
    // Null sets the empty string.
    virtual void SetValue(const char* value) = 0;

protected:
    ~IString() = default;
};

class QEV_EXPORT IStringPair : public IDatatype {
public:
    // Null stands for the empty string.
    virtual void SetValue(const char* first, const char* second) = 0;
    virtual const char* GetFirst() const = 0;
    virtual const char* GetSecond() const = 0;

protected:
    ~IStringPair() = default;
};

}  // namespace Qev
