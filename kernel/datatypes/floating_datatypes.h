#pragma once
// The kernel catalog's double and physical-double datatypes.
#include <cstdint>

#include "kernel/datatypes/scalar_leaf.h"
#include "kernel/datatypes/scalar_mixins.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

// x rounded to n significant decimal digits, half away from zero; 0 (never -0.0)
// for 0. With n = 0 the result is 0 or a signed power of ten; with 17 or more,
// x itself. At 16 digits and below 1e-290 it is the double nearest to the
// correctly rounded decimal, where an exact half goes to the even digit. A
// value rounded to one digit or more rounds to itself again.
double RoundToSignificantDigits(double x, std::int32_t n);

class CDoubleImpl final
    : public CKernelScalarLeafImpl<
          CKernelScalarOwnOpsImpl<CKernelNumericScalarChain<IDouble, double>, double, CDoubleImpl>, IDouble,
          CDoubleImpl, datatype_messages::kDoubleNoInitInfo> {
public:
    explicit CDoubleImpl(const OBJECT_CREATIONCTX* context);

    char* SerializeAsText() override;
    // The empty (or null) text succeeds and changes nothing.
    bool UnserializeFromText(const char* text) override;

    static double AbsoluteDifference(double v, double o) { return datatypes::AbsoluteValue(v - o); }
};

// A double with a precision p: its multiplicative and monadic results are rounded
// to p significant digits, results take the lower precision of the operands, and
// comparisons are made at that precision.
class CPhysicalDoubleImpl final : public CKernelNumericScalarChain<IPhysicalDouble, double> {
public:
    explicit CPhysicalDoubleImpl(const OBJECT_CREATIONCTX* context);

    std::int32_t GetScale() const override { return m_precision; }
    // A precision below 1 is ignored; otherwise the value is rounded to it.
    void SetScale(std::int32_t scale) override;
    double GetValue() const override { return Value(); }
    void SetValue(double value) override { Value() = value; }

    // 16 bytes: value, precision, 4 zero bytes; read only from exactly 16.
    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    // "value;precision", the value written with its significant digits only.
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;
    void CopyFrom(ISerialize* other) override;
    void Swap(IDatatype* other) override;
    void Init(IDatatypeInitInfo* initInfo) override;

    void Add(IDatatype* other) override;
    void Subtract(IDatatype* other) override;
    void SubtractAbsolute(IDatatype* other) override;
    void Multiply(IDatatype* other) override;
    void Divide(IDatatype* other) override;
    bool Max(IDatatype* other) override;
    bool Min(IDatatype* other) override;
    bool Less(IDatatype* other) override;

    void MultiplyDouble(double x) override;
    void DivideDouble(double x) override;
    void DivideInverseDouble(double x) override;

    void Sqrt() override;
    void Sqr() override;
    void Abs() override;
    void Exp() override;

private:
    // The two values compared at the lower precision: only the operand of higher
    // precision is rounded.
    struct Operands {
        double mine;
        double theirs;
        std::int32_t precision;
    };
    Operands AtLowerPrecision(const CPhysicalDoubleImpl& other) const;
    void Store(double value, std::int32_t precision);
    double Rounded(double value) const { return RoundToSignificantDigits(value, m_precision); }

    std::int32_t m_precision = 0;
};

}  // namespace Qev
