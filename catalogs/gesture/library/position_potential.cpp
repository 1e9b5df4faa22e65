#include "catalogs/gesture/library/position_potential.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {
namespace {

constexpr const char* kOutOfRange = " -- An input index is out of range.\n";
constexpr const char* kNullPointer = " -- Passed a null pointer as parameter.\n";

int CellCount(int rows, int columns)
{
    if (rows <= 0 || columns <= 0 ||
        static_cast<std::int64_t>(rows) * columns > std::numeric_limits<int>::max())
        throw CKRLogicException(
            "CKR2DPositionDependingPotential::CKR2DPositionDependingPotential -- Incorrect size of the potential "
            "matrix.\n");
    return rows * columns;
}

}  // namespace

CKR2DPositionDependingPotential::CKR2DPositionDependingPotential(int rows, int columns,
                                                                 const double* initialPotential)
    : m_rows(rows), m_columns(columns), m_cellCount(CellCount(rows, columns))
{
    try {
        m_potential.assign(static_cast<std::size_t>(m_cellCount), 0.0);
    } catch (const std::bad_alloc&) {
        throw CKRMemoryException();
    }
    Reset(initialPotential);
}

void CKR2DPositionDependingPotential::Compute2DPotential(const int* cells, int)
{
    if (cells == nullptr)
        throw CKRLogicException("CKR2DPositionDependingPotential::Compute2DPotential%s", kNullPointer);
}

void CKR2DPositionDependingPotential::Compute2DPotential(int i, int j)
{
    if (!Inside(i, j))
        throw CKRLogicException("CKR2DPositionDependingPotential::Compute2DPotential%s", kOutOfRange);
}

void CKR2DPositionDependingPotential::CheckListedCells(const int* cells, int count) const
{
    for (int p = 0; p < count; ++p)
        if (!Inside(cells[2 * p], cells[2 * p + 1]))
            throw CKRLogicException("CKR2DPositionDependingPotential::Compute2DPotential%s", kOutOfRange);
}

void CKR2DPositionDependingPotential::ApplyField(int, int, bool) {}

void CKR2DPositionDependingPotential::SumFields(const int* cells, int count)
{
    std::fill(m_potential.begin(), m_potential.end(), 0.0);
    for (int p = 0; p < count; ++p)
        ApplyField(cells[2 * p], cells[2 * p + 1], true);
}

double CKR2DPositionDependingPotential::GetValue(int i, int j) const
{
    if (!Inside(i, j))
        throw CKRLogicException("CKR2DPositionDependingPotential::GetValue%s", kOutOfRange);
    return m_potential[static_cast<std::size_t>(i) * m_columns + j];
}

void CKR2DPositionDependingPotential::GetPotential(double** out) const
{
    if (out == nullptr || *out == nullptr)
        throw CKRLogicException("CKR2DPositionDependingPotential::GetPotential%s", kNullPointer);
    std::copy(m_potential.begin(), m_potential.end(), *out);
}

void CKR2DPositionDependingPotential::Reset(const double* initialPotential)
{
    if (initialPotential != nullptr)
        std::copy_n(initialPotential, m_potential.size(), m_potential.begin());
    else
        std::fill(m_potential.begin(), m_potential.end(), 0.0);
}

}  // namespace KRLibs
