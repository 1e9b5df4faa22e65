#pragma once
// SymmetryBlob2D ("symmetryindex"): the left-right symmetry of a silhouette,
// the share of mask pixel pairs, mirrored about the mask's centroid column,
// that are equal (two background pixels count as a symmetric pair just as two
// blob pixels do).
//
// Input:  symmetryindex_blobinput (base blob2d; activates)
// Output: symmetryindex_indexoutput (double)
//
// cx is the centroid column of the mask itself (truncated; 0 for a mask
// without blob pixels), m the smaller and M the larger of cx and w - 1 - cx.
// Each row compares columns cx - 1 - k and cx + 1 + k for k = 0 .. m - 1, and
// the equal pairs are divided by h x M: a mask that is its own mirror image
// about column cx gives 1, a centre at either edge 0, and a mask of height 0
// or of one column 0 / 0 (not a number). No column outside the mask is read.
#include <cstdint>

#include "qev/IBlob2D.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

// The index of a mask of w x h bytes, rows `step` bytes apart.
double BlobSymmetryIndex(const std::uint8_t* mask, std::int32_t step, std::int32_t width, std::int32_t height);

class CSymmetryIndex final : public CCatalogBlock {
public:
    explicit CSymmetryIndex(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IBlob2D* m_blob = nullptr;
    IDouble* m_index = nullptr;
};

}  // namespace Qev
