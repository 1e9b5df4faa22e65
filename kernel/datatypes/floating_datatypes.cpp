#include "kernel/datatypes/floating_datatypes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "common/text/escaped_list.h"
#include "kernel/datatypes/number_texts.h"

namespace Qev {

namespace {

constexpr char kSeparator = ';';
constexpr char kEscape = '\\';
// No double has more decimals than this in fixed notation.
constexpr std::int32_t kMaxDecimals = 1100;

double DivisionByZeroChecked(double divisor)
{
    if (divisor == 0)
        throw CLogicExceptionImpl(LoadResourceString(datatype_messages::kDivisionByZero));
    return divisor;
}

// Decimals that keep `precision` significant digits of `value`, written as
// `rounded` (the value rounded to those digits). Values of 1 or more count the
// digits of their integer part; values nearer to zero count the leading zeros
// after the point of the rounded value, so that no significant digit is lost
// and none is made up (a value that rounds to zero has no leading zeros).
std::int32_t SignificantDecimals(double value, double rounded, std::int32_t precision)
{
    // In 64 bits: a precision read from a block may be any 32-bit number.
    std::int64_t decimals = std::int64_t{precision} - 1;
    if (std::isfinite(value) && value >= 1)
        decimals -= static_cast<std::int64_t>(std::floor(std::log10(value)));
    else if (std::isfinite(rounded) && rounded != 0 && std::fabs(rounded) < 1)
        decimals -= static_cast<std::int64_t>(std::floor(std::log10(std::fabs(rounded))));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(decimals, 0, kMaxDecimals));
}

// Below this the unit of the rounding may be a subnormal number, far from its
// power of ten, and so may the product: such values round through the decimal.
constexpr double kSmallestRoundedByArithmetic = 1e-290;

// x rounded to n (1 to 16) significant digits through its correctly rounded
// decimal and the double nearest to that, which is stable from the first
// rounding on (exact halves go to the even digit here).
double RoundThroughDecimal(double x, std::int32_t n)
{
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, x, std::chars_format::scientific, n - 1);
    double result = 0;
    if (std::from_chars(digits, written.ptr, result).ec == std::errc::result_out_of_range)
        return std::fabs(x) > 1 ? std::copysign(std::numeric_limits<double>::infinity(), x) : 0.0;
    return result == 0 ? 0.0 : result;
}

}  // namespace

// Seventeen significant digits name every double, so rounding to them or more
// keeps the value. At sixteen the digits' unit can be finer than the double's
// spacing, where the quotient below is an integer that is no longer exact and
// adding a half would move it to the even neighbour at each turn.
double RoundToSignificantDigits(double x, std::int32_t n)
{
    if (x == 0)
        return 0.0;
    if (!std::isfinite(x) || n >= 17)
        return x;
    if (n >= 1 && (n == 16 || std::fabs(x) < kSmallestRoundedByArithmetic))
        return RoundThroughDecimal(x, n);
    // Below sixteen digits the quotient stays under 2^52, where adding a half is exact.
    const double m = std::pow(10.0, std::floor(std::log10(std::fabs(x)) - n + 1));
    if (!std::isfinite(m))
        return 0.0;  // rounded to a unit far above the value
    const double q = x / m;
    if (m == 0 || !std::isfinite(q))
        return x;  // more digits than a double holds: nothing to round
    const double rounded = q < 0 ? std::ceil(q - 0.5) : std::floor(q + 0.5);
    const double result = rounded * m;
    return result == 0 ? 0.0 : result;
}

// ---- Double -------------------------------------------------------------------

CDoubleImpl::CDoubleImpl(const OBJECT_CREATIONCTX* context) : CKernelScalarLeafImpl(context) {}

char* CDoubleImpl::SerializeAsText() { return datatypes::DuplicateText(datatypes::FormatDouble(Value())); }

bool CDoubleImpl::UnserializeFromText(const char* text)
{
    if (!text || *text == '\0')
        return true;
    return datatypes::ParseDouble(text, Value());
}

// ---- Physical double ------------------------------------------------------------

CPhysicalDoubleImpl::CPhysicalDoubleImpl(const OBJECT_CREATIONCTX* context)
    : CKernelScalarComparisonOpDoubleDatatypeImpl(context)
{
}

void CPhysicalDoubleImpl::SetScale(std::int32_t scale)
{
    if (scale < 1)
        return;
    m_precision = scale;
    Value() = Rounded(Value());
}

SERIALIZATION_BUFFER* CPhysicalDoubleImpl::Serialize()
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(16);
    if (buffer) {
        datatypes::PayloadWriter writer(buffer);
        writer.Put(Value());
        writer.Put(m_precision);
        writer.Put(std::int32_t{0});
    }
    return buffer;
}

bool CPhysicalDoubleImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (datatypes::PayloadSize(buffer) != 16)
        return false;
    datatypes::PayloadReader reader(buffer);
    double value = 0;
    std::int32_t precision = 0;
    reader.Get(value);
    reader.Get(precision);
    Store(value, precision);
    return true;
}

