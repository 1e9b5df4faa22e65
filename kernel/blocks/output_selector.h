#pragma once
// The output selector: a demultiplexer. Each new input value goes, by swap, to
// the output chosen by "active_output"; the other outputs keep their values.
//
// Pins:
//   parameter "num_outputs"   (kernel, int)  1 ... 256, design time only; default 2
//   parameter "active_output" (kernel, int)  0 ... num_outputs - 1; default 0
//   outputs   "output_1" ... "output_N" (kernel, generic)  inherited from "input"
//   input     "input"         (kernel, generic)  read-write
#include <atomic>
#include <string>
#include <vector>

#include "kernel/blocks/kernel_block.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

inline constexpr std::int32_t kOutputSelectorDefaultOutputs = 2;
inline constexpr std::int32_t kOutputSelectorMaxOutputs = 256;

class COutputSelectorImpl : public CKernelBlock {
public:
    COutputSelectorImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override
    {
        m_count.reset();
        m_active.reset();
    }
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override
    {
        m_input = nullptr;
        m_outputs.clear();
    }

private:
    void AddOutput(int position);
    void SetActiveDomain(std::int32_t count);
    void ResizeOutputs();
    std::int32_t ActiveOutputIndex();

    counted<IInt> m_count;
    counted<IInt> m_active;
    std::int32_t m_pinCount = 0;
    IDatatype* m_input = nullptr;
    // Every output, bound once in Init: a change of the selection only changes
    // the index that Execute reads, so it never races with a running Execute.
    std::vector<IDatatype*> m_outputs;
    // The output that Execute fills: changed only to an output that exists.
    std::atomic<std::int32_t> m_activeIndex{0};
};

}  // namespace Qev
