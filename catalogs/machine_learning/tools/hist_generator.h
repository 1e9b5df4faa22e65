#pragma once
// HistGenerator ("HistGenerator"): gathers a sequence of values and, on
// "Generate", cuts it into H consecutive parts of (nearly) equal length and
// makes a histogram of B bins over [lo, hi] of each: value i of L belongs to
// histogram trunc(H * i / L); values at or below lo count in the first bin,
// values at or above hi in the last, not-a-number values nowhere. Normalised
// histograms have unit area (each bin (hi - lo) / B wide).
//
// Input:      inputValue (double; a new value activates)
// Outputs:    OutputBinCenters (double-matrix, 1 x B: lo + (i + 0.5) w),
//             Histogram_0 .. Histogram_<H-1> (double-matrix, 1 x B)
// Parameters: Reset (trigger, while running), ResetOnGeneration (true),
//             NumberOfHistograms H (1 to the limit of declared pins, 1;
//             design time), NumberOfBins B (1 to the limit of histogram
//             bins, 25; design time; both limits of sdk/block_limits.h,
//             checked again at Init), MinValue lo (0), MaxValue hi (1),
//             Generate (trigger, while running), MaximumDimension (the
//             oldest value goes when the sequence would exceed it; at most
//             and by default ml::kLongestSequence, which a stored "no limit"
//             of 0 or less becomes), Normalize (false)
//
// A histogram whose area is 0 cannot be normalised: the generation stops at
// it (the matrix's "Division by zero.") and stays pending.
#include <cstdint>
#include <vector>

#include "catalogs/machine_learning/common/sequence_block.h"

namespace Qev {

namespace hist_generator_defaults {
inline constexpr std::int32_t kNumberOfHistograms = 1;
inline constexpr std::int32_t kNumberOfBins = 25;
inline constexpr double kMinValue = 0.0;
inline constexpr double kMaxValue = 1.0;
}  // namespace hist_generator_defaults

namespace ml {
// The bin of the value among `bins` bins over [lo, hi]; -1 for not a number.
std::int32_t HistogramBin(double value, double lo, double hi, std::int32_t bins);
}  // namespace ml

class CHistGenerator final : public ml::CSequenceBlock {
public:
    explicit CHistGenerator(const OBJECT_CREATIONCTX* context) : CSequenceBlock(context) {}

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnStop() override { Clear(); }
    void OnDone() override;

private:
    void BindParameters();
    void DeclareHistogram(std::int32_t k);
    void WriteBinCenters();
    void Generate();

    IBool* m_resetOnGeneration = nullptr;
    IInt* m_histograms = nullptr;
    IInt* m_bins = nullptr;
    IDouble* m_minValue = nullptr;
    IDouble* m_maxValue = nullptr;
    IInt* m_maximumDimension = nullptr;
    IBool* m_normalize = nullptr;

    // From Init to Done.
    IDouble* m_input = nullptr;
    std::vector<IDatatype*> m_outputs;
    IDatatype* m_binCenters = nullptr;
};

}  // namespace Qev
