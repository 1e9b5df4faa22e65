#pragma once
// Sample counter by energy ("Counter Sample by Energy"): for each new buffer,
// the number of leading samples of its first channel whose energy (sum of
// squares) reaches the fraction "threshold" of the whole buffer's energy:
// the smallest k >= 1 with x0^2 + ... + x(k-1)^2 >= threshold * E, at most
// the buffer's length; 0 when threshold * E is not above 0.
//
// Input:     "input sound buffer" (a static time series; channel 0 is read)
// Output:    "output value" (int)
// Parameter: threshold (double, default 0.9)
#include <cstdint>

#include "catalogs/base/base_block.h"
#include "qev/ITimeSeries.h"

namespace Qev {

class CCounterEn final : public base::CBaseBlock {
public:
    explicit CCounterEn(const OBJECT_CREATIONCTX* context);

    static constexpr double kDefaultThreshold = 0.9;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IStaticTimeSeries* m_input = nullptr;
    IInt* m_output = nullptr;
    IDouble* m_threshold = nullptr;
};

}  // namespace Qev
