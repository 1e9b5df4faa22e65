#pragma once
// The share of updates in which each region was hit.
//
// Parameter: in percentage (shares scaled by 100). Each single form is one
// update; the list forms apply one update an entry, in order, and a refused
// entry leaves the earlier ones applied. Reset changes the values only: the
// counting goes on from its update count.
#include "catalogs/gesture/library/region_potential.h"

namespace KRLibs {

class CKR2DRegionDependingPotentialOccRates final : public CKR2DRegionDependingPotential {
public:
    CKR2DRegionDependingPotentialOccRates(int rows, int columns, int numOfRegions, bool inPercentage,
                                          const int* mask, const double* initialRegionValues);

    void Compute2DPotential(const int* regionIds, int count, const int* mask) override;
    void Compute2DPotential(int regionId, const int* mask) override;
    void Compute2DPotential(const int* cells, int count, int** regionOfCell, int** hitFlags,
                            const int* mask) override;
    int Compute2DPotential(int i, int j, const int* mask) override;

    bool GetInPercentage() const { return m_inPercentage; }
    // A changed flag rescales every region value by 100 (on) or 0.01 (off).
    void SetInPercentage(bool inPercentage);
    int GetUpdateCount() const { return m_updateCount; }

private:
    void Update(int hitRegion);

    bool m_inPercentage;
    int m_updateCount = 0;
};

}  // namespace KRLibs
