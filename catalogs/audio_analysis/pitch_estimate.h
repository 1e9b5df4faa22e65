#pragma once
// PitchCorr ("pitch_estimate"): the fundamental frequency of a mono sound by
// autocorrelation. Each input buffer slides into a window of N samples (the
// newest N), optionally weighted by an analysis window; the strongest local
// maximum above 0 of its unnormalised autocorrelation, among the lags from
// ceil(fs / max pitch) to ceil(fs / min pitch) - 2 (within 1 .. N - 2 whatever
// the limits hold), gives fs / lag in hertz. The output is 0.0 when no lag has
// such a maximum and when the estimate is not strictly between the limits.
//
// Input:      input_buffer (base/audio_buffer, mono, required); activates
//             the block
// Output:     output_scalar (double, Hz)
// Parameters: window_size (combo of the size table; 0, least possible; fixed
//             while running), PitchCorr_windowtype (combo of the window
//             table; 0, None), PitchCorr_minpitch (1 .. 10000 Hz; 30),
//             PitchCorr_maxpitch (1 .. 10000 Hz; 5000), PitchCorr_filterflag
//             (bool, false; stored with the patch, the estimate does not
//             depend on it)
#include <cstdint>
#include <vector>

#include "catalogs/audio_analysis/analysis_block.h"
#include "qev/IAudioBuffer.h"
#include "qev/ITimeSeries.h"
#include "sdk/spectral_tables.h"

namespace Qev {

class CPitchCorr final : public CCatalogBlock {
public:
    static constexpr std::int32_t kDefaultWindowSize = spectral::kLeastPossibleSize;
    static constexpr std::int32_t kDefaultWindow = spectral::kNoWindow;
    static constexpr double kDefaultMinPitch = 30.0;
    static constexpr double kDefaultMaxPitch = 5000.0;
    static constexpr bool kDefaultFilterFlag = false;
    static constexpr double kLowestPitch = 1.0;
    static constexpr double kHighestPitch = 10000.0;

    explicit CPitchCorr(const OBJECT_CREATIONCTX* context);

    // The estimate for an autocorrelation of n lags (n >= 2) at the rate, the
    // limits as given: 0.0 when the range holds no local maximum above 0 or
    // the estimate is not strictly between the limits.
    static double Estimate(const double* r, std::int32_t n, std::int32_t rate, double minPitch, double maxPitch);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    bool Prepare();
    double Analyse();

    IInt* m_windowSize = nullptr;
    IInt* m_window = nullptr;
    IDouble* m_minPitch = nullptr;
    IDouble* m_maxPitch = nullptr;
    IBool* m_filterFlag = nullptr;

    IStaticTimeSeries* m_input = nullptr;
    IDouble* m_output = nullptr;
    spectral::InputShape m_shape;  // 1 x hop, fixed at Init
    std::int32_t m_rate = 0;             // truncated toward zero
    std::int32_t m_n = 0;
    std::int32_t m_hop = 0;
    std::vector<double> m_frame;
    spectral::SlidingFrame m_history;
    std::vector<double> m_correlation;
    spectral::WindowTables m_windows;
};

}  // namespace Qev
