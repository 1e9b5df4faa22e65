#pragma once
// AlphaFilter ("AlfaFilter"): first-order exponential smoothing,
// y(k) = alpha * u(k) + (1 - alpha) * y(k-1), over any datatype with the
// kernel's arithmetic and double-scalar arithmetic. The first value after Init
// or a reset passes unfiltered and becomes the filter's memory. The filtering
// is done in place: the output shares the input's datatype object.
//
// Parameters: AlfaFilter (double in [0, 1]; default 0.2)
//             Reset (trigger, run time: the next value passes unfiltered)
// Input:      Input (any datatype with "arith_op" and "scalar_arith_op_double")
// Output:     Output (in place on Input)
#include <string>

#include "kernel/patch/counted.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CAlphaFilter final : public CCatalogBlock {
public:
    explicit CAlphaFilter(const OBJECT_CREATIONCTX* context);

    static constexpr double kDefaultAlpha = 0.2;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    IDatatype* m_input = nullptr;
    IDouble* m_alpha = nullptr;
    counted<IDatatype> m_memory;  // y(k-1), of the input's class and init info
    IScalarArithOpDouble* m_scalarOps = nullptr;
    IArithOp* m_arithmetic = nullptr;
    bool m_restart = true;
};

}  // namespace Qev
