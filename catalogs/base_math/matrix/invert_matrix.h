#pragma once
// MatrixInvert ("MatrixInvert"): the inverse of the square double matrix on
// its input, each time a new one arrives.
//
// Input:  In (double-matrix, square; the size it has at Init)
// Output: Out (double-matrix, the inverse, same size)
//
// The inversion is an LU decomposition with implicit partial pivoting
// (Crout), then one forward and back substitution per column of the identity.
// A zero row leaves the matrix as it is; a matrix whose determinant is within
// 1e-15 of zero, or whose largest scaled pivot in some column is within the
// rounding of the arithmetic, is reported as "Close to Singularity...\n". The
// output is written and stamped in every case.
#include <cstdint>
#include <vector>

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev {

namespace math {

// The largest scaled pivot of a column (its item divided by the largest item
// of its row in the input) at or below this many units of rounding, times
// the size, marks a matrix as close to singular.
inline constexpr double kScaledPivotRoundings = 4096.0;
// The determinant at or below which a matrix counts as close to singular.
inline constexpr double kSingularDeterminant = 1e-15;
// The pivot that replaces an exact zero.
inline constexpr double kZeroPivot = 1e-15;

enum class InversionStatus { Inverted, CloseToSingular };

// Inverts the n x n row-major matrix in place; a zero row leaves it unchanged.
InversionStatus InvertInPlace(std::vector<double>& matrix, std::int32_t n);

}  // namespace math

class CInvertMatrixImpl final : public math::CMatrixBlock {
public:
    explicit CInvertMatrixImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    math::Shape m_shape;
    std::vector<double> m_work;
};

}  // namespace Qev
