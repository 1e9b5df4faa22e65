#include "catalogs/gesture/library/region_potential.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {
namespace {

constexpr const char* kNullPointer = " -- Passed a null pointer as parameter.\n";
constexpr const char* kNoRegions = " -- The number of regions is set to 0 or to a negative value.\n";
constexpr const char* kNotARegion = " -- A mask value is not the identifier of a region.\n";
constexpr const char* kBadRegionId = " -- The provided hit region identifier is out of range.\n";

template <typename T>
std::vector<T> Array(const T* values, int n)
{
    try {
        return values != nullptr ? std::vector<T>(values, values + n) : std::vector<T>(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        throw CKRMemoryException();
    }
}

// Refuses a mask value outside [0, regions).
void CheckMask(const std::vector<int>& mask, int regions, const char* operation)
{
    for (int r : mask)
        if (r < 0 || r >= regions)
            throw CKRLogicException("CKR2DRegionDependingPotential::%s%s", operation, kNotARegion);
}

template <typename T>
void CopyOut(const std::vector<T>& values, T** out, const char* operation)
{
    if (out == nullptr || *out == nullptr)
        throw CKRLogicException("CKR2DRegionDependingPotential::%s%s", operation, kNullPointer);
    std::copy(values.begin(), values.end(), *out);
}

}  // namespace

CKR2DRegionDependingPotential::CKR2DRegionDependingPotential(int rows, int columns, int numOfRegions,
                                                             const int* mask, const double* initialRegionValues)
    : m_rows(rows), m_columns(columns), m_cellCount(0), m_numOfRegions(numOfRegions)
{
    if (rows <= 0 || columns <= 0 || static_cast<std::int64_t>(rows) * columns > std::numeric_limits<int>::max())
        throw CKRLogicException(
            "CKR2DRegionDependingPotential::CKR2DRegionDependingPotential -- Incorrect size of the potential "
            "matrix.\n");
    if (numOfRegions <= 0)
        throw CKRLogicException("CKR2DRegionDependingPotential::CKR2DRegionDependingPotential%s", kNoRegions);
    m_cellCount = rows * columns;
    m_mask = Array(mask, m_cellCount);
    CheckMask(m_mask, numOfRegions, "CKR2DRegionDependingPotential");
    m_regionValues = Array(initialRegionValues, numOfRegions);
    m_regionAbsent = Array<unsigned char>(nullptr, numOfRegions);
    UpdateAbsentRegions();
}

void CKR2DRegionDependingPotential::UpdateAbsentRegions()
{
    std::fill(m_regionAbsent.begin(), m_regionAbsent.end(), 1);
    for (int r : m_mask)
        m_regionAbsent[static_cast<std::size_t>(r)] = 0;
}

void CKR2DRegionDependingPotential::SetNumOfRegions(int count)
{
    if (count < 1)
        throw CKRLogicException("CKR2DRegionDependingPotential::SetNumOfRegions%s", kNoRegions);
    CheckMask(m_mask, count, "SetNumOfRegions");
    std::vector<double> values = Array<double>(nullptr, count);
    std::vector<unsigned char> absent = Array<unsigned char>(nullptr, count);
    std::copy_n(m_regionValues.begin(), std::min(m_numOfRegions, count), values.begin());
    m_regionValues.swap(values);
    m_regionAbsent.swap(absent);
    m_numOfRegions = count;
    UpdateAbsentRegions();
}

void CKR2DRegionDependingPotential::GetMask(int** out) const { CopyOut(m_mask, out, "GetMask"); }

void CKR2DRegionDependingPotential::SetMask(const int* mask)
{
    if (mask == nullptr)
        throw CKRLogicException("CKR2DRegionDependingPotential::SetMask%s", kNullPointer);
    std::vector<int> copy = Array(mask, m_cellCount);
    CheckMask(copy, m_numOfRegions, "SetMask");
    m_mask.swap(copy);
    UpdateAbsentRegions();
}

void CKR2DRegionDependingPotential::Compute2DPotential(const int* regionIds, int, const int* mask)
{
    if (regionIds == nullptr)
        throw CKRLogicException("CKR2DRegionDependingPotential::Compute2DPotential%s", kNullPointer);
    if (mask != nullptr)
        SetMask(mask);
}

void CKR2DRegionDependingPotential::Compute2DPotential(int regionId, const int* mask)
{
    if (!IsRegion(regionId))
        throw CKRLogicException("CKR2DRegionDependingPotential::Compute2DPotential%s", kBadRegionId);
    if (mask != nullptr)
        SetMask(mask);
}

void CKR2DRegionDependingPotential::Compute2DPotential(const int* cells, int count, int** regionOfCell,
                                                       int** hitFlags, const int* mask)
{
    if (cells == nullptr)
        throw CKRLogicException("CKR2DRegionDependingPotential::Compute2DPotential%s", kNullPointer);
    if (mask != nullptr)
        SetMask(mask);
    if (regionOfCell != nullptr && *regionOfCell != nullptr)
        std::fill_n(*regionOfCell, std::max(count, 0), 0);
    if (hitFlags != nullptr && *hitFlags != nullptr)
        std::fill_n(*hitFlags, m_numOfRegions, 0);
}

int CKR2DRegionDependingPotential::Compute2DPotential(int i, int j, const int* mask)
{
    if (i < 0 || i >= m_rows || j < 0 || j >= m_columns)
        throw CKRLogicException("CKR2DRegionDependingPotential::Compute2DPotential -- An index is out of range.\n");
    if (mask != nullptr)
        SetMask(mask);
    return -1;
}

int CKR2DRegionDependingPotential::RegionOf(int i, int j, const char* kind) const
{
    const int r = m_mask[static_cast<std::size_t>(i) * m_columns + j];
    if (!IsRegion(r))
        throw CKRLogicException("%s::Compute2DPotential -- Region identifier is out of range.\n", kind);
    return r;
}

std::vector<char> CKR2DRegionDependingPotential::NoneHit() const
{
    return Array<char>(nullptr, m_numOfRegions);
}

std::vector<char> CKR2DRegionDependingPotential::Hit(int regionId) const
{
    std::vector<char> hit = NoneHit();
    hit[static_cast<std::size_t>(regionId)] = 1;
    return hit;
}

void CKR2DRegionDependingPotential::Record(int k, int region, int** regionOfCell, int** hitFlags)
{
    if (regionOfCell != nullptr && *regionOfCell != nullptr)
        (*regionOfCell)[k] = region;
    if (hitFlags != nullptr && *hitFlags != nullptr)
        (*hitFlags)[region] = 1;
}

std::vector<char> CKR2DRegionDependingPotential::HitByCells(const int* cells, int count, int** regionOfCell,
                                                            int** hitFlags, const char* kind) const
{
    std::vector<char> hit = NoneHit();
    for (int k = 0; k < count; ++k) {
        const int i = cells[2 * k], j = cells[2 * k + 1];
        if (i < 0 || i >= m_rows || j < 0 || j >= m_columns)
            throw CKRLogicException("%s::Compute2DPotential -- An input index is out of range.\n", kind);
        const int r = RegionOf(i, j, kind);
        Record(k, r, regionOfCell, hitFlags);
        hit[static_cast<std::size_t>(r)] = 1;
    }
    return hit;
}

double CKR2DRegionDependingPotential::GetValue(int i, int j) const
{
    if (i < 0 || i >= m_rows || j < 0 || j >= m_columns)
        throw CKRLogicException("CKR2DRegionDependingPotential::GetValue -- An input index is out of range.\n");
    return m_regionValues[static_cast<std::size_t>(m_mask[static_cast<std::size_t>(i) * m_columns + j])];
}

void CKR2DRegionDependingPotential::GetPotential(double** out) const
{
    if (out == nullptr || *out == nullptr)
        throw CKRLogicException("CKR2DRegionDependingPotential::GetPotential%s", kNullPointer);
    for (std::size_t p = 0; p < m_mask.size(); ++p)
        (*out)[p] = m_regionValues[static_cast<std::size_t>(m_mask[p])];
}

double CKR2DRegionDependingPotential::GetRegionValue(int regionId) const
{
    if (!IsRegion(regionId))
        throw CKRLogicException("CKR2DRegionDependingPotential::GetRegionValue%s", kBadRegionId);
    return m_regionValues[static_cast<std::size_t>(regionId)];
}

void CKR2DRegionDependingPotential::GetRegionValues(double** out) const
{
    CopyOut(m_regionValues, out, "GetRegionValues");
}

void CKR2DRegionDependingPotential::Reset(const double* regionValues)
{
    if (regionValues != nullptr)
        std::copy_n(regionValues, m_regionValues.size(), m_regionValues.begin());
    else
        std::fill(m_regionValues.begin(), m_regionValues.end(), 0.0);
}

}  // namespace KRLibs
