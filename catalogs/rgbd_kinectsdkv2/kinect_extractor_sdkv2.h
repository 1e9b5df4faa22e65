#pragma once
// KinectExtractorSDKV2 ("RGB-D_KinectSdkV2"): reads one second-generation
// sensor through the sensor layer (sensor/kinect2_runtime.h). Depth,
// colour, infrared, body and body-index streams each have a thread that
// waits for its reader's frame or its stop event, fills the stream's
// internal buffer under the stream's lock and sets its data-ready event
// (manual reset; body and body index share the users one), then asks for an
// activation; Execute swaps every ready buffer with its output and stamps it
// with the block clock's time. Stop signals every stop event and joins
// every thread. The depth, colour and infrared images go through frame sets
// (rgbd_common/sensor/frame_sets.h): Execute gives those of one frame (their
// relative times within half a frame) together, and the frames that never
// reached the outputs are said at most once a second and at the stop.
//
// Parameters: Update_devices_list (trigger), Kinect_ID (combo of the
//   sensors), Image_Format, DepthMap_Format, IrMap_Format, Skeleton_Type
//   (none, blob only, whole body), Min_Confidence (inferred, tracked),
//   Audio_Format, Face_type, and while Audio_Format is not 0
//   Audio_Buffer_Size (>= 640).
// Outputs: Output_users (labeled_set of RGB-D_Common K_User, "User_" + id),
//   Output_image (RGB 1920 x 1080), Output_depthmap and Output_irmap
//   (16-bit 512 x 424), Output_audio (the beam's samples in buffers of
//   Audio_Buffer_Size at 16 kHz), Audio_beam_angle (degrees, with the
//   beam's confidence).
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "catalogs/rgbd_common/sensor/frame_sets.h"
#include "catalogs/rgbd_common/user_numbering.h"
#include "catalogs/rgbd_kinectsdkv2/beam_audio.h"
#include "catalogs/rgbd_kinectsdkv2/sensor/kinect2_runtime.h"
#include "qev/IAudioBuffer.h"
#include "qev/IGeometric3D.h"
#include "qev/IImage.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::kinect2 {

// The depth (and infrared) size when that stream is off, width then height.
inline constexpr std::int32_t kOffDepthWidth = 512;
inline constexpr std::int32_t kOffDepthHeight = 424;
inline constexpr std::int32_t kOffColorWidth = 1920;
inline constexpr std::int32_t kOffColorHeight = 1080;
inline constexpr std::int32_t kDefaultAudioBufferSize = 640;
inline constexpr std::int32_t kMinimumAudioBufferSize = 512;

class CKinectExtractorSDKV2 final : public CCatalogBlock {
public:
    explicit CKinectExtractorSDKV2(const OBJECT_CREATIONCTX* context);
    ~CKinectExtractorSDKV2() override;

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
    struct Stream {
        bool on = false;
        K2FrameDescription size;
        std::thread thread;
        std::mutex lock;
        CWaitEvent arrived{true};
        CWaitEvent stop{true};
        CWaitEvent ready{true};
        IImage* output = nullptr;
    };
    using ImageFrameSets = rgbd::FrameSets<IImage, 3>;  // by K2Stream: depth, colour, infrared
    struct Slot {
        bool hasBlob = false;
        bool skeletonTracked = false;
        counted<IK_User> user;
    };

    void DeclareKinectID();
    void RefreshKinectList();
    std::int32_t SensorNumber() const { return m_sensorIndex + 1; }
    Stream& At(K2Stream stream) { return m_streams[static_cast<std::size_t>(stream)]; }
    void Reset();
    void InitImage(K2Stream stream, const char* outputID, std::int32_t colorModel, std::int32_t width,
                   std::int32_t height, std::int32_t pixelModel);
    void StopThreads();

    void StreamThread(K2Stream stream);
    bool OnImage(K2Stream stream);
    std::int32_t OnBodies();
    std::int32_t OnBodyIndex();
    std::int32_t RebuildUsers(bool blobsOnly);
    bool OnAudio();

    std::shared_ptr<IKinect2Runtime> m_runtime;
    std::recursive_mutex m_devicesLock;

    ITrigger* m_updateDevices = nullptr;
    IInt* m_kinectID = nullptr;
    IInt* m_imageFormat = nullptr;
    IInt* m_depthFormat = nullptr;
    IInt* m_irFormat = nullptr;
    IInt* m_skeletonType = nullptr;
    IInt* m_minConfidence = nullptr;
    IInt* m_audioFormat = nullptr;
    IInt* m_faceType = nullptr;
    IInt* m_audioBufferSize = nullptr;
    std::int32_t m_sensorIndex = -1;

    std::shared_ptr<IKinect2Sensor> m_sensor;
    std::array<Stream, kK2StreamCount> m_streams;
    ImageFrameSets m_frames;
    std::int32_t m_depthWidth = kOffDepthWidth;
    std::int32_t m_depthHeight = kOffDepthHeight;
    std::int32_t m_indexWidth = kOffDepthWidth;
    std::int32_t m_indexHeight = kOffDepthHeight;
    std::int32_t m_bodyCount = 0;
    std::int32_t m_minimumState = kJointTracked;
    std::vector<std::uint8_t> m_labels;
    CWaitEvent m_usersReady{true};
    ILabelledSet* m_users = nullptr;
    counted<ILabelledSet> m_usersBack;
    std::vector<Slot> m_slots;
    rgbd::CUserNumbering m_numbering;
    counted<IPoint2DDouble> m_point2D;
    counted<IGeometricPoint3DDouble> m_point3D;
    std::array<K2Body, kBodyCount> m_bodies{};
    // Audio: n samples a buffer, the staging, the buffer behind the output,
    // the beam angle (degrees) and its confidence, under the audio lock.
    std::int32_t m_audioSamplesPerBuffer = 256;
    std::optional<CBeamStaging> m_staging;
    IAudioBuffer* m_audioOutput = nullptr;
    counted<IAudioBuffer> m_audioBack;
    IDouble* m_beamOutput = nullptr;
    double m_beamAngle = 0;
    double m_beamConfidence = 0;
    std::vector<double> m_completed;
    std::vector<K2BeamSubFrame> m_subFrames;
};

}  // namespace Qev::kinect2
