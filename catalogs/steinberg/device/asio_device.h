#pragma once
// The ASIO device ("asio_device"): an audio driver of the driver interface
// (audio_driver.h), shared by the asio_input and asio_output blocks that
// name it. The first Open starts a driver manager thread that makes,
// configures and starts the driver with the settings stored then; each
// direction counts its users, and the driver stops when the last user of
// both directions has closed (or the device goes). Between the driver's
// buffer switch and the engine thread sit one queue of driver-sized buffers
// per channel: WriteAudio / WritePCM fill the output queues, the buffer
// switch plays them (with prebuffering and late dropping) and captures the
// inputs while an activation request is set, ReadAudio / ReadPCM empty them.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/patch/counted.h"
#include "qev/IAudioBuffer.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IDevice.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/IProfiler.h"
#include "sdk/catalog_device.h"
#include "sdk/dropped_frames.h"

namespace Qev::steinberg {

// Buffer size modes.
inline constexpr std::int32_t kBufferSizeMin = 0;
inline constexpr std::int32_t kBufferSizeMax = 1;
inline constexpr std::int32_t kBufferSizePreferred = 2;
inline constexpr std::int32_t kBufferSizeAuto = 3;

inline constexpr std::int32_t kDefaultBufferSize = 44100;
inline constexpr std::int32_t kDefaultSampleRate = 44100;
// The most buffers a block's queue holds when none is given: a stored 0,
// once "no limit", is taken as it.
inline constexpr std::int32_t kNoLimitQueueSize = 64;

class IASIODevice : public IDevice {
public:
    // Counts one more user of the direction; starts the driver when none
    // runs. A failed start raises the logic exception of its text; the failed
    // state stays until every user has closed.
    virtual std::int32_t Open(bool input) = 0;
    // Ends one user of the direction; the last user of both stops the driver.
    virtual void Close(bool input) = 0;
    virtual void SetBufferSize(std::int32_t size) = 0;
    virtual std::int32_t GetBufferSize() const = 0;
    virtual void SetSampleRate(std::int32_t rate) = 0;
    virtual std::int32_t GetSampleRate() const = 0;
    virtual void SetBufferSizeMode(std::int32_t mode) = 0;
    virtual std::int32_t GetBufferSizeMode() const = 0;
    virtual std::int32_t GetInputChannelCount() const = 0;
    // Not counted; null (the input block's Stop) is stored under the queue lock.
    virtual void SetActivationRequest(IBlockActivationRequest* request) = 0;
    virtual void WriteAudio(IAudioBuffer* source) = 0;
    virtual bool ReadAudio(IAudioBuffer* destination) = 0;
    virtual bool IsOutputPCMFormatSupported(IPCMAudioBuffer* buffer) = 0;
    virtual bool IsInputPCMFormatSupported(IPCMAudioBuffer* buffer) = 0;
    virtual void WritePCM(IPCMAudioBuffer* source) = 0;
    virtual bool ReadPCM(IPCMAudioBuffer* destination) = 0;
    virtual void SetMaxDequeSize(std::int32_t size) = 0;
    virtual std::int32_t GetMaxDequeSize() const = 0;
    virtual std::int32_t GetQueuedInputBufferCount() const = 0;
    virtual void SetMinEnqueueSize(std::int32_t size) = 0;
    virtual std::int32_t GetMinEnqueueSize() const = 0;
    virtual void SetMaxEnqueueSize(std::int32_t size) = 0;
    virtual std::int32_t GetMaxEnqueueSize() const = 0;
    virtual void SetProfilingInfo(IProfilingInfo* info) = 0;
    // The buffers that a full queue dropped since the last report, said at
    // most once a second (0 in between), and those dropped in all: of the
    // outputs, the oldest dropped for the newest when the patch gives more
    // than the device plays; of the inputs, the oldest dropped when the
    // patch takes fewer than the device delivers. Each queue holds at most
    // its maximum size, or limits::kMaxQueuedBuffers for a size of 0.
    virtual std::int64_t DroppedOutputBuffers(std::int64_t* total) = 0;
    virtual std::int64_t DroppedInputBuffers(std::int64_t* total) = 0;
    // The most buffers a queue holds.
    virtual std::int32_t OutputQueueBound() const = 0;
    virtual std::int32_t InputQueueBound() const = 0;
    // Why the driver stopped by itself while its users had it open (its JACK
    // server went away), from then until every user has closed; empty while
    // it runs. The input's user is activated once as it stops, so that it
    // reads it.
    virtual std::string GetStoppedReason() const = 0;

protected:
    ~IASIODevice() = default;
};

class CDeviceMgrThread;

class CASIODeviceImpl final : public CDeviceImpl<IASIODevice> {
public:
    // 2013 / 2014 without a context or kernel services.
    explicit CASIODeviceImpl(const OBJECT_CREATIONCTX* context);
    ~CASIODeviceImpl() override;

