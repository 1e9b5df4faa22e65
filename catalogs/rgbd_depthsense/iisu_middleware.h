#pragma once
// The user-tracking middleware layer under the iisu extractor: a handle made
// from the middleware's folder and configuration files, a device made from
// the handle for a source ("Softkinetic" or "Primesense"), its parameters
// and data by path, its modules, and the event "DEVICE.DataFrame" that it
// raises on a thread of its own for every frame. Within the event, the
// frame is updated, locked, read by path and released.
//
// OpenIisuHandle gives the simulated source under QEV_RGBD_SIMULATED=1;
// otherwise the middleware's library from the configured folder, when it
// can be bound, and an error description when it cannot (this machine).
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Qev::iisu {

struct Vector3 {
    float x = 0, y = 0, z = 0;
};

// 16 floats, column-major: the translation in 12 to 14.
using Matrix4 = std::array<float, 16>;

// An image of a frame: `pixels` pixels of the path's pixel size.
struct ImageData {
    const void* data = nullptr;
    std::size_t pixels = 0;
};

struct HandleConfiguration {
    std::string folder;
    std::string configurationFile;
    std::string settingsFile;
};

struct DeviceConfiguration {
    std::string source;  // "Softkinetic" or "Primesense"
};

class IIisuDevice {
public:
    virtual ~IIisuDevice() = default;
    // Parameters by path; false when the path has none or refuses the value.
    virtual bool SetParameter(const std::string& path, double value) = 0;
    virtual bool GetParameter(const std::string& path, std::int32_t& value) = 0;
    virtual bool GetParameter(const std::string& path, bool& value) = 0;
    virtual bool GetParameter(const std::string& path, Matrix4& value) = 0;
    // The command "SYSTEM.HasModule"; false when the command itself fails.
    virtual bool HasModule(const std::string& module, bool& present) = 0;
    // Binds a data path for the frames; false when the device has no such data.
    virtual bool BindData(const std::string& path) = 0;
    // "DEVICE.DataFrame": the listener runs on the device's thread until it
    // is replaced (none: no more calls once this returns).
    virtual bool SetFrameListener(std::function<void()> listener) = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // Within the listener: the newest frame (false on a time-out), then its
    // data by bound path until it is released.
    virtual bool UpdateFrame(bool wait, std::int32_t timeoutMilliseconds) = 0;
    virtual void LockFrame() = 0;
    virtual void ReleaseFrame() = 0;
    virtual bool ReadImage(const std::string& path, ImageData& image) = 0;
    virtual bool ReadInt(const std::string& path, std::int32_t& value) = 0;
    virtual bool ReadBool(const std::string& path, bool& value) = 0;
    virtual bool ReadVector3(const std::string& path, Vector3& value) = 0;
    virtual bool ReadVector3Array(const std::string& path, std::vector<Vector3>& values) = 0;
    virtual bool ReadFloatArray(const std::string& path, std::vector<float>& values) = 0;
};

class IIisuHandle {
public:
    virtual ~IIisuHandle() = default;
    // A device for the source, or null with the description of the failure.
    virtual std::unique_ptr<IIisuDevice> CreateDevice(const DeviceConfiguration& configuration,
                                                      std::string& error) = 0;
};

// The handle, or null with the description of the failure.
std::unique_ptr<IIisuHandle> OpenIisuHandle(const HandleConfiguration& configuration, std::string& error);

}  // namespace Qev::iisu
