#pragma once
// FIRFilter ("FIRFilter"): filters a stream of doubles sample by sample with a
// windowed low-pass, high-pass or band-pass FIR filter (fir_design.h) designed
// at Init. Cut-offs are relative to the stream's sampling rate (0 to 0.5); the
// band-pass needs cut-off 1 < cut-off 2.
//
// Input:      FIRInput (double)
// Parameters: FIRCutOff1Frequency (0.1), FIRCutOff2Frequency (band-pass; 0.4)
//             FIRNumbersOfTaps (>= 5, 10)
//             FIRWindowType (combo Bartlett, Blackman, Hamming, Hann, Rect; design time)
//             FIRFilterType (combo Low-Pass, High-Pass, Band-Pass; design time)
//             FIRNormalizedTapsValues (true)
//             FIRReset (trigger, run time): fills the delay line with ResetValue
//             ResetValue (0), ResetCycles (pushes of the reset value, >= 0, 10)
// Output:     FIROutput (double)
//
// Changes of the design parameters while running count from the next Init.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "catalogs/base_math/scalar/fir_design.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CFIRFilter final : public CCatalogBlock {
public:
    explicit CFIRFilter(const OBJECT_CREATIONCTX* context);

    static constexpr double kDefaultCutOff1 = 0.1;
    static constexpr double kDefaultCutOff2 = 0.4;
    static constexpr std::int32_t kDefaultTaps = 10;
    static constexpr std::int32_t kMinimumTaps = 5;
    static constexpr std::int32_t kDefaultResetCycles = 10;

    // The filter made at Init (none outside Init ... Done).
    const math::FirFilter* Filter() const { return m_filter ? &*m_filter : nullptr; }

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();
    void ShowTypeBitmap();

    IDouble* m_input = nullptr;
    IDouble* m_output = nullptr;
    IDouble* m_cutOff1 = nullptr;
    IDouble* m_cutOff2 = nullptr;
    IInt* m_taps = nullptr;
    IInt* m_window = nullptr;
    IInt* m_type = nullptr;
    IBool* m_normalise = nullptr;
    IDouble* m_resetValue = nullptr;
    IInt* m_resetCycles = nullptr;
    std::optional<math::FirFilter> m_filter;
    // A reset arrives from the thread that sets parameters, Execute from the engine's.
    std::mutex m_filterMutex;
};

}  // namespace Qev
