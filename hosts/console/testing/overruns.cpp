#include "hosts/console/testing/overruns.h"

#include <chrono>
#include <thread>

namespace Qev::console_test {

void COverruns::InitSignature()
{
    RegisterBang();
    RegisterParameter(pin_info("period").name("Period").description("The activation period, in 100 ns ticks.")
                          .type_catalog_id("kernel")
                          .type_class_id("time"));
    RegisterParameter(pin_info("execute_ms").name("Execute time").description("How long an execution takes, in ms.")
                          .int_type());
    GetParameterDatatype<ITime>("period")->SetValue(kDefaultPeriod);
    GetParameterDatatype<IInt>("execute_ms")->SetValue(kDefaultExecuteMs);
}

bool COverruns::OnInit()
{
    ActivateEvery(GetParameterDatatype<ITime>("period")->GetValue());
    return true;
}

bool COverruns::OnExecute()
{
    FireBang();
    std::this_thread::sleep_for(std::chrono::milliseconds(GetParameterDatatype<IInt>("execute_ms")->GetValue()));
    return true;
}

}  // namespace Qev::console_test
