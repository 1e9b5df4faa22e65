#pragma once
// FilePlayer ("file_player"): plays a media file's sound on an audio output
// through the file player device ("dshow_file_player_device", by the name
// the kernel's device map resolves); no sound passes through the patch.
// Every parameter change is noted and applied at the next activation, which
// the block asks for itself; it is also activated when the patch starts and
// at each clock tick.
//
// Parameters: device (string, design time), filename (string, a file to
//             open), volume (double 0..1, 0.5), pan (double -1..1, 0),
//             position (time, where Play starts), status (combo: 0 Playing,
//             1 Paused, 2 Stopped; the state asked for, 2), play, pause,
//             stop (triggers setting status)
// Outputs:    status (int: the device's state; media time the position,
//             media duration the file's duration, both unknown without a
//             player; duration 0.1 s), end-of-stream (trigger, at each end of
//             the file, which sets status to 2)
//
// Device failures while running are debug messages; the step that failed
// stays pending and is tried again at the next activation.
#include <atomic>

#include "qev/IDShowFilePlayerDevice.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CFilePlayer final : public CCatalogBlock, public IDShowFilePlayerDeviceEvents {
public:
    static constexpr double kDefaultVolume = 0.5;
    static constexpr double kDefaultPan = 0.0;
    static constexpr TIME kDefaultPosition = 0;
    static constexpr std::int32_t kDefaultStatus = IDShowFilePlayerDevice::kStopped;
    static constexpr TIME kStatusDuration = 1000000;

    explicit CFilePlayer(const OBJECT_CREATIONCTX* context);
    ~CFilePlayer() override;

    // The device's events thread.
    void OnEndOfStream(IDShowFilePlayerDevice* device) override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void FetchParameters();
    void SetStatus(std::int32_t status);
    void ApplyStatus();

    IDouble* m_volume = nullptr;
    IDouble* m_pan = nullptr;
    ITime* m_position = nullptr;
    IString* m_deviceName = nullptr;
    IString* m_filename = nullptr;
    IInt* m_status = nullptr;
    IInt* m_statusOutput = nullptr;
    ITrigger* m_endOfStream = nullptr;
    counted<IDevice> m_held;
    IDShowFilePlayerDevice* m_device = nullptr;

    std::atomic<bool> m_fileChanged{false};
    std::atomic<bool> m_statusChanged{false};
    std::atomic<bool> m_volumeChanged{false};
    std::atomic<bool> m_panChanged{false};
    std::atomic<bool> m_ended{false};
    bool m_outputStoppedTold = false;  // once a run
    std::atomic<bool> m_positionChanged{false};
};

}  // namespace Qev
