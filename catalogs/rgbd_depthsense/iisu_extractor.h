#pragma once
// IisuExtractor ("RGB-D_DepthSense"): the users that the iisu middleware
// tracks (iisu_middleware.h), with its colour image and depth map.
//
// Parameters: iisuInitFolder (folder; "IISU_SDK_DIR" + "/bin"), SensorType
//   (DepthSense / PrimeSense; the PrimeSense one adds GlobalMirror,
//   AlignDepthMaptoImage and FrameSync), DepthFPS, ImageFormat, DepthFormat,
//   Number_Of_Users (1..10), ThingsToTrack (none / blob / skeleton /
//   centroids / all; 3 and 4 enable CentroidsNumber), CoordsReference
//   (camera / scene), Output_Blob, CentroidsNumber (1..999),
//   Confidence_Threshold (0..1), SkeletonSmoothing (0..0.99).
// Outputs: Users_1 (labelled set of ("RGB-D_Common", "K_User") under "User k":
//   status 3, or 5 with a tracked skeleton; the centre of mass, the confident
//   joints and the centroids in 3D (millimetres) and 2D; the silhouette blob),
//   Image_1 (BGRA 8-bit), Map_1 (BW 16-bit).
//
// Frames arrive on the middleware's thread, which fills back objects and
// swaps them with middle ones under each stream's lock; Execute swaps the
// middle objects with the outputs under the same locks and stamps them. The
// colour, depth and users of one frame are handed and published under one
// frame lock, so that the outputs show one frame together; a frame that a
// newer one overtook before any execution took it is counted as dropped and
// said at most once a second and at the stop. A
// singular scene matrix is refused at Init, and points in the camera's
// plane (no projection) are left out; a frame image never overruns its
// buffer.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/rgbd_depthsense/hand_over.h"
#include "catalogs/rgbd_depthsense/iisu_frames.h"
#include "catalogs/rgbd_depthsense/iisu_middleware.h"
#include "kernel/patch/counted.h"
#include "qev/IBlob2D.h"
#include "qev/IImage.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/catalog_block.h"
#include "sdk/dropped_frames.h"

namespace Qev::iisu {

inline constexpr const char* kExtractorClassID = "IisuExtractor";
inline constexpr const char* kNoSdkDir =
    "Could not get environment variable IISU_SDK_DIR, Iisu doesn't seems to be installed\n";
inline constexpr const char* kSingularScene =
    "The scene's camera-to-world matrix SCENE.CameraToWorld is singular: the users cannot be placed\n";

class CIisuExtractor final : public CCatalogBlock {
public:
    explicit CIisuExtractor(const OBJECT_CREATIONCTX* context);
    ~CIisuExtractor() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnStop() override;
    void OnDone() override;

private:
    template <class T>
    using Stream = rgbd_sensors::HandOver<T>;

    void AddSensorParameters();
    void RemoveSensorParameters();
    void SetGroups();
    void SetParameterOrWarn(const char* path, double value);
    bool InitImages(Stream<IImage>& stream, const char* module, const char* outputID, std::int32_t colorModel,
                    std::int32_t pixelModel, std::int32_t& width, std::int32_t& height);
    void OnDataFrame();
    // Whether the stream's back object now holds the frame's image.
    bool CopyImage(Stream<IImage>& stream, const char* path, std::size_t pixelBytes, const char* failure);
    // Whether the users' back set now holds the frame's users.
    bool BuildUsers(std::int32_t things);
    void SayDropped(std::int64_t count);
    bool BuildBlob(std::int32_t sceneObjectID);
    void AddPoints(const char* label, const Vector3& position);

    IString* m_folder = nullptr;
    IInt* m_sensorType = nullptr;
    IInt* m_depthFps = nullptr;
    IInt* m_imageFormat = nullptr;
    IInt* m_depthFormat = nullptr;
    IInt* m_users = nullptr;
    IInt* m_things = nullptr;
    IInt* m_coordsReference = nullptr;
    IBool* m_outputBlob = nullptr;
    IInt* m_centroidsNumber = nullptr;
    IDouble* m_confidence = nullptr;
    IDouble* m_smoothing = nullptr;
    IBool* m_mirror = nullptr;
    IBool* m_align = nullptr;
    IBool* m_frameSync = nullptr;

    std::unique_ptr<IIisuHandle> m_handle;
    std::unique_ptr<IIisuDevice> m_device;
    bool m_depthModule = false, m_colourModule = false;
    std::int32_t m_depthWidth = 0, m_depthHeight = 0, m_colourWidth = 0, m_colourHeight = 0;
    std::int32_t m_boundUsers = 0;
    bool m_skeletonBound = false, m_centroidsBound = false;
    Matrix4 m_worldToCamera{};

    Stream<IImage> m_colour;
    Stream<IImage> m_depth;
    Stream<ILabelledSet> m_usersStream;
    std::mutex m_frameLock;  // around the hand-over and the publishing of one frame
    std::atomic<std::int64_t> m_overtaken{0};
    DroppedFrames m_dropped;

    counted<IDatatype> m_user;
    counted<IBlob2D> m_blob;
    counted<IDatatype> m_point2;
    counted<IDatatype> m_point3;
    std::vector<std::uint8_t> m_maskA, m_maskB;
};

}  // namespace Qev::iisu
