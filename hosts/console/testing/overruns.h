#pragma once
// Overruns ("overruns"): runs every period of the patch clock, and each of
// its executions takes longer than the period, so that its next activation
// is always due when it returns.
//
// Parameters: period (kernel, time; default kDefaultPeriod, 10 ms),
//             execute_ms (kernel, int; default kDefaultExecuteMs: how long
//             an execution takes, in milliseconds).
// Output:     bang (kernel, trigger), fired at every execution.
#include "hosts/console/testing/bang_source.h"

namespace Qev::console_test {

class COverruns final : public CBangSourceBlock {
public:
    static constexpr TIME kDefaultPeriod = 100'000;
    static constexpr std::int32_t kDefaultExecuteMs = 50;

    explicit COverruns(const OBJECT_CREATIONCTX* context) : CBangSourceBlock(context) {}

protected:
    void InitSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
};

}  // namespace Qev::console_test
