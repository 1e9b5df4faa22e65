#pragma once
// A potential kept per region of a grid whose cells a mask groups into regions.
//
// The grid has rows x columns cells; cell (i, j), i along Y and j along X, is
// entry i * columns + j of the row-major mask, which holds a region identifier
// in [0, number of regions) for every cell (a missing mask puts every cell in
// region 0). A region that no cell carries is absent: computations skip it and
// it keeps its value. Every computation takes an optional new mask, applied
// after its first check. A list of cells is i0, j0, i1, j1, ... with a
// separate count of pairs.
//
// The base class keeps the mask and the values and validates; the kinds
// compute. Refusals throw CKRLogicException; a failed allocation throws
// CKRMemoryException. A mask holding a value that names no region is refused
// wherever it would come in: the constructor, SetMask and a SetNumOfRegions
// that would drop a region the mask still uses.
#include <vector>

namespace KRLibs {

class IKR2DRegionDependingPotential {
public:
    virtual int GetNumOfRegions() const = 0;
    // The first values carry over, new regions start at 0.
    virtual void SetNumOfRegions(int count) = 0;
    virtual void GetMask(int** out) const = 0;
    virtual void SetMask(const int* mask) = 0;
    virtual void Compute2DPotential(const int* regionIds, int count, const int* mask) = 0;
    virtual void Compute2DPotential(int regionId, const int* mask) = 0;
    // The region of each listed cell through *regionOfCell (count entries) and
    // a 1 for each hit region through *hitFlags (one entry a region); either
    // may be null.
    virtual void Compute2DPotential(const int* cells, int count, int** regionOfCell, int** hitFlags,
                                    const int* mask) = 0;
    // The region of the cell.
    virtual int Compute2DPotential(int i, int j, const int* mask) = 0;
    virtual double GetValue(int i, int j) const = 0;
    // The value of each cell's region, row-major.
    virtual void GetPotential(double** out) const = 0;
    virtual double GetRegionValue(int regionId) const = 0;
    virtual void GetRegionValues(double** out) const = 0;
    // The given values, or zeros for null; nothing else restarts.
    virtual void Reset(const double* regionValues) = 0;
    virtual ~IKR2DRegionDependingPotential() = default;
};

class CKR2DRegionDependingPotential : public IKR2DRegionDependingPotential {
public:
    // A null mask puts every cell in region 0; null initial values are zeros.
    CKR2DRegionDependingPotential(int rows, int columns, int numOfRegions, const int* mask,
                                  const double* initialRegionValues);

    int GetNumOfRegions() const override { return m_numOfRegions; }
    void SetNumOfRegions(int count) override;
    void GetMask(int** out) const override;
    void SetMask(const int* mask) override;
    // These only validate and apply the mask; the cell form returns -1.
    void Compute2DPotential(const int* regionIds, int count, const int* mask) override;
    void Compute2DPotential(int regionId, const int* mask) override;
    void Compute2DPotential(const int* cells, int count, int** regionOfCell, int** hitFlags,
                            const int* mask) override;
    int Compute2DPotential(int i, int j, const int* mask) override;
    double GetValue(int i, int j) const override;
    void GetPotential(double** out) const override;
    double GetRegionValue(int regionId) const override;
    void GetRegionValues(double** out) const override;
    void Reset(const double* regionValues) override;

    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }
    bool IsRegionAbsent(int regionId) const { return m_regionAbsent[static_cast<std::size_t>(regionId)] != 0; }

protected:
    bool IsRegion(int regionId) const { return regionId >= 0 && regionId < m_numOfRegions; }
    // The region of a cell inside the grid, refused with `kind`'s text when it
    // names no region.
    int RegionOf(int i, int j, const char* kind) const;
    // Checks every listed cell and its region with `kind`'s texts, writes the
    // outputs (already zeroed) and marks the regions hit.
    std::vector<char> HitByCells(const int* cells, int count, int** regionOfCell, int** hitFlags,
                                 const char* kind) const;
    // Writes the region of listed cell k into the outputs.
    static void Record(int k, int region, int** regionOfCell, int** hitFlags);
    // No region hit, one entry a region.
    std::vector<char> NoneHit() const;
    // Only `regionId` hit.
    std::vector<char> Hit(int regionId) const;

    int m_rows;
    int m_columns;
    int m_cellCount;
    std::vector<int> m_mask;
    std::vector<double> m_regionValues;
    int m_numOfRegions;
    std::vector<unsigned char> m_regionAbsent;

private:
    void UpdateAbsentRegions();
};

}  // namespace KRLibs
