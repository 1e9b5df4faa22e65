#include "catalogs/rgbd_kinectsdkv2/kinect_extractor_sdkv2.h"

#include <array>
#include <cstring>
#include <exception>
#include <utility>

#include "catalogs/rgbd_common/extractor_support.h"
#include "catalogs/rgbd_common/label_blobs.h"
#include "catalogs/rgbd_common/quaternion_euler.h"
#include "catalogs/rgbd_kinectsdkv2/joint_labels.h"
#include "catalogs/rgbd_kinectsdkv2/yuy2_rgb.h"
#include "qev/IBlob2D.h"
#include "qev/IAudioBufferInitInfo.h"
#include "qev/IImageInitInfo.h"
#include "qev/IInitInfos.h"
#include "qev/IKernelEventDispatcher.h"
#include "sdk/block_limits.h"

namespace Qev::kinect2 {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;  // the sensor's relative times
constexpr std::int64_t kFps = 30;
constexpr const char* kUpdateDevices = "Update_devices_list";
constexpr const char* kKinectID = "Kinect_ID";
constexpr const char* kImageFormat = "Image_Format";
constexpr const char* kDepthMapFormat = "DepthMap_Format";
constexpr const char* kIrMapFormat = "IrMap_Format";
constexpr const char* kSkeletonType = "Skeleton_Type";
constexpr const char* kMinConfidence = "Min_Confidence";
constexpr const char* kAudioFormat = "Audio_Format";
constexpr const char* kFaceType = "Face_type";
constexpr const char* kAudioBufferSize = "Audio_Buffer_Size";

constexpr const char* kOutputUsers = "Output_users";
constexpr const char* kOutputImage = "Output_image";
constexpr const char* kOutputDepth = "Output_depthmap";
constexpr const char* kOutputIr = "Output_irmap";
constexpr const char* kOutputAudio = "Output_audio";
constexpr const char* kOutputBeamAngle = "Audio_beam_angle";

constexpr std::int32_t kWholeBody = 2;
constexpr float kMillimetresPerMetre = 1000.0f;
constexpr double kTrackedConfidence = 1.0;
constexpr double kInferredConfidence = 0.5;

// The error posted for each stream: opening its reader, subscribing to it.
struct StreamTexts {
    const char* open;
    const char* subscribe;
};
constexpr StreamTexts kStreamTexts[kK2StreamCount] = {
    {"Error opening depth stream\n", "Error starting Kinect: failed to get depth stream\n"},
    {"Error opening color stream\n", "Error starting Kinect: failed to get color stream\n"},
    {"Error opening ir stream\n", "Error starting Kinect: failed to get ir stream\n"},
    {"Error opening body stream\n", "Error starting Kinect: failed to get body stream\n"},
    {"Error opening body index stream\n", "Error starting Kinect: failed to get body index stream\n"},
    {"Error opening audio stream\n", "Error starting Kinect: failed to get audio stream\n"},
};

}  // namespace

