#pragma once
// A bivariate Gaussian centred on the occupied cell.
//
// Parameters: the standard deviations along the first (X member) and the second
// (Y member) cell index, both > 0; the correlation rho in (-1, 1); a custom
// amplitude (>= 0) used instead of the normalisation when the flag is set. The
// single-cell form overwrites every cell; the list form sums the Gaussians of
// the listed cells (which may lie outside the grid) over zeros.
#include <vector>

#include "catalogs/gesture/library/position_potential.h"

namespace KRLibs {

class CKR2DPositionDependingPotentialGaussian final : public CKR2DPositionDependingPotential {
public:
    CKR2DPositionDependingPotentialGaussian(int rows, int columns, double standardDeviationX,
                                            double standardDeviationY, double rho, bool useCustomAmplitude,
                                            double customAmplitude, const double* initialPotential);

    void Compute2DPotential(const int* cells, int count) override;
    void Compute2DPotential(int i, int j) override;

    double GetStandardDeviationX() const { return m_standardDeviationX; }
    void SetStandardDeviationX(double value);
    double GetStandardDeviationY() const { return m_standardDeviationY; }
    void SetStandardDeviationY(double value);
    double GetRho() const { return m_rho; }
    void SetRho(double value);
    bool GetUseCustomAmplitude() const { return m_useCustomAmplitude; }
    void SetUseCustomAmplitude(bool use) { m_useCustomAmplitude = use; }
    // The custom amplitude, or the normalisation stored at construction.
    double GetAmplitude() const { return m_amplitude; }
    void SetCustomAmplitude(double value);

private:
    double Amplitude() const;
    void ApplyField(int a, int b, bool add) override;

    double m_standardDeviationX;
    double m_standardDeviationY;
    double m_rho;
    bool m_useCustomAmplitude;
    double m_amplitude;
    // The column factors of the uncorrelated density, kept between fields.
    std::vector<double> m_columnFactors;
};

}  // namespace KRLibs
