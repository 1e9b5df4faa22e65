#pragma once
// LinearKalmanFilter ("linear_kalman_filter"): a discrete linear Kalman
// filter over a stream of measure vectors, one predict-and-correct step per
// new measure (linear_kalman_step.h).
//
// Parameters: state_dimension n (3), measure_dimension m (2),
//             control_dimension c (1), each at least 1, design time only;
//             system_matrix A (n x n), measure_matrix H (m x n),
//             control_matrix B (n x c), state_noise_covariance_matrix Q
//             (n x n), measure_noise_covariance_matrix R (m x m),
//             initial_state_vector x0 (n x 1), initial_state_covariance_matrix
//             P0 (n x n): double matrices whose sizes follow the dimensions
//             (a dimension change keeps their top-left values), all 0 at first
// Inputs:     input_measure_vector (m x 1, required; activates the block),
//             input_control_vector (c x 1, optional: B u is added when linked)
// Outputs:    estimated_state_vector (n x 1), error_covariance_matrix (n x n),
//             gain_matrix (n x m), all after the correction;
//             estimated_measure_vector (m x 1) and residual_vector (m x 1),
//             before it
//
// A dimension whose matrices cannot be made leaves them as they were; Init
// then fails, naming the first matrix that does not fit its dimensions.
// Init starts the filter from x0 and P0. A step that cannot be made (a
// singular innovation covariance, reported as "<MatrixInversion Exception>";
// an input that is not finite or no longer of its size; a result that is not
// finite) leaves the state and every output as they were.
#include <cstdint>
#include <optional>

#include "catalogs/filtering/matrix/tq_matrix.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CLinearKalmanFilterImpl final : public CCatalogBlock {
public:
    explicit CLinearKalmanFilterImpl(const OBJECT_CREATIONCTX* context);
    ~CLinearKalmanFilterImpl() override;

    static constexpr std::int32_t kDefaultStateDimension = 3;
    static constexpr std::int32_t kDefaultMeasureDimension = 2;
    static constexpr std::int32_t kDefaultControlDimension = 1;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnCheck() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    enum Matrix { kSystem, kMeasure, kControl, kStateNoise, kMeasureNoise, kInitialState, kInitialCovariance, kCount };
    struct Shape {
        std::int32_t rows;
        std::int32_t cols;
    };
    Shape ShapeOf(Matrix matrix) const;
    void TakeParameters();
    void Resize();
    // The step, or false (after its message) when it cannot be made.
    bool Step();
    // The string id of the text for the first input that is not a column of
    // its size, or 0.
    int InputSizeFault() const;

    IInt* m_stateDimension = nullptr;
    IInt* m_measureDimension = nullptr;
    IInt* m_controlDimension = nullptr;
    IDoubleMatrix* m_matrices[kCount] = {};
    IDoubleMatrix* m_measure = nullptr;
    IDoubleMatrix* m_control = nullptr;
    IDoubleMatrix* m_estimatedState = nullptr;
    IDoubleMatrix* m_estimatedMeasure = nullptr;
    IDoubleMatrix* m_errorCovariance = nullptr;
    IDoubleMatrix* m_gain = nullptr;
    IDoubleMatrix* m_residual = nullptr;
    // The filter's state between steps: x, P and the last gain.
    std::optional<filtering::CTQVector> m_x;
    std::optional<filtering::CTQMatrix> m_P;
    std::optional<filtering::CTQMatrix> m_K;
    // A skipped step was reported: the same fault is not reported again
    // until a step is made.
    bool m_faultReported = false;
};

}  // namespace Qev