    std::int32_t Open(bool input) override;
    void Close(bool input) override;
    void SetBufferSize(std::int32_t size) override { m_bufferSize = size; }
    std::int32_t GetBufferSize() const override { return m_bufferSize; }
    void SetSampleRate(std::int32_t rate) override { m_sampleRate = rate; }
    std::int32_t GetSampleRate() const override { return m_sampleRate; }
    void SetBufferSizeMode(std::int32_t mode) override { m_bufferSizeMode = mode; }
    std::int32_t GetBufferSizeMode() const override { return m_bufferSizeMode; }
    std::int32_t GetInputChannelCount() const override { return m_inputChannels; }
    void SetActivationRequest(IBlockActivationRequest* request) override;
    void WriteAudio(IAudioBuffer* source) override;
    bool ReadAudio(IAudioBuffer* destination) override;
    bool IsOutputPCMFormatSupported(IPCMAudioBuffer* buffer) override;
    bool IsInputPCMFormatSupported(IPCMAudioBuffer* buffer) override;
    void WritePCM(IPCMAudioBuffer* source) override;
    bool ReadPCM(IPCMAudioBuffer* destination) override;
    void SetMaxDequeSize(std::int32_t size) override { m_maxInputQueue = size; }
    std::int32_t GetMaxDequeSize() const override { return m_maxInputQueue; }
    std::int32_t GetQueuedInputBufferCount() const override { return m_queuedInputBuffers; }
    void SetMinEnqueueSize(std::int32_t size) override { m_minEnqueue = size; }
    std::int32_t GetMinEnqueueSize() const override { return m_minEnqueue; }
    void SetMaxEnqueueSize(std::int32_t size) override { m_maxEnqueue = size; }
    std::int32_t GetMaxEnqueueSize() const override { return m_maxEnqueue; }
    void SetProfilingInfo(IProfilingInfo* info) override { m_profiling.reset(info); }
    std::int64_t DroppedOutputBuffers(std::int64_t* total) override;
    std::int64_t DroppedInputBuffers(std::int64_t* total) override;
    std::int32_t OutputQueueBound() const override;
    std::int32_t InputQueueBound() const override;
    std::string GetStoppedReason() const override;

    // What the tests look at: whether a manager thread exists, the buffers
    // preallocated per channel at start, the latencies in 100-ns units.
    bool HasManagerThread() const { return m_thread != nullptr; }
    std::int32_t PreallocatedBuffers() const;
    std::int64_t InputLatency() const;
    std::int64_t OutputLatency() const;
    // The times of the buffers queued for an output channel, oldest first.
    std::vector<std::int64_t> QueuedOutputTimes(std::int32_t channel) const;

private:
    friend class CDeviceMgrThread;

    void EndManagerThread();
    bool Running() const;
    static std::int64_t Said(DroppedFrames& drops, std::int64_t* total);
    std::uint32_t AbortTimeoutMs() const;

    IBlockActivationRequest* m_activationRequest = nullptr;
    std::int32_t m_queuedInputBuffers = 0;
    std::int32_t m_bufferSize = kDefaultBufferSize;
    std::int32_t m_sampleRate = kDefaultSampleRate;
    std::int32_t m_inputChannels = 0;
    std::int32_t m_bufferSizeMode = kBufferSizeAuto;
    std::unique_ptr<CDeviceMgrThread> m_thread;
    counted<IProfilingInfo> m_profiling;
    std::int32_t m_minEnqueue = 0;
    std::int32_t m_maxInputQueue = 0;
    std::int32_t m_maxEnqueue = 0;
    DroppedFrames m_outputDrops, m_inputDrops;
    bool m_inputOpened = false, m_outputOpened = false;
    std::int32_t m_inputUsers = 0, m_outputUsers = 0;
};

// The buffer size the driver starts with for the mode, the requested size
// and the driver's sizes.
std::int32_t ChooseBufferSize(std::int32_t mode, std::int32_t requested, std::int32_t minimum, std::int32_t maximum,
                              std::int32_t preferred, std::int32_t granularity);

}  // namespace Qev::steinberg
