#include "catalogs/rgbd_kinectsdk/sensor/face_tracker.h"

#include <dlfcn.h>

#include <cstdio>

#include "catalogs/rgbd_kinectsdk/sensor/simulated_sensor.h"
#include "sdk/simulated_device.h"

namespace Qev::kinect {

namespace {

constexpr const char* kVendorLibrary = "libFaceTrackLib.so";

std::string Text(const char* format, std::int32_t sensor, std::uint32_t code = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, sensor, code);
    return text;
}

// The face at the simulated person's head, facing the sensor, found at the
// first try and never lost.
class CSimulatedFaceTracker final : public IFaceTracker {
public:
    std::int32_t Initialize(const FtCameraConfig& video, const FtCameraConfig&) override
    {
        if (video.width <= 0 || video.height <= 0)
            return static_cast<std::int32_t>(kFtInvalidArgs);
        m_video = video;
        return kFtOk;
    }
    std::int32_t StartTracking(const FtSensorData& data, const Hints* hints) override { return Track(data, hints); }
    std::int32_t ContinueTracking(const FtSensorData& data, const Hints* hints) override
    {
        return Track(data, hints);
    }
    std::int32_t Status() override { return m_tracked ? kFtOk : kFtFail; }
    void Reset() override { m_tracked = false; }
    std::int32_t Get3DPose(FtPose* pose) override
    {
        *pose = FtPose{1.0f, {0, 0, 0}, m_head};
        return kFtOk;
    }
    std::int32_t GetFaceRect(FtRect* rect) override
    {
        const std::array<float, 2> centre = Project(m_video, m_head);
        const float half = m_video.focalLength * kSimulatedFaceHalfSize / m_head[2];
        *rect = {static_cast<std::int32_t>(centre[0] - half), static_cast<std::int32_t>(centre[1] - half),
                 static_cast<std::int32_t>(centre[0] + half), static_cast<std::int32_t>(centre[1] + half)};
        return kFtOk;
    }
    std::int32_t GetAUCoefficients(std::vector<float>* coefficients) override
    {
        coefficients->assign(kSimulatedAnimationUnits.begin(), kSimulatedAnimationUnits.end());
        return kFtOk;
    }
    std::int32_t GetShapeUnits(std::vector<float>* units) override
    {
        units->assign(11, 0.0f);
        return kFtOk;
    }
    std::int32_t Get3DShape(const FtPose& pose, std::vector<std::array<float, 3>>* vertices) override
    {
        vertices->clear();
        for (std::int32_t i = 0; i < kSimulatedFaceVertices; ++i)
            vertices->push_back({pose.translation[0] + ((i & 1) ? kSimulatedFaceHalfSize : -kSimulatedFaceHalfSize),
                                 pose.translation[1] + ((i & 2) ? kSimulatedFaceHalfSize : -kSimulatedFaceHalfSize),
                                 pose.translation[2] + ((i & 4) ? kSimulatedFaceHalfSize : -kSimulatedFaceHalfSize)});
        return kFtOk;
    }
    std::int32_t GetProjectedShape(const FtCameraConfig& video, const FtPose& pose,
                                   std::vector<std::array<float, 2>>* vertices) override
    {
        std::vector<std::array<float, 3>> shape;
        Get3DShape(pose, &shape);
        vertices->clear();
        for (const auto& vertex : shape)
            vertices->push_back(Project(video, vertex));
        return kFtOk;
    }

private:
    std::int32_t Track(const FtSensorData& data, const Hints* hints)
    {
        // A face is seen once both frames came, at the head hinted if any.
        m_tracked = data.colour && data.colourBytes > 0 && data.depth && data.depthBytes > 0 &&
                    (!hints || (*hints)[1][2] > 0);
        if (hints)
            m_head = (*hints)[1];
        return kFtOk;
    }
    static std::array<float, 2> Project(const FtCameraConfig& camera, const std::array<float, 3>& point)
    {
        return {camera.width / 2.0f + camera.focalLength * point[0] / point[2],
                camera.height / 2.0f - camera.focalLength * point[1] / point[2]};
    }

    FtCameraConfig m_video;
    std::array<float, 3> m_head{kSimulatedHead.x, kSimulatedHead.y, kSimulatedHead.z};
    bool m_tracked = false;
};

bool Simulated()
{
    return SimulatedDeviceAsked("QEV_RGBD_SIMULATED");
}

}  // namespace

FtCameraConfig VideoCameraConfig(std::int32_t imageFormat)
{
    switch (imageFormat) {
    case 1: return {640, 480, 531.15f};
    case 3: return {1280, 960, 1062.3f};
    default: return {};
    }
}

FtCameraConfig DepthCameraConfig(std::int32_t depthFormat)
{
    switch (depthFormat) {
    case 1: return {80, 60, 71.4075f};
    case 2: return {320, 240, 285.63f};
    case 3: return {640, 480, 571.26f};
    default: return {};
    }
}

std::string FaceTrackerInitErrorText(std::int32_t sensor, std::uint32_t code)
{
    switch (code) {
    case kFtWrongPointer: return Text("Kinect %d: Wrong Pointer\n", sensor);
    case kFtOutOfMemory: return Text("Kinect %d: Out Of Memory\n", sensor);
    case kFtInvalidArgs: return Text("Kinect %d: Invalid Args\n", sensor);
    case kFtInvalidModels: return Text("Kinect %d: Invalid Models\n", sensor);
    case kFtInvalidModelPath: return Text("Kinect %d: Invalid Model Path\n", sensor);
    default: return Text("Kinect %d: Unknown error, code: 0x%x\n", sensor, code);
    }
}

std::unique_ptr<IFaceTracker> CreateFaceTracker()
{
    // The vendor's library speaks its component model, which this layer does
    // not drive: its presence alone gives no tracker.
    if (void* library = ::dlopen(kVendorLibrary, RTLD_NOW | RTLD_LOCAL)) {
        ::dlclose(library);
        return nullptr;
    }
    if (Simulated())
        return std::make_unique<CSimulatedFaceTracker>();
    return nullptr;
}

}  // namespace Qev::kinect
