#pragma once
// A simulated hand-tracking controller (QEV_LEAP_SIMULATED=1): one hand,
// id 1, whose palm goes round a circle in the horizontal plane at 100 frames
// per second, one turn every 200 frames, with five fingers (pointables 10 to
// 14) held in front of it; while circle gestures are enabled, each turn is
// one circle gesture (id = the turn's number from 1) drawn by finger 11,
// START on the turn's first frame, PROGRESS on the next, STOP on its last.
// Frames are a function of their number alone (the first after the
// connection is frame 0: id 1, time stamp 0), so runs give the same records
// whatever the machine's load; the thread only paces them.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "catalogs/leap/extractor/hand_tracking.h"

namespace Qev::leap {

inline constexpr std::int32_t kSimulatedFramesPerSecond = 100;
inline constexpr std::int32_t kSimulatedFramesPerTurn = 200;
inline constexpr float kSimulatedRadius = 60.0f;   // millimetres
inline constexpr float kSimulatedHeight = 200.0f;  // palm y, millimetres
inline constexpr std::int32_t kSimulatedHandID = 1;
inline constexpr std::int32_t kSimulatedFirstFingerID = 10;
inline constexpr std::int32_t kSimulatedFingers = 5;
inline constexpr std::int32_t kSimulatedGestureFingerID = 11;

// The frame of that number; its gesture only when circles are enabled.
FrameRecord SimulatedFrame(std::int64_t number, bool circles);

class CSimulatedController final : public IHandTrackingSource {
public:
    CSimulatedController() = default;
    ~CSimulatedController() override;
    CSimulatedController(const CSimulatedController&) = delete;
    CSimulatedController& operator=(const CSimulatedController&) = delete;

    void AddListener(IHandTrackingListener& listener) override;
    void RemoveListener(IHandTrackingListener& listener) override;
    void EnableGesture(std::int32_t type, bool enabled) override;

private:
    void Run(IHandTrackingListener* listener);
    void Halt();

    std::atomic<bool> m_circles{false};
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_halt = false;
    std::thread m_thread;
};

}  // namespace Qev::leap
