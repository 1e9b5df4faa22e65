#pragma once
// PointsDistance ("points_distance"): the distance of every input point to
// every reference point, one point per matrix row.
//
// Parameters: reference_points (double-matrix, 8 x 3, the unit cube's
//             vertices; its size fixed while running)
//             norm_type (combo 1-norm, 2-norm, Infinity-norm, P-norm; default 2-norm)
//             p_norm_exponent (double >= 1, default 3)
// Input:      input_points (double-matrix: N points of the reference points' dimension)
// Output:     output_distances (double-matrix, R x N: item (j, i) is the
//             distance of input point i to reference point j)
#include <cstdint>

#include "catalogs/base_math/matrix/matrix_block.h"

namespace Qev::math {

enum class Norm : std::int32_t { Taxicab = 0, Euclidean = 1, Maximum = 2, P = 3 };

// The distance of two points of dimension d under the norm (0 for any other
// norm value); the largest difference of the maximum norm starts from 0 and
// is not replaced by a NaN.
double Distance(const double* a, const double* b, std::int32_t d, std::int32_t norm, double p);

}  // namespace Qev::math

class CPointsDistance final : public Qev::math::CMatrixBlock {
public:
    explicit CPointsDistance(const Qev::OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();

    Qev::IDatatype* m_reference = nullptr;
    Qev::IInt* m_norm = nullptr;
    Qev::IDouble* m_exponent = nullptr;
    Qev::IDatatype* m_input = nullptr;
    Qev::IDatatype* m_output = nullptr;
    Qev::math::Shape m_referenceShape;
    Qev::math::Shape m_inputShape;
};
