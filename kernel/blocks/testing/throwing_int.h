#pragma once
// An int datatype whose operations fail, for the blocks' handling of a
// datatype that throws: the monadic operations, the comparisons with a value
// and the logical negation throw the kernel's logic exception, a swap throws a
// standard exception. It counts the calls of Done.
#include <cstdint>
#include <stdexcept>

#include "kernel/datatypes/datatype_messages.h"
#include "kernel/datatypes/scalar_datatypes.h"
#include "kernel/datatypes/number_texts.h"
#include "kernel/objects/exception_impl.h"

namespace Qev::testing {

inline constexpr const char* kThrowingIntClassID = "throwing_int";
inline constexpr const char* kOperationFailed = "The operation failed.";
inline constexpr const char* kSwapFailed = "The swap failed.";

class CThrowingIntImpl final : public CKernelIntegralScalarImpl<IInt, std::int32_t, CThrowingIntImpl,
                                                                datatype_messages::kIntNoInitInfo> {
public:
    explicit CThrowingIntImpl(const OBJECT_CREATIONCTX* context) : CKernelScalarLeafImpl(context) {}

    char* SerializeAsText() override { return datatypes::DuplicateText(datatypes::FormatInt(Value())); }
    bool UnserializeFromText(const char* text) override { return text && datatypes::ParseInt32(text, Value()); }
    static std::int32_t AbsoluteDifference(std::int32_t v, std::int32_t o) { return v > o ? v - o : o - v; }

    void Sqrt() override { Fail(); }
    void Sqr() override { Fail(); }
    void Abs() override { Fail(); }
    void Exp() override { Fail(); }
    void Not() override { Fail(); }
    bool GreaterInt(std::int32_t) override { return Fail(); }
    bool GreaterOrEqualInt(std::int32_t) override { return Fail(); }
    bool NotEqualInt(std::int32_t) override { return Fail(); }
    bool LessInt(std::int32_t) override { return Fail(); }
    bool LessOrEqualInt(std::int32_t) override { return Fail(); }
    void Swap(IDatatype*) override { throw std::runtime_error(kSwapFailed); }
    void Done() override { ++doneCalls; }

    int doneCalls = 0;

private:
    static bool Fail() { throw CLogicExceptionImpl(kOperationFailed); }
};

}  // namespace Qev::testing
