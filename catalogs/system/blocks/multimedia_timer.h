#pragma once
// MultimediaTimer ("multimedia_timer"): a periodic event of its own timer,
// independent of the patch clock; no inputs.
//
// Parameters: output_type (int combo, 0 "Trigger" by default, 1 "Audio
//             clock", design time only)
//             period (time, 100 ns ticks, default 400000 = 40 ms; changeable
//             while running in trigger mode, where a change restarts the timer)
//             samplingrate (int >= 1, default 48000, audio-clock mode only,
//             design time only)
// Output:     output (trigger) in trigger mode, output_audio_clock (base
//             audio_clock: the sampling rate and rate x period / 10^7 samples)
//             in audio-clock mode; stamped with the clock's time at every tick
//
// The timer ticks every period / 10000 whole milliseconds; a period under
// 1 ms makes no timer ("Failed to crate the multimedi timer\n") and the block
// never runs. Each tick only asks the engine for an activation.
//
// A tick that gives no output is skipped: one whose deadline passed while the
// timer's thread was late (the timer drops it rather than tick twice), or one
// whose activation the engine took together with a later one. The skipped
// ticks are counted and told as a warning, at most once a second while the
// block runs and once more when it stops, with their number since the last
// report.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

#include "catalogs/system/devices/periodic_timer.h"
#include "qev/IAudioClock.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CMultimediaTimer final : public CCatalogBlock {
public:
    explicit CMultimediaTimer(const OBJECT_CREATIONCTX* context);
    ~CMultimediaTimer() override;

    static constexpr std::int32_t kTrigger = 0;
    static constexpr std::int32_t kAudioClock = 1;
    static constexpr TIME kDefaultPeriod = 400000;
    static constexpr std::int32_t kDefaultSamplingRate = 48000;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnStop() override;
    void OnDone() override;

private:
    void DeclareOutputType(std::int32_t type);
    void RestartTimer();
    void KillTimer();
    // Under m_timerLock: the timer stopped, its dropped deadlines kept, and
    // destroyed.
    void EndTimer();
    // The ticks skipped since the last report, told when there are any.
    void ReportSkippedTicks();

    IBlockActivationRequest* m_request = nullptr;
    ITime* m_period = nullptr;
    IInt* m_outputType = nullptr;
    IInt* m_samplingRate = nullptr;
    std::int32_t m_mode = kTrigger;
    ITrigger* m_trigger = nullptr;
    IAudioClock* m_audioClock = nullptr;
    std::mutex m_timerLock;
    std::unique_ptr<system::PeriodicTimer> m_timer;
    // Since Start: the ticks of the timers, the deadlines that the timers
    // replaced by a restart dropped (under m_timerLock), the activations,
    // and the skipped ticks already told, with the time of that report.
    std::atomic<std::uint64_t> m_ticks{0};
    std::uint64_t m_droppedBefore = 0;
    std::uint64_t m_executed = 0;
    std::uint64_t m_reported = 0;
    std::chrono::steady_clock::time_point m_lastReport;
};

}  // namespace Qev
