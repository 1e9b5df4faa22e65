#pragma once
// The scalar graphs in display windows. The sample and value displays run
// whenever a numbered input gets a value (the reference input does not run
// the value display); the time display runs every "refresh_period".
//
// CScalarValueVsTimeDisplay adds refresh_period "Refresh Period" (time,
// 40 ms; above 0), declared before "double_buffering".
#include <string>

#include "catalogs/graphs/graph_display.h"
#include "catalogs/graphs/scalar_value_vs_sample.h"
#include "catalogs/graphs/scalar_value_vs_time.h"
#include "catalogs/graphs/scalar_value_vs_value.h"

namespace Qev {

// A scalar kind in a window, run by the values of its numbered inputs.
template <class K>
class CScalarInputsDisplay : public CGraphDisplay<K> {
public:
    explicit CScalarInputsDisplay(const OBJECT_CREATIONCTX* context) : CGraphDisplay<K>(context)
    {
        this->GetSchedulingInfo()->SetEventBasedActivation(true);
    }

protected:
    void OnInputAdded(const std::string& id) override
    {
        CGraphDisplay<K>::OnInputAdded(id);
        this->SetActivatingInput(id.c_str(), true);
    }
    void OnInputRemoved(const std::string& id) override
    {
        this->SetActivatingInput(id.c_str(), false);
        CGraphDisplay<K>::OnInputRemoved(id);
    }
};

class CScalarValueVsSampleDisplay final : public CScalarInputsDisplay<CScalarValueVsSample> {
public:
    using CScalarInputsDisplay::CScalarInputsDisplay;
};

class CScalarValueVsValueDisplay final : public CScalarInputsDisplay<CScalarValueVsValue> {
public:
    using CScalarInputsDisplay::CScalarInputsDisplay;
};

class CScalarValueVsTimeDisplay final : public CGraphDisplay<CScalarValueVsTime> {
public:
    static constexpr TIME kDefaultRefreshPeriod = 400000;  // 40 ms

    explicit CScalarValueVsTimeDisplay(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;

private:
    counted<ITime> m_refresh_period;
};

}  // namespace Qev
