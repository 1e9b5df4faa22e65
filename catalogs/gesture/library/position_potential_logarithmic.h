#pragma once
// A potential that falls off logarithmically from the occupied cell.
//
// Parameters: the amplitude of the occupied cell (>= 0), the steepness a (> 0)
// and, when the flag is set, a custom distance D (> 0, 100 by default) at and
// beyond which a cell holds 0; without it D is the distance to the farthest
// corner of the grid. The single-cell form overwrites every cell; the list form
// sums the fields of the listed cells (which may lie outside the grid) over
// zeros.
#include "catalogs/gesture/library/position_potential.h"

namespace KRLibs {

class CKR2DPositionDependingPotentialLogarithmic final : public CKR2DPositionDependingPotential {
public:
    CKR2DPositionDependingPotentialLogarithmic(int rows, int columns, double amplitude, double a,
                                               bool useCustomMaxDistance, double customMaxDistance,
                                               const double* initialPotential);

    void Compute2DPotential(const int* cells, int count) override;
    void Compute2DPotential(int i, int j) override;

    double GetAmplitude() const { return m_amplitude; }
    void SetAmplitude(double value);
    double GetA() const { return m_a; }
    void SetA(double value);
    bool GetUseCustomMaxDistance() const { return m_useCustomMaxDistance; }
    void SetUseCustomMaxDistance(bool use) { m_useCustomMaxDistance = use; }
    double GetCustomMaxDistance() const { return m_maxDistance; }
    void SetCustomMaxDistance(double value);

private:
    void ApplyField(int a, int b, bool add) override;

    double m_amplitude;
    double m_a;
    bool m_useCustomMaxDistance;
    double m_maxDistance;
};

}  // namespace KRLibs
