#pragma once
// HistogramSizeBlob ("histogram_size_blob"): the extent of a blob along every
// column (Vertical) or row (Horizontal) of its mask, from its first to its
// last pixel of 255, both included (a line without one measures 0), written
// into a one-row int matrix whose cells stand for the columns (or rows) of the
// blob's whole image: cell ox + c holds mask column c, cell oy + r mask row r,
// the others 0. Both directions scan every line of the mask, an empty one
// included, so a blob of parts above one another is measured across the gap.
//
// Input:      input_blob (blob2d)
// Output:     output_histogram (int-matrix, 1 x image width or height, fixed in Init)
// Parameters: scan_direction (0 Vertical, 1 Horizontal; design time)
#include <cstdint>
#include <vector>

#include "catalogs/imaging/shapes/shape_routines.h"

namespace Qev {

class CHistogramSizeBlob final : public CLineHistogramBlock {
public:
    struct LineExtent {
        std::int32_t first = 0, last = 0, extent = 0;
    };

    explicit CHistogramSizeBlob(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    // One record per mask line of the direction, in line order.
    void ScanExtents(std::int32_t direction, const std::uint8_t* mask, std::int32_t step, std::int32_t width,
                     std::int32_t height);

    std::vector<LineExtent> m_extents;
    std::vector<std::int32_t> m_measures;
};

}  // namespace Qev
