#include "catalogs/gesture/library/position_potential_occ_rates.h"

#include <new>

#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {
namespace {

void CheckWindowSize(int windowSize)
{
    if (windowSize <= 0)
        throw CKRLogicException(
            "CKR2DPositionDependingPotentialOccRates::SetWindowSize -- Window size should be a positive number.\n");
}

}  // namespace

CKR2DPositionDependingPotentialOccRates::CKR2DPositionDependingPotentialOccRates(int rows, int columns,
                                                                                 bool inPercentage, bool onWindow,
                                                                                 int windowSize,
                                                                                 const double* initialPotential)
    : CKR2DPositionDependingPotential(rows, columns, initialPotential),
      m_inPercentage(inPercentage),
      m_onWindow(onWindow),
      m_windowSize(windowSize)
{
    CheckWindowSize(windowSize);
}

void CKR2DPositionDependingPotentialOccRates::Compute2DPotential(const int* cells, int count)
{
    CKR2DPositionDependingPotential::Compute2DPotential(cells, count);
    for (int p = 0; p < count; ++p)
        Compute2DPotential(cells[2 * p], cells[2 * p + 1]);
}

void CKR2DPositionDependingPotentialOccRates::Compute2DPotential(int i, int j)
{
    CKR2DPositionDependingPotential::Compute2DPotential(i, j);
    const double unit = m_inPercentage ? 100.0 : 1.0;
    const int occupied = i * m_columns + j;
    if (m_onWindow && m_updateCount + 1 > m_windowSize) {
        // The oldest update leaves the window as the new one enters.
        const int oldest = m_history.back();
        if (occupied != oldest) {
            m_potential[occupied] += unit / m_windowSize;
            m_potential[oldest] -= unit / m_windowSize;
        }
        m_history.pop_back();
        m_history.push_front(occupied);
        m_updateCount = m_windowSize;
        return;
    }
    if (m_onWindow) {
        try {
            m_history.push_front(occupied);
        } catch (const std::bad_alloc&) {
            throw CKRMemoryException();
        }
    }
    const double before = m_updateCount;
    const double after = before + 1.0;
    for (std::size_t p = 0; p < m_potential.size(); ++p)
        m_potential[p] = (before * m_potential[p] + (static_cast<int>(p) == occupied ? unit : 0.0)) / after;
    ++m_updateCount;
}

void CKR2DPositionDependingPotentialOccRates::Reset(const double* initialPotential)
{
    CKR2DPositionDependingPotential::Reset(initialPotential);
    m_updateCount = 0;
    m_history.clear();
}

void CKR2DPositionDependingPotentialOccRates::SetInPercentage(bool inPercentage)
{
    if (inPercentage == m_inPercentage)
        return;
    m_inPercentage = inPercentage;
    const double factor = inPercentage ? 100.0 : 0.01;
    for (double& value : m_potential)
        value *= factor;
}

void CKR2DPositionDependingPotentialOccRates::SetOnWindow(bool onWindow)
{
    m_onWindow = onWindow;
    Reset(nullptr);
}

void CKR2DPositionDependingPotentialOccRates::SetWindowSize(int windowSize)
{
    CheckWindowSize(windowSize);
    m_windowSize = windowSize;
    Reset(nullptr);
}

}  // namespace KRLibs