CKinectExtractorSDKV2::CKinectExtractorSDKV2(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

CKinectExtractorSDKV2::~CKinectExtractorSDKV2()
{
    StopThreads();
    if (m_sensor)
        m_sensor->Close();
}

// ---- Signature -----------------------------------------------------------------------------

void CKinectExtractorSDKV2::DeclareKinectID()
{
    std::int32_t sensors = 0;
    if (OpenKinect2Runtime()->GetSensorCount(&sensors) != kK2Ok) {
        NotifyError("Error Enumerating Kinects\n");
        sensors = 0;
    }
    m_kinectID = RegisterIntParameter(rgbd::SensorIDCombo(rgbd::SensorItems(sensors)), sensors > 0 ? 1 : 0);
    m_sensorIndex = m_kinectID->GetValue() - 1;
}

void CKinectExtractorSDKV2::InitSignature()
{
    RegisterParameter(rgbd::UpdateDevicesTrigger());
    m_updateDevices = GetParameterDatatype<ITrigger>(kUpdateDevices);
    DeclareKinectID();
    m_imageFormat = RegisterIntParameter(rgbd::DesignCombo(kImageFormat, "Image Format", "The format of the Image captured",
                                               {"Don't Capture Image", "1920X1080@30FPS"}),
                                         1);
    m_depthFormat = RegisterIntParameter(rgbd::DesignCombo(kDepthMapFormat, "DepthMap Format",
                                               "The format of the Depthmap generated",
                                               {"Don't Capture DepthMap", "512X424@30FPS"}),
                                         1);
    m_irFormat = RegisterIntParameter(rgbd::DesignCombo(kIrMapFormat, "IRMap Format", "The format of the Generated Infrared map",
                                            {"Don't Capture IrMap", "512X424@30FPS"}),
                                      1);
    m_skeletonType = RegisterIntParameter(rgbd::DesignCombo(kSkeletonType, "Skeleton Type", "The type of the Skeleton generated",
                                                {"No Skeleton Tracking", "Blob Only", "Whole Body"}),
                                          kWholeBody);
    m_minConfidence = RegisterIntParameter(
        rgbd::DesignCombo(kMinConfidence, "Minimum Required Confidence",
              "The minimum required confidence of a tracked joint has to have to be extracted", {"Inferred", "Tracked"},
              true),
        1);
    m_audioFormat = RegisterIntParameter(
        rgbd::DesignCombo(kAudioFormat, "Audio Format",
              "The parameters of the audio extracted, if optibeam is used the sensor will try to infer the position "
              "of the audio source and output it",
              {"Don't Capture Audio", "OptiBeam"}),
        0);
    m_faceType = RegisterIntParameter(rgbd::DesignCombo(kFaceType, "Face Type", "The type of the generated face",
                                            {"No Face Tracking", "SD Face Tracking", "HD Face Tracking"}),
                                      0);

    RegisterOutput(rgbd::UsersOutput());
    RegisterOutput(pin_info(kOutputImage).name("Webcam_Image").description("The image captured by the camera").image_type());
    RegisterOutput(
        pin_info(kOutputDepth).name("DepthMap").description("The depthmap generated by the Kinect sensor").image_type());
    RegisterOutput(
        pin_info(kOutputIr).name("IrMap").description("The infrared map generated by the Kinect sensor").image_type());
    RegisterOutput(pin_info(kOutputAudio)
                       .name("Audio Output")
                       .description("The audio stream captured by the Kinect microphone array")
                       .audio_buffer_type());
    RegisterOutput(rgbd::BeamAngleOutput());
}

void CKinectExtractorSDKV2::CheckSignature()
{
    m_updateDevices = GetParameterDatatype<ITrigger>(kUpdateDevices);
    m_kinectID = GetParameterDatatype<IInt>(kKinectID);
    m_depthFormat = GetParameterDatatype<IInt>(kDepthMapFormat);
    m_imageFormat = GetParameterDatatype<IInt>(kImageFormat);
    m_irFormat = GetParameterDatatype<IInt>(kIrMapFormat);
    m_audioFormat = GetParameterDatatype<IInt>(kAudioFormat);
    m_skeletonType = GetParameterDatatype<IInt>(kSkeletonType);
    m_faceType = GetParameterDatatype<IInt>(kFaceType);
    m_minConfidence = GetParameterDatatype<IInt>(kMinConfidence);
    m_audioBufferSize = m_audioFormat->GetValue() != 0 ? GetParameterDatatype<IInt>(kAudioBufferSize) : nullptr;
    RefreshKinectList();
    for (const char* output : {kOutputUsers, kOutputImage, kOutputDepth, kOutputIr, kOutputAudio, kOutputBeamAngle})
        GetOutputSignature(output);
}

void CKinectExtractorSDKV2::DoneSignature()
{
    m_updateDevices = nullptr;
    m_kinectID = m_imageFormat = m_depthFormat = m_irFormat = m_skeletonType = nullptr;
    m_minConfidence = m_audioFormat = m_faceType = m_audioBufferSize = nullptr;
}

void CKinectExtractorSDKV2::RefreshKinectList()
{
    std::lock_guard lock(m_devicesLock);
    if (!m_kinectID)
        return;
    const std::int32_t previous = m_kinectID->GetValue();
    std::int32_t sensors = 0;
    if (OpenKinect2Runtime()->GetSensorCount(&sensors) != kK2Ok) {
        NotifyError("Error Enumerating Kinects\n");
        sensors = 0;
    }
    rgbd::SetComboItems(*GetComboLayout(kKinectID), rgbd::SensorItems(sensors));
    m_kinectID->SetValue(sensors == 0 ? 0 : (previous == 0 || previous > sensors ? 1 : previous));
    m_sensorIndex = m_kinectID->GetValue() - 1;
}

void CKinectExtractorSDKV2::OnChangedParameter(const std::string& id)
{
    if (id == kKinectID) {
        if (m_kinectID)
            m_sensorIndex = m_kinectID->GetValue() - 1;
    } else if (id == kUpdateDevices) {
        RefreshKinectList();
        if (!m_kinectID)
            return;
        rgbd::AnnounceSensorList(*this, GetEventDispatcher(), kKinectID, GetComboLayout(kKinectID));
        NotifyParameterValueChanged(kKinectID, m_kinectID);
    } else if (id == kAudioBufferSize) {
        rgbd::HoldAtLeast(*this, kAudioBufferSize, m_audioBufferSize, kMinimumAudioBufferSize);
    } else if (id == kAudioFormat) {
        if (!m_audioFormat)
            return;
        if (m_audioFormat->GetValue() != 0) {
            if (!FindParameterSignature(kAudioBufferSize)) {
                m_audioBufferSize = RegisterIntParameter(
                    rgbd::AudioBufferSizeInfo(kAudioBufferSize, kDefaultAudioBufferSize), kDefaultAudioBufferSize);
            }
        } else if (FindParameterSignature(kAudioBufferSize)) {
            RemoveParameter(kAudioBufferSize);
            m_audioBufferSize = nullptr;
        }
        FireSignatureChanged();
    }
}

// ---- Life ----------------------------------------------------------------------------------

void CKinectExtractorSDKV2::Reset()
{
    m_sensor.reset();
    for (Stream& stream : m_streams) {
        stream.on = false;
        stream.size = {};
        stream.output = nullptr;
        stream.arrived.Reset();
        stream.stop.Reset();
        stream.ready.Reset();
    }
    m_frames.Forget();
    m_depthWidth = m_indexWidth = kOffDepthWidth;
    m_depthHeight = m_indexHeight = kOffDepthHeight;
    m_bodyCount = 0;
    m_labels.clear();
    m_usersReady.Reset();
    m_users = nullptr;
    m_usersBack = counted<ILabelledSet>();
    m_slots.clear();
    m_numbering.Reset();
    m_point2D = counted<IPoint2DDouble>();
    m_point3D = counted<IGeometricPoint3DDouble>();
    m_audioSamplesPerBuffer = 256;
    m_staging.reset();
    m_audioOutput = nullptr;
    m_audioBack = counted<IAudioBuffer>();
    m_beamOutput = nullptr;
    m_beamAngle = m_beamConfidence = 0;
    m_completed.clear();
}

void CKinectExtractorSDKV2::InitImage(K2Stream kind, const char* outputID, std::int32_t colorModel,
                                      std::int32_t width, std::int32_t height, std::int32_t pixelModel)
{
    Stream& stream = At(kind);
    counted<IBaseImageInitInfo> info = NewInitInfo<IBaseImageInitInfo>("base", "image");
    info->SetColorModel(colorModel);
    info->SetPixelModel(pixelModel);
    info->SetWidth(width);
    info->SetHeight(height);
    stream.output = GetOutputDatatype<IImage>(outputID);
    stream.output->Init(info.get());
    std::array<counted<IImage>, ImageFrameSets::kImages> images;
    for (counted<IImage>& image : images) {
        image = NewDatatype<IImage>("base", "image");
        image->Init(info.get());
    }
    // The streams run at 30 frames a second: frames of one instant lie less
    // than half a frame apart.
    m_frames.Set(static_cast<std::size_t>(kind), stream.output, std::move(images), kTicksPerSecond / (2 * kFps));
}

bool CKinectExtractorSDKV2::OnInit()
{
    return rgbd::PostingFailures(*this, [this] {
        Reset();
        m_sensorIndex = m_kinectID->GetValue() - 1;
        m_runtime = OpenKinect2Runtime();
        std::int32_t sensors = 0;
        if (m_runtime->GetSensorCount(&sensors) != kK2Ok) {
            NotifyError("Error Enumerating Kinects\n");
            return false;
        }
        // None chosen, or no sensor at all: nothing is held.
        if (m_sensorIndex < 0 || sensors == 0) {
            NotifyError("Error initializing Kinect\n");
            return false;
        }
        if (m_sensorIndex >= sensors) {
            NotifyError("No Kinect device detected!\n");
            return false;
        }
        if (m_runtime->GetSensor(m_sensorIndex, &m_sensor) != kK2Ok || !m_sensor) {
            m_sensor.reset();
            NotifyError("Error initializing Kinect\n");
            return false;
        }
        if (m_sensor->Open() != kK2Ok) {
            NotifyError("Error opening Kinect\n");
            return false;
        }
        struct ImageStream {
            K2Stream kind;
            IInt* format;
            const char* output;
            const char* failure;
            std::int32_t colorModel, offWidth, offHeight;
        };
        const ImageStream images[] = {
            {K2Stream::kDepth, m_depthFormat, kOutputDepth, "Error initializing Kinect: failed to get depth stream\n",
             COLOR_MODEL_BW, kOffDepthWidth, kOffDepthHeight},
            {K2Stream::kInfrared, m_irFormat, kOutputIr, "Error initializing Kinect: failed to get Infrared stream\n",
             COLOR_MODEL_BW, kOffDepthWidth, kOffDepthHeight},
            {K2Stream::kColor, m_imageFormat, kOutputImage, "Error initializing Kinect: failed to get color stream\n",
             COLOR_MODEL_RGB, kOffColorWidth, kOffColorHeight},
        };
        for (const ImageStream& image : images) {
            Stream& stream = At(image.kind);
            stream.size = {image.offWidth, image.offHeight, image.kind == K2Stream::kColor ? 3 : 2};
            if (image.format->GetValue() != 0) {
                if (m_sensor->GetFrameDescription(image.kind, &stream.size) != kK2Ok) {
                    NotifyError("%s", image.failure);
                    return false;
                }
                stream.on = true;
            }
            const std::int32_t pixelModel =
                image.kind != K2Stream::kColor && stream.size.bytesPerPixel == 1 ? PIXEL_MODEL_8U
                : image.kind == K2Stream::kColor                               ? PIXEL_MODEL_8U
                                                                               : PIXEL_MODEL_16U;
            InitImage(image.kind, image.output, image.colorModel, stream.size.width, stream.size.height, pixelModel);
        }
        m_depthWidth = At(K2Stream::kDepth).size.width;
        m_depthHeight = At(K2Stream::kDepth).size.height;

        Stream& audio = At(K2Stream::kAudio);
        if (m_audioFormat->GetValue() != 0) {
            audio.on = true;
            m_audioSamplesPerBuffer = m_audioBufferSize ? m_audioBufferSize->GetValue() : kDefaultAudioBufferSize;
            // Stored without its domain (a patch file of before the bound).
            limits::CheckStoredCount("The parameter \"Audio_Buffer_Size\"", m_audioSamplesPerBuffer,
                                     kMinimumAudioBufferSize, limits::kMaxBufferSamples);
            m_staging.emplace(m_audioSamplesPerBuffer);
            m_completed.assign(static_cast<std::size_t>(m_audioSamplesPerBuffer), 0.0);
        }
        counted<IAudioBufferInitInfo> audioInfo = NewInitInfo<IAudioBufferInitInfo>("base", "audio_buffer");
        audioInfo->SetSamplingRate(kAudioRate);
        audioInfo->SetSamplesPerChannel(m_audioSamplesPerBuffer);
        audioInfo->SetChannels(1);
        m_audioOutput = GetOutputDatatype<IAudioBuffer>(kOutputAudio);
        m_audioOutput->Init(audioInfo.get());
        m_audioBack = NewDatatype<IAudioBuffer>("base", "audio_buffer");
        m_audioBack->Init(audioInfo.get());
        m_beamOutput = GetOutputDatatype<IDouble>(kOutputBeamAngle);

        const std::int32_t skeleton = m_skeletonType->GetValue();
        if (skeleton > 0) {
            K2FrameDescription index;
            if (m_sensor->GetFrameDescription(K2Stream::kBodyIndex, &index) != kK2Ok) {
                NotifyError("Error initializing Kinect: failed to get Body Index stream\n");
                return false;
            }
            m_indexWidth = index.width;
            m_indexHeight = index.height;
            At(K2Stream::kBodyIndex).on = true;
        }
        if (skeleton == kWholeBody) {
            if (m_sensor->GetBodyCount(&m_bodyCount) != kK2Ok) {
                NotifyError("Error initializing Kinect: failed to get users number\n");
                return false;
            }
            m_bodyCount = std::min(m_bodyCount, kBodyCount);
            At(K2Stream::kBody).on = true;
        } else {
            m_bodyCount = skeleton == 1 ? kBodyCount : 0;
        }
        m_minimumState = m_minConfidence->GetValue() + 1;

        counted<IK_UserInitInfo> userInfo = NewInitInfo<IK_UserInitInfo>(rgbd::kCatalogID, rgbd::kUserClassID);
        userInfo->SetOriginWidth(m_indexWidth);
        userInfo->SetOriginHeight(m_indexHeight);
        // The elements of the users set are users, and so is their init info.
        counted<ILabelledSetInitInfo> setInfo = NewInitInfo<ILabelledSetInitInfo>("kernel", "labeled_set");
        setInfo->SetCatalogID(rgbd::kCatalogID);
        setInfo->SetClassID(rgbd::kUserClassID);
        setInfo->SetInitInfo(userInfo.get());
        m_labels.assign(static_cast<std::size_t>(m_indexWidth) * m_indexHeight, kNoBody);
        m_point2D = NewDatatype<IPoint2DDouble>("base", "point_2d_double");
        m_point3D = NewDatatype<IGeometricPoint3DDouble>("base", "base_geometric_point_3d_double");
        m_users = GetOutputDatatype<ILabelledSet>(kOutputUsers);
        m_users->Init(setInfo.get());
        m_usersBack = NewDatatype<ILabelledSet>("kernel", "labeled_set");
        m_usersBack->Init(setInfo.get());
        m_slots.resize(static_cast<std::size_t>(m_bodyCount));
        for (Slot& slot : m_slots) {
            slot.user = NewDatatype<IK_User>(rgbd::kCatalogID, rgbd::kUserClassID);
            slot.user->Init(userInfo.get());
            if (IBlob2D* blob = slot.user->GetBlob()) {
                blob->SetPosition(0, 0);
                blob->SetSize(m_indexWidth, m_indexHeight);
            }
            slot.user->ClearSkeleton3D();
            slot.user->ClearSkeleton2D();
        }
        return true;
    });
}

bool CKinectExtractorSDKV2::OnStart()
{
    return rgbd::PostingFailures(*this, [this] {
        if (!m_sensor)
            return false;
        m_frames.Restart();
        for (K2Stream kind : {K2Stream::kDepth, K2Stream::kColor, K2Stream::kInfrared})
            m_frames.SetRunning(static_cast<std::size_t>(kind), At(kind).on);
        for (std::int32_t k = 0; k < kK2StreamCount; ++k) {
            const auto kind = static_cast<K2Stream>(k);
            Stream& stream = At(kind);
            if (!stream.on)
                continue;
            if (m_sensor->OpenReader(kind, &stream.arrived) != kK2Ok) {
                NotifyError("%s", kStreamTexts[k].open);
                return false;
            }
            stream.thread = std::thread([this, kind] { StreamThread(kind); });
        }
        return true;
    });
}

void CKinectExtractorSDKV2::StreamThread(K2Stream kind)
{
    Stream& stream = At(kind);
    while (CWaitEvent::WaitAny({&stream.stop, &stream.arrived}) == 1) {
        try {
            bool published = false;
            switch (kind) {
            case K2Stream::kBody: published = OnBodies() > 0; break;
            case K2Stream::kBodyIndex: published = OnBodyIndex() > 0 && !At(K2Stream::kBody).on; break;
            case K2Stream::kAudio: published = OnAudio(); break;
            default: published = OnImage(kind); break;
            }
            if (!published)
                continue;
            if (kind == K2Stream::kBody || kind == K2Stream::kBodyIndex)
                m_usersReady.Set();
            else if (kind == K2Stream::kAudio)
                stream.ready.Set();
            RequestActivation();
        } catch (...) {
            // A frame that cannot be handled is dropped; the next one comes.
        }
    }
}

bool CKinectExtractorSDKV2::OnImage(K2Stream kind)
{
    static constexpr const char* kFrameErrors[] = {"Error getting depth frame\n", "Error getting color frame\n",
                                                   "Error getting ir frame\n"};
    Stream& stream = At(kind);
    K2Frame frame;
    if (m_sensor->AcquireFrame(kind, &frame) != kK2Ok || !frame.data) {
        NotifyError("%s", kFrameErrors[static_cast<std::size_t>(kind)]);
        return false;
    }
    // Another raw format of colour leaves the last picture in place.
    if (kind == K2Stream::kColor && frame.rawFormat != kRawFormatYuy2)
        return false;
    const auto set = static_cast<std::size_t>(kind);
    IImage* back = m_frames.Fill(set);
    if (!back)
        return false;
    auto* out = static_cast<std::uint8_t*>(back->GetRoiData());
    const std::int32_t step = back->GetStep();
    const std::int32_t width = std::min(frame.width, stream.size.width);
    const std::int32_t height = std::min(frame.height, stream.size.height);
    if (kind == K2Stream::kColor) {
        Yuy2ToRgb(frame.data, frame.width * 2, out, step, width, height);
    } else {
        const std::int32_t rowBytes = frame.width * frame.bytesPerPixel;
        const std::int32_t copied = std::min(rowBytes, width * stream.size.bytesPerPixel);
        for (std::int32_t y = 0; y < height; ++y)
            std::memcpy(out + static_cast<std::ptrdiff_t>(step) * y,
                        frame.data + static_cast<std::ptrdiff_t>(rowBytes) * y, static_cast<std::size_t>(copied));
    }
    m_frames.Hand(set, frame.relativeTime);
    return true;
}

std::int32_t CKinectExtractorSDKV2::OnBodies()
{
    if (m_sensor->AcquireBodies(&m_bodies) != kK2Ok) {
        NotifyError("Error getting body frame\n");
        return -1;
    }
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Slot& slot = m_slots[i];
        const K2Body& body = m_bodies[i];
        slot.user->ClearSkeleton2D();
        slot.user->ClearSkeleton3D();
        slot.skeletonTracked = body.tracked;
        if (!body.tracked)
            continue;
        for (std::int32_t j = 0; j < kJointCount; ++j) {
            const K2Joint& joint = body.joints[static_cast<std::size_t>(j)];
            if (joint.state < m_minimumState)
                continue;
            float depthX = 0, depthY = 0;
            if (m_sensor->MapCameraPointToDepthSpace(joint.x, joint.y, joint.z, &depthX, &depthY) != kK2Ok) {
                NotifyError("Error getting body frame\n");
                NotifyError("Error extracting users skeletons\n");
                return -1;
            }
            m_point2D->SetPoint(depthX / static_cast<double>(m_depthWidth), depthY / static_cast<double>(m_depthHeight));
            m_point3D->SetPoint(joint.x * kMillimetresPerMetre, joint.y * kMillimetresPerMetre,
                                joint.z * kMillimetresPerMetre);
            const double confidence = joint.state == kJointTracked ? kTrackedConfidence : kInferredConfidence;
            m_point2D->SetReliability(confidence);
            m_point3D->SetReliability(confidence);
            const rgbd::EulerAngles angles = rgbd::QuaternionToEuler(joint.qx, joint.qy, joint.qz, joint.qw);
            I3DRotate& rotation = *interface_cast<I3DRotate>(m_point3D.get());
            rotation.SetAngleX(angles.bank);
            rotation.SetAngleY(angles.heading);
            rotation.SetAngleZ(angles.attitude);
            slot.user->AddJoint3D(kJointLabels[j], m_point3D.get());
            slot.user->AddJoint2D(kJointLabels[j], m_point2D.get());
        }
    }
    std::lock_guard blobs(At(K2Stream::kBodyIndex).lock);
    std::lock_guard users(At(K2Stream::kBody).lock);
    return RebuildUsers(false);
}

