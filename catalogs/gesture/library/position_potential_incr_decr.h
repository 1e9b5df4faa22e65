#pragma once
// A potential that rises on the occupied cells and falls everywhere else.
//
// Parameters: the increment of an occupied cell and the decrement of the
// others, any values. Values accumulate without bound. The list form lowers
// every cell by the decrement and raises each listed cell by decrement plus
// increment once per occurrence; it refuses a listed cell outside the grid
// before anything changes.
#include "catalogs/gesture/library/position_potential.h"

namespace KRLibs {

class CKR2DPositionDependingPotentialIncrDecr final : public CKR2DPositionDependingPotential {
public:
    CKR2DPositionDependingPotentialIncrDecr(int rows, int columns, double incrementFactor, double decrementFactor,
                                            const double* initialPotential);

    void Compute2DPotential(const int* cells, int count) override;
    void Compute2DPotential(int i, int j) override;

    double GetIncrementFactor() const { return m_incrementFactor; }
    void SetIncrementFactor(double value) { m_incrementFactor = value; }
    double GetDecrementFactor() const { return m_decrementFactor; }
    void SetDecrementFactor(double value) { m_decrementFactor = value; }

private:
    double m_incrementFactor;
    double m_decrementFactor;
};

}  // namespace KRLibs
