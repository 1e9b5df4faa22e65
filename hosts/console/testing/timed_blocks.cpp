#include <chrono>
#include <thread>

#include "hosts/console/testing/slow_start.h"
#include "hosts/console/testing/tick_writer.h"

namespace Qev::console_test {

namespace {

constexpr const char* kExecuteMs = "execute_ms";


void SleepMs(std::int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

void CSlowStart::InitSignature()
{
    RegisterBang();
    RegisterParameter(pin_info(kExecuteMs).name("Execute time").description("How long the execution takes, in ms.")
                          .int_type());
    GetParameterDatatype<IInt>(kExecuteMs)->SetValue(kDefaultExecuteMs);
}

bool CSlowStart::OnInit()
{
    GetSchedulingInfo()->SetEventBasedActivation(true);
    GetSchedulingInfo()->GetEventBasedActivationInfo()->AddKernelEvent("kernel", "patch-start");
    return true;
}

bool CSlowStart::OnExecute()
{
    SleepMs(GetParameterDatatype<IInt>(kExecuteMs)->GetValue());
    FireBang();
    return true;
}

void CTickWriter::InitSignature()
{
    RegisterBang();
    RegisterKernelInput(pin_info("in").name("In").description("Each change executes the writer."), "trigger");
    RegisterStringParameter(pin_info("file").name("File").description("The file the numbers are appended to."), "");
    RegisterParameter(pin_info(kExecuteMs).name("Execute time").description("How long an execution takes, in ms.")
                          .int_type());
    GetParameterDatatype<IInt>(kExecuteMs)->SetValue(kDefaultExecuteMs);
}

bool CTickWriter::OnInit()
{
    m_count = 0;
    const char* name = GetParameterDatatype<IString>("file")->GetValue();
    if (name && *name)
        m_file.open(name, std::ios::out | std::ios::trunc);
    return true;
}

bool CTickWriter::OnExecute()
{
    SleepMs(GetParameterDatatype<IInt>(kExecuteMs)->GetValue());
    ++m_count;
    if (m_file.is_open())
        m_file << m_count << std::endl;
    FireBang();
    return true;
}

void CTickWriter::OnDone() { m_file.close(); }

}  // namespace Qev::console_test
