#include "catalogs/gesture/library/region_potential_exp.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {
namespace {

// The time constant taken for 0.
constexpr double kDefaultTimeConstant = 1.0;

}  // namespace

CKR2DRegionDependingPotentialExp::CKR2DRegionDependingPotentialExp(int rows, int columns, int numOfRegions,
                                                                   double maxValue, double timeConstant,
                                                                   const int* mask,
                                                                   const double* initialRegionValues)
    : CKR2DRegionDependingPotential(rows, columns, numOfRegions, mask, initialRegionValues),
      m_maxValue(maxValue),
      m_timeConstant(timeConstant == 0 ? kDefaultTimeConstant : timeConstant)
{
    try {
        m_regionStates.resize(static_cast<std::size_t>(numOfRegions));
    } catch (const std::bad_alloc&) {
        throw CKRMemoryException();
    }
}

void CKR2DRegionDependingPotentialExp::SetNumOfRegions(int count)
{
    std::vector<RegionState> states;
    try {
        states.resize(static_cast<std::size_t>(std::max(count, 0)));
    } catch (const std::bad_alloc&) {
        throw CKRMemoryException();
    }
    CKR2DRegionDependingPotential::SetNumOfRegions(count);
    std::copy_n(m_regionStates.begin(), std::min(m_regionStates.size(), states.size()), states.begin());
    m_regionStates.swap(states);
}

void CKR2DRegionDependingPotentialExp::SetTimeConstant(double value)
{
    if (value != 0)
        m_timeConstant = value;
}

void CKR2DRegionDependingPotentialExp::Update(const std::vector<char>& hit)
{
    for (std::size_t r = 0; r < m_regionValues.size(); ++r) {
        if (m_regionAbsent[r] != 0)
            continue;
        RegionState& state = m_regionStates[r];
        const int hitNow = hit[r] != 0 ? 1 : 0;
        if (state.hit != hitNow) {
            state.hit = hitNow;
            state.steps = 0;
        }
        const double decay = std::exp(-state.steps / m_timeConstant);
        if (hitNow != 0) {
            m_regionValues[r] = (1.0 - decay) * (m_maxValue - state.lastFreeValue) + state.lastFreeValue;
            state.lastHitValue = m_regionValues[r];
        } else {
            m_regionValues[r] = decay * state.lastHitValue;
            state.lastFreeValue = m_regionValues[r];
        }
        ++state.steps;
    }
}

void CKR2DRegionDependingPotentialExp::Compute2DPotential(const int* regionIds, int count, const int* mask)
{
    CKR2DRegionDependingPotential::Compute2DPotential(regionIds, count, mask);
    std::vector<char> hit = NoneHit();
    for (int k = 0; k < count; ++k)
        if (IsRegion(regionIds[k]))
            hit[static_cast<std::size_t>(regionIds[k])] = 1;
    Update(hit);
}

void CKR2DRegionDependingPotentialExp::Compute2DPotential(int regionId, const int* mask)
{
    CKR2DRegionDependingPotential::Compute2DPotential(regionId, mask);
    Update(Hit(regionId));
}

void CKR2DRegionDependingPotentialExp::Compute2DPotential(const int* cells, int count, int** regionOfCell,
                                                          int** hitFlags, const int* mask)
{
    CKR2DRegionDependingPotential::Compute2DPotential(cells, count, regionOfCell, hitFlags, mask);
    Update(HitByCells(cells, count, regionOfCell, hitFlags, "CKR2DRegionDependingPotentialExp"));
}

int CKR2DRegionDependingPotentialExp::Compute2DPotential(int i, int j, const int* mask)
{
    CKR2DRegionDependingPotential::Compute2DPotential(i, j, mask);
    const int r = RegionOf(i, j, "CKR2DRegionDependingPotentialExp");
    Update(Hit(r));
    return r;
}

}  // namespace KRLibs
