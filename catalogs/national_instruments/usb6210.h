#pragma once
// NI_USB-6210 ("USB6210", catalog "NationalInstruments"): analog voltages of
// a USB-6210 data-acquisition device ("Dev1") as multi-channel temporal data,
// over the driver library loaded at the block's first driver check
// (daqmx_library.h).
//
// Parameters (design time only): "Terminal Configuration" (int, combo Diff,
//             RSE, NRSE), "Number of channels" (int, 1 to 16), "Sample
//             Frequency" (double, > 0), "Number of samples" (int, > 0; a
//             buffer of all channels at most the shared buffer limit),
//             min_range, max_range (double, volts), ChannelPort_1 ..
//             ChannelPort_N (int, combo AI-0 .. AI-7 for Diff, AI-0 ..
//             AI-15 otherwise; recreated at AI-0 when either of the first two
//             changes)
// Output:     output_data (temporal_data: Number of samples per channel)
//
// The driver calls the block back on its own thread for each full buffer;
// the block queues the samples (at most kMaxReadyBuffers: the oldest is
// dropped, the drops said once a second at most) and asks for one
// activation, and Execute moves the oldest buffer to the output.
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "catalogs/national_instruments/daqmx_library.h"
#include "qev/ITemporalData.h"
#include "sdk/catalog_block.h"
#include "sdk/dropped_frames.h"

namespace Qev {

inline constexpr const char* kUSB6210ClassID = "USB6210";
inline constexpr std::size_t kMaxReadyBuffers = 16;

class CUSB6210 final : public CCatalogBlock {
public:
    explicit CUSB6210(const OBJECT_CREATIONCTX* context);
    ~CUSB6210() override;

    bool IsDriverInstalled();
    static std::int32_t OnSamplesAcquired(national_instruments::TaskHandle task, std::int32_t eventType,
                                          std::uint32_t samples, void* data);
    static std::int32_t OnTaskDone(national_instruments::TaskHandle task, std::int32_t status, void* data);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnStop() override;
    void OnDone() override;
    void OnChangedParameter(const std::string& id) override;

private:
    void SayDropped(std::int64_t count);
    using Buffer = std::vector<double>;

    void RebuildPorts();
    std::string ExtendedError(std::size_t size = 4096) const;
    void SamplesAcquired();
    void TaskDone(std::int32_t status);
    // The task, taken under the buffer lock (0 once cleared).
    national_instruments::TaskHandle Task();
    void ClearTask();

    IInt* m_terminal = nullptr;
    IInt* m_channels = nullptr;
    IDouble* m_frequency = nullptr;
    IInt* m_samples = nullptr;
    IDouble* m_minRange = nullptr;
    IDouble* m_maxRange = nullptr;
    IDatatype* m_output = nullptr;
    IStaticTimeSeries* m_series = nullptr;

    const national_instruments::DaqmxFunctions* m_daqmx = nullptr;
    double m_rate = 0.0;
    std::int32_t m_channelCount = 0;
    std::int32_t m_samplesPerBuffer = 0;
    TIME m_bufferDuration = 0;
    TIME m_runningTime = 0;

    std::mutex m_bufferLock;  // the queues and the task handle
    DroppedFrames m_dropped;
    national_instruments::TaskHandle m_task = nullptr;
    std::deque<Buffer> m_ready;
    std::deque<Buffer> m_free;
};

}  // namespace Qev
