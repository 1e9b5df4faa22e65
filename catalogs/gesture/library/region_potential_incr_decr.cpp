#include "catalogs/gesture/library/region_potential_incr_decr.h"

#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {

CKR2DRegionDependingPotentialIncrDecr::CKR2DRegionDependingPotentialIncrDecr(int rows, int columns,
                                                                             int numOfRegions,
                                                                             double incrementFactor,
                                                                             double decrementFactor, const int* mask,
                                                                             const double* initialRegionValues)
    : CKR2DRegionDependingPotential(rows, columns, numOfRegions, mask, initialRegionValues),
      m_incrementFactor(incrementFactor),
      m_decrementFactor(decrementFactor)
{
}

void CKR2DRegionDependingPotentialIncrDecr::Update(const std::vector<char>& hit)
{
    for (std::size_t r = 0; r < m_regionValues.size(); ++r) {
        if (m_regionAbsent[r] != 0)
            continue;
        if (hit[r] != 0)
            m_regionValues[r] += m_incrementFactor;
        else
            m_regionValues[r] -= m_decrementFactor;
    }
}

void CKR2DRegionDependingPotentialIncrDecr::Compute2DPotential(const int* regionIds, int count, const int* mask)
{
    CKR2DRegionDependingPotential::Compute2DPotential(regionIds, count, mask);
    std::vector<char> hit = NoneHit();
    for (int k = 0; k < count; ++k) {
        if (!IsRegion(regionIds[k]))
            throw CKRLogicException(
                "CKR2DRegionDependingPotential::Compute2DPotentialIncrDecr -- Region identifier is out of range.\n");
        hit[static_cast<std::size_t>(regionIds[k])] = 1;
    }
    Update(hit);
}

void CKR2DRegionDependingPotentialIncrDecr::Compute2DPotential(int regionId, const int* mask)
{
    CKR2DRegionDependingPotential::Compute2DPotential(regionId, mask);
    Update(Hit(regionId));
}

void CKR2DRegionDependingPotentialIncrDecr::Compute2DPotential(const int* cells, int count, int** regionOfCell,
                                                               int** hitFlags, const int* mask)
{
    CKR2DRegionDependingPotential::Compute2DPotential(cells, count, regionOfCell, hitFlags, mask);
    Update(HitByCells(cells, count, regionOfCell, hitFlags, "CKR2DRegionDependingPotentialIncrDecr"));
}

int CKR2DRegionDependingPotentialIncrDecr::Compute2DPotential(int i, int j, const int* mask)
{
    CKR2DRegionDependingPotential::Compute2DPotential(i, j, mask);
    const int r = RegionOf(i, j, "CKR2DRegionDependingPotential");
    Update(Hit(r));
    return r;
}

}  // namespace KRLibs
