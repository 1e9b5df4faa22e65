#include "catalogs/machine_learning/tools/standardize.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "kernel/objects/exception_impl.h"

namespace Qev::ml {

namespace {

std::string SizeText(const char* what, std::int32_t rows, std::int32_t columns, std::int32_t wantedRows,
                     std::int32_t wantedColumns)
{
    char text[256];
    std::snprintf(text, sizeof text, "Standardize: %s is %d x %d instead of %d x %d.\n", what, rows, columns,
                  wantedRows, wantedColumns);
    return text;
}

template <class T>
void CheckAtLeast(const IMatrix<T>& matrix, const char* what, std::int32_t rows, std::int32_t columns)
{
    if (matrix.GetRows() < rows || matrix.GetCols() < columns)
        throw CLogicExceptionImpl("%s", SizeText(what, matrix.GetRows(), matrix.GetCols(), rows, columns).c_str());
}

template <class T>
void CheckRow(const IMatrix<T>& matrix, const char* what, std::int32_t columns)
{
    if (matrix.GetRows() != 1 || matrix.GetCols() != columns)
        throw CLogicExceptionImpl("%s", SizeText(what, matrix.GetRows(), matrix.GetCols(), 1, columns).c_str());
}

}  // namespace

double Sig(double value, std::int32_t digits)
{
    if (value == 0.0)
        return 0.0;
    const double b = std::pow(10.0, std::floor(std::log10(std::abs(value))) - digits + 1);
    const double q = value / b;
    return (q < 0 ? std::ceil(q - 0.5) : std::floor(q + 0.5)) * b;
}

void CStandardization::Reset(std::int32_t columns)
{
    const auto c = static_cast<std::size_t>(std::max(columns, 0));
    m_rows = 0;
    m_means.assign(c, 0.0);
    m_variances.assign(c, 0.0);
    m_maxDigits.assign(c, 0);
}

void CStandardization::Learn(const IMatrix<double>& training, std::int32_t rows, const IMatrix<std::int32_t>* digits)
{
    const auto c = static_cast<std::int32_t>(m_means.size());
    CheckAtLeast(training, "the training set", rows, c);
    if (digits)
        CheckAtLeast(*digits, "the matrix of significant digits of the training set", rows, c);
    m_rows = rows;
    for (std::int32_t j = 0; j < c; ++j) {
        const auto k = static_cast<std::size_t>(j);
        double sum = 0.0;
        for (std::int32_t i = 0; i < rows; ++i)
            sum += training.GetValue(i, j);
        m_means[k] = sum / rows;
        double squares = 0.0;
        for (std::int32_t i = 0; i < rows; ++i)
            squares += (training.GetValue(i, j) - m_means[k]) * (training.GetValue(i, j) - m_means[k]);
        m_variances[k] = squares / (rows - 1);
        if (digits && rows > 0) {
            m_maxDigits[k] = digits->GetValue(0, j);
            for (std::int32_t i = 1; i < rows; ++i)
                m_maxDigits[k] = std::max(m_maxDigits[k], digits->GetValue(i, j));
        }
    }
}

std::int32_t CStandardization::Apply(const IMatrix<double>& x, const IMatrix<std::int32_t>* xDigits,
                                     IMatrix<double>& y) const
{
    std::int32_t beyond = -1;
    const auto c = static_cast<std::int32_t>(m_means.size());
    CheckRow(x, "the feature vector", c);
    CheckRow(y, "the output vector", c);
    if (xDigits)
        CheckRow(*xDigits, "the vector of significant digits", c);
    const double n = m_rows;
    for (std::int32_t j = 0; j < c; ++j) {
        const auto k = static_cast<std::size_t>(j);
        const double xj = x.GetValue(0, j);
        const double mean = (n * m_means[k] + xj) / (n + 1);
        const double variance = ((xj - mean) * (xj - m_means[k]) + (n - 1) * m_variances[k]) / n;
        double result = 0.0;
        if (!std::isfinite(xj) || !std::isfinite(mean) || !std::isfinite(variance)) {
            // Overflowed or not a number: no value is right, 0 least of all.
            result = std::numeric_limits<double>::quiet_NaN();
            if (beyond < 0)
                beyond = j;
        } else if (!xDigits) {
            result = variance == 0.0 ? 0.0 : (xj - mean) / std::sqrt(variance);
        } else {
            const std::int32_t w = std::max(xDigits->GetValue(0, j), m_maxDigits[k]);
            const double roundedMean = Sig(mean, w);
            const double deviation = Sig(std::sqrt(variance), w);
            result = deviation == 0.0 ? 0.0 : Sig((xj - roundedMean) / deviation, w);
        }
        y.SetValue(0, j, result);
    }
    return beyond;
}

void CStandardizeBlock::RegisterFeatureInput()
{
    RegisterKernelInput(pin_info(kFeatureInput)
                            .name("Input feature vector")
                            .description("The feature vector to be standardized. It should be a row vector, each "
                                         "column representing an attribute."),
                        kDoubleMatrix);
    SetActivatingInput(kFeatureInput, true);
}

void CStandardizeBlock::RegisterFeatureOutput()
{
    RegisterKernelOutput(
        pin_info(kFeatureOutput).name("Output feature vector").description("The standardized feature vector"),
        kDoubleMatrix);
}

void CStandardizeBlock::RegisterMode()
{
    m_mode = RegisterBoolParameter(pin_info(kModeID)
                                       .name("Round results to significant digits")
                                       .description("Sets whether the block should take into account significant "
                                                    "digits.")
                                       .run_time(false),
                                   false);
}

void CStandardizeBlock::RegisterFeatureDigits()
{
    RegisterKernelInput(pin_info(kFeatureDigitsInput)
                            .name("Significant digits of the feature vector")
                            .description("A vector as big as the feature vectir, whose items are the nunber of "
                                         "significant digits of each item of the feature vector."),
                        kIntMatrix);
}

bool CStandardizeBlock::BindFeature()
{
    m_feature = GetInputDatatype<IDoubleMatrix>(kFeatureInput);
    const IMatrix<double>& feature = MatrixView<double>(m_feature);
    if (feature.GetRows() != 1) {
        NotifyError("The input feature vector should be a row vector, each column representing an attribute.\n");
        return false;
    }
    m_rounding = Rounding();
    m_featureDigits = nullptr;
    if (m_rounding) {
        m_featureDigits = GetInputDatatype<IIntMatrix>(kFeatureDigitsInput);
        const IMatrix<std::int32_t>& digits = MatrixView<std::int32_t>(m_featureDigits);
        if (digits.GetRows() != feature.GetRows() || digits.GetCols() != feature.GetCols()) {
            NotifyError("The input feature vector and its vector of significant digits should have the same "
                        "dimensions.\n");
            return false;
        }
    }
    return true;
}

std::int32_t CStandardizeBlock::FeatureColumns() const { return MatrixView<double>(m_feature).GetCols(); }

void CStandardizeBlock::StartStandardizing(std::int32_t columns)
{
    m_output = GetOutputDatatype<IDoubleMatrix>(kFeatureOutput);
    InitMatrix(m_output, kDoubleMatrix, 1, columns);
    m_steps.Reset(columns);
    m_firstStep = true;
    m_reportedTooFewRows = false;
    m_reportedBeyondRange = false;
}

void CStandardizeBlock::Standardize(const IMatrix<double>& training, std::int32_t rows,
                                    const IMatrix<std::int32_t>* digits, bool learn)
{
    if (learn || m_firstStep) {
        m_steps.Learn(training, rows, m_rounding ? digits : nullptr);
        m_firstStep = false;
    }
    IMatrix<double>& output = MatrixView<double>(m_output);
    if (m_steps.Rows() < 2) {
        // No deviation of the training set (0 / 0 for one row): each
        // attribute is passed as 0.
        if (!m_reportedTooFewRows)
            NotifyWarning(m_steps.Rows() == 0
                              ? "Standardize: the training set has no rows; the features are passed as 0.\n"
                              : "Standardize: the training set has one row, which has no deviation; the features "
                                "are passed as 0.\n");
        m_reportedTooFewRows = true;
        for (std::int32_t j = 0; j < output.GetCols(); ++j)
            output.SetValue(0, j, 0.0);
    } else {
        const IMatrix<double>& feature = MatrixView<double>(m_feature);
        const std::int32_t beyond =
            m_steps.Apply(feature, m_rounding ? &MatrixView<std::int32_t>(m_featureDigits) : nullptr, output);
        if (beyond >= 0 && !m_reportedBeyondRange)
            NotifyWarning("Standardize: the feature %g in column %d cannot be standardized in double precision (a "
                          "value that is no finite number, or one whose variance overflows): that column's output "
                          "is NaN. Only the first such feature of the run is told.\n",
                          feature.GetValue(0, beyond), beyond + 1);
        m_reportedBeyondRange = m_reportedBeyondRange || beyond >= 0;
    }
    Stamp(m_output);
}

void CStandardizeBlock::ReleasePins()
{
    m_feature = nullptr;
    m_featureDigits = nullptr;
    m_output = nullptr;
}

}  // namespace Qev::ml
