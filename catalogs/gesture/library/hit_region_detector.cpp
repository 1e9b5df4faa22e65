#include "catalogs/gesture/library/hit_region_detector.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {
namespace {

constexpr const char* kNullPointer = " -- Passed a null pointer as parameter.\n";
constexpr const char* kNoRegions = " -- The number of regions is set to 0 or to a negative value.\n";
constexpr const char* kBadMaskSize = " -- Incorrect size of the mask matrix.\n";

// rows x columns cells, both positive and the product an int.
bool MaskSizeFits(int rows, int columns)
{
    return rows > 0 && columns > 0 &&
           static_cast<std::int64_t>(rows) * columns <= std::numeric_limits<int>::max();
}

// n values from `values`, or n zeros.
std::vector<int> Values(const int* values, int n)
{
    try {
        return values != nullptr ? std::vector<int>(values, values + n) : std::vector<int>(n, 0);
    } catch (const std::bad_alloc&) {
        throw CKRMemoryException();
    }
}

void CopyOut(const std::vector<int>& values, int** out, const char* operation)
{
    if (out == nullptr || *out == nullptr)
        throw CKRLogicException("CKRHitRegionDetector::%s%s", operation, kNullPointer);
    std::copy(values.begin(), values.end(), *out);
}

}  // namespace

CKRHitRegionDetector::CKRHitRegionDetector(int numOfRegions, int rows, int columns, const int* mask,
                                           const int* thresholds)
    : m_rows(rows), m_columns(columns)
{
    if (!MaskSizeFits(rows, columns))
        throw CKRLogicException("CKRHitRegionDetector::CKRHitRegionDetector%s", kBadMaskSize);
    if (numOfRegions <= 0)
        throw CKRLogicException("CKRHitRegionDetector::CKRHitRegionDetector%s", kNoRegions);
    m_mask = Values(mask, rows * columns);
    m_thresholds = Values(thresholds, numOfRegions);
    m_occupation = Values(nullptr, numOfRegions);
    m_hitRegions = Values(nullptr, numOfRegions);
}

void CKRHitRegionDetector::SetNumOfRegions(int count)
{
    if (count < 1)
        throw CKRLogicException("CKRHitRegionDetector::SetNumOfRegions%s", kNoRegions);
    std::vector<int> thresholds = Values(nullptr, count);
    std::copy_n(m_thresholds.begin(), std::min<std::size_t>(m_thresholds.size(), thresholds.size()),
                thresholds.begin());
    std::vector<int> occupation = Values(nullptr, count), hits = Values(nullptr, count);
    m_thresholds.swap(thresholds);
    m_occupation.swap(occupation);
    m_hitRegions.swap(hits);
}

void CKRHitRegionDetector::GetMask(int** out) const { CopyOut(m_mask, out, "GetMask"); }

void CKRHitRegionDetector::GetMaskSize(int* rows, int* columns) const
{
    *rows = m_rows;
    *columns = m_columns;
}

void CKRHitRegionDetector::SetMask(const int* mask, int rows, int columns)
{
    if (!MaskSizeFits(rows, columns))
        throw CKRLogicException("CKRHitRegionDetector::SetMask%s", kBadMaskSize);
    if (mask == nullptr)
        throw CKRLogicException("CKRHitRegionDetector::SetMask%s", kNullPointer);
    m_mask = Values(mask, rows * columns);
    m_rows = rows;
    m_columns = columns;
}

void CKRHitRegionDetector::GetThresholds(int** out) const { CopyOut(m_thresholds, out, "GetThresholds"); }

void CKRHitRegionDetector::SetThresholds(const int* thresholds)
{
    if (thresholds == nullptr)
        throw CKRLogicException("CKRHitRegionDetector::SetThresholds%s", kNullPointer);
    std::copy_n(thresholds, m_thresholds.size(), m_thresholds.begin());
}

void CKRHitRegionDetector::SetThresholds(const int* thresholds, int count)
{
    if (thresholds == nullptr)
        throw CKRLogicException("CKRHitRegionDetector::SetThresholds%s", kNullPointer);
    if (count <= 0)
        throw CKRLogicException("CKRHitRegionDetector::SetThresholds%s", kNoRegions);
    std::vector<int> values = Values(thresholds, count);
    std::vector<int> occupation = Values(nullptr, count), hits = Values(nullptr, count);
    m_thresholds.swap(values);
    m_occupation.swap(occupation);
    m_hitRegions.swap(hits);
}

void CKRHitRegionDetector::ComputeHitRegions(const unsigned char* image, int width, int height, int stride)
{
    if (image == nullptr)
        throw CKRLogicException("CKRHitRegionDetector::ComputeHitRegions%s", kNullPointer);
    if (width <= 0 || height <= 0)
        throw CKRLogicException("CKRHitRegionDetector::ComputeHitRegions -- Incorrect size of the input image.\n");
    if (stride <= 0)
        throw CKRLogicException(
            "CKRHitRegionDetector::ComputeHitRegions -- The stepsize is set to 0 or to a negative value.\n");
    if (width > m_columns || height > m_rows)
        throw CKRLogicException(
            "CKRHitRegionDetector::ComputeHitRegions -- The input image (%d x %d) is larger than the mask (%d x %d).\n",
            width, height, m_columns, m_rows);
    std::fill(m_occupation.begin(), m_occupation.end(), 0);
    std::fill(m_hitRegions.begin(), m_hitRegions.end(), 0);
    const int regions = static_cast<int>(m_occupation.size());
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = image + static_cast<std::ptrdiff_t>(y) * stride;
        const int* cells = m_mask.data() + static_cast<std::ptrdiff_t>(y) * m_columns;
        for (int x = 0; x < width; ++x) {
            if (row[x] == 0)
                continue;
            const int r = cells[x];
            if (r < 0 || r >= regions)
                throw CKRLogicException(
                    "CKRHitRegionDetector::ComputeHitRegions -- A region index is out of range.\n");
            ++m_occupation[r];
        }
    }
    for (int r = 0; r < regions; ++r)
        m_hitRegions[r] = m_occupation[r] > m_thresholds[r] ? 1 : 0;
}

void CKRHitRegionDetector::GetHitRegions(int** out) const { CopyOut(m_hitRegions, out, "GetHitRegions"); }

void CKRHitRegionDetector::GetOccupationValues(int** out) const
{
    CopyOut(m_occupation, out, "GetOccupationValues");
}

}  // namespace KRLibs
