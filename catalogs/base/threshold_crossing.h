#pragma once
// ThresholdCrossingDetector ("ThresholdCrossing"): fires its trigger output
// when the input crosses the threshold. A value equal to the threshold counts
// as above it; there is no hysteresis. The first value after Init only primes
// the block.
//
// Input:      Input (double; required)
// Output:     Output (trigger): fired by its time stamp
// Parameters: Mode (combo Both, Upward, Downward; default Both; picture 116,
//             114 or 115; changeable while running)
//             Threshold (double, default 0; changeable while running)
#include "catalogs/base/base_block.h"

namespace Qev {

class CThresholdCrossing final : public base::CBaseBlock {
public:
    explicit CThresholdCrossing(const OBJECT_CREATIONCTX* context);

    enum Mode : std::int32_t { kBoth = 0, kUpward = 1, kDownward = 2 };
    static constexpr std::int32_t kDefaultMode = kBoth;
    static constexpr double kDefaultThreshold = 0.0;
    // The pictures of the modes.
    static constexpr std::uint32_t kUpwardBitmap = 114;
    static constexpr std::uint32_t kDownwardBitmap = 115;
    static constexpr std::uint32_t kBothBitmap = 116;

    // Whether going from `before` to `after` crosses the threshold in the mode.
    static bool Crosses(std::int32_t mode, double before, double after, double threshold);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();
    void ShowMode();

    IInt* m_modeParameter = nullptr;
    IDouble* m_thresholdParameter = nullptr;
    IDouble* m_input = nullptr;
    IDatatype* m_output = nullptr;
    std::int32_t m_mode = kDefaultMode;
    double m_threshold = kDefaultThreshold;
    double m_previous = 0.0;
    bool m_firstSample = false;
};

}  // namespace Qev
