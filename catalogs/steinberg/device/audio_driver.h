#pragma once
// The driver interface the ASIO device drives: only what the device uses of
// a driver. A driver lists its channels (each with a group and a sample
// type), offers its buffer sizes and rates, creates a double buffer per
// channel and, once started, calls the host's buffer switch once a buffer on
// a thread of its own, with the index of the half to fill or read and the
// system time in nanoseconds. Two drivers stand behind it: the JACK client
// (one entry per JACK server) and a simulated loopback driver, listed only
// when QEV_ASIO_SIMULATED=1, whose outputs come back as its inputs one
// buffer later.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Qev::steinberg {

// Sample type codes of a driver channel (the drivers' published codes).
enum AsioSampleType : std::int32_t {
    ASIOSTInt16MSB = 0,
    ASIOSTInt24MSB = 1,
    ASIOSTInt32MSB = 2,
    ASIOSTFloat32MSB = 3,
    ASIOSTFloat64MSB = 4,
    ASIOSTInt32MSB16 = 8,
    ASIOSTInt32MSB18 = 9,
    ASIOSTInt32MSB20 = 10,
    ASIOSTInt32MSB24 = 11,
    ASIOSTInt16LSB = 16,
    ASIOSTInt24LSB = 17,
    ASIOSTInt32LSB = 18,
    ASIOSTFloat32LSB = 19,
    ASIOSTFloat64LSB = 20,
    ASIOSTInt32LSB16 = 24,
    ASIOSTInt32LSB18 = 25,
    ASIOSTInt32LSB20 = 26,
    ASIOSTInt32LSB24 = 27,
};

// Bytes per sample of the four types the device handles, 0 for the refused
// ones and 1 for a code it does not know; the name of a refused type (null
// for the others).
std::int32_t SampleTypeBytes(std::int32_t type);
const char* RefusedSampleTypeName(std::int32_t type);

// Result codes of the rate calls: 0 success, else the driver's error code.
inline constexpr std::int32_t kDriverOk = 0;
inline constexpr std::int32_t kDriverNoClock = -995;  // the rate is not offered

struct DriverChannelInfo {
    std::int32_t group = 0;
    std::int32_t type = ASIOSTFloat32LSB;
};

struct DriverBufferSizes {
    std::int32_t minimum = 0, maximum = 0, preferred = 0, granularity = 0;
};

// One channel's double buffer: the driver owns the memory of both halves.
struct DriverBuffer {
    bool input = false;
    std::int32_t channel = 0;
    void* halves[2] = {nullptr, nullptr};
};

class IDriverHost {
public:
    // The driver's thread, once a buffer: half `index` of every buffer is the
    // one to play (outputs) and the one just captured (inputs).
    virtual void BufferSwitch(std::int32_t index, std::int64_t systemTimeNs) = 0;
    // A thread of the driver's, at most once: the driver stopped by itself
    // (its server went away) and switches no more buffers; its reason.
    virtual void DriverStopped(const std::string& reason) = 0;

protected:
    ~IDriverHost() = default;
};

class IAudioDriver {
public:
    virtual ~IAudioDriver() = default;
    virtual std::string GetDriverName() = 0;
    // false with the driver's own message.
    virtual bool Init(std::string& message) = 0;
    virtual bool GetChannels(std::int32_t& inputs, std::int32_t& outputs) = 0;
    virtual bool GetChannelInfo(std::int32_t channel, bool input, DriverChannelInfo& info) = 0;
    virtual bool GetBufferSize(DriverBufferSizes& sizes) = 0;
    virtual std::int32_t CanSampleRate(double rate) = 0;
    virtual std::int32_t SetSampleRate(double rate) = 0;
    virtual bool OutputReady() = 0;
    // Fills each entry's halves with buffers of `size` samples of its type.
    virtual bool CreateBuffers(std::vector<DriverBuffer>& buffers, std::int32_t size, IDriverHost* host) = 0;
    // In samples.
    virtual bool GetLatencies(std::int32_t& input, std::int32_t& output) = 0;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual void DisposeBuffers() = 0;
};

struct DriverListEntry {
    std::string id;
    std::string name;
};

// The drivers of this machine, in list order.
std::vector<DriverListEntry> ListDrivers();
// The driver of that id, or null when no driver has it.
std::unique_ptr<IAudioDriver> CreateDriver(const std::string& id);

}  // namespace Qev::steinberg
