#pragma once
// CPR matrix ("CorrelationsMatrix", catalog "QevGP"): the matrix of the CPR
// indexes between n probability-of-recurrence curves (column vectors, such as
// the generalised autocorrelation's function of tau): entry (i, j) is the
// Pearson correlation of curves i and j, 0 where it is negative or where a
// curve is constant; the diagonal is 1 (recurrence_rates.h).
//
// Inputs:     "pin#1" ... "pin#n" (double-matrix columns; only "pin#1"
//             activates the block, the others are read as they are; each
//             holds at least the rows of "pin#1")
// Output:     "pin#1" (double-matrix, n x n)
// Parameter:  nInputs (int >= 2, 4): a change adds or removes the last
//             inputs at once; a run computes again from its next start.
#include <cstdint>
#include <string>
#include <vector>

#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CCorrelationsMatrixImpl final : public CCatalogBlock {
public:
    explicit CCorrelationsMatrixImpl(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kDefaultInputs = 4;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IInt* m_count = nullptr;
    std::vector<IDoubleMatrix*> m_inputs;  // empty: nothing to compute until the next Init
    IDoubleMatrix* m_output = nullptr;
    std::vector<std::vector<double>> m_curves;
};

}  // namespace Qev
