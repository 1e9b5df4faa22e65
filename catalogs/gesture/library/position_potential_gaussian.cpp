#include "catalogs/gesture/library/position_potential_gaussian.h"

#include <algorithm>
#include <cmath>

#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {
namespace {

// The normalisation's constant, as the potentials have always used it.
constexpr double kTwoPi = 6.283185307;

constexpr const char* kBadDeviation =
    " -- Provided a negative standard deviation. The standard deviation must be a positive number.\n";
constexpr const char* kBadRho = " -- Provided an out of range value for rho. Rho must be in (-1, 1).\n";
constexpr const char* kBadAmplitude =
    " -- Provided a negative custom amplitude. The custom amplitude must be a positive number.\n";

bool RhoInRange(double rho) { return rho > -1.0 && rho < 1.0; }

}  // namespace

CKR2DPositionDependingPotentialGaussian::CKR2DPositionDependingPotentialGaussian(
    int rows, int columns, double standardDeviationX, double standardDeviationY, double rho,
    bool useCustomAmplitude, double customAmplitude, const double* initialPotential)
    : CKR2DPositionDependingPotential(rows, columns, initialPotential),
      m_standardDeviationX(standardDeviationX),
      m_standardDeviationY(standardDeviationY),
      m_rho(rho),
      m_useCustomAmplitude(useCustomAmplitude),
      m_amplitude(customAmplitude)
{
    constexpr const char* kWhere =
        "CKR2DPositionDependingPotentialGaussian::CKR2DPositionDependingPotentialGaussian";
    if (!(standardDeviationX > 0) || !(standardDeviationY > 0))
        throw CKRLogicException("%s%s", kWhere, kBadDeviation);
    if (!RhoInRange(rho))
        throw CKRLogicException("%s%s", kWhere, kBadRho);
    if (!(customAmplitude >= 0))
        throw CKRLogicException("%s%s", kWhere, kBadAmplitude);
    if (!useCustomAmplitude)
        m_amplitude = Amplitude();
}

double CKR2DPositionDependingPotentialGaussian::Amplitude() const
{
    if (m_useCustomAmplitude)
        return m_amplitude;
    return 1.0 / (std::sqrt(1.0 - m_rho * m_rho) * ((m_standardDeviationX * kTwoPi) * m_standardDeviationY));
}

void CKR2DPositionDependingPotentialGaussian::ApplyField(int a, int b, bool add)
{
    // The settings in locals: the stores into the field could alias the
    // members, which the loop would then read again at every cell.
    const double amplitude = Amplitude();
    const double c = -1.0 / ((1.0 - m_rho * m_rho) * 2.0);
    const double twoRho = 2.0 * m_rho;
    const double deviationX = m_standardDeviationX, deviationY = m_standardDeviationY;
    const int rows = m_rows, columns = m_columns;
    double* field = m_potential.data();
    if (m_rho == 0.0) {
        // Without correlation the density is the product of a factor of the
        // row and one of the column: one exponential per row and per column.
        m_columnFactors.resize(static_cast<std::size_t>(columns));
        double* columnFactor = m_columnFactors.data();
        for (int j = 0; j < columns; ++j) {
            const double v = (j - static_cast<double>(b)) / deviationY;
            columnFactor[j] = std::exp(v * v * c);
        }
        for (int i = 0; i < rows; ++i) {
            const double u = (i - static_cast<double>(a)) / deviationX;
            const double rowFactor = amplitude * std::exp(u * u * c);
            double* row = field + static_cast<std::size_t>(i) * columns;
            if (add) {
                // A row too far from the centre adds nothing.
                if (rowFactor != 0.0)
                    for (int j = 0; j < columns; ++j)
                        row[j] += rowFactor * columnFactor[j];
            } else {
                for (int j = 0; j < columns; ++j)
                    row[j] = rowFactor * columnFactor[j];
            }
        }
        return;
    }
    for (int i = 0; i < rows; ++i) {
        const double u = (i - static_cast<double>(a)) / deviationX;
        const double uu = u * u, twoRhoU = twoRho * u;
        double* row = field + static_cast<std::size_t>(i) * columns;
        for (int j = 0; j < columns; ++j) {
            const double v = (j - static_cast<double>(b)) / deviationY;
            const double value = amplitude * std::exp((uu - twoRhoU * v + v * v) * c);
            row[j] = add ? row[j] + value : value;
        }
    }
}

void CKR2DPositionDependingPotentialGaussian::Compute2DPotential(const int* cells, int count)
{
    CKR2DPositionDependingPotential::Compute2DPotential(cells, count);
    SumFields(cells, count);
}

void CKR2DPositionDependingPotentialGaussian::Compute2DPotential(int i, int j)
{
    CKR2DPositionDependingPotential::Compute2DPotential(i, j);
    ApplyField(i, j, false);
}

void CKR2DPositionDependingPotentialGaussian::SetStandardDeviationX(double value)
{
    if (!(value > 0))
        throw CKRLogicException("CKR2DPositionDependingPotentialGaussian::SetStandardDeviationX%s", kBadDeviation);
    m_standardDeviationX = value;
}

void CKR2DPositionDependingPotentialGaussian::SetStandardDeviationY(double value)
{
    if (!(value > 0))
        throw CKRLogicException("CKR2DPositionDependingPotentialGaussian::SetStandardDeviationY%s", kBadDeviation);
    m_standardDeviationY = value;
}

void CKR2DPositionDependingPotentialGaussian::SetRho(double value)
{
    if (!RhoInRange(value))
        throw CKRLogicException("CKR2DPositionDependingPotentialGaussian::SetRho%s", kBadRho);
    m_rho = value;
}

void CKR2DPositionDependingPotentialGaussian::SetCustomAmplitude(double value)
{
    if (!(value >= 0))
        throw CKRLogicException("CKR2DPositionDependingPotentialGaussian::SetCustomAmplitude%s", kBadAmplitude);
    m_amplitude = value;
}

}  // namespace KRLibs
