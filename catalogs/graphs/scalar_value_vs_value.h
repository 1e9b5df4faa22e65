#pragma once
// The scalar graph of values against a reference value: each value of a
// numbered input is plotted at the value the reference input had when it
// arrived. The last V pairs of each input are drawn, up to I older ones kept
// (not drawn) for the autoscale; both axes autoscale from their range
// parameters.
//
// Input:      reference_input "Reference Input" (double; required); its
//             values do not activate the block
// Parameters: num_visible_samples "Visible samples" (>= 1, 100),
//             num_invisible_samples "Invisible samples" (>= 0, 100), then the
//             scalar base's (with the X range parameters)
#include <cstdint>
#include <vector>

#include "catalogs/graphs/scalar_graph.h"

namespace Qev {

class CScalarValueVsValue : public CBaseScalarGraph {
public:
    static constexpr const char* kReferenceInput = "reference_input";

    explicit CScalarValueVsValue(const OBJECT_CREATIONCTX* context);

    // A value of the reference input is kept for the values to come; the
    // numbered inputs' go to the scalar base.
    void OnInputValue(IInputPinSignature* input, IDatatype* value) override;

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
    std::int32_t Visible() const;
    std::int32_t Invisible() const;

    counted<IInt> m_num_visible_samples, m_num_invisible_samples;
    double m_reference_value = 0.0;
    std::vector<std::vector<GraphPoint>> m_pending;
};

}  // namespace Qev
