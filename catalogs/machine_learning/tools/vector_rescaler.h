#pragma once
// Vector Rescaler ("VectorRescaler"): maps every element of a vector linearly
// from its own range [lo, hi], given per element, onto one output range
// [L, H]: y = (H - L) / (hi - lo) * (x - hi) + H, so hi goes to H and lo to L;
// values outside [lo, hi] are extrapolated on the same line (no clamping).
//
// Inputs:     InputVector (double-matrix, required, 1 x n or n x 1; a new
//             value activates), InputRanges (double-matrix, required, n x 2:
//             row i the low and high end of element i)
// Output:     OutputVector (double-matrix, the input's shape)
// Parameters: OutputLowBound L (-1), OutputHighBound H (1); L < H is kept
//             (a change that breaks it is refused)
#include <cstdint>
#include <string>

#include "catalogs/machine_learning/common/ml_block.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

namespace vector_rescaler_defaults {
inline constexpr double kLowBound = -1.0;
inline constexpr double kHighBound = 1.0;
}  // namespace vector_rescaler_defaults

class CVectorRescaler final : public ml::CMachineLearningBlock {
public:
    explicit CVectorRescaler(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDouble* m_lowBound = nullptr;
    IDouble* m_highBound = nullptr;

    // From Init to Done.
    IDatatype* m_input = nullptr;
    IDatatype* m_ranges = nullptr;
    IDatatype* m_output = nullptr;
    std::int32_t m_n = 0;
};

}  // namespace Qev
