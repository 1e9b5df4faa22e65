#pragma once
// SlowStart ("slow_start"): executes once, in the patch's start pass, and
// that execution takes execute_ms milliseconds whatever the engine asks.
//
// Parameter: execute_ms (kernel, int; default kDefaultExecuteMs).
// Output:    bang (kernel, trigger), fired as the execution ends.
#include "hosts/console/testing/bang_source.h"

namespace Qev::console_test {

class CSlowStart final : public CBangSourceBlock {
public:
    static constexpr std::int32_t kDefaultExecuteMs = 2900;

    explicit CSlowStart(const OBJECT_CREATIONCTX* context) : CBangSourceBlock(context) {}

protected:
    void InitSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
};

}  // namespace Qev::console_test
