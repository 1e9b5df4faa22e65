#pragma once
// The kernel catalog's time datatype: one TIME value in 100-nanosecond ticks. Its
// integer thresholds and scalar comparisons take milliseconds, its floating-point
// scalar comparisons seconds; every other operation works on raw ticks.
#include "kernel/datatypes/scalar_leaf.h"
#include "kernel/datatypes/scalar_mixins.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CTimeImpl final
    : public CKernelScalarLeafImpl<
          CKernelIntegralLogicOpImpl<CKernelScalarOwnOpsImpl<CKernelScalarCoreChain<ITime, TIME>, TIME, CTimeImpl>,
                                     TIME, CTimeImpl>,
          ITime, CTimeImpl, datatype_messages::kTimeNoInitInfo> {
public:
    explicit CTimeImpl(const OBJECT_CREATIONCTX* context);

    // "UNKNOWN", "INFINITE" or the tick count.
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;

    void ThresholdAboveInt(std::int32_t milliseconds, std::int32_t value) override;
    void ThresholdBelowInt(std::int32_t milliseconds, std::int32_t value) override;
    void ThresholdOutsideInt(std::int32_t low, std::int32_t lowValue, std::int32_t high,
                             std::int32_t highValue) override;

    bool GreaterInt(std::int32_t milliseconds) override { return Value() > Ticks(milliseconds); }
    bool GreaterOrEqualInt(std::int32_t milliseconds) override { return Value() >= Ticks(milliseconds); }
    bool NotEqualInt(std::int32_t milliseconds) override { return Value() != Ticks(milliseconds); }
    bool LessInt(std::int32_t milliseconds) override { return Value() < Ticks(milliseconds); }
    bool LessOrEqualInt(std::int32_t milliseconds) override { return Value() <= Ticks(milliseconds); }

    bool GreaterDouble(double seconds) override { return Value() > Ticks(seconds); }
    bool GreaterOrEqualDouble(double seconds) override { return Value() >= Ticks(seconds); }
    bool NotEqualDouble(double seconds) override { return Value() != Ticks(seconds); }
    bool LessDouble(double seconds) override { return Value() < Ticks(seconds); }
    bool LessOrEqualDouble(double seconds) override { return Value() <= Ticks(seconds); }

    static TIME AbsoluteDifference(TIME v, TIME o) { return datatypes::Distance(v, o); }

private:
    static TIME Ticks(std::int32_t milliseconds) { return TIME{milliseconds} * 10000; }
    static TIME Ticks(double seconds) { return datatypes::FromDouble<TIME>(seconds * 10000000.0); }
};

}  // namespace Qev
