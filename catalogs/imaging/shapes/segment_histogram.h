#pragma once
// SegmentHistogram ("segment_histogram"): along every column (Vertical) or
// row (Horizontal) of a blob's mask, the summed length of the segments of one
// colour enclosed between runs of the other: black (0) inside white (255), or
// white inside black. A line is cut into runs of equal pixels; a run's length
// is its last index minus its first (one less than its pixels). An inner run
// (neither the line's first nor its last) of the colour whose two neighbours
// are of the other colour adds its length when both neighbours are at least
// BorderWidth long and it is at least SegmentWidth long. The measures go into
// a one-row int matrix laid out as HistogramSizeBlob's.
//
// Input:      input_blob (blob2d)
// Output:     output_image (int-matrix, 1 x image width or height, fixed in Init)
// Parameters: scan_direction (0 Vertical, 1 Horizontal; design time),
//             hole_color (0 Black, 1 White), border_width (1), hole_width (1)
#include <cstdint>
#include <vector>

#include "catalogs/imaging/shapes/shape_routines.h"

namespace Qev {

class CFindHoles final : public CLineHistogramBlock {
public:
    enum Colour : std::int32_t { kBlack = 0, kWhite = 1 };
    static constexpr std::int32_t kDefaultBorderWidth = 1;
    static constexpr std::int32_t kDefaultSegmentWidth = 1;

    struct PixelRun {
        std::int32_t value = 0, first = 0, last = 0, length = 0;
    };
    using RunList = std::vector<PixelRun>;

    explicit CFindHoles(const OBJECT_CREATIONCTX* context);

    // The measure of one line's runs.
    static std::int32_t SegmentMeasure(const RunList& runs, std::int32_t colour, std::int32_t border,
                                       std::int32_t minimum);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    void CacheParameters();
    void BuildRuns(std::int32_t direction, const std::uint8_t* mask, std::int32_t step, std::int32_t width,
                   std::int32_t height);
    static void AddRun(RunList& runs, std::int32_t value, std::int32_t first, std::int32_t last);

    IInt* m_colour = nullptr;
    IInt* m_border = nullptr;
    IInt* m_segment = nullptr;
    std::vector<RunList> m_runs;
    std::size_t m_lines = 0;
    std::vector<std::int32_t> m_measures;
};

}  // namespace Qev
