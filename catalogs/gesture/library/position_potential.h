#pragma once
// A potential over the cells of a 2D grid that follows the occupied cells.
//
// The grid has rows x columns cells; cell (i, j), i along Y and j along X, is
// entry i * columns + j of a row-major array of doubles. A list of cells is
// i0, j0, i1, j1, ... with a separate count of pairs. The base class keeps the
// array and validates; the kinds compute. Refusals throw CKRLogicException and
// change nothing; a failed allocation throws CKRMemoryException.
#include <vector>

namespace KRLibs {

class IKR2DPositionDependingPotential {
public:
    virtual void Compute2DPotential(const int* cells, int count) = 0;
    virtual void Compute2DPotential(int i, int j) = 0;
    virtual double GetValue(int i, int j) const = 0;
    virtual void GetPotential(double** out) const = 0;
    // The given rows x columns values, or zeros for null.
    virtual void Reset(const double* initialPotential) = 0;
    virtual ~IKR2DPositionDependingPotential() = default;
};

class CKR2DPositionDependingPotential : public IKR2DPositionDependingPotential {
public:
    // A null initial potential starts as zeros.
    CKR2DPositionDependingPotential(int rows, int columns, const double* initialPotential);

    // These only validate: the null list, the cell inside the grid.
    void Compute2DPotential(const int* cells, int count) override;
    void Compute2DPotential(int i, int j) override;
    double GetValue(int i, int j) const override;
    void GetPotential(double** out) const override;
    void Reset(const double* initialPotential) override;

    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }

protected:
    bool Inside(int i, int j) const { return i >= 0 && i < m_rows && j >= 0 && j < m_columns; }
    // Refuses a listed cell outside the grid, before anything changes.
    void CheckListedCells(const int* cells, int count) const;
    // Writes, or adds, the field of an occupied cell (a, b) over every cell:
    // the kinds that rebuild the potential at each computation define it.
    virtual void ApplyField(int a, int b, bool add);
    // Zeros, then the fields of the listed cells added up.
    void SumFields(const int* cells, int count);

    int m_rows;
    int m_columns;
    int m_cellCount;
    std::vector<double> m_potential;
};

}  // namespace KRLibs
