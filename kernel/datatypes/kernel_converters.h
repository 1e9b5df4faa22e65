#pragma once
// The thirteen datatype converters of the kernel catalog. Each converter casts the
// source and the destination to the interfaces it serves ("Invalid type cast.\n"
// otherwise), converts the value, and carries time attributes in one of three
// ways (see TimeCopy).
#include "kernel/objects/converter_impl.h"
#include "qev/IDatatype.h"

namespace Qev {

namespace converters {

enum class TimeCopy {
    // Creation time, media time and duration, before the casts.
    kSomeFirst,
    // All five times and the reliability, before the casts.
    kAllFirst,
    // All five times and the reliability, after the value.
    kAllAfter,
};

// One converter: T names the value rule (Source, Destination, kTimeCopy,
// Convert, Init).
template <class T>
class CKernelConverterImpl final : public CDatatypeConverterImpl {
public:
    explicit CKernelConverterImpl(const OBJECT_CREATIONCTX* context) : CDatatypeConverterImpl(context) {}

    void Convert(IDatatype* source, IDatatype* destination) override;
    void Init(IDatatypeInitInfo* source, IDatatypeInitInfo* destination) override { T::Init(source, destination); }
};

struct AnyToTrigger;
struct IntToDouble;
struct DoubleToInt;
struct PhysicalDoubleToDouble;
struct IntToByte;
struct ByteToInt;
struct IntToBool;
struct BoolToInt;
struct DoubleToTime;
struct TimeToDouble;
struct IntMatrixToDoubleMatrix;
struct DoubleMatrixToIntMatrix;
struct AnyToString;

}  // namespace converters

using CAnyToTriggerConverterImpl = converters::CKernelConverterImpl<converters::AnyToTrigger>;
using CIntToDoubleConverterImpl = converters::CKernelConverterImpl<converters::IntToDouble>;
using CDoubleToIntConverterImpl = converters::CKernelConverterImpl<converters::DoubleToInt>;
using CPhysicalDoubleToDoubleConverterImpl = converters::CKernelConverterImpl<converters::PhysicalDoubleToDouble>;
using CIntToByteConverterImpl = converters::CKernelConverterImpl<converters::IntToByte>;
using CByteToIntConverterImpl = converters::CKernelConverterImpl<converters::ByteToInt>;
using CIntToBoolConverterImpl = converters::CKernelConverterImpl<converters::IntToBool>;
using CBoolToIntConverterImpl = converters::CKernelConverterImpl<converters::BoolToInt>;
using CDoubleToTimeConverterImpl = converters::CKernelConverterImpl<converters::DoubleToTime>;
using CTimeToDoubleConverterImpl = converters::CKernelConverterImpl<converters::TimeToDouble>;
using CIntMatrixToDoubleMatrixConverterImpl = converters::CKernelConverterImpl<converters::IntMatrixToDoubleMatrix>;
using CDoubleMatrixToIntMatrixConverterImpl = converters::CKernelConverterImpl<converters::DoubleMatrixToIntMatrix>;
using CAnyToStringConverterImpl = converters::CKernelConverterImpl<converters::AnyToString>;

// ---- Explicit instantiations live in kernel_converters.cpp ----
extern template class converters::CKernelConverterImpl<converters::AnyToTrigger>;
extern template class converters::CKernelConverterImpl<converters::IntToDouble>;
extern template class converters::CKernelConverterImpl<converters::DoubleToInt>;
extern template class converters::CKernelConverterImpl<converters::PhysicalDoubleToDouble>;
extern template class converters::CKernelConverterImpl<converters::IntToByte>;
extern template class converters::CKernelConverterImpl<converters::ByteToInt>;
extern template class converters::CKernelConverterImpl<converters::IntToBool>;
extern template class converters::CKernelConverterImpl<converters::BoolToInt>;
extern template class converters::CKernelConverterImpl<converters::DoubleToTime>;
extern template class converters::CKernelConverterImpl<converters::TimeToDouble>;
extern template class converters::CKernelConverterImpl<converters::IntMatrixToDoubleMatrix>;
extern template class converters::CKernelConverterImpl<converters::DoubleMatrixToIntMatrix>;
extern template class converters::CKernelConverterImpl<converters::AnyToString>;

}  // namespace Qev
