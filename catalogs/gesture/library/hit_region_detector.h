#pragma once
// Which regions of a mask a black-and-white silhouette hits.
//
// The mask is rows x columns region identifiers, row-major; the images it is
// applied to have its size (8-bit, one byte a pixel, rows `stride` bytes
// apart). Each set pixel counts for the region under it; a region is hit when
// its count is strictly above its threshold. The counts and flags of the last
// computation are kept until the next one.
//
// Refusals throw CKRLogicException and change nothing (a refused computation
// leaves the counts of the pixels visited so far and every flag at 0); a
// failed allocation throws CKRMemoryException.
#include <vector>

namespace KRLibs {

class IKRHitRegionDetector {
public:
    virtual int GetNumOfRegions() const = 0;
    virtual void SetNumOfRegions(int count) = 0;
    virtual void GetMask(int** out) const = 0;
    virtual void GetMaskSize(int* rows, int* columns) const = 0;
    virtual void SetMask(const int* mask, int rows, int columns) = 0;
    virtual void GetThresholds(int** out) const = 0;
    // One threshold a region.
    virtual void SetThresholds(const int* thresholds) = 0;
    virtual void ComputeHitRegions(const unsigned char* image, int width, int height, int stride) = 0;
    virtual void GetHitRegions(int** out) const = 0;
    virtual void GetOccupationValues(int** out) const = 0;
    virtual ~IKRHitRegionDetector() = default;
    // `count` thresholds, which become the number of regions.
    virtual void SetThresholds(const int* thresholds, int count) = 0;
};

class CKRHitRegionDetector final : public IKRHitRegionDetector {
public:
    // A null mask or null thresholds start as zeros.
    CKRHitRegionDetector(int numOfRegions, int rows, int columns, const int* mask, const int* thresholds);

    int GetNumOfRegions() const override { return static_cast<int>(m_thresholds.size()); }
    void SetNumOfRegions(int count) override;
    void GetMask(int** out) const override;
    void GetMaskSize(int* rows, int* columns) const override;
    void SetMask(const int* mask, int rows, int columns) override;
    void GetThresholds(int** out) const override;
    void SetThresholds(const int* thresholds) override;
    // An image larger than the mask (width above its columns or height above
    // its rows) is refused before any pixel is read.
    void ComputeHitRegions(const unsigned char* image, int width, int height, int stride) override;
    void GetHitRegions(int** out) const override;
    void GetOccupationValues(int** out) const override;
    void SetThresholds(const int* thresholds, int count) override;

private:
    int m_rows;
    int m_columns;
    std::vector<int> m_mask;
    std::vector<int> m_occupation;
    std::vector<int> m_hitRegions;
    std::vector<int> m_thresholds;
};

}  // namespace KRLibs
