#pragma once
// MatrixStatInt ("matrix_stat_op_int") and MatrixStatDouble
// ("matrix_stat_op_double"): for each row, each column or the whole matrix,
// a value and the row and column where it was found: the maximum, the
// minimum, or where a running sum first reaches a fraction of the total.
//
// Parameters: evaluate_over (combo Rows, Columns, All; design time only;
//             pictures 159, 160, 161)
//             operation_type (combo Max, Min, Percent; design time only)
//             percent (double, default 0.5; only while the operation is Percent)
// Input:      matrix (the matrix of T, R x C)
// Outputs:    matrix (the values, of T), row and column (int-matrix): R x 1
//             for Rows, 1 x C for Columns, 1 x 1 for All
//
// Ties keep the first item. Percent writes the threshold as the value; a
// unit whose threshold is not above 0 or is never reached reports its first
// item's position. A row (column) without items reports 0 at column
// (row) -1.
#include <cstdint>
#include <string>

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

template <class T>
class CMatrixStatOp_T final : public math::CMatrixBlock {
public:
    explicit CMatrixStatOp_T(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    enum Operation : std::int32_t { kMax = 0, kMin = 1, kPercent = 2 };

    void RegisterPercent();

    IInt* m_over = nullptr;
    IInt* m_operation = nullptr;
    // Taken in Init.
    std::int32_t m_evaluateOver = math::kOverRows;
    IDatatype* m_input = nullptr;
    IDatatype* m_values = nullptr;
    IDatatype* m_rows = nullptr;
    IDatatype* m_columns = nullptr;
    math::Shape m_shape;
};

extern template class CMatrixStatOp_T<int>;
extern template class CMatrixStatOp_T<double>;

}  // namespace Qev
