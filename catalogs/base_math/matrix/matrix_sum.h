#pragma once
// MatrixSumInt ("matrix_sum_int") and MatrixSumDouble ("matrix_sum_double"):
// sums the items of the input matrix along its rows or its columns, over an
// index range, or over all its items.
//
// Parameters: sum_over (combo Rows, Columns, All; design time only; pictures
//             159, 160, 161)
//             begin, end (ints, default 0): the range 0 <= begin <= end <= L - 1,
//             L the row length (Rows) or column length (Columns); for All both
//             must lie below the smaller of the two although All sums every item
// Input:      matrix (the matrix of T, R x C)
// Outputs:    matrix (R x 1 for Rows, 1 x C for Columns) or scalar (of T, for All)
//
// A range out of bounds posts "\nMatrixSum: Start or Final parameter out of
// bound.\n" and fails the activation, the outputs unchanged. Int sums wrap
// around in 32 bits.
#include <cstdint>
#include <string>

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

template <class T>
class CMatrixSum_T final : public math::CMatrixBlock {
public:
    explicit CMatrixSum_T(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:

    void OnChangedSumOver(const std::string& id);
    bool IsStartIndexValid(std::int32_t begin, std::int32_t end) const;
    bool IsEndIndexValid(std::int32_t begin, std::int32_t end) const;
    void RegisterOutputs(std::int32_t over);
    // The highest index a range may reach in the mode.
    std::int64_t Limit(std::int32_t over) const;

    IInt* m_over = nullptr;
    IInt* m_begin = nullptr;
    IInt* m_end = nullptr;
    // Taken in Init.
    std::int32_t m_sumOver = math::kOverRows;
    IDatatype* m_input = nullptr;
    IDatatype* m_vector = nullptr;
    IDatatype* m_scalar = nullptr;
    math::Shape m_shape;
};

extern template class CMatrixSum_T<int>;
extern template class CMatrixSum_T<double>;

}  // namespace Qev
