#pragma once
// The scalar graph of values against their sample index: the last V samples
// of each input along X, and up to I older ones kept (at x outside the X
// range) for the Y autoscale. Values that arrive between two executions wait
// in a queue per input; an input that got fewer repeats its last value, so
// the series stay aligned sample by sample.
//
// Parameters: num_visible_samples "Visible samples" (>= 2, 100),
//             num_invisible_samples "Invisible samples" (>= 0, 100), then the
//             X axis mode and the wrap marker (scalar_history_graph.h), then
//             the scalar base's
#include <cstdint>
#include <vector>

#include "catalogs/graphs/scalar_history_graph.h"

namespace Qev {

class CScalarValueVsSample : public CScalarHistoryGraph {
public:

    explicit CScalarValueVsSample(const OBJECT_CREATIONCTX* context) : CScalarHistoryGraph(context) {}

    std::int64_t NextSampleIndex() const { return m_next_sample_index; }
    std::int64_t XOrigin() const { return m_x_origin; }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    void Reset() override;
    void AddSample(std::int32_t index, IDouble* value) override;

private:
    std::int32_t Visible() const { return m_num_visible_samples ? m_num_visible_samples->GetValue() : kDefaultSampleCount; }
    std::int32_t Invisible() const
    {
        return m_num_invisible_samples ? m_num_invisible_samples->GetValue() : kDefaultSampleCount;
    }

    counted<IInt> m_num_visible_samples, m_num_invisible_samples;
    std::vector<std::vector<double>> m_pending;
    // Sample indexes: 64 bits, so that Scrolling counts on for ever.
    std::int64_t m_x_origin = 0;
    std::int64_t m_next_sample_index = 0;
};

}  // namespace Qev
