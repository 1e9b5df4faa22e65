#pragma once
// What the console tests' misbehaving blocks share: a block of the catalog
// "console_test" whose every execution fires its one output, "bang" (kernel,
// trigger), so that the blocks linked after it run in the same pass.
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::console_test {

inline constexpr const char* kBang = "bang";

class CBangSourceBlock : public CCatalogBlock {
public:
    using CCatalogBlock::CCatalogBlock;

protected:
    void RegisterBang()
    {
        RegisterOutput(pin_info(kBang).name("Bang").description("Fired at every execution.").type_catalog_id(
            "kernel").type_class_id("trigger"));
    }
    void FireBang() { Stamp(GetOutputDatatype<ITrigger>(kBang)); }
    // Periodic activation on the patch clock, at the phase within the period.
    void ActivateEvery(TIME period, TIME phase = 0)
    {
        IBlockSchedulingInfo* scheduling = GetSchedulingInfo();
        scheduling->SetTimeBasedActivation(true);
        ITimeBasedActivationInfo* time = scheduling->GetTimeBasedActivationInfo();
        time->SetPeriod(period);
        time->SetPhase(phase);
        time->SetPeriodic(true);
    }
};

}  // namespace Qev::console_test
