#pragma once
// SubSampler ("SubSampler"): gathers a sequence of values of any length and,
// on "Generate", reduces it to N samples, one per window: with L values and
// c = L div N, window i holds the c values from trunc(i * g) + i * c on,
// g = (L - c N) / N, so the values left over are skipped evenly between the
// windows. A sample is its window's mean, population variance, minimum,
// maximum or first value. With fewer than N values every sample is 0 but, in
// "Sample" mode, the first L, which are the values themselves.
//
// Input:      inputValue (double; a new value activates)
// Output:     OutputSequence (temporal data: 1 channel of N samples at 30
//             samples a second, range -1e12 .. 1e12)
// Parameters: Reset (trigger, while running), "Number Of Samples" N (25),
//             Generate (trigger), ResetOnGeneration (true), SamplingMode
//             (Mean, Variance, Min, Max, Sample), "Maximum Dimension" (-1;
//             kept with the patch, it does not bound the sequence, which
//             keeps its newest kLongestSequence values)
//
// The sequence survives Init and the stop of the patch: only Reset and a
// generation with ResetOnGeneration empty it. While a generation is pending
// the input is not read.
#include <cstdint>
#include <deque>
#include <vector>

#include "catalogs/machine_learning/common/sequence_block.h"
#include "qev/ITimeSeries.h"

namespace Qev {

namespace sub_sampler_defaults {
inline constexpr std::int32_t kNumberOfSamples = 25;
inline constexpr std::int32_t kMaximumDimension = -1;
inline constexpr double kSamplingRate = 30.0;
inline constexpr double kRange = 1e12;
enum Mode : std::int32_t { kMean = 0, kVariance = 1, kMin = 2, kMax = 3, kSample = 4 };
inline constexpr std::int32_t kSamplingMode = kMean;
}  // namespace sub_sampler_defaults

namespace ml {
// The first value of each of the n windows of a sequence of `length` values
// (none when n < 1 or length < n).
std::vector<std::size_t> WindowStarts(std::size_t length, std::int32_t n);
// The n samples of the sequence in the mode.
std::vector<double> Subsample(const std::deque<double>& values, std::int32_t n, std::int32_t mode);
}  // namespace ml

class CSubSampler final : public ml::CSequenceBlock {
public:
    explicit CSubSampler(const OBJECT_CREATIONCTX* context) : CSequenceBlock(context) {}

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BindParameters();

    IInt* m_samples = nullptr;
    IInt* m_maximumDimension = nullptr;
    // Whether this run said that the sequence drops its oldest values.
    bool m_dropSaid = false;
    IInt* m_mode = nullptr;
    IBool* m_resetOnGeneration = nullptr;

    // From Init to Done.
    IDouble* m_input = nullptr;
    IDatatype* m_output = nullptr;
    IStaticTimeSeries* m_series = nullptr;
};

}  // namespace Qev
