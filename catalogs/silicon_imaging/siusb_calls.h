#pragma once
// The camera library layer of the Silicon Imaging catalog: the sixteen calls
// of the SI-1280 camera library that the block makes, by name, with the
// arguments it passes. Each answers 0 on success, any other value is the
// library's error code.
//
// The table in use is, in this order of choice: one a test installed, the
// simulated camera (QEV_SI1280_SIMULATED=1), the camera library bound by name
// when it is installed, else a table that answers every call with
// kNotAvailable (so Init fails at the first call, opening the camera).
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "qev/IKernelServices.h"

namespace Qev::silicon_imaging {

// The code of every call when no camera library is installed.
inline constexpr std::int32_t kNotAvailable = -1;

// Text buffers the block hands to the identification calls.
inline constexpr std::size_t kNameBufferSize = 8;
inline constexpr std::size_t kIdentityBufferSize = 28;
inline constexpr const char* kDeviceName = "ezusb-0";

// Depth codes of the live acquisition.
inline constexpr std::int32_t kDepth8 = 8;
inline constexpr std::int32_t kDepth12 = -12;

// The sensor's full window.
inline constexpr std::int32_t kSensorWidth = 1280;
inline constexpr std::int32_t kSensorHeight = 1024;

// Bytes of one half of the acquisition buffer: one frame at 1 byte a pixel
// (8-bit) or 2 (12-bit, each sample big-endian), rounded up to 1 KiB.
inline std::size_t HalfBufferBytes(std::int32_t width, std::int32_t height, bool twelveBits)
{
    const std::size_t bytes =
        (twelveBits ? 2u : 1u) * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    return (bytes + 1023u) / 1024u * 1024u;
}

class AcquisitionSignals;

// One of the three auto-reset events of a live acquisition: the library
// signals it from its own thread.
class SignalEvent {
public:
    SignalEvent(AcquisitionSignals& owner, int index) : m_owner(owner), m_index(index) {}
    void Signal();
    // For a half's event: whether the half may be filled again (its last
    // frame was taken and copied). A library that fills a half still being
    // copied tears that frame; the simulated camera skips the frame instead.
    bool HalfFree();

private:
    AcquisitionSignals& m_owner;
    int m_index;
};

// The three events of a live acquisition and the end of the live call, which
// the queue thread waits for together (the events in the order they were
// signalled, all of them before the end: both halves may be waiting when the
// thread wakes late, and the older frame goes first).
class AcquisitionSignals {
public:
    enum Which : int { kHalf0 = 0, kHalf1 = 1, kPartial = 2, kLiveEnded = 3 };

    AcquisitionSignals() : m_events{{*this, kHalf0}, {*this, kHalf1}, {*this, kPartial}} {}
    AcquisitionSignals(const AcquisitionSignals&) = delete;
    AcquisitionSignals& operator=(const AcquisitionSignals&) = delete;

    SignalEvent& Event(int index) { return m_events[index]; }
    void Signal(int index);
    void SetLiveEnded();
    bool LiveEnded();
    // Without a time-out: the first signalled event (taken), else the end. A
    // half taken is being read until DoneReading.
    Which WaitAny();
    void DoneReading(int half);
    bool HalfFree(int half);

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_signalled[3] = {false, false, false};
    std::uint64_t m_signalOrder[3] = {0, 0, 0};
    std::uint64_t m_signals = 0;
    bool m_liveEnded = false;
    bool m_reading[2] = {false, false};
    SignalEvent m_events[3];
};

struct SiusbCalls {
    std::function<std::int32_t(std::int32_t camera, char* name)> openCamera;
    std::function<std::int32_t(std::int32_t camera, char* version)> readVersion;
    std::function<std::int32_t(std::int32_t camera, char* serial)> readSerialNumber;
    std::function<std::int32_t(std::int32_t camera, std::int32_t bits)> setPixelDepth;
    std::function<std::int32_t(std::int32_t camera, std::int32_t, std::int32_t lastRow, std::int32_t,
                               std::int32_t lastColumn, std::int32_t, std::int32_t)>
        initWindowMode;
    std::function<std::int32_t(std::int32_t camera, std::int32_t gain)> setGlobalGain;
    std::function<std::int32_t(std::int32_t camera, std::int32_t offset)> setBlackOffset;
    std::function<std::int32_t(std::int32_t camera, std::int32_t offset)> setColumnOffset;
    std::function<std::int32_t(std::int32_t camera, std::int32_t rollingWindow, std::int32_t shutter,
                               std::int32_t exposure)>
        setExposure;
    std::function<std::int32_t(std::int32_t camera, std::int32_t factor)> setSubsampleMode;
    std::function<std::int32_t(std::int32_t camera, std::int32_t row)> setStartRow;
    std::function<std::int32_t(std::int32_t camera, std::int32_t column)> setStartColumn;
    std::function<std::int32_t(std::int32_t camera, std::int32_t clock)> setClock;
    // Blocks until the live acquisition ends (snapBulkLiveStop): fills half 0
    // or half 1 of the buffer with one frame and signals the matching event,
    // and signals the third for a partial frame.
    std::function<std::int32_t(std::int32_t camera, std::int32_t width, std::int32_t height, std::int32_t depth,
                               void* buffer, std::int32_t, SignalEvent* half0, SignalEvent* half1,
                               SignalEvent* partial)>
        snapBulkLiveStart;
    std::function<std::int32_t(std::int32_t camera)> snapBulkLiveStop;
    std::function<std::int32_t(std::int32_t camera)> closeCamera;
};

// A table whose every call answers kNotAvailable and touches nothing.
std::shared_ptr<const SiusbCalls> UnavailableCalls();

// The table in use (chosen on first use; services, when given, receive the
// Debug message of a missing library).
std::shared_ptr<const SiusbCalls> CurrentCalls(IKernelServices* services);
// Installs the table that CurrentCalls returns from now on (null: choose again).
void InstallCalls(std::shared_ptr<const SiusbCalls> calls);

}  // namespace Qev::silicon_imaging