std::int32_t CKinectExtractorSDKV2::OnBodyIndex()
{
    K2Frame frame;
    if (m_sensor->AcquireFrame(K2Stream::kBodyIndex, &frame) != kK2Ok || !frame.data ||
        frame.width != m_indexWidth || frame.height < m_indexHeight) {
        NotifyError("Error getting body index frame\n");
        return -1;
    }
    std::memcpy(m_labels.data(), frame.data, m_labels.size());
    const std::vector<rgbd::LabelBounds> bounds =
        rgbd::FindLabelBounds(m_labels.data(), m_indexWidth, m_indexWidth, m_indexHeight, 0, m_bodyCount);
    {
        std::lock_guard lock(At(K2Stream::kBodyIndex).lock);
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            Slot& slot = m_slots[i];
            IBlob2D* blob = slot.user->GetBlob();
            if (!blob)
                continue;
            const rgbd::LabelBounds& b = bounds[i];
            blob->MarkChanged();
            blob->SetPosition(0, 0);
            blob->SetSize(0, 0);
            blob->ResetPixelCount();
            slot.hasBlob = b.count > 0;
            if (!slot.hasBlob)
                continue;
            const std::int32_t w = b.maxX - b.minX, h = b.maxY - b.minY;
            blob->SetPosition(b.minX, b.minY);
            blob->SetSize(w, h);
            if (w > 0 && h > 0) {
                rgbd::FillLabelMask(m_labels.data(), m_indexWidth, b.minX, b.minY, w, h, static_cast<std::uint8_t>(i),
                                    blob->GetData(), blob->GetStep());
                blob->AddPixelCount(b.count);
                blob->ComputeMoments();
            }
        }
    }
    if (At(K2Stream::kBody).on)
        return 1;
    std::lock_guard users(At(K2Stream::kBody).lock);
    return RebuildUsers(true);
}

