#include "catalogs/rgbd_depthsense/iisu_extractor.h"

#include <cstdlib>
#include <exception>
#include <utility>

#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "qev/IGeometric3D.h"
#include "qev/IImageInitInfo.h"
#include "qev/IInitInfos.h"
#include "qev/IMemoryBuffer.h"
#include "qev/IPoint2D.h"
#include "sdk/combo_parameters.h"

namespace Qev::iisu {

namespace {

constexpr const char* kFolder = "iisuInitFolder";
constexpr const char* kSensorType = "SensorType";
constexpr const char* kDepthFps = "DepthFPS";
constexpr const char* kImageFormat = "ImageFormat";
constexpr const char* kDepthFormat = "DepthFormat";
constexpr const char* kUsers = "Number_Of_Users";
constexpr const char* kThings = "ThingsToTrack";
constexpr const char* kCoordsReference = "CoordsReference";
constexpr const char* kOutputBlob = "Output_Blob";
constexpr const char* kCentroidsNumber = "CentroidsNumber";
constexpr const char* kConfidence = "Confidence_Threshold";
constexpr const char* kSmoothing = "SkeletonSmoothing";
constexpr const char* kMirror = "GlobalMirror";
constexpr const char* kAlign = "AlignDepthMaptoImage";
constexpr const char* kFrameSync = "FrameSync";

constexpr const char* kUsersOutput = "Users_1";
constexpr const char* kImageOutput = "Image_1";
constexpr const char* kDepthOutput = "Map_1";

// Defaults.
constexpr std::int32_t kDefaultSensorType = 0;
constexpr std::int32_t kDefaultFps = 30;
constexpr std::int32_t kDefaultFormat = 1;
constexpr std::int32_t kDefaultUsers = 4;
// The most users the sensor tracks at once, each an output group of its own.
constexpr std::int32_t kMaximumUsers = 10;
constexpr std::int32_t kDefaultThings = kSkeleton;
constexpr std::int32_t kDefaultCoordsReference = 1;
constexpr std::int32_t kDefaultCentroids = 100;
constexpr double kDefaultConfidence = 0.5;
constexpr double kDefaultSmoothing = 0.7;
constexpr std::int32_t kPrimeSense = 1;
constexpr std::int32_t kSceneReference = 1;
constexpr double kAmplitudeThreshold = 50;

// The parameters' groups in the editor.
constexpr std::int32_t kSourceGroup = 2;
constexpr std::int32_t kSensorGroup = 3;
constexpr std::int32_t kTrackingGroup = 4;
struct ParameterGroup {
    const char* id;
    std::int32_t group;
};
constexpr ParameterGroup kGroups[] = {
    {kSensorType, kSourceGroup},      {kDepthFps, kSourceGroup},      {kImageFormat, kSourceGroup},
    {kDepthFormat, kSourceGroup},     {kUsers, kTrackingGroup},       {kThings, kTrackingGroup},
    {kCoordsReference, kTrackingGroup}, {kOutputBlob, kTrackingGroup}, {kCentroidsNumber, kTrackingGroup},
    {kConfidence, kTrackingGroup},    {kSmoothing, kTrackingGroup},   {kMirror, kSensorGroup},
    {kAlign, kSensorGroup},           {kFrameSync, kSensorGroup},
};

constexpr std::int32_t kStatusPresent = 3;
constexpr std::int32_t kStatusTracked = 5;
constexpr std::int32_t kFrameTimeoutMilliseconds = 2000;

pin_info BoundedInt(const char* id, const char* name, const char* description, std::int32_t low, std::int32_t high)
{
    pin_info info(id);
    info.name(name).description(description);
    info.int_domain(true).lower_bound(low, true).upper_bound(high, true);
    return info;
}

pin_info BoundedDouble(const char* id, const char* name, const char* description, double low, double high)
{
    pin_info info(id);
    info.name(name).description(description);
    info.double_domain(true).lower_bound(low, true).upper_bound(high, true);
    return info;
}

}  // namespace

CIisuExtractor::CIisuExtractor(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

CIisuExtractor::~CIisuExtractor()
{
    if (m_device) {
        m_device->SetFrameListener(nullptr);
        m_device->Stop();
    }
    m_device.reset();
    m_handle.reset();
}

// ---- Signature -----------------------------------------------------------------------------

void CIisuExtractor::InitSignature()
{
    pin_info folder(kFolder);
    folder.name("Iisu binary folder").description("The forlder containing the iisu binaries").run_time(false);
    folder.foldername(true);
    const char* sdk = std::getenv("IISU_SDK_DIR");
    if (!sdk)
        NotifyError("%s", kNoSdkDir);
    m_folder = RegisterStringParameter(folder, sdk ? (std::string(sdk) + "/bin").c_str() : "");

    m_sensorType = RegisterIntParameter(
        (ComboParameterInfo(kSensorType, "Sensor Type", "The model of the sensor",
                                   {"DepthSense Sensor", "Primesense Sensor (ASUS/KINECT)"})),
        kDefaultSensorType);
    m_depthFps = RegisterIntParameter(
        (pin_info(kDepthFps).name("Source FPS").description("The FPS of the source").run_time(false)),
        kDefaultFps);
    m_imageFormat = RegisterIntParameter(
        (ComboParameterInfo(kImageFormat, "Image Format", "The format of the image generated",
                                   {"Don't Capture Image", "RGB 24 bit"})),
        kDefaultFormat);
    m_depthFormat = RegisterIntParameter(
        (ComboParameterInfo(kDepthFormat, "Depth Format", "The format of the dpeth image generated",
                                   {"Don't Capture DepthMap", "Black and white depthmap"})),
        kDefaultFormat);
    m_users = RegisterIntParameter(
        (BoundedInt(kUsers, "Number Of Users", "The maximum number of users to be tracked", 1, kMaximumUsers)
             .bounds(BOUNDED_COUNT, kMaximumUsers)
             .run_time(false)),
        kDefaultUsers);
    m_things = RegisterIntParameter(
        (ComboParameterInfo(kThings, "Things to  Track", "The data to be extracted",
                                   {"None", "Blob Only", "Skeleton", "Centroids", "All"})),
        kDefaultThings);
    m_coordsReference = RegisterIntParameter(
        (ComboParameterInfo(
                    kCoordsReference, "Coordinates reference",
                    "The reference of the tracked coordinates \n it can be \"Camera\" where the coordinate reference "
                    "is the sensor or \"Scene\" where the coordinate reference is the scene center, if the scene is "
                    "not calibrated the reference system is set to \"camera\" by default",
                    {"Camera", "Scene"})),
        kDefaultCoordsReference);
    m_outputBlob = RegisterBoolParameter(
        (pin_info(kOutputBlob).name("Blob Output").description("Whether to output the users blob or not")),
        true);
    m_centroidsNumber = RegisterIntParameter(
        (BoundedInt(kCentroidsNumber, "Centroids Number",
                           "The number of centriods that will compose \"the bubble man\"", 1, 999)
                    .run_time(false)
                    .enabled(false)),
        kDefaultCentroids);
    m_confidence = RegisterDoubleParameter(
        (BoundedDouble(kConfidence, "Confidence Threshold",
                              "The points of the user skeleton are written in the output only if the confidence in "
                              "their value is greater than this parameter.",
                              0.0, 1.0)
                    .run_time(false)),
        kDefaultConfidence);
    m_smoothing = RegisterDoubleParameter(
        (BoundedDouble(kSmoothing, "Skeleton Smoothing",
                              "Smoothing index used during tracking, bigger values imply less responsiveness", 0.0,
                              0.99)),
        kDefaultSmoothing);
    AddSensorParameters();
    SetGroups();

    RegisterKernelOutput(pin_info(kUsersOutput).name("Tracked_Users_1")
                             .description("Labeled set of tracked users.\n Use the Zidave Vari Dozivur block to "
                                          "extract the data from the labelled set"),
                         "labeled_set");
    RegisterOutput(pin_info(kImageOutput).name("Webcam_Image_1").description("The image captured by the sensor")
                       .type_catalog_id("base").type_class_id("image"));
    RegisterOutput(pin_info(kDepthOutput).name("Depth_Map_1").description("The depthmap generated by the sensor")
                       .type_catalog_id("base").type_class_id("image"));
}

void CIisuExtractor::CheckSignature()
{
    m_folder = GetParameterDatatype<IString>(kFolder);
    m_sensorType = GetParameterDatatype<IInt>(kSensorType);
    m_imageFormat = GetParameterDatatype<IInt>(kImageFormat);
    m_depthFormat = GetParameterDatatype<IInt>(kDepthFormat);
    m_depthFps = GetParameterDatatype<IInt>(kDepthFps);
    m_things = GetParameterDatatype<IInt>(kThings);
    m_coordsReference = GetParameterDatatype<IInt>(kCoordsReference);
    m_users = GetParameterDatatype<IInt>(kUsers);
    m_confidence = GetParameterDatatype<IDouble>(kConfidence);
    m_smoothing = GetParameterDatatype<IDouble>(kSmoothing);
    m_outputBlob = GetParameterDatatype<IBool>(kOutputBlob);
    m_centroidsNumber = GetParameterDatatype<IInt>(kCentroidsNumber);
    if (m_sensorType->GetValue() == kPrimeSense) {
        m_align = GetParameterDatatype<IBool>(kAlign);
        m_mirror = GetParameterDatatype<IBool>(kMirror);
        m_frameSync = GetParameterDatatype<IBool>(kFrameSync);
    }
    GetOutputSignature(kImageOutput);
    GetOutputSignature(kDepthOutput);
}

void CIisuExtractor::DoneSignature()
{
    m_folder = nullptr;
    m_sensorType = m_depthFps = m_imageFormat = m_depthFormat = m_users = m_things = nullptr;
    m_coordsReference = m_centroidsNumber = nullptr;
    m_outputBlob = m_mirror = m_align = m_frameSync = nullptr;
    m_confidence = m_smoothing = nullptr;
}

void CIisuExtractor::AddSensorParameters()
{
    if (m_sensorType->GetValue() != kPrimeSense)
        return;
    m_mirror = RegisterBoolParameter(
        (pin_info(kMirror).name("Mirror").description("Whether the imaged should be mirrored or not")),
        false);
    m_align = RegisterBoolParameter(
        (pin_info(kAlign).name("Align Depth Map to Image")
                    .description("Whether the coordinates in the depth map should match the coordinates of the color "
                                 "image.")
                    .run_time(false)),
        false);
    m_frameSync = RegisterBoolParameter(
        (pin_info(kFrameSync).name("Sync Depth and Image streams")
                    .description("Whether the image streams have to be synchronized or not.")
                    .run_time(false)),
        false);
}

void CIisuExtractor::SetGroups()
{
    for (const ParameterGroup& row : kGroups)
        if (IParameterPinSignature* parameter = FindParameterSignature(row.id))
            parameter->SetGroupIndex(row.group);
}

void CIisuExtractor::RemoveSensorParameters()
{
    if (m_sensorType->GetValue() != 0)
        return;
    for (const char* id : {kMirror, kAlign, kFrameSync})
        RemoveParameter(id);
    m_mirror = m_align = m_frameSync = nullptr;
}

void CIisuExtractor::OnChangedParameter(const std::string& id)
{
    if (!m_sensorType)
        return;
    if (id == kSensorType) {
        RemoveSensorParameters();
        AddSensorParameters();
        SetGroups();
        FireSignatureChanged();
    } else if (id == kThings) {
        const std::int32_t things = m_things->GetValue();
        EnableParameter(kCentroidsNumber, things == kCentroids || things == kTrackAll);
    }
}

// ---- Set-up --------------------------------------------------------------------------------

void CIisuExtractor::SetParameterOrWarn(const char* path, double value)
{
    if (!m_device->SetParameter(path, value))
        NotifyError("Set value failed\n");
}

bool CIisuExtractor::InitImages(Stream<IImage>& stream, const char* module, const char* outputID,
                                std::int32_t colorModel, std::int32_t pixelModel, std::int32_t& width,
                                std::int32_t& height)
{
    bool present = false;
    if (!m_device->HasModule(module, present)) {
        NotifyError("command failed\n");
        return false;
    }
    if (!present)
        return true;
    const std::string prefix = module;
    if (!m_device->GetParameter(prefix + ".Width", width))
        NotifyError("getting parameter %s.Width failed\n", module);
    if (!m_device->GetParameter(prefix + ".Height", height))
        NotifyError("getting parameter %s.Height failed\n", module);
    m_device->BindData(prefix + ".Image");
    rgbd_sensors::InitImageHandOver(stream, GetKernelServices(), GetOutputDatatype<IImage>(outputID), colorModel,
                                    pixelModel, width, height);
    return true;
}

bool CIisuExtractor::OnInit()
{
    m_boundUsers = 0;
    m_skeletonBound = m_centroidsBound = false;
    m_depthModule = m_colourModule = false;
    std::string error;
    m_handle = OpenIisuHandle({m_folder->GetValue() ? m_folder->GetValue() : "", "iisu_config.xml",
                               "param_settings.xml"},
                              error);
    if (!m_handle) {
        NotifyError("Failed to get iisu handle: %s \n", error.c_str());
        return false;
    }
    const bool primeSense = m_sensorType->GetValue() == kPrimeSense;
    m_device = m_handle->CreateDevice({primeSense ? "Primesense" : "Softkinetic"}, error);
    if (!m_device) {
        NotifyError("Failed to create device: %s \n", error.c_str());
        return false;
    }
    SetParameterOrWarn("SOURCE.FrameRate", static_cast<float>(m_depthFps->GetValue()));
    if (!primeSense) {
        SetParameterOrWarn("SOURCE.DEPTHSENSE.AmplitudeThreshold", kAmplitudeThreshold);
    } else {
        SetParameterOrWarn("SOURCE.PS.MirrorMode", 0);
        SetParameterOrWarn("SOURCE.PS.FrameSync", 0);
        SetParameterOrWarn("SOURCE.PS.DepthRegistration", 1);
    }
    if (!InitImages(m_depth, "SOURCE.CAMERA.DEPTH", kDepthOutput, COLOR_MODEL_BW, PIXEL_MODEL_16U, m_depthWidth,
                    m_depthHeight))
        return false;
    m_depthModule = m_depth.output != nullptr;
    if (!InitImages(m_colour, "SOURCE.CAMERA.COLOR", kImageOutput, COLOR_MODEL_BGRA, PIXEL_MODEL_8U, m_colourWidth,
                    m_colourHeight))
        return false;
    m_colourModule = m_colour.output != nullptr;

    counted<IBlob2DInitInfo> blobInfo = NewInitInfo<IBlob2DInitInfo>("base", "blob2d");
    blobInfo->SetImageWidth(m_depthWidth);
    blobInfo->SetImageHeight(m_depthHeight);
    m_maskA.clear();
    m_maskB.clear();

    const std::int32_t things = m_things->GetValue();
    const std::int32_t users = m_users->GetValue();
    if (things != kTrackNone) {
        bool enabled = false;
        if (!m_device->GetParameter("UM.Enabled", enabled) || !enabled)
            return false;
        Matrix4 cameraToWorld{};
        m_device->GetParameter("SCENE.CameraToWorld", cameraToWorld);
        const auto inverse = Inverse(cameraToWorld);
        if (!inverse) {
            NotifyError("%s", kSingularScene);
            return false;
        }
        m_worldToCamera = *inverse;
        m_blob = NewDatatype<IBlob2D>("base", "blob2d");
        m_blob->Init(blobInfo.get());
        const auto pixels = static_cast<std::size_t>(m_depthWidth) * static_cast<std::size_t>(m_depthHeight);
        m_maskA.assign(pixels, 0);
        m_maskB.assign(pixels, 0);
        m_device->BindData("SCENE.LabelImage");
        if (things == kSkeleton || things == kTrackAll) {
            if (m_smoothing->GetValue() == 0.0) {
                SetParameterOrWarn("SKELETON.FILTER.Enabled", 0);
                SetParameterOrWarn("SKELETON.FILTER.Strength", 0.0);
            }
        }
        if (things == kCentroids || things == kTrackAll) {
            if (!m_device->SetParameter("SHAPE.CENTROIDS.Count", m_centroidsNumber->GetValue()))
                NotifyError("Set Centroids number failed\n");
        }
        for (const std::string& path : UserPaths(things, users))
            m_device->BindData(path);
        m_boundUsers = users;
        m_skeletonBound = things == kSkeleton || things == kTrackAll;
        m_centroidsBound = things == kCentroids || things == kTrackAll;
    }

    counted<IK_UserInitInfo> userInfo = NewInitInfo<IK_UserInitInfo>(rgbd::kCatalogID, rgbd::kUserClassID);
    userInfo->SetOriginWidth(m_depthWidth);
    userInfo->SetOriginHeight(m_depthHeight);
    m_user = NewDatatype<IDatatype>(rgbd::kCatalogID, rgbd::kUserClassID);
    m_user->Init(userInfo.get());
    counted<ILabelledSetInitInfo> setInfo = NewInitInfo<ILabelledSetInitInfo>("kernel", "labeled_set");
    setInfo->SetCatalogID(rgbd::kCatalogID);
    setInfo->SetClassID(rgbd::kUserClassID);
    setInfo->SetInitInfo(userInfo.get());
    m_point2 = NewDatatype<IDatatype>("base", "point_2d_double");
    m_point3 = NewDatatype<IDatatype>("base", "base_geometric_point_3d_double");
    m_usersStream.output = GetOutputDatatype<ILabelledSet>(kUsersOutput);
    m_usersStream.output->Init(setInfo.get());
    m_usersStream.back = NewDatatype<ILabelledSet>("kernel", "labeled_set");
    m_usersStream.back->Init(setInfo.get());
    m_usersStream.middle = NewDatatype<ILabelledSet>("kernel", "labeled_set");
    m_usersStream.middle->Init(setInfo.get());
    return true;
}

bool CIisuExtractor::OnStart()
{
    try {
        m_colour.ClearReady();
        m_depth.ClearReady();
        m_usersStream.ClearReady();
        m_overtaken = 0;
        m_dropped.Reset();
        if (!m_device || !m_device->SetFrameListener([this] { OnDataFrame(); })) {
            NotifyError("Failed registering New Frame Event\n");
            return false;
        }
        m_device->Start();
        return true;
    } catch (const std::exception&) {
    }
    return false;
}

void CIisuExtractor::OnStop()
{
    try {
        if (m_device)
            m_device->Stop();
    } catch (...) {
    }
    if (const std::int64_t dropped = m_overtaken.exchange(0); dropped > 0)
        m_dropped.Drop(dropped);
    if (const std::int64_t unsaid = m_dropped.TakeUnsaid(); unsaid > 0)
        SayDropped(unsaid);
}

void CIisuExtractor::SayDropped(std::int64_t count)
{
    // One frame of each stream waits for an execution.
    NotifyWarning("%s", DroppedFramesText("IisuExtractor", "frames", count, m_dropped.Total(), 1).c_str());
}

void CIisuExtractor::OnDone()
{
    try {
        m_maskA.clear();
        m_maskB.clear();
        if (m_device) {
            m_device->SetFrameListener(nullptr);
            m_device->Stop();
            m_device.reset();
        }
        m_handle.reset();
        for (Stream<IImage>* stream : {&m_colour, &m_depth}) {
            std::lock_guard lock(stream->lock);
            stream->output = nullptr;
            stream->back = {};
            stream->middle = {};
            stream->ready = false;
        }
        std::lock_guard lock(m_usersStream.lock);
        m_usersStream.output = nullptr;
        m_usersStream.ready = false;
    } catch (...) {
    }
}

// ---- Frames --------------------------------------------------------------------------------

bool CIisuExtractor::CopyImage(Stream<IImage>& stream, const char* path, std::size_t pixelBytes,
                               const char* failure)
{
    if (!stream.back)
        return false;
    ImageData image;
    if (!m_device->ReadImage(path, image)) {
        NotifyError("%s", failure);
        return false;
    }
    if (!image.data || image.pixels == 0)
        return false;
    IImage& back = *stream.back;
    // Rows of the back image are its width apart only when its step is;
    // copy row by row otherwise, never past the buffer or the frame.
    const auto rowBytes = static_cast<std::size_t>(back.GetWidth()) * pixelBytes;
    const auto rows = static_cast<std::size_t>(back.GetHeight());
    auto* target = static_cast<std::uint8_t*>(back.GetBuffer());
    const auto* source = static_cast<const std::uint8_t*>(image.data);
    std::size_t left = image.pixels;
    for (std::size_t r = 0; r < rows && left > 0; ++r) {
        const std::size_t copied =
            CopyFrame(target + r * static_cast<std::size_t>(back.GetStep()), static_cast<std::size_t>(back.GetWidth()),
                      source + r * rowBytes, left, pixelBytes);
        left -= copied;
    }
    return true;
}

void CIisuExtractor::AddPoints(const char* label, const Vector3& position)
{
    const auto points = PointsOf(m_worldToCamera, position, m_coordsReference->GetValue() == kSceneReference);
    if (!points)
        return;
    dynamic_cast<IGeometricPoint3D_T<double>&>(*m_point3).SetPoint(points->x3, points->y3, points->z3);
    dynamic_cast<IPoint2D_T<double>&>(*m_point2).SetPoint(points->x2, points->y2);
    auto& user = dynamic_cast<IK_User&>(*m_user);
    user.AddJoint3D(label, m_point3.get());
    user.AddJoint2D(label, m_point2.get());
}

bool CIisuExtractor::BuildBlob(std::int32_t sceneObjectID)
{
    IBlob2D& blob = *m_blob;
    blob.Clear();
    blob.ResetPixelCount();
    blob.SetSize(0, 0);
    blob.SetPosition(0, 0);
    ImageData labels;
    if (!m_device->ReadImage("SCENE.LabelImage", labels)) {
        NotifyError("Failed to get LabelImage\n");
        return false;
    }
    const auto pixels = static_cast<std::size_t>(m_depthWidth) * static_cast<std::size_t>(m_depthHeight);
    if (!labels.data || labels.pixels < pixels) {
        NotifyError("Failed to load labelmap into blob\n");
        return false;
    }
    const BlobBox box = FindBlob(static_cast<const std::uint8_t*>(labels.data), m_depthWidth, m_depthHeight,
                                 static_cast<std::uint8_t>(sceneObjectID & 0xFF), m_maskA, m_maskB);
    if (box.pixels == 0)
        return true;
    blob.SetSize(box.width, box.height);
    blob.SetPosition(box.left, box.top);
    for (std::int32_t r = 0; r < box.height; ++r)
        blob.SetRow(0, r, box.width,
                    m_maskA.data() + static_cast<std::size_t>(box.top + r) * static_cast<std::size_t>(m_depthWidth) +
                        static_cast<std::size_t>(box.left));
    blob.AddPixelCount(box.pixels);
    blob.CountPixels();
    blob.ComputeMoments();
    return true;
}

bool CIisuExtractor::BuildUsers(std::int32_t things)
{
    ILabelledSet& work = *m_usersStream.back;
    work.Clear();
    auto& user = dynamic_cast<IK_User&>(*m_user);
    std::vector<Vector3> positions;
    std::vector<float> confidences;
    for (std::int32_t k = 1; k <= m_boundUsers; ++k) {
        const std::string prefix = "USER" + std::to_string(k);
        bool active = false;
        if (!m_device->ReadBool(prefix + ".IsActive", active) || !active)
            continue;
        user.Clear();
        user.SetStatus(kStatusPresent);
        Vector3 mass;
        if (m_device->ReadVector3(prefix + ".MassCenter", mass))
            AddPoints(JointLabel(kJointCount), mass);
        if (m_outputBlob->GetValue()) {
            std::int32_t id = 0;
            m_device->ReadInt(prefix + ".SceneObjectID", id);
            if (!BuildBlob(id))
                return false;
        } else {
            m_blob->Clear();
            m_blob->ResetPixelCount();
            m_blob->SetSize(0, 0);
            m_blob->SetPosition(0, 0);
        }
        user.SetBlob(m_blob.get());
        std::int32_t status = 0;
        if ((things == kSkeleton || things == kTrackAll) && m_skeletonBound &&
            m_device->ReadInt(prefix + ".SKELETON.Status", status) && status != 0) {
            user.SetStatus(kStatusTracked);
            m_device->ReadVector3Array(prefix + ".SKELETON.KeyPoints", positions);
            m_device->ReadFloatArray(prefix + ".SKELETON.KeyPointsConfidence", confidences);
            const std::size_t joints = std::min({kJointCount, positions.size(), confidences.size()});
            for (std::size_t j = 0; j < joints; ++j)
                if (static_cast<double>(confidences[j]) > m_confidence->GetValue())
                    AddPoints(JointLabel(j), positions[j]);
        }
        if ((things == kCentroids || things == kTrackAll) && m_centroidsBound &&
            m_device->ReadVector3Array(prefix + ".SHAPE.CENTROIDS.Positions", positions)) {
            for (std::size_t i = 0; i < positions.size(); ++i)
                AddPoints(CentroidLabel(i).c_str(), positions[i]);
        }
        counted<ILabelledSet::iterator_type>(work.AddItem(UserLabel(k).c_str(), m_user.get()));
    }
    return true;
}

void CIisuExtractor::OnDataFrame()
{
    try {
        if (!m_device->UpdateFrame(true, kFrameTimeoutMilliseconds))
            return;
        m_device->LockFrame();
        const bool depth = m_depthModule && CopyImage(m_depth, "SOURCE.CAMERA.DEPTH.Image", 2, "Failed to get DepthMap\n");
        const bool colour =
            m_colourModule && CopyImage(m_colour, "SOURCE.CAMERA.COLOR.Image", 4, "Failed to get Color Image\n");
        const std::int32_t things = m_things->GetValue();
        const bool users = m_boundUsers > 0 && things != kTrackNone && BuildUsers(things);
        m_device->ReleaseFrame();
        bool overtaken = false;
        {
            // The frame's parts go out together.
            std::lock_guard frame(m_frameLock);
            if (depth)
                overtaken = m_depth.Hand() || overtaken;
            if (colour)
                overtaken = m_colour.Hand() || overtaken;
            if (users)
                overtaken = m_usersStream.Hand() || overtaken;
        }
        if (overtaken)
            ++m_overtaken;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return;
    } catch (const std::exception& e) {
        NotifyError("%s\n", e.what());
        return;
    }
    if (m_colour.IsReady() || m_depth.IsReady() || m_usersStream.IsReady())
        RequestActivation();
}

bool CIisuExtractor::OnExecute()
{
    try {
        {
            std::lock_guard frame(m_frameLock);
            m_colour.Publish([this](IImage* output) { Stamp(output); });
            m_depth.Publish([this](IImage* output) { Stamp(output); });
            m_usersStream.Publish([this](ILabelledSet* output) { Stamp(output); });
        }
        if (const std::int64_t dropped = m_overtaken.exchange(0); dropped > 0)
            if (const std::int64_t say = m_dropped.Drop(dropped); say > 0)
                SayDropped(say);
    } catch (...) {
    }
    return true;
}

}  // namespace Qev::iisu
