#pragma once
// Region values that rise while a region is hit and fall while it is not.
//
// Parameters: the increment of a hit region and the decrement of every other
// present region, any values, applied once a call however many cells or list
// entries hit a region. The list forms check every entry before anything
// changes.
#include "catalogs/gesture/library/region_potential.h"

namespace KRLibs {

class CKR2DRegionDependingPotentialIncrDecr final : public CKR2DRegionDependingPotential {
public:
    CKR2DRegionDependingPotentialIncrDecr(int rows, int columns, int numOfRegions, double incrementFactor,
                                          double decrementFactor, const int* mask,
                                          const double* initialRegionValues);

    void Compute2DPotential(const int* regionIds, int count, const int* mask) override;
    void Compute2DPotential(int regionId, const int* mask) override;
    void Compute2DPotential(const int* cells, int count, int** regionOfCell, int** hitFlags,
                            const int* mask) override;
    int Compute2DPotential(int i, int j, const int* mask) override;

    double GetIncrementFactor() const { return m_incrementFactor; }
    void SetIncrementFactor(double value) { m_incrementFactor = value; }
    double GetDecrementFactor() const { return m_decrementFactor; }
    void SetDecrementFactor(double value) { m_decrementFactor = value; }

private:
    void Update(const std::vector<char>& hit);

    double m_incrementFactor;
    double m_decrementFactor;
};

}  // namespace KRLibs
