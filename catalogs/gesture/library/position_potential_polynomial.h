#pragma once
// A potential that falls off as 1 / distance^k from the occupied cell.
//
// Parameters: the exponent n of the distance (|di|^n + |dj|^n)^(1 / n) and the
// power k, any values (n = 0 gives what the formula gives). The occupied cell
// holds 1. The single-cell form overwrites every cell; the list form sums the
// fields of the listed cells over zeros and refuses a listed cell outside the
// grid before anything changes.
#include "catalogs/gesture/library/position_potential.h"

namespace KRLibs {

class CKR2DPositionDependingPotentialPolynomial final : public CKR2DPositionDependingPotential {
public:
    CKR2DPositionDependingPotentialPolynomial(int rows, int columns, double n, double k,
                                              const double* initialPotential);

    void Compute2DPotential(const int* cells, int count) override;
    void Compute2DPotential(int i, int j) override;

    double GetN() const { return m_n; }
    void SetN(double value) { m_n = value; }
    double GetK() const { return m_k; }
    void SetK(double value) { m_k = value; }

private:
    void ApplyField(int a, int b, bool add) override;

    double m_n;
    double m_k;
};

}  // namespace KRLibs
