#pragma once
// The queue: delays a stream of any datatype by "length" activations. Values
// move by swapping through a fixed set of objects, so Execute allocates
// nothing; "flush" refills the queue with copies of the current input.
//
// Pins:
//   parameter "length" (kernel, int)      default 1, at most 65536; design time only
//   parameter "flush"  (kernel, trigger)  empties the queue at the next activation
//   input     "input"  (kernel, generic)  read-write
//   output    "output" (kernel, generic)  inherited from "input"
#include <atomic>
#include <deque>

#include "kernel/blocks/kernel_block.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

inline constexpr std::int32_t kQueueLengthDefault = 1;
inline constexpr std::int32_t kQueueLengthMax = 65536;

class CQueueImpl : public CKernelBlock {
public:
    CQueueImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override { m_length.reset(); }
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void Refill();

    counted<IInt> m_length;
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    std::deque<counted<IDatatype>> m_fifo;
    // Set by "flush" (any thread), taken by Execute on the engine's thread.
    std::atomic<bool> m_flushPending{false};
};

}  // namespace Qev
