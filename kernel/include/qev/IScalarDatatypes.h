#pragma once
// The kernel catalog's scalar datatypes: trigger, bool, byte, int, double,
// physical double and time. Each adds its value accessors after the IDatatype
// operations; the order of bases and operations is fixed, since catalog modules
// call them by position.
#include <cstdint>

#include "qev/IDatatype.h"
#include "qev/IOperators.h"

namespace Qev {

// Says that something happened, at the times it carries; no value.
class QEV_EXPORT ITrigger : public IDatatype {
protected:
    ~ITrigger() = default;
};

class QEV_EXPORT IBool : public IDatatype, public ILogicOp, public IMonadicLogicOp {
public:
    virtual bool GetValue() const = 0;
    virtual void SetValue(bool value) = 0;

protected:
    ~IBool() = default;
};

// The bases of the integral scalars byte, int and time, in their fixed order.
class QEV_EXPORT IIntegralScalarOps : public IDatatype,
                                      public IArithOp,
                                      public ILogicOp,
                                      public IComparisonOp,
                                      public IScalarArithOpInt,
                                      public IScalarArithOpDouble,
                                      public IScalarThresholdOpInt,
                                      public IScalarThresholdOpDouble,
                                      public IMonadicArithOp,
                                      public IScalarComparisonOpDouble,
                                      public IScalarComparisonOpInt {
protected:
    ~IIntegralScalarOps() = default;
};

class QEV_EXPORT IByte : public IIntegralScalarOps, public IMonadicLogicOp {
public:
    virtual std::uint8_t GetValue() const = 0;
    virtual void SetValue(std::uint8_t value) = 0;

protected:
    ~IByte() = default;
};

class QEV_EXPORT IInt : public IIntegralScalarOps, public IMonadicLogicOp {
public:
    virtual std::int32_t GetValue() const = 0;
    virtual void SetValue(std::int32_t value) = 0;

protected:
    ~IInt() = default;
};

// The bases of the floating-point scalars, in their fixed order (no logic).
class QEV_EXPORT IFloatingScalarOps : public IDatatype,
                                      public IArithOp,
                                      public IComparisonOp,
                                      public IScalarArithOpInt,
                                      public IScalarArithOpDouble,
                                      public IScalarThresholdOpInt,
                                      public IScalarThresholdOpDouble,
                                      public IMonadicArithOp,
                                      public IScalarComparisonOpDouble,
                                      public IScalarComparisonOpInt {
protected:
    ~IFloatingScalarOps() = default;
};

class QEV_EXPORT IDouble : public IFloatingScalarOps {
public:
    virtual double GetValue() const = 0;
    virtual void SetValue(double value) = 0;

protected:
    ~IDouble() = default;
};

// A double with a precision: the number of significant decimal digits to which
// the value is meaningful.
class QEV_EXPORT IPhysicalDouble : public IFloatingScalarOps {
public:
    virtual std::int32_t GetScale() const = 0;
    virtual void SetScale(std::int32_t scale) = 0;
    virtual double GetValue() const = 0;
    virtual void SetValue(double value) = 0;

protected:
    ~IPhysicalDouble() = default;
};

// A TIME value in 100-nanosecond ticks.
class QEV_EXPORT ITime : public IIntegralScalarOps {
public:
    virtual TIME GetValue() const = 0;
    virtual void SetValue(TIME value) = 0;

protected:
    ~ITime() = default;
};

}  // namespace Qev
