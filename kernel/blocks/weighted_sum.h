#pragma once
// Weighted sum: keeps the most recent input values in a ring and outputs their
// weighted sum, one weight per value from a row matrix; in three further modes
// it sums weighted differences of consecutive values (plain, absolute or
// squared, the last divided by the number of stored values). The ring is
// fixed at Init and recycled by swapping contents, so a run allocates nothing.
//
// Pins:
//   input     "input"        (kernel, generic)      requires arith_op and scalar_arith_op_double
//   parameter "paramWeights" (kernel, double-matrix) one row; default 1 x 20 zeros
//   parameter "paramMode"    (kernel, int)   0 normal, 1 difference, 2 absolute difference,
//                                            3 square difference; default 0
//   parameter "clear"        (kernel, trigger) empties the ring at the next execution
//   output    "output"       (kernel, generic)  in place of "input"
//
// The number of weights N read at Init sizes the ring (N + 1 values). The mode
// and the weights may change while running: the capacity follows them at the
// next execution but never exceeds what the ring was sized for at Init, and a
// weight beyond the current matrix counts as 0.
#include <atomic>
#include <cstddef>
#include <vector>

#include "kernel/blocks/kernel_block.h"
#include "qev/IInitInfos.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

inline constexpr std::int32_t kWeightedSumDefaultWeights = 20;
inline constexpr std::int32_t kWeightedSumModeDefault = 0;
inline constexpr std::int32_t kWeightedSumModeCount = 4;

class CWeightedSumImpl final : public CKernelBlock {
public:
    CWeightedSumImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override
    {
        m_weights.reset();
        m_mode.reset();
    }
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    enum Mode : std::int32_t { kNormal, kDifference, kAbsoluteDifference, kSquareDifference };

    IMatrix<double>& Weights() const { return *interface_cast<IMatrix<double>>(m_weights.get()); }
    // The weight of column i now, 0 beyond the matrix.
    double Weight(std::size_t i) const;
    std::size_t Capacity(std::int32_t mode) const;
    IDatatype* Stored(std::size_t i) const { return m_ring[(m_start + i) % m_ring.size()].get(); }
    void ShowModeBitmap();

    counted<IDatatype> m_weights;
    counted<IInt> m_mode;
    IDatatype* m_output = nullptr;
    IArithOp* m_outputArith = nullptr;
    IScalarArithOpDouble* m_outputScalar = nullptr;
    counted<IDatatype> m_work;
    std::vector<counted<IDatatype>> m_ring;
    std::size_t m_weightCount = 0;
    std::size_t m_start = 0;
    std::size_t m_write = 0;
    std::size_t m_count = 0;
    // Set by "clear" while running, taken by Execute.
    std::atomic<bool> m_clearRequested{false};
};

}  // namespace Qev
