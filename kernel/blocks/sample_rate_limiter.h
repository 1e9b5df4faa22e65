#pragma once
// The sample-rate limiter: passes a value (by swap) only when at least
// "min_period" has passed since the last value it passed (time-based), or only
// every "num_samples"-th value (sample-based); the others are dropped.
//
// Pins:
//   parameter "mode"        (kernel, int)   0 Time-based, 1 Sample-based; default 0
//   parameter "min_period"  (kernel, time)  default 0.1 s
//   parameter "clock_mode"  (kernel, int)   0 Creation, 1 Presentation, 2 Step, 3 Current time; default 0
//   parameter "num_samples" (kernel, int)   at least 1; default 1
//   input     "input"       (kernel, generic)  read-write
//   output    "output"      (kernel, generic)  inherited from "input"
#include <cstdint>

#include "kernel/blocks/kernel_block.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

inline constexpr TIME kRateLimiterMinPeriodDefault = 1000000;  // 0.1 s in 100-ns ticks
inline constexpr std::int32_t kRateLimiterSamplesDefault = 1;

class CSampleRateLimiterImpl : public CKernelBlock {
public:
    CSampleRateLimiterImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnStart() override
    {
        m_lastTime = 0;
        return true;
    }
    bool OnExecute() override;
    void OnDone() override
    {
        m_input = nullptr;
        m_output = nullptr;
    }

private:
    void Bind();
    TIME ActivationTime();

    counted<IInt> m_mode;
    counted<ITime> m_minPeriod;
    counted<IInt> m_clockMode;
    counted<IInt> m_samples;
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    std::int32_t m_counter = 0;
    TIME m_lastTime = 0;
};

}  // namespace Qev
