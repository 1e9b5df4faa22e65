#pragma once
// The camera layer under the DepthSense extractor: a context that lists the
// attached cameras and reports cameras added and removed, each camera's
// depth and colour nodes with their configurations and switches, exclusive
// control of a node while it is configured, and the event loop that
// delivers samples on the thread that runs it.
//
// OpenCameraContext gives the simulated camera under QEV_RGBD_SIMULATED=1;
// otherwise the camera service's own library, when it can be bound, and a
// context without cameras when it cannot (this machine).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Qev::depthsense {

// The camera layer's failures, by the kind the block reports them as.
enum class ErrorKind {
    Argument,
    UnauthorizedAccess,
    IO,
    InvalidOperation,
    Configuration,
    Streaming,
    Timeout,
    Initialization,
    Transport,
};

class CameraError : public std::runtime_error {
public:
    CameraError(ErrorKind kind, const std::string& message) : std::runtime_error(message), m_kind(kind) {}
    ErrorKind Kind() const { return m_kind; }

private:
    ErrorKind m_kind;
};

// Indexes as the block's combos give them (frame format = resolution index).
struct DepthConfiguration {
    std::int32_t frameFormat = 0;
    std::int32_t frameRate = 0;
    std::int32_t cameraMode = 0;
    bool saturation = false;
    friend bool operator==(const DepthConfiguration&, const DepthConfiguration&) = default;
};

struct ColorConfiguration {
    std::int32_t frameFormat = 0;
    std::int32_t frameRate = 0;
    std::int32_t powerLineFrequency = 0;
    std::int32_t compression = 0;  // 0 none, 1 motion JPEG
    friend bool operator==(const ColorConfiguration&, const ColorConfiguration&) = default;
};

// A depth sample: the node's maps as it reports them (depth: 16-bit
// millimetres; UV: (u, v) float pairs), with their pixel counts.
struct DepthSample {
    // When the camera took it, in microseconds of the clock its nodes share.
    std::uint64_t timeOfCapture = 0;
    bool depthMapEnabled = false;
    bool uvMapEnabled = false;
    const std::uint16_t* depthMap = nullptr;
    std::size_t depthPixels = 0;
    const float* uvMap = nullptr;
    std::size_t uvPixels = 0;
};

// A colour sample: packed YUV 4:2:2 (two bytes a pixel) or, compressed, one
// JPEG picture.
struct ColorSample {
    std::uint64_t timeOfCapture = 0;  // as the depth sample's
    const std::uint8_t* data = nullptr;
    std::size_t bytes = 0;
    bool compressed = false;
};

std::string FrameFormatName(std::int32_t format);
std::string CameraModeName(std::int32_t mode);
std::string CompressionName(std::int32_t compression);
std::string PowerLineFrequencyName(std::int32_t frequency);

class INode {
public:
    virtual ~INode() = default;
};

class IDepthNode : public INode {
public:
    virtual DepthConfiguration GetConfiguration() const = 0;
    virtual std::vector<DepthConfiguration> GetConfigurations() const = 0;
    virtual void SetConfiguration(const DepthConfiguration& configuration) = 0;
    virtual void SetEnableDepthMap(bool enabled) = 0;
    virtual void SetEnableUvMap(bool enabled) = 0;
    virtual void SetIlluminationLevel(std::int32_t level) = 0;
    virtual bool EnableDepthMapIsReadOnly() const = 0;
    virtual bool EnableUvMapIsReadOnly() const = 0;
    // The handler runs on the thread of the context's Run; none disconnects.
    virtual void SetSampleHandler(std::function<void(const DepthSample&)> handler) = 0;
};

class IColorNode : public INode {
public:
    virtual ColorConfiguration GetConfiguration() const = 0;
    virtual std::vector<ColorConfiguration> GetConfigurations() const = 0;
    virtual void SetConfiguration(const ColorConfiguration& configuration) = 0;
    virtual void SetEnableColorMap(bool enabled) = 0;
    virtual void SetEnableCompressedData(bool enabled) = 0;
    virtual void SetBrightness(std::int32_t value) = 0;
    virtual void SetContrast(std::int32_t value) = 0;
    virtual void SetSaturation(std::int32_t value) = 0;
    virtual void SetHue(std::int32_t value) = 0;
    virtual void SetSampleHandler(std::function<void(const ColorSample&)> handler) = 0;
};

class IDevice {
public:
    virtual ~IDevice() = default;
    virtual std::string SerialNumber() const = 0;
    // The device's nodes in its order; a node is depth or colour by its type.
    virtual std::vector<std::shared_ptr<INode>> Nodes() const = 0;
};

class IContext {
public:
    virtual ~IContext() = default;
    virtual std::vector<std::shared_ptr<IDevice>> Devices() = 0;
    // Called on the thread of Run when a camera is attached or detached.
    virtual void SetDeviceHandlers(std::function<void()> added, std::function<void()> removed) = 0;
    virtual void RequestControl(INode& node, std::int32_t mode) = 0;
    virtual void ReleaseControl(INode& node) = 0;
    virtual void RegisterNode(INode& node) = 0;
    virtual void UnregisterNode(INode& node) = 0;
    virtual void StartNodes() = 0;
    virtual void StopNodes() = 0;
    // The event loop: samples and device events until Quit (from any thread).
    virtual void Run() = 0;
    virtual void Quit() = 0;
};

std::shared_ptr<IContext> OpenCameraContext();

}  // namespace Qev::depthsense
