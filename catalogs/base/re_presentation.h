#pragma once
// PresentationTimeStabilizer ("RePresentation"): passes each value on and
// rewrites its presentation time as if the values came from a periodic
// source of `frequency` samples per second: the first value after Init keeps
// its actual presentation time T, the n-th of each later second gets
// T + seconds + n / frequency (truncated to ticks; every second restarts on
// the grid, so rounding never accumulates). With frequency 0 every value gets
// the presentation time `time`. The value itself and its other times pass
// unchanged (taken from the read-write input by a swap).
//
// Input:      input (any datatype; read-write)
// Output:     output (the input's class)
// Parameters: frequency (int, 1; design time only), time (time, 0)
#include <cstdint>

#include "catalogs/base/base_block.h"
#include "qev/IDateDatatypes.h"

namespace Qev {

class CRePresentation final : public base::CBaseBlock {
public:
    explicit CRePresentation(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kDefaultFrequency = 1;
    static constexpr TIME kDefaultTime = 0;
    static constexpr TIME kSecond = 10'000'000;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IInt* m_frequencyParameter = nullptr;
    ITime* m_time = nullptr;
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    std::int32_t m_frequency = kDefaultFrequency;
    bool m_first = true;
    TIME m_base = 0;
    std::int64_t m_count = 0;
};

}  // namespace Qev
