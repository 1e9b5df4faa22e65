#pragma once
// The video tape recorder device ("video_tape_recorder_device") and its
// enumerator, over a tape bus (tape_transport.h): the FireWire bus of the
// machine, or the bus a test gives.
//
// Every operation runs on the device's worker thread
// "video_tape_recorder_device_thread", which the device starts when made and
// ends with it; the caller waits for it. The open count is shared by the
// device's users: the first Open opens the deck listed under the device's
// id, the last Close lets it go, and a Close without an Open leaves the count
// at 0. Without a deck the commands do nothing, the status is 0 and the
// timecode 0.
//
// The enumerator lists the decks of the bus on a thread of its own, started
// when it is made; its first query waits for that listing.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system_directx/vtr/tape_transport.h"
#include "common/threads/worker_thread.h"
#include "kernel/objects/object_impl.h"
#include "qev/IVideoTapeRecorderDevice.h"
#include "sdk/catalog_device.h"

namespace Qev {

class CVideoTapeRecorderDeviceImpl final : public CDeviceImpl<IVideoTapeRecorderDevice> {
public:
    static constexpr const char* kThreadName = "video_tape_recorder_device_thread";

    explicit CVideoTapeRecorderDeviceImpl(const OBJECT_CREATIONCTX* context);
    CVideoTapeRecorderDeviceImpl(const OBJECT_CREATIONCTX* context, std::shared_ptr<directx::ITapeBus> bus);
    ~CVideoTapeRecorderDeviceImpl() override;

    void Open() override;
    void Play() override { Command(directx::kModePlay); }
    void Stop() override { Command(directx::kModeStop); }
    void Pause() override { Command(directx::kModeFreeze); }
    void FastForward() override { Command(directx::kModeFastForward); }
    void Rewind() override { Command(directx::kModeRewind); }
    void StepForward() override { Command(directx::kModeStepForward); }
    void StepBackward() override { Command(directx::kModeStepBackward); }
    void Record() override { Command(directx::kModeRecord); }
    void PauseRecord() override { Command(directx::kModeRecordFreeze); }
    void Close() override;
    TIME GetTimecode() override;
    Status GetStatus() override;

    // The users that opened the device and have not closed it.
    std::int32_t OpenCount();

private:
    void Command(std::int32_t mode);

    std::shared_ptr<directx::ITapeBus> m_bus;
    // The worker's own: changed and read on the worker thread only.
    std::int32_t m_openCount = 0;
    std::unique_ptr<directx::ITapeDeck> m_deck;
    tqc::worker_thread m_worker;
};

class CVideoTapeRecorderDeviceEnumeratorImpl final : public CObjectImpl<IDeviceEnumerator, IDeviceClass> {
public:
    explicit CVideoTapeRecorderDeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context);
    CVideoTapeRecorderDeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context, std::shared_ptr<directx::ITapeBus> bus);
    ~CVideoTapeRecorderDeviceEnumeratorImpl() override;

    std::int32_t GetDeviceCount() override;
    const char* GetDeviceID(std::int32_t index) override;
    const char* GetDeviceName(std::int32_t index) override;

private:
    const directx::ListedTapeDeck& At(std::int32_t index);
    void WaitForListing();

    std::vector<directx::ListedTapeDeck> m_decks;
    std::mutex m_joining;
    std::thread m_listing;
};

}  // namespace Qev
