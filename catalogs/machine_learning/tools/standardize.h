#pragma once
// What the two feature standardisers share: the standardisation step and the
// pins and checks around it. Against a training set T of r rows (instances)
// and c columns (attributes), each attribute x_j of a 1 x c feature vector
// becomes (x_j - m'_j) / sqrt(v'_j), where m'_j and v'_j are the mean and the
// sample variance (divisor: count - 1) of column j of T together with x: the
// statistics of T alone (m_j, v_j) are computed once per training set, and
//   m'_j = (r m_j + x_j) / (r + 1),
//   v'_j = ((x_j - m'_j)(x_j - m_j) + (r - 1) v_j) / r.
// An attribute of variance 0 gives 0; a training set of fewer than two rows,
// which has no sample variance (0 / 0 for one row), gives 0 for every
// attribute, reported once a run. An attribute whose statistics do not hold in
// double precision (a feature or training value that is no finite number, or
// so large that its variance overflows, as 1e308 does) gives NaN, where it
// gave 0; the first of a run is reported. Rounding keeps w
// significant digits, w the larger of the attribute's digits in x and the
// largest in its column of the training digits: the mean, the deviation and
// the result are each rounded (Sig).
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/machine_learning/common/ml_block.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

namespace ml {

// The value kept to `digits` significant digits, rounded half away from zero:
// 0 for 0; Sig(1234.5, 2) = 1200, Sig(-0.0456, 1) = -0.05, Sig(6000, 0) = 10000.
double Sig(double value, std::int32_t digits);

class CStandardization {
public:
    // c attributes, no statistics yet.
    void Reset(std::int32_t columns);
    // The statistics of the first `rows` rows of the training set, and the
    // largest digits of each column when digits are given; a logic exception
    // when the matrices are smaller than rows x c.
    void Learn(const IMatrix<double>& training, std::int32_t rows, const IMatrix<std::int32_t>* digits);
    // The standardised feature vector into y (1 x c), the digits of x given
    // when rounding; a logic exception when x, its digits or y are not 1 x c.
    // Returns the first column that gave NaN because its statistics do not
    // hold (-1: none).
    std::int32_t Apply(const IMatrix<double>& x, const IMatrix<std::int32_t>* xDigits, IMatrix<double>& y) const;
    std::int32_t Rows() const { return m_rows; }

private:
    std::int32_t m_rows = 0;
    std::vector<double> m_means;
    std::vector<double> m_variances;
    std::vector<std::int32_t> m_maxDigits;
};

inline constexpr const char* kFeatureInput = "InFeatureVector";
inline constexpr const char* kFeatureOutput = "OutFeatureVector";
inline constexpr const char* kModeID = "Mode";
inline constexpr const char* kFeatureDigitsInput = "SdFeatureVector";

// The block base of both standardisers.
class CStandardizeBlock : public CMachineLearningBlock {
public:
    explicit CStandardizeBlock(const OBJECT_CREATIONCTX* context) : CMachineLearningBlock(context) {}

protected:
    void RegisterFeatureInput();
    void RegisterFeatureOutput();
    // "Mode", false, design time only.
    void RegisterMode();
    void RegisterFeatureDigits();
    void BindMode() { m_mode = GetParameterDatatype<IBool>(kModeID); }
    bool Rounding() const { return m_mode && m_mode->GetValue(); }

    // Init's checks of the feature vector (and of its digits when rounding);
    // false with the error posted.
    bool BindFeature();
    std::int32_t FeatureColumns() const;
    // Init's last steps: the output 1 x c, the statistics due.
    void StartStandardizing(std::int32_t columns);
    // The step of an activation: the statistics of the training set first
    // when `learn` (or at the first step after Init), then the output.
    void Standardize(const IMatrix<double>& training, std::int32_t rows, const IMatrix<std::int32_t>* digits,
                     bool learn);
    void ReleasePins();

    IBool* m_mode = nullptr;
    IDatatype* m_feature = nullptr;
    IDatatype* m_featureDigits = nullptr;
    IDatatype* m_output = nullptr;
    bool m_rounding = false;

private:
    CStandardization m_steps;
    bool m_firstStep = true;
    bool m_reportedTooFewRows = false;
    bool m_reportedBeyondRange = false;
};

}  // namespace ml

}  // namespace Qev
