#pragma once
// The base of the physical models (bouncing ball, kinematic model): their
// three shared parameters and the delta T of each step.
//
// Parameters: reset (trigger; OnReset hears it), compute_delta_t (false),
//             delta_t (40 ms), declared in that order by RegisterStepParameters
#include <string>

#include "catalogs/filtering/signal/step_time.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::filtering {

class CPhysicalModelBlock : public CCatalogBlock {
public:
    using CCatalogBlock::CCatalogBlock;

    static constexpr bool kDefaultComputeDeltaT = false;
    static constexpr TIME kDefaultDeltaT = 400000;  // 40 ms

protected:
    void RegisterStepParameters();
    void TakeStepParameters();
    void ForgetStepParameters()
    {
        m_computeDeltaT = nullptr;
        m_deltaT = nullptr;
    }
    // The step's delta T in ticks, by the rule of step_time.h; EndStep then
    // stores the input's duration.
    TIME BeginStep(const IDatatype& input)
    {
        return m_stepTime.Begin(m_computeDeltaT->GetValue(), m_deltaT->GetValue(), input);
    }
    void EndStep(const IDatatype& input) { m_stepTime.End(input); }

    bool OnStart() override
    {
        m_stepTime.Start(PassTime());
        return true;
    }
    void OnChangedParameter(const std::string& id) override;
    // The "reset" trigger was fired.
    virtual void OnReset() = 0;

private:
    IBool* m_computeDeltaT = nullptr;
    ITime* m_deltaT = nullptr;
    StepTime m_stepTime;
};

}  // namespace Qev::filtering
