#include "catalogs/gesture/library/position_potential_incr_decr.h"

namespace KRLibs {

CKR2DPositionDependingPotentialIncrDecr::CKR2DPositionDependingPotentialIncrDecr(int rows, int columns,
                                                                                 double incrementFactor,
                                                                                 double decrementFactor,
                                                                                 const double* initialPotential)
    : CKR2DPositionDependingPotential(rows, columns, initialPotential),
      m_incrementFactor(incrementFactor),
      m_decrementFactor(decrementFactor)
{
}

void CKR2DPositionDependingPotentialIncrDecr::Compute2DPotential(const int* cells, int count)
{
    CKR2DPositionDependingPotential::Compute2DPotential(cells, count);
    CheckListedCells(cells, count);
    for (double& value : m_potential)
        value -= m_decrementFactor;
    for (int p = 0; p < count; ++p)
        m_potential[static_cast<std::size_t>(cells[2 * p]) * m_columns + cells[2 * p + 1]] +=
            m_decrementFactor + m_incrementFactor;
}

void CKR2DPositionDependingPotentialIncrDecr::Compute2DPotential(int i, int j)
{
    CKR2DPositionDependingPotential::Compute2DPotential(i, j);
    const std::size_t occupied = static_cast<std::size_t>(i) * m_columns + j;
    for (std::size_t p = 0; p < m_potential.size(); ++p)
        if (p == occupied)
            m_potential[p] += m_incrementFactor;
        else
            m_potential[p] -= m_decrementFactor;
}

}  // namespace KRLibs
