#pragma once
// Distance ("MatrixDistance"): a source of the N x N double matrix whose item
// (i, j) is the distance of the grid point (i, j) from the origin,
// sqrt(i * i + j * j); computed when the patch starts and on request.
//
// Parameter: ParamDim (int, N; read at Init, at least 0)
// Output:    OutputMatrix (double-matrix, N x N)
#include <cstdint>

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

class CMatrixDistance final : public math::CMatrixBlock {
public:
    explicit CMatrixDistance(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IInt* m_dimension = nullptr;
    std::int32_t m_size = 0;
    IDatatype* m_output = nullptr;
};

}  // namespace Qev
