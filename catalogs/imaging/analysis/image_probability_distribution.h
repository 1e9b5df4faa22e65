#pragma once
// Histogram Probability Distribution ("image_probability_distribution"): the
// back-projection of a histogram onto an image. Each sample of the input's
// region of interest becomes, channel by channel, the value that the
// histogram's row of its channel gives to the bin the sample falls in.
//
// Inputs:     input_image (image: BW, RGB, BGR, YUV or HSV; 8 bits or float;
//             activates the block), input_hist (double matrix: one row per
//             channel, one column per bin), input_hist_levels (double matrix 1 x (bins + 1); with
//             histogram_type 0 only)
// Output:     output_image (the input's format; its region of interest that of
//             the input)
// Parameters: histogram_type (0 "VariableLevels": the bins bounded by
//             input_hist_levels; 1 "EqualLevels": bin k is [k, k + 1);
//             design time)
//
// 8-bit samples go through one 256-entry table per row, whose entries are
// trunc(255 p) of the bin's probability p (0 outside the bins; with variable
// levels a pixel value enters at most one bin, at the first level not above
// it, levels truncated to integers). Float samples become the bin's
// probability; those outside the levels stay as they are. Tables and float
// copies are rebuilt when the histogram or the levels bring a new value.
// A frame whose format is not that of Init, or a histogram or levels matrix
// whose shape is not that of Init, is refused: a Warning, and the output
// keeps its value and time.
#include <array>
#include <cstdint>
#include <vector>

#include "catalogs/imaging/imaging_block.h"
#include "qev/IImage.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CImageHistogramDistribution final : public CImagingBlock {
public:
    enum EHistogramType : std::int32_t { kVariableLevels = 0, kEqualLevels = 1 };
    static constexpr std::int32_t kDefaultHistogramType = kVariableLevels;

    explicit CImageHistogramDistribution(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void RegisterLevelsInput();
    // Whether the frame, the histogram and the levels have the shapes of Init.
    bool Fits() const;
    void BuildTables();
    void MapBytes(const void* source, std::int32_t sourceStep, void* destination, std::int32_t destinationStep,
                  const ROI_2D_INT& roi) const;
    bool MapFloats(const void* source, std::int32_t sourceStep, void* destination, std::int32_t destinationStep,
                   const ROI_2D_INT& roi) const;

    IInt* m_type = nullptr;

    // The run: from Init to Done.
    IImage* m_input = nullptr;
    IImageRoi* m_inputRoi = nullptr;
    IDatatype* m_histogramInput = nullptr;
    IMatrix<double>* m_histogram = nullptr;
    IDatatype* m_levelsInput = nullptr;
    IMatrix<double>* m_levels = nullptr;
    IImage* m_output = nullptr;
    IImageRoi* m_outputRoi = nullptr;
    std::int32_t m_runType = kDefaultHistogramType;
    std::int32_t m_pixelModel = PIXEL_MODEL_8U;
    std::int32_t m_colorModel = COLOR_MODEL_BW;
    std::int32_t m_channels = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_rows = 0;
    std::int32_t m_bins = 0;
    bool m_firstRun = true;
    // The creation times of the histogram and levels last taken in: a value
    // of another time is new.
    TIME m_histogramTime = 0;
    TIME m_levelsTime = 0;
    // 8 bits: one table per row, of the bytes that the pixel values become.
    std::vector<std::array<std::uint8_t, 256>> m_tables;
    // Float: per row, the bins' values and the bins + 1 levels.
    std::vector<std::vector<float>> m_values;
    std::vector<std::vector<float>> m_floatLevels;
    std::vector<int> m_levelCounts;
};

}  // namespace Qev
