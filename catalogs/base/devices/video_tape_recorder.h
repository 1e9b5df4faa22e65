#pragma once
// VideoTapeRecorder ("video_tape_recorder"): drives a video tape recorder, a
// device of the class ("system", "video_tape_recorder_device") that the
// kernel's device map names by a virtual device. The block opens it at Init,
// sends a transport command each time one of its triggers is fired while the
// patch runs, polls the transport status and the tape timecode every 20 ms and
// writes each when it changes; its picture shows the status. A device that
// cannot be opened is reported once as a warning, and the block runs without.
//
// Outputs:    timecode (time), status (int: -1 unknown, 0 device error,
//             1 playing, 2 stopped, 3 paused, 4 fast forward, 5 rewind,
//             6 recording, 7 paused recording)
// Parameters: device_name (string; the virtual device, empty for the default)
//             rewind, step_backward, pause, stop, play, step_forward,
//             fast_forward, record, pause_record (triggers; while running only)
#include <cstdint>

#include "catalogs/base/base_block.h"
#include "kernel/patch/counted.h"
#include "qev/IVideoTapeRecorderDevice.h"

namespace Qev {

class CVideoTapeRecorder final : public base::CBaseBlock {
public:
    explicit CVideoTapeRecorder(const OBJECT_CREATIONCTX* context);

    static constexpr TIME kPollPeriod = 200000;  // 20 ms
    // The status before the first reading of an opened device.
    static constexpr std::int32_t kNotRead = -2;
    // The picture of a status (8148 for any status that is not a transport mode).
    static std::uint32_t BitmapOf(std::int32_t status);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void OpenDevice();
    void CloseDevice();
    void UpdateStatusBitmap();

    counted<IVideoTapeRecorderDevice> m_device;
    IString* m_deviceName = nullptr;
    IInt* m_status = nullptr;
    ITime* m_timecode = nullptr;
    std::int32_t m_lastStatus = kNotRead;
    TIME m_lastTimecode = TIME_UNKNOWN;
};

}  // namespace Qev