char* CPhysicalDoubleImpl::SerializeAsText()
{
    try {
        const double rounded = Rounded(Value());
        const std::string parts[] = {
            datatypes::FormatFixed(rounded, SignificantDecimals(Value(), rounded, m_precision)),
            datatypes::FormatInt(m_precision),
        };
        return datatypes::DuplicateText(tqc::JoinEscaped(parts, 2, kSeparator, kEscape));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The value is stored before the precision is read, so a bad precision leaves the
// new value behind a false result.
bool CPhysicalDoubleImpl::UnserializeFromText(const char* text)
{
    try {
        const auto parts = tqc::SplitEscaped(text ? text : "", kSeparator, kEscape);
        if (parts.empty())
            return true;
        double value = 0;
        if (parts.size() < 2 || !datatypes::ParseDouble(parts[0], value))
            return false;
        Value() = value;
        return datatypes::ParseInt32(parts[1], m_precision);
    } catch (const std::exception&) {
        return false;
    }
}

void CPhysicalDoubleImpl::CopyFrom(ISerialize* other)
{
    const IPhysicalDouble& that = *CheckCastResult(dynamic_cast<IPhysicalDouble*>(other));
    Store(that.GetValue(), that.GetScale());
}

void CPhysicalDoubleImpl::Swap(IDatatype* other)
{
    CheckDatatypesCompatible(this, other);
    CPhysicalDoubleImpl& that = datatypes::CastToSameClass<CPhysicalDoubleImpl>(other);
    std::swap(Value(), that.Value());
    std::swap(m_precision, that.m_precision);
}

void CPhysicalDoubleImpl::Init(IDatatypeInitInfo* initInfo)
{
    datatypes::RefuseInitInfo(initInfo, datatype_messages::kDoubleNoInitInfo);
}

CPhysicalDoubleImpl::Operands CPhysicalDoubleImpl::AtLowerPrecision(const CPhysicalDoubleImpl& other) const
{
    const std::int32_t lower = std::min(m_precision, other.m_precision);
    Operands operands{Value(), other.Value(), lower};
    if (m_precision > lower)
        operands.mine = RoundToSignificantDigits(operands.mine, lower);
    if (other.m_precision > lower)
        operands.theirs = RoundToSignificantDigits(operands.theirs, lower);
    return operands;
}

void CPhysicalDoubleImpl::Store(double value, std::int32_t precision)
{
    Value() = value;
    m_precision = precision;
}

void CPhysicalDoubleImpl::Add(IDatatype* other)
{
    const Operands o = AtLowerPrecision(datatypes::CastToSameClass<CPhysicalDoubleImpl>(other));
    Store(o.mine + o.theirs, o.precision);
}

void CPhysicalDoubleImpl::Subtract(IDatatype* other)
{
    const Operands o = AtLowerPrecision(datatypes::CastToSameClass<CPhysicalDoubleImpl>(other));
    Store(o.mine - o.theirs, o.precision);
}

void CPhysicalDoubleImpl::SubtractAbsolute(IDatatype* other)
{
    const Operands o = AtLowerPrecision(datatypes::CastToSameClass<CPhysicalDoubleImpl>(other));
    Store(std::fabs(o.mine - o.theirs), o.precision);
}

void CPhysicalDoubleImpl::Multiply(IDatatype* other)
{
    const CPhysicalDoubleImpl& that = datatypes::CastToSameClass<CPhysicalDoubleImpl>(other);
    const std::int32_t lower = std::min(m_precision, that.m_precision);
    Store(RoundToSignificantDigits(Value() * that.Value(), lower), lower);
}

void CPhysicalDoubleImpl::Divide(IDatatype* other)
{
    const CPhysicalDoubleImpl& that = datatypes::CastToSameClass<CPhysicalDoubleImpl>(other);
    const double divisor = DivisionByZeroChecked(that.Value());
    const std::int32_t lower = std::min(m_precision, that.m_precision);
    Store(RoundToSignificantDigits(Value() / divisor, lower), lower);
}

// Compared at the lower precision; the value taken is the other's as stored.
bool CPhysicalDoubleImpl::Max(IDatatype* other)
{
    const CPhysicalDoubleImpl& that = datatypes::CastToSameClass<CPhysicalDoubleImpl>(other);
    const Operands o = AtLowerPrecision(that);
    if (!(o.theirs > o.mine))
        return false;
    Value() = that.Value();
    return true;
}

bool CPhysicalDoubleImpl::Min(IDatatype* other)
{
    const CPhysicalDoubleImpl& that = datatypes::CastToSameClass<CPhysicalDoubleImpl>(other);
    const Operands o = AtLowerPrecision(that);
    if (!(o.theirs < o.mine))
        return false;
    Value() = that.Value();
    return true;
}

bool CPhysicalDoubleImpl::Less(IDatatype* other)
{
    const Operands o = AtLowerPrecision(datatypes::CastToSameClass<CPhysicalDoubleImpl>(other));
    return o.mine < o.theirs;
}

void CPhysicalDoubleImpl::MultiplyDouble(double x) { Value() = Rounded(x * Value()); }

void CPhysicalDoubleImpl::DivideDouble(double x) { Value() = Rounded(Value() / DivisionByZeroChecked(x)); }

void CPhysicalDoubleImpl::DivideInverseDouble(double x) { Value() = Rounded(x / DivisionByZeroChecked(Value())); }

void CPhysicalDoubleImpl::Sqrt() { Value() = Rounded(std::sqrt(Value())); }
void CPhysicalDoubleImpl::Sqr() { Value() = Rounded(Value() * Value()); }
void CPhysicalDoubleImpl::Abs() { Value() = std::fabs(Value()); }
void CPhysicalDoubleImpl::Exp() { Value() = Rounded(std::exp(Value())); }

}  // namespace Qev
