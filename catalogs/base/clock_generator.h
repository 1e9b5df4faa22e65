#pragma once
// ClockGenerator ("ClockGenerator"): a source of bangs. It does no timing of
// its own: its parameters become its activation settings (at patch start, on
// a period of the patch clock with a phase, at an absolute clock time, and on
// its Bang parameter), and every activation stamps the output with the
// clock's time. A period must be positive. A new Phase takes effect with the
// next change of the other settings (or the next Init).
//
// Output:     BangOut (trigger)
// Parameters: Bang (trigger), PatchStart (bool, false), Periodic (bool, true),
//             Period (time, 1 s), Phase (time, 0), Absolute (bool, false),
//             AbsoluteTime (time, 0)
#include "catalogs/base/base_block.h"
#include "qev/IDateDatatypes.h"

namespace Qev {

class CClockGenerator final : public base::CBaseBlock {
public:
    explicit CClockGenerator(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) {}

    static constexpr TIME kDefaultPeriod = 10'000'000;  // one second in 100-ns ticks

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BindParameters();
    void ConfigureActivation();

    ITrigger* m_output = nullptr;
    IBool* m_patchStart = nullptr;
    IBool* m_periodic = nullptr;
    ITime* m_period = nullptr;
    ITime* m_phase = nullptr;
    IBool* m_absolute = nullptr;
    ITime* m_absoluteTime = nullptr;
};

}  // namespace Qev
