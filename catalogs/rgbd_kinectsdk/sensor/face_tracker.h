#pragma once
// The face tracker the Kinect SDK 1 extractor drives, behind an interface of
// its own: the vendor's face tracking library bound by dlopen when the first
// block asks for one, where it is present; else the simulated tracker when
// QEV_RGBD_SIMULATED=1 (a face at the simulated person's head); else none.
// Results are the library's: negative is a failure.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Qev::kinect {

inline constexpr std::int32_t kFtOk = 0;
inline constexpr std::int32_t kFtFail = -1;
// The library's failures at initialisation.
inline constexpr std::uint32_t kFtWrongPointer = 0x80004003;
inline constexpr std::uint32_t kFtOutOfMemory = 0x8007000E;
inline constexpr std::uint32_t kFtInvalidArgs = 0x80070057;
inline constexpr std::uint32_t kFtInvalidModels = 0x8FAC0001;
inline constexpr std::uint32_t kFtInvalidModelPath = 0x8FAC0007;

// A camera as the tracker sees it: its image size and focal length in pixels
// (0 x 0 for none).
struct FtCameraConfig {
    std::int32_t width = 0;
    std::int32_t height = 0;
    float focalLength = 0;
};
// The colour camera of an "Image_Format" (1: 640 x 480, 3: 1280 x 960) and
// the depth camera of a "DepthMap_Format" (1 to 3); none for the others.
FtCameraConfig VideoCameraConfig(std::int32_t imageFormat);
FtCameraConfig DepthCameraConfig(std::int32_t depthFormat);

// The text after "Kinect %d: Error initializing face tracker\n" for an
// initialisation failure of that code ("Kinect %d: ..." with the sensor
// number).
std::string FaceTrackerInitErrorText(std::int32_t sensor, std::uint32_t code);

// Labels of the animation units by the index the tracker gives them.
inline constexpr std::array<const char*, 6> kAnimationUnitLabels = {
    "upper_lip_raiser", "jaw_lowerer", "lip_stretcher", "brow_lowerer", "lip_corner_depressor", "outer_brow_raiser"};

// The frames the tracker reads: B8G8R8X8 colour, and depth with the player
// index in its low 3 bits.
struct FtSensorData {
    const std::uint8_t* colour = nullptr;
    std::size_t colourBytes = 0;
    const std::uint8_t* depth = nullptr;
    std::size_t depthBytes = 0;
};
struct FtPose {
    float scale = 1;
    std::array<float, 3> rotation{};     // pitch, yaw, roll in degrees
    std::array<float, 3> translation{};  // metres
};
// Pixels of the colour image.
struct FtRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class IFaceTracker {
public:
    virtual ~IFaceTracker() = default;
    virtual std::int32_t Initialize(const FtCameraConfig& video, const FtCameraConfig& depth) = 0;
    // Tracking from scratch or from the last face, with the neck and head
    // (metres) as hints where given; the result's status says whether a
    // face is tracked.
    using Hints = std::array<std::array<float, 3>, 2>;
    virtual std::int32_t StartTracking(const FtSensorData& data, const Hints* hints) = 0;
    virtual std::int32_t ContinueTracking(const FtSensorData& data, const Hints* hints) = 0;
    // Negative when no face is tracked.
    virtual std::int32_t Status() = 0;
    virtual void Reset() = 0;
    virtual std::int32_t Get3DPose(FtPose* pose) = 0;
    virtual std::int32_t GetFaceRect(FtRect* rect) = 0;
    virtual std::int32_t GetAUCoefficients(std::vector<float>* coefficients) = 0;
    virtual std::int32_t GetShapeUnits(std::vector<float>* units) = 0;
    // The face model's vertices in metres, and projected on the colour
    // camera in its pixels.
    virtual std::int32_t Get3DShape(const FtPose& pose, std::vector<std::array<float, 3>>* vertices) = 0;
    virtual std::int32_t GetProjectedShape(const FtCameraConfig& video, const FtPose& pose,
                                           std::vector<std::array<float, 2>>* vertices) = 0;
};

// A new tracker of the environment as it is now; null when there is none.
std::unique_ptr<IFaceTracker> CreateFaceTracker();

// The simulated tracker's face: its animation units, and its model, points
// about the head given by their offsets in metres.
inline constexpr std::array<float, 6> kSimulatedAnimationUnits = {0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f};
inline constexpr std::int32_t kSimulatedFaceVertices = 8;
inline constexpr float kSimulatedFaceHalfSize = 0.08f;

}  // namespace Qev::kinect