std::int32_t CKinectExtractorSDKV2::RebuildUsers(bool blobsOnly)
{
    std::vector<rgbd::SeenUser> seen;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        Slot& slot = m_slots[i];
        const bool tracked = !blobsOnly && slot.skeletonTracked;
        if (!slot.hasBlob && !tracked)
            continue;
        slot.user->SetStatus(tracked ? kUserTracking : kUserDetected);
        seen.push_back({static_cast<std::int32_t>(i), slot.user.get()});
    }
    return rgbd::PublishUsers(*this, SensorNumber(), m_numbering, *m_usersBack, seen);
}

bool CKinectExtractorSDKV2::OnAudio()
{
    if (m_sensor->AcquireBeamSubFrames(&m_subFrames) != kK2Ok) {
        NotifyError("%s\n", "Error getting audio frame");
        return false;
    }
    bool completed = false;
    Stream& audio = At(K2Stream::kAudio);
    for (const K2BeamSubFrame& sub : m_subFrames) {
        if (sub.samples.empty())
            continue;
        std::lock_guard lock(audio.lock);
        const auto k = static_cast<std::int32_t>(sub.samples.size());
        m_beamAngle = BeamDegrees(sub.beamAngle);
        m_beamConfidence = sub.beamAngleConfidence;
        const bool before = completed;
        m_staging->Append(sub.samples.data(), k, completed, m_completed.data(), [this](std::int32_t lost) {
            NotifyWarning("Kinect2 %d: Lost audio data %d\n", SensorNumber(), lost);
        });
        if (completed && !before)
            m_audioBack->SetChannelData(0, m_completed.data());
    }
    return completed;
}

