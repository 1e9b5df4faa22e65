#include "kernel/blocks/subpatch/subpatch_block.h"

namespace Qev {

bool CSubpatchBlockImpl::Execute()
{
    return ExecutingSteps([this] {
        SampleInputs();
        ArmActivationPins();
        RunOnce();
        PublishOutputs();
        return true;
    });
}

}  // namespace Qev
