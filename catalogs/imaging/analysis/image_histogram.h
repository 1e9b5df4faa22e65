#pragma once
// Image Histogram ("image_histogram"): the histogram of each channel of the
// input's region of interest over the bins [level(n), level(n + 1)), as a
// double matrix of one row per channel and one column per bin: pixel counts,
// or fractions of the pixels of the region, of the last frame or of every
// frame since the last clear.
//
// Input:      input (image: 8 bits or float; one, three or four channels)
// Outputs:    output_hist (double matrix, channels x num_bins),
//             output_hist_levels (double matrix of the levels' shape,
//             1 x (num_bins + 1); nothing is written into it)
// Parameters: num_bins (256, at least 2; more than the histogram bins of
//             sdk/block_limits.h are refused, when set and at Init), lower_level
//             (0), upper_level (256),
//             ingore_alpha (true: a colour model with its alpha channel last
//             gives three rows): design time; levels (1 x (num_bins + 1), the
//             even levels from lower_level to upper_level, rewritten by a new
//             num_bins, lower_level or upper_level), normalized (true),
//             accumulate (false), clear: also while the patch runs
//
// Levels of 8-bit images are rounded to the nearest integer. Samples below
// the first level or at or above the last one fall in no bin. A new levels
// value, a new accumulate value and clear act on the run's buffers, and only
// while they exist (from Init to Done); clearing empties the accumulation.
// Subsampled images (YUYV, UYVY, I420, YV12) are not counted, nor is a frame
// whose colour or pixel model is not the one seen at Init: a Warning, and the
// output keeps its value and time. With accumulate and normalized, a total of
// no pixels since the last clear posts the Warning "TotalPixel equal to 0.".
// Init fails on 16-bit images, on levels not of the shape 1 x (num_bins + 1)
// and on fewer than two bins (a stored value), each with an Error.
#include <cstdint>
#include <limits>
#include <vector>

#include "catalogs/imaging/imaging_block.h"
#include "common/primitives/stats.h"
#include "qev/IImage.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/block_limits.h"

namespace Qev {

class CImageHistogram final : public CImagingBlock {
public:
    static constexpr std::int32_t kDefaultBins = 256;
    static constexpr std::int32_t kFewestBins = 2;
    // The most bins (their levels are a parameter stored in the patch).
    static constexpr std::int32_t kMostBins = limits::kMaxHistogramBins;
    static constexpr double kDefaultLowerLevel = 0.0;
    static constexpr double kDefaultUpperLevel = 256.0;
    static constexpr bool kDefaultIgnoreAlpha = true;
    static constexpr bool kDefaultNormalized = true;
    static constexpr bool kDefaultAccumulate = false;

    explicit CImageHistogram(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BindParameters();
    // Rewrites levels with the even levels of the current num_bins,
    // lower_level and upper_level, first resized to 1 x (num_bins + 1) when
    // asked.
    void ComputeEvenLevels(bool resize);
    // The levels parameter in the run's form (rounded to integers for 8-bit
    // images); false when its shape is not that of the run.
    bool CopyLevelsIntoRun();
    void ClearAccumulation();
    bool HasRun() const { return !m_counts.empty(); }
    // The bin counts of the region into m_counts.
    bool Count(const ROI_2D_INT& roi);
    void WriteHistogram(const ROI_2D_INT& roi);

    IInt* m_numBins = nullptr;
    IDouble* m_lowerLevel = nullptr;
    IDouble* m_upperLevel = nullptr;
    IDoubleMatrix* m_levels = nullptr;
    IBool* m_ignoreAlpha = nullptr;
    IBool* m_normalized = nullptr;
    IBool* m_accumulate = nullptr;

    // The run: from Init to Done.
    IImage* m_input = nullptr;
    IImageRoi* m_inputRoi = nullptr;
    IDatatype* m_output = nullptr;
    std::int32_t m_pixelModel = PIXEL_MODEL_8U;
    std::int32_t m_colorModel = COLOR_MODEL_BW;
    std::int32_t m_channels = 0;
    std::int32_t m_bins = 0;
    // One row of counts and of accumulated counts per channel; the levels are
    // the same for every channel.
    std::vector<std::vector<std::int32_t>> m_counts;
    std::vector<std::vector<double>> m_accumulated;
    std::vector<double> m_converted;
    double m_total = 0.0;
    std::vector<int> m_intLevels;
    std::vector<float> m_floatLevels;
    std::vector<int> m_levelCounts;
};

}  // namespace Qev
