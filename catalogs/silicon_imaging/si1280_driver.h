#pragma once
// SI-1280 ("SI-1280", catalog "base"): the frames of a Silicon Imaging
// SI-1280 camera on USB 2 as images, over the camera library layer
// (siusb_calls.h).
//
// Parameters: camera-id (int, 0 to 7; design time), size (size2d_int, raised
//             to multiples of 16 at Init; design time), window_offset
//             (point_2d_int), vert_mirror, horiz-mirror (bool), clock (int,
//             combo of 18), subsample (bool; design time), color-mode (int,
//             combo "Black & White"; design time, not read), gain (int, combo
//             of 16), black_offset (int, 0 to 127), column_offset (int),
//             shutter_type (int, combo of 8), rolling_shutter_window (int),
//             exposure (int, 0 to 4096), bit_resolution (int, combo 8 / 12
//             bit; design time), max_queue_size (int, -1 upward, 16 by
//             default; -1, once taken as no limit, is the most frames of
//             the frame size that fit the largest buffer, at most
//             limits::kMaxQueuedBuffers)
// Output:     video_stream (image, BW, 8 bits unsigned or 16 bits unsigned
//             holding the 12-bit samples)
//
// Two threads of the block run while it runs: the live thread stays inside
// the library's live call, and the queue thread copies each frame the
// library signals into a queue (at most max_queue_size frames, 0 taken as 1:
// only the newest) and applies the run-time parameter changes to the camera.
// The block is activated once per queued frame; Execute takes the oldest.
// A full queue keeps its oldest frames and drops those after them; the drops
// are counted and said once a second at most (DroppedFrames).
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "catalogs/silicon_imaging/siusb_calls.h"
#include "qev/IImage.h"
#include "qev/IPoint2D.h"
#include "qev/ISize2D.h"
#include "sdk/catalog_block.h"
#include "sdk/dropped_frames.h"

namespace Qev {

inline constexpr const char* kSI1280ClassID = "SI-1280";

class CSI_1280Driver final : public CCatalogBlock {
public:
    explicit CSI_1280Driver(const OBJECT_CREATIONCTX* context);
    ~CSI_1280Driver() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnStop() override;
    void OnDone() override;
    void OnChangedParameter(const std::string& id) override;

private:
    using Frame = std::vector<std::uint8_t>;

    // What the queue thread sends to the camera while it runs: the
    // parameters' values as the engine last set them, copied under a lock of
    // their own so the thread never reads a parameter the engine writes.
    struct Settings {
        std::int32_t offsetX = 0, offsetY = 0;
        std::int32_t clock = 0, gain = 0, blackOffset = 0, columnOffset = 0;
        std::int32_t shutter = 0, rollingWindow = 0, exposure = 0;
    };

    Settings ReadSettings() const;
    // Message 102 with the call's text, when the call failed; true: it did.
    bool Failed(std::int32_t status, const char* call);
    void QueueLoop(silicon_imaging::AcquisitionSignals* signals);
    void NewFrame(int half);
    void ApplyChanges();
    void JoinThreads();
    void FreeFrames();
    std::int32_t StartRow(std::int32_t y) const;
    std::int32_t StartColumn(std::int32_t x) const;
    // The queue's limit in frames from max_queue_size (at least 1).
    std::int32_t QueueLimit(std::int32_t value) const;
    void SayDropped(std::int64_t count);

    IInt* m_cameraID = nullptr;
    ISize2DInt* m_size = nullptr;
    IPoint2DInt* m_windowOffset = nullptr;
    IBool* m_vertMirror = nullptr;
    IBool* m_horizMirror = nullptr;
    IInt* m_clock = nullptr;
    IBool* m_subsample = nullptr;
    IInt* m_colorMode = nullptr;
    IInt* m_gain = nullptr;
    IInt* m_blackOffset = nullptr;
    IInt* m_columnOffset = nullptr;
    IInt* m_shutterType = nullptr;
    IInt* m_rollingWindow = nullptr;
    IInt* m_exposure = nullptr;
    IInt* m_bitResolution = nullptr;
    IInt* m_maxQueueSize = nullptr;
    IImage* m_output = nullptr;

    std::shared_ptr<const silicon_imaging::SiusbCalls> m_calls;
    bool m_open = false;
    std::int32_t m_camera = 0;
    std::int32_t m_frameWidth = 0;
    std::int32_t m_frameHeight = 0;
    std::int32_t m_subsampleFactor = 1;
    bool m_twelveBits = false;
    std::size_t m_halfBytes = 0;
    Settings m_applied;

    mutable std::mutex m_settingsLock;
    Settings m_wanted;
    std::atomic<std::int32_t> m_queueLimit{-1};
    // The most frames of the frame size that the queue holds with a limit of
    // -1 (worked out at Init).
    std::int32_t m_mostFrames = 1;
    DroppedFrames m_dropped;

    // Guards the queue, the free list, the acquisition buffer and the
    // activation request's use.
    std::mutex m_queueLock;
    std::deque<Frame> m_queue;
    std::deque<Frame> m_free;
    std::unique_ptr<std::uint8_t[]> m_acquisition;
    bool m_requesting = false;
    bool m_stopping = false;  // from Stop: frames the library still signals are dropped

    std::unique_ptr<silicon_imaging::AcquisitionSignals> m_signals;
    std::thread m_live;
    std::thread m_queueThread;
    TIME m_startTime = 0;
    std::int64_t m_executeCount = 0;
};

}  // namespace Qev
