#pragma once
// Moving arithmetic: each input is combined with an operand held in the block,
// the accumulator, over every input since the last reset or over a window of
// the most recent ones: running or windowed sum, difference, product,
// quotient, maximum, minimum and absolute difference, on any datatype with the
// arithmetic operator interface. The accumulator can be saved with the patch
// and then starts the next run.
//
// Pins:
//   parameter "op_type"    (kernel, int)      0 Sum, 1 Subtract, 2 Multiply, 3 Divide, 4 Max, 5 Min,
//                                             6 Subtract absolute; default 0
//   parameter "length"     (kernel, int)      window length, -1 (default) every input since the reset,
//                                             0 passes the input through; at most 1048576
//   parameter "reset"      (kernel, trigger)  restarts the accumulator at the next execution; run time only
//   parameter "save"       (kernel, bool)     keep the accumulator in the patch; default false
//   input     "input"      (kernel, generic)  requires arith_op; read-write
//   output    "output"     (kernel, generic)  inherited from "input"
//   output    "queue_size" (kernel, int)      the number of inputs the window covers
//
// Without a window (negative length) nothing is queued: the sum, difference,
// product and quotient need no history, and the maximum, the minimum and the
// physical-double scale are kept as running values, which give the same
// results in constant memory.
#include <atomic>
#include <deque>
#include <string>

#include "kernel/blocks/kernel_block.h"
#include "kernel/blocks/stored_datatype.h"
#include "qev/IOperators.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

inline constexpr std::int32_t kMovingOpDefault = 0;  // Sum
inline constexpr std::int32_t kMovingOpCount = 7;
inline constexpr std::int32_t kMovingLengthDefault = -1;
// The longest window: each input in it is a copy held by the block.
inline constexpr std::int32_t kMovingLengthMax = 1 << 20;
inline constexpr bool kMovingSaveDefault = false;

class CMovingArithOpImpl final : public CKernelBlock {
public:
    CMovingArithOpImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

    ISerialize* GetPrivateData() override { return m_privateData.get(); }
    const ISerialize* GetPrivateData() const override { return m_privateData.get(); }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(IParameterPinSignature* parameter) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    enum Operation : std::int32_t { kSum, kSubtract, kMultiply, kDivide, kMax, kMin, kSubtractAbsolute };

    void Restart(std::int32_t operation);
    void Accumulate(std::int32_t operation);
    void Remove(std::int32_t operation, IDatatype* oldest);
    void Enqueue(counted<IDatatype> recycled);
    void ApplyScale();
    IArithOp& Accumulator() const { return *interface_cast<IArithOp>(m_accumulator.get()); }

    counted<CStoreDatatypePrivateData> m_privateData;
    counted<IInt> m_operation;
    counted<IInt> m_length;
    counted<IBool> m_save;
    IParameterPinSignature* m_operationParameter = nullptr;
    IParameterPinSignature* m_resetParameter = nullptr;
    IParameterPinSignature* m_saveParameter = nullptr;

    counted<IDatatype> m_input;
    counted<IDatatype> m_output;
    counted<IDatatype> m_initialOperand;
    counted<IDatatype> m_accumulator;
    counted<IInt> m_queueSize;
    std::deque<counted<IDatatype>> m_queue;
    // Inputs covered since the reset when no window is kept.
    std::int32_t m_covered = 0;
    // The smallest physical-double scale since the reset, without a window.
    std::int32_t m_runningScale = 0;
    bool m_physical = false;
    // Set by "reset" on whatever thread fires it, taken by Execute.
    std::atomic<bool> m_resetRequested{false};
    bool m_previousInfinite = false;
};

}  // namespace Qev
