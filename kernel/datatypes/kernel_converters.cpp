#include "kernel/datatypes/kernel_converters.h"

#include <cmath>
#include <limits>

#include "kernel/datatypes/datatype_messages.h"
#include "kernel/datatypes/matrix_datatypes.h"
#include "kernel/datatypes/scalar_arithmetic.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/sdk_utilities.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace Qev::converters {

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;

void RequireNoInitInfo(const IDatatypeInitInfo* source, const IDatatypeInitInfo* destination, const char* text)
{
    if (source || destination)
        throw CLogicExceptionImpl("%s", text);
}

void RequireNoInitInfo(const IDatatypeInitInfo* source, const IDatatypeInitInfo* destination, int messageID)
{
    if (source || destination)
        throw CLogicExceptionImpl(LoadResourceString(messageID));
}

// Accepts any source init info; the destination takes none.
void RequireNoDestinationInitInfo(const IDatatypeInitInfo* destination, int messageID)
{
    RequireNoInitInfo(nullptr, destination, messageID);
}

// Seconds to ticks: whole seconds and the fraction are truncated apart, so the
// fraction keeps the sign of the value.
TIME SecondsToTicks(double seconds)
{
    const double whole = std::trunc(seconds);
    const auto wholeTicks = datatypes::TruncateChecked<TIME>(whole * static_cast<double>(kTicksPerSecond));
    const auto fractionTicks = static_cast<TIME>(std::trunc((seconds - whole) * static_cast<double>(kTicksPerSecond)));
    // The whole seconds may fit while the fraction takes the sum past the range.
    TIME ticks = 0;
    if (__builtin_add_overflow(wholeTicks, fractionTicks, &ticks))
        throw CLogicExceptionImpl("%s", datatypes::kNotRepresentableText);
    return ticks;
}

template <class To, class From, class F>
void ConvertMatrix(IDatatype* source, IDatatype* destination, F&& element)
{
    auto& from = *CheckCastResult(dynamic_cast<From*>(source));
    auto& to = *CheckCastResult(dynamic_cast<To*>(destination));
    if (from.GetRows() != to.GetRows() || from.GetCols() != to.GetCols())
        throw CLogicExceptionImpl(LoadResourceString(datatype_messages::kInvalidMatrixSize));
    const auto* in = from.GetData();
    auto* out = to.GetData();
    const std::size_t count = static_cast<std::size_t>(from.GetRows()) * static_cast<std::size_t>(from.GetCols());
    for (std::size_t i = 0; i < count; ++i)
        element(in[i]);  // every element converts before the destination changes
    for (std::size_t i = 0; i < count; ++i)
        out[i] = element(in[i]);
}

template <class To, class From>
void CopyMatrixShape(IDatatypeInitInfo* source, IDatatypeInitInfo* destination)
{
    const From& from = *CheckCastResult(dynamic_cast<From*>(source));
    To& to = *CheckCastResult(dynamic_cast<To*>(destination));
    to.rows = from.rows;
    to.columns = from.columns;
}

void CopySomeTimes(IDatatype* destination, const IDatatype* source)
{
    destination->SetCreationTime(source->GetCreationTime());
    destination->SetMediaTime(source->GetMediaTime());
    destination->SetDuration(source->GetDuration());
}

}  // namespace

// ---- The value rules ----------------------------------------------------------------

// Scalar rules: S and D are the interfaces, f the value mapping.
template <class S, class D, TimeCopy Times, auto Message>
struct ScalarRule {
    static constexpr TimeCopy kTimeCopy = Times;
    static void Init(IDatatypeInitInfo* source, IDatatypeInitInfo* destination)
    {
        RequireNoInitInfo(source, destination, Message);
    }
};

struct AnyToTrigger {
    static constexpr TimeCopy kTimeCopy = TimeCopy::kSomeFirst;
    static void Convert(IDatatype*, IDatatype* destination) { CheckCastResult(dynamic_cast<ITrigger*>(destination)); }
    static void Init(IDatatypeInitInfo*, IDatatypeInitInfo* destination)
    {
        RequireNoDestinationInitInfo(destination, datatype_messages::kAnyToTriggerNoInitInfo);
    }
};

template <class S, class D, class F>
void ConvertScalar(IDatatype* source, IDatatype* destination, F&& f)
{
    S& from = *CheckCastResult(dynamic_cast<S*>(source));
    D& to = *CheckCastResult(dynamic_cast<D*>(destination));
    to.SetValue(f(from.GetValue()));
}

struct IntToDouble : ScalarRule<IInt, IDouble, TimeCopy::kSomeFirst, datatype_messages::kIntToDoubleNoInitInfo> {
    static void Convert(IDatatype* s, IDatatype* d)
    {
        ConvertScalar<IInt, IDouble>(s, d, [](std::int32_t x) { return static_cast<double>(x); });
    }
};

struct DoubleToInt : ScalarRule<IDouble, IInt, TimeCopy::kSomeFirst, datatype_messages::kDoubleToIntNoInitInfo> {
    static void Convert(IDatatype* s, IDatatype* d)
    {
        ConvertScalar<IDouble, IInt>(s, d, [](double x) { return datatypes::TruncateChecked<std::int32_t>(x); });
    }
};

inline constexpr const char kPhysicalDoubleToDoubleText[] =
    "PhysicalDoubleToDouble converter: initInfo pointer should be NULL.\n";
inline constexpr const char kDoubleToTimeText[] = "DoubleToTime converter: initInfo pointer should be NULL.\n";
inline constexpr const char kTimeToDoubleText[] = "TimeToDouble converter: initInfo pointer should be NULL.\n";