bool CKinectExtractorSDKV2::OnExecute()
{
    try {
        const TIME now = GetClock()->GetTime();
        const ImageFrameSets::Taken taken = m_frames.Take();
        for (K2Stream kind : {K2Stream::kDepth, K2Stream::kColor, K2Stream::kInfrared})
            if (taken.outputs & (1u << static_cast<std::uint32_t>(kind)))
                At(kind).output->SetCreationTime(now);
        rgbd::SayTaken(*this, "Kinect " + std::to_string(SensorNumber()), taken, m_frames);
        Stream& audio = At(K2Stream::kAudio);
        if (audio.on && m_audioOutput && audio.ready.IsSet()) {
            audio.ready.Reset();
            {
                std::lock_guard lock(audio.lock);
                m_audioOutput->Swap(m_audioBack.get());
                m_beamOutput->SetValue(m_beamAngle);
                m_beamOutput->SetReliability(m_beamConfidence);
            }
            m_audioOutput->SetCreationTime(now);
            m_beamOutput->SetCreationTime(now);
        }
        if (m_users && m_usersReady.IsSet()) {
            m_usersReady.Reset();
            {
                std::lock_guard lock(At(K2Stream::kBody).lock);
                m_users->Swap(m_usersBack.get());
            }
            m_users->SetCreationTime(now);
        }
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    return true;
}

void CKinectExtractorSDKV2::StopThreads()
{
    // Every thread is told and joined: one stopped in the middle of a frame
    // would leave its stream's lock held for good. Its reader closes once it
    // has ended: a frame it was taking when the stop came is taken whole,
    // where a reader closed under it failed the frame with an error that the
    // stop alone had caused. Its wait sees the stop first.
    for (std::int32_t k = 0; k < kK2StreamCount; ++k) {
        Stream& stream = m_streams[static_cast<std::size_t>(k)];
        stream.stop.Set();
        if (stream.thread.joinable())
            stream.thread.join();
        if (m_sensor && stream.on)
            m_sensor->CloseReader(static_cast<K2Stream>(k));
    }
}

void CKinectExtractorSDKV2::OnStop()
{
    try {
        StopThreads();
        rgbd::SayUnsaidDrops(*this, "Kinect " + std::to_string(SensorNumber()), m_frames);
    } catch (...) {
    }
}

void CKinectExtractorSDKV2::OnDone()
{
    try {
        StopThreads();
        if (m_sensor)
            m_sensor->Close();
    } catch (...) {
    }
    Reset();
}

}  // namespace Qev::kinect2
