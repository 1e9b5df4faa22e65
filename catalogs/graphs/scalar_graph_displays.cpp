#include "catalogs/graphs/scalar_graph_displays.h"

#include "kernel/patch/timed_activation.h"

namespace Qev {

namespace {

constexpr const char* kRefreshPeriod = "refresh_period";

}  // namespace

CScalarValueVsTimeDisplay::CScalarValueVsTimeDisplay(const OBJECT_CREATIONCTX* context) : CGraphDisplay(context)
{
    IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
    scheduling->SetTimeBasedActivation(true);
    scheduling->GetTimeBasedActivationInfo()->SetPeriodic(true, kDefaultRefreshPeriod, 0);
}

void CScalarValueVsTimeDisplay::InitSignature()
{
    m_refresh_period.reset(RegisterKernelParameter<ITime>(pin_info(kRefreshPeriod)
                                                              .name("Refresh Period")
                                                              .description("Display refresh period")
                                                              .run_time(true)
                                                              .type_catalog_id("kernel")
                                                              .type_class_id("time"),
                                                          "time", kDefaultRefreshPeriod));
    OnChangedParameter(kRefreshPeriod);
    CGraphDisplay::InitSignature();
}

void CScalarValueVsTimeDisplay::CheckSignature()
{
    CGraphDisplay::CheckSignature();
    m_refresh_period.reset(GetParameterDatatype<ITime>(kRefreshPeriod));
    // A stored period of 0 or less would run the block without pause.
    if (m_refresh_period->GetValue() <= 0)
        ReplaceStoredValue<ITime>(kRefreshPeriod, kDefaultRefreshPeriod, "Refresh Period must be greater than 0");
    OnChangedParameter(kRefreshPeriod);
}

void CScalarValueVsTimeDisplay::DoneSignature()
{
    CGraphDisplay::DoneSignature();
    m_refresh_period.reset();
}

bool CScalarValueVsTimeDisplay::OnChangingParameter(const std::string& id, IDatatype* value)
{
    auto* period = dynamic_cast<ITime*>(value);
    if (id == kRefreshPeriod && period && period->GetValue() <= 0) {
        NotifyWarning("Refresh Period must be greater than 0\n");
        return false;
    }
    return CGraphDisplay::OnChangingParameter(id, value);
}

void CScalarValueVsTimeDisplay::OnChangedParameter(const std::string& id)
{
    if (id != kRefreshPeriod) {
        CGraphDisplay::OnChangedParameter(id);
        return;
    }
    if (m_refresh_period)
        GetSchedulingInfo()->GetTimeBasedActivationInfo()->SetPeriod(
            ClockPeriodAtLeastTheShortest(*this, kRefreshPeriod));
}

}  // namespace Qev
