#include "hosts/console/testing/asks_again.h"

namespace Qev::console_test {

CAsksAgain::CAsksAgain(const OBJECT_CREATIONCTX* context) : CBangSourceBlock(context)
{
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    scheduling->SetOnRequestActivation(true);
    scheduling->SetEventBasedActivation(true);
    scheduling->GetEventBasedActivationInfo()->AddKernelEvent("kernel", "patch-start");
}

bool CAsksAgain::OnExecute()
{
    FireBang();
    RequestActivation();
    return true;
}

}  // namespace Qev::console_test
