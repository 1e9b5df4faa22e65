#pragma once
// NoteFractionDifference ("NFDiff"): for each frequency of the input vector,
// how far it lies from the nearest whole octave of the reference frequency:
// |log2(f / ref) - nearest integer|, from 0 to 0.5 (0.5 for a frequency that
// is not positive). The output has the input's shape; the length is read
// again on each value, and the output follows a vector of another length.
//
// Input:     Frequencies (double-matrix, 1 x N or N x 1)
// Output:    NFDiffs (double-matrix, the input's shape)
// Parameter: RefFreq (double > 0, 440)
#include <cstdint>

#include "catalogs/base/base_block.h"
#include "qev/IMatrix.h"

namespace Qev {

namespace base {

// The note fraction difference of one frequency to the reference.
double NoteFractionDifference(double frequency, double reference);

}  // namespace base

class CNFDiff final : public base::CBaseBlock {
public:
    explicit CNFDiff(const OBJECT_CREATIONCTX* context);

    static constexpr double kDefaultReference = 440.0;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // Gives the output the input's shape; false (and an Error message) when
    // the input is a matrix and not a vector.
    bool Shape(const char* hook);

    IMatrix<double>* m_input = nullptr;
    IMatrix<double>* m_output = nullptr;
    IDouble* m_referenceParameter = nullptr;
    std::int32_t m_rows = 0;
    std::int32_t m_cols = 0;
    double m_reference = kDefaultReference;
};

}  // namespace Qev
