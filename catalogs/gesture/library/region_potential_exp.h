#pragma once
// Region values that rise exponentially towards a maximum while a region is
// hit and decay towards 0 while it is free.
//
// Parameters: the maximum value, any value, and the time constant counted in
// updates (0 is taken as 1). Each region keeps whether it was hit, the updates
// since its state changed and its last hit and free values, all zero at the
// start; the first update after a change of state keeps the value where it
// was. The list forms make one update from all their entries: the region list
// ignores identifiers that name no region, the cell list checks every cell
// before the values change.
#include "catalogs/gesture/library/region_potential.h"

namespace KRLibs {

class CKR2DRegionDependingPotentialExp final : public CKR2DRegionDependingPotential {
public:
    CKR2DRegionDependingPotentialExp(int rows, int columns, int numOfRegions, double maxValue, double timeConstant,
                                     const int* mask, const double* initialRegionValues);

    // The states of the regions kept carry over, new regions start zeroed.
    void SetNumOfRegions(int count) override;
    void Compute2DPotential(const int* regionIds, int count, const int* mask) override;
    void Compute2DPotential(int regionId, const int* mask) override;
    void Compute2DPotential(const int* cells, int count, int** regionOfCell, int** hitFlags,
                            const int* mask) override;
    int Compute2DPotential(int i, int j, const int* mask) override;

    double GetMaxValue() const { return m_maxValue; }
    void SetMaxValue(double value) { m_maxValue = value; }
    double GetTimeConstant() const { return m_timeConstant; }
    // 0 is ignored.
    void SetTimeConstant(double value);

private:
    struct RegionState {
        int hit = 0;  // 1 while hit
        int steps = 0;
        double lastHitValue = 0.0;
        double lastFreeValue = 0.0;
    };

    void Update(const std::vector<char>& hit);

    double m_maxValue;
    double m_timeConstant;
    std::vector<RegionState> m_regionStates;
};

}  // namespace KRLibs
