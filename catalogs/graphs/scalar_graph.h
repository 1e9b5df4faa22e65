#pragma once
// The base of the scalar graphs: a number of double inputs, one plot each,
// with parameters of their own. Every value the engine delivers to an input
// reaches the kind's AddSample at once, on the thread of the block that fed
// it, independently of this block's own Execute.
//
// Inputs:     input_1 "Input 1", input_2, ... (double; required)
// Parameters: num_inputs "Number of inputs" (1 to 256, 1; design time only), and
//             for each input N plot_N_label, the line family plot_N and
//             plot_N_no_autoscale
//
// Two locks: the graph's (m_mutex) and the inputs' (m_sample_mutex), held
// around every AddSample. Code that needs both takes the graph's first.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/graphs/graph_block.h"

namespace Qev {

class CBaseScalarGraph : public CBaseGraphBlock, public IInputPinSignature::ICallback {
public:
    explicit CBaseScalarGraph(const OBJECT_CREATIONCTX* context) : CBaseGraphBlock(context) {}

    // The id of input `index` (from 0): "input_<index + 1>".
    static std::string InputId(std::size_t index) { return "input_" + std::to_string(index + 1); }
    std::int32_t InputCount() const { return m_input_count; }

    // A value delivered to an input: handed to AddSample with the input's
    // index, under the inputs' lock. An input that is not one of the block's,
    // or a value that is no double, throws; a value after Done is dropped.
    void OnInputValue(IInputPinSignature* input, IDatatype* value) override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    void OnDone() override;

    // An input was declared (or restored), or is about to be removed.
    virtual void OnInputAdded(const std::string& id) {}
    virtual void OnInputRemoved(const std::string& id) {}
    // One value of input `index`, with the inputs' lock held.
    virtual void AddSample(std::int32_t index, IDouble* value) = 0;

    static constexpr std::int32_t kDefaultSampleCount = 100;
    // The history sizes of the kinds that keep samples: "num_visible_samples"
    // (at least `visibleMinimum`) and "num_invisible_samples" (at least 0),
    // both kDefaultSampleCount.
    void RegisterSampleCounts(std::int32_t visibleMinimum, const char* visibleDescription,
                              counted<IInt>& visible, counted<IInt>& invisible);
    void CheckSampleCounts(counted<IInt>& visible, counted<IInt>& invisible);

    // Whether values are taken now (from Init to Done); under the inputs' lock.
    bool IsAccepting() const { return m_accepting; }

    std::int32_t m_input_count = 0;
    std::vector<counted<IDouble>> m_inputs;
    std::map<std::string, std::int32_t> m_input_index;
    mutable std::recursive_mutex m_sample_mutex;

private:
    void AddPlotInput(std::size_t index);
    void RemovePlotInput(std::size_t index);

    counted<IInt> m_num_inputs;
    // Values are taken from Init to Done (under the inputs' lock).
    bool m_accepting = false;
};

}  // namespace Qev
