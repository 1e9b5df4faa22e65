#pragma once
// The share of updates in which each cell was occupied.
//
// Parameters: in percentage (shares scaled by 100), on a window (only the last
// `windowSize` updates count, windowSize > 0). Each occupied cell is one
// update; the list form applies its cells in order, each refused when it lies
// outside the grid (the earlier ones stay applied). Reset restarts the
// counting.
#include <deque>

#include "catalogs/gesture/library/position_potential.h"

namespace KRLibs {

class CKR2DPositionDependingPotentialOccRates final : public CKR2DPositionDependingPotential {
public:
    CKR2DPositionDependingPotentialOccRates(int rows, int columns, bool inPercentage, bool onWindow, int windowSize,
                                            const double* initialPotential);

    void Compute2DPotential(const int* cells, int count) override;
    void Compute2DPotential(int i, int j) override;
    void Reset(const double* initialPotential) override;

    bool GetInPercentage() const { return m_inPercentage; }
    // A changed flag rescales every cell by 100 (on) or 0.01 (off).
    void SetInPercentage(bool inPercentage);
    bool GetOnWindow() const { return m_onWindow; }
    // Restarts from zeros.
    void SetOnWindow(bool onWindow);
    int GetWindowSize() const { return m_windowSize; }
    // Restarts from zeros.
    void SetWindowSize(int windowSize);
    int GetUpdateCount() const { return m_updateCount; }

private:
    bool m_inPercentage;
    bool m_onWindow;
    int m_windowSize;
    int m_updateCount = 0;
    std::deque<int> m_history;  // cell positions, newest first
};

}  // namespace KRLibs
