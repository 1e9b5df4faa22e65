#include "catalogs/gesture/library/region_potential_occ_rates.h"

namespace KRLibs {

CKR2DRegionDependingPotentialOccRates::CKR2DRegionDependingPotentialOccRates(int rows, int columns,
                                                                             int numOfRegions, bool inPercentage,
                                                                             const int* mask,
                                                                             const double* initialRegionValues)
    : CKR2DRegionDependingPotential(rows, columns, numOfRegions, mask, initialRegionValues),
      m_inPercentage(inPercentage)
{
}

void CKR2DRegionDependingPotentialOccRates::Update(int hitRegion)
{
    const double unit = m_inPercentage ? 100.0 : 1.0;
    const double before = m_updateCount;
    for (std::size_t r = 0; r < m_regionValues.size(); ++r)
        if (m_regionAbsent[r] == 0)
            m_regionValues[r] =
                (before * m_regionValues[r] + (static_cast<int>(r) == hitRegion ? unit : 0.0)) / (before + 1.0);
    ++m_updateCount;
}

void CKR2DRegionDependingPotentialOccRates::Compute2DPotential(const int* regionIds, int count, const int* mask)
{
    CKR2DRegionDependingPotential::Compute2DPotential(regionIds, count, mask);
    for (int k = 0; k < count; ++k)
        Compute2DPotential(regionIds[k], nullptr);
}

void CKR2DRegionDependingPotentialOccRates::Compute2DPotential(int regionId, const int* mask)
{
    CKR2DRegionDependingPotential::Compute2DPotential(regionId, mask);
    Update(regionId);
}

void CKR2DRegionDependingPotentialOccRates::Compute2DPotential(const int* cells, int count, int** regionOfCell,
                                                               int** hitFlags, const int* mask)
{
    CKR2DRegionDependingPotential::Compute2DPotential(cells, count, regionOfCell, hitFlags, mask);
    for (int k = 0; k < count; ++k)
        Record(k, Compute2DPotential(cells[2 * k], cells[2 * k + 1], nullptr), regionOfCell, hitFlags);
}

int CKR2DRegionDependingPotentialOccRates::Compute2DPotential(int i, int j, const int* mask)
{
    CKR2DRegionDependingPotential::Compute2DPotential(i, j, mask);
    const int r = RegionOf(i, j, "CKR2DRegionDependingPotentialOccRates");
    Update(r);
    return r;
}

void CKR2DRegionDependingPotentialOccRates::SetInPercentage(bool inPercentage)
{
    if (inPercentage == m_inPercentage)
        return;
    m_inPercentage = inPercentage;
    const double factor = inPercentage ? 100.0 : 0.01;
    for (double& value : m_regionValues)
        value *= factor;
}

}  // namespace KRLibs