struct PhysicalDoubleToDouble
    : ScalarRule<IPhysicalDouble, IDouble, TimeCopy::kSomeFirst, kPhysicalDoubleToDoubleText> {
    static void Convert(IDatatype* s, IDatatype* d)
    {
        ConvertScalar<IPhysicalDouble, IDouble>(
            s, d, [](double x) { return static_cast<double>(datatypes::TruncateChecked<std::int32_t>(x)); });
    }
};

struct IntToByte : ScalarRule<IInt, IByte, TimeCopy::kSomeFirst, datatype_messages::kIntToByteNoInitInfo> {
    static void Convert(IDatatype* s, IDatatype* d)
    {
        ConvertScalar<IInt, IByte>(s, d, [](std::int32_t x) { return datatypes::FromInt<std::uint8_t>(x); });
    }
};

struct ByteToInt : ScalarRule<IByte, IInt, TimeCopy::kAllFirst, datatype_messages::kByteToIntNoInitInfo> {
    static void Convert(IDatatype* s, IDatatype* d)
    {
        ConvertScalar<IByte, IInt>(s, d, [](std::uint8_t x) { return static_cast<std::int32_t>(x); });
    }
};

struct IntToBool : ScalarRule<IInt, IBool, TimeCopy::kAllAfter, datatype_messages::kIntToBoolNoInitInfo> {
    static void Convert(IDatatype* s, IDatatype* d)
    {
        ConvertScalar<IInt, IBool>(s, d, [](std::int32_t x) { return x != 0; });
    }
};

struct BoolToInt : ScalarRule<IBool, IInt, TimeCopy::kAllAfter, datatype_messages::kBoolToIntNoInitInfo> {
    static void Convert(IDatatype* s, IDatatype* d)
    {
        ConvertScalar<IBool, IInt>(s, d, [](bool x) { return x ? 1 : 0; });
    }
};

struct DoubleToTime : ScalarRule<IDouble, ITime, TimeCopy::kAllFirst, kDoubleToTimeText> {
    static void Convert(IDatatype* s, IDatatype* d) { ConvertScalar<IDouble, ITime>(s, d, SecondsToTicks); }
};

struct TimeToDouble : ScalarRule<ITime, IDouble, TimeCopy::kAllFirst, kTimeToDoubleText> {
    static void Convert(IDatatype* s, IDatatype* d)
    {
        ConvertScalar<ITime, IDouble>(
            s, d, [](TIME ticks) { return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond); });
    }
};

struct IntMatrixToDoubleMatrix {
    static constexpr TimeCopy kTimeCopy = TimeCopy::kAllFirst;
    static void Convert(IDatatype* s, IDatatype* d)
    {
        ConvertMatrix<CDoubleMatrixImpl, CIntMatrixImpl>(s, d, [](int x) { return static_cast<double>(x); });
    }
    static void Init(IDatatypeInitInfo* s, IDatatypeInitInfo* d)
    {
        CopyMatrixShape<IDoubleMatrixInitInfo, IIntMatrixInitInfo>(s, d);
    }
};

struct DoubleMatrixToIntMatrix {
    static constexpr TimeCopy kTimeCopy = TimeCopy::kAllFirst;
    static void Convert(IDatatype* s, IDatatype* d)
    {
        ConvertMatrix<CIntMatrixImpl, CDoubleMatrixImpl>(
            s, d, [](double x) { return datatypes::TruncateChecked<std::int32_t>(x); });
    }
    static void Init(IDatatypeInitInfo* s, IDatatypeInitInfo* d)
    {
        CopyMatrixShape<IIntMatrixInitInfo, IDoubleMatrixInitInfo>(s, d);
    }
};

struct AnyToString {
    static constexpr TimeCopy kTimeCopy = TimeCopy::kAllAfter;
    static void Convert(IDatatype* source, IDatatype* destination)
    {
        IString& to = *CheckCastResult(dynamic_cast<IString*>(destination));
        // A source without a text form (a date out of the calendar) may raise a
        // standard exception: it leaves as the object model's.
        to.SetValue(RethrowStdExceptions([&] { return SerializeToString(source, false); }).c_str());
    }
    static void Init(IDatatypeInitInfo*, IDatatypeInitInfo* destination)
    {
        RequireNoDestinationInitInfo(destination, datatype_messages::kStringNoInitInfo);
    }
};

template <class T>
void CKernelConverterImpl<T>::Convert(IDatatype* source, IDatatype* destination)
{
    if (!source || !destination) {
        // A null source is refused as the text helper refuses it.
        if (T::kTimeCopy == TimeCopy::kAllAfter && !source)
            SerializeToString(nullptr, false);
        throw CCastExceptionImpl();
    }
    if constexpr (T::kTimeCopy == TimeCopy::kSomeFirst)
        CopySomeTimes(destination, source);
    if constexpr (T::kTimeCopy == TimeCopy::kAllFirst)
        CopyTimeAttributes(destination, source);
    T::Convert(source, destination);
    if constexpr (T::kTimeCopy == TimeCopy::kAllAfter)
        CopyTimeAttributes(destination, source);
}

template class CKernelConverterImpl<AnyToTrigger>;
template class CKernelConverterImpl<IntToDouble>;
template class CKernelConverterImpl<DoubleToInt>;
template class CKernelConverterImpl<PhysicalDoubleToDouble>;
template class CKernelConverterImpl<IntToByte>;
template class CKernelConverterImpl<ByteToInt>;
template class CKernelConverterImpl<IntToBool>;
template class CKernelConverterImpl<BoolToInt>;
template class CKernelConverterImpl<DoubleToTime>;
template class CKernelConverterImpl<TimeToDouble>;
template class CKernelConverterImpl<IntMatrixToDoubleMatrix>;
template class CKernelConverterImpl<DoubleMatrixToIntMatrix>;
template class CKernelConverterImpl<AnyToString>;

}  // namespace Qev::converters
