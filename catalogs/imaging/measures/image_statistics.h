#pragma once
// Image Statistics ("image_statistics"): minimum, maximum, mean, standard
// deviation, sum and the positions of the minimum and of the maximum of one
// channel of the input's region of interest, each measured only while its
// switch is on; an output whose switch is off keeps its last value and time.
//
// Input:      input_video_stream (image)
// Outputs:    output_min, output_max, output_mean, output_stddev, output_sum
//             (double), output_minidx, output_maxidx (point_2d_int, in the
//             region of interest)
// Parameters: index (0 in [0, 3]: the channel, clamped to the channels of
//             each frame), compute_min, compute_max, compute_mean,
//             compute_stddev, compute_sum, compute_minidx, compute_maxidx
//             (true; may change while the patch runs)
//
// The measurements are the image datatype's; each frame's results are taken
// into buffers of the image datatype's largest channel count, so that a frame
// with more channels than the first one never writes past them.
#include <array>
#include <cstdint>

#include "catalogs/imaging/imaging_block.h"
#include "qev/BaseValueTypes.h"
#include "qev/IImage.h"
#include "qev/IPoint2D.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CImageStatisticsImpl final : public CImagingBlock {
public:
    static constexpr std::int32_t kDefaultIndex = 0;
    static constexpr std::int32_t kHighestIndex = 3;
    static constexpr bool kDefaultCompute = true;

    explicit CImageStatisticsImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    enum EFlag : std::size_t { kMin, kMax, kMean, kStdDev, kSum, kMinIdx, kMaxIdx, kFlags };
    enum EValue : std::size_t { kMinValue, kMaxValue, kMeanValue, kStdDevValue, kSumValue, kValues };

    void BindParameters();
    bool On(EFlag flag) const { return m_flags[flag]->GetValue(); }
    void Write(EValue output, double value);
    void Write(IPoint2DInt* output, const POINT_2D_INT& position);

    IImage* m_input = nullptr;
    IInt* m_index = nullptr;
    std::array<IBool*, kFlags> m_flags{};
    std::array<IDouble*, kValues> m_values{};
    IPoint2DInt* m_minPosition = nullptr;
    IPoint2DInt* m_maxPosition = nullptr;
    // The image datatype writes one entry per channel, at most four.
    static constexpr std::size_t kMaxChannels = 4;
    std::array<double, kMaxChannels> m_first{}, m_second{};
    std::array<POINT_2D_INT, kMaxChannels> m_minima{}, m_maxima{};
};

}  // namespace Qev
