#pragma once
// FFTTransform ("fast_fourier_transform"): each input buffer slides into a
// window of N samples a channel (the newest N, ending with the buffer that
// arrived), optionally less the mean of those N samples, weighted by an
// analysis window, and its real FFT goes to the output in the packed layout,
// unscaled. The hop is the input's buffer length; N is a power of two not
// below it. The first frames after Init hold zeros before the first samples.
//
// Input:      input_data (any datatype with kernel/static_time_series,
//             required); activates the block
// Output:     output_fftbuffer (base/audio_fftbuffer, N values a channel)
// Parameters: FftTransform_fftsize (combo of the size table; 0, least
//             possible), FftTransform_windowtype (combo of the window table;
//             0, None), both fixed while running; FftTransform_subtractmean
//             (No, Yes; 0), FftTransform_ffttype (Fast, Accurate; 0, read at
//             Init)
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogs/audio_analysis/analysis_block.h"
#include "common/primitives/signal.h"
#include "qev/IFftBuffer.h"
#include "qev/ITimeSeries.h"
#include "sdk/spectral_tables.h"

namespace Qev {

class CFFTransform final : public CCatalogBlock {
public:
    enum FftType : std::int32_t { kFast = 0, kAccurate = 1 };
    enum SubtractMean : std::int32_t { kKeepMean = 0, kSubtractMean = 1 };

    static constexpr std::int32_t kDefaultSize = spectral::kLeastPossibleSize;
    static constexpr std::int32_t kDefaultWindow = spectral::kNoWindow;
    static constexpr std::int32_t kDefaultSubtractMean = kKeepMean;
    static constexpr std::int32_t kDefaultFftType = kFast;

    explicit CFFTransform(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    bool Prepare();
    void Transform();

    IInt* m_size = nullptr;
    IInt* m_window = nullptr;
    IInt* m_subtractMean = nullptr;
    IInt* m_fftType = nullptr;

    ITimeSeries* m_input = nullptr;
    IFftBuffer* m_output = nullptr;
    spectral::InputShape m_shape;  // channels x hop, fixed at Init
    std::int32_t m_rate = 0;             // truncated toward zero
    std::int32_t m_n = 0;
    std::int32_t m_order = 0;
    std::int32_t m_hop = 0;
    std::unique_ptr<prim::RealFft> m_fft;
    std::vector<double> m_frame;
    std::vector<spectral::SlidingFrame> m_history;  // each channel's newest N samples
    spectral::WindowTables m_windows;
};

}  // namespace Qev
