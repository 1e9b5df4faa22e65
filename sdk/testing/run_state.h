#pragma once
// The run state that the engine gives a block from its start to its stop, set
// on a driven block: a running block takes only the changes of its run-time
// parameters. For the tests that link the kernel's patch model.
#include "kernel/patch/scheduling_info_impl.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

inline void SetRunning(DrivenBlock& block, bool running)
{
    dynamic_cast<CBlockSchedulingInfoImpl&>(*block.Operations().GetSchedulingInfo()).SetRunState(running ? 2 : 0);
}

}  // namespace Qev::testing
