#include "kernel/datatypes/time_datatype.h"

#include <cstring>

#include "kernel/datatypes/number_texts.h"

namespace Qev {

namespace {
constexpr const char* kUnknownText = "UNKNOWN";
constexpr const char* kInfiniteText = "INFINITE";
}  // namespace

CTimeImpl::CTimeImpl(const OBJECT_CREATIONCTX* context) : CKernelScalarLeafImpl(context) {}

char* CTimeImpl::SerializeAsText()
{
    if (Value() == TIME_UNKNOWN)
        return datatypes::DuplicateText(kUnknownText);
    if (Value() == TIME_INFINITE)
        return datatypes::DuplicateText(kInfiniteText);
    return datatypes::DuplicateText(datatypes::FormatInt(Value()));
}

bool CTimeImpl::UnserializeFromText(const char* text)
{
    if (!text)
        return false;
    if (std::strcmp(text, kUnknownText) == 0) {
        Value() = TIME_UNKNOWN;
        return true;
    }
    if (std::strcmp(text, kInfiniteText) == 0) {
        Value() = TIME_INFINITE;
        return true;
    }
    return datatypes::ParseInt64(text, Value());
}

void CTimeImpl::ThresholdAboveInt(std::int32_t milliseconds, std::int32_t value)
{
    if (Value() > Ticks(milliseconds))
        Value() = Ticks(value);
}

void CTimeImpl::ThresholdBelowInt(std::int32_t milliseconds, std::int32_t value)
{
    if (Value() < Ticks(milliseconds))
        Value() = Ticks(value);
}

// The high test sees the value that the low test left.
void CTimeImpl::ThresholdOutsideInt(std::int32_t low, std::int32_t lowValue, std::int32_t high,
                                    std::int32_t highValue)
{
    ThresholdBelowInt(low, lowValue);
    ThresholdAboveInt(high, highValue);
}

}  // namespace Qev
