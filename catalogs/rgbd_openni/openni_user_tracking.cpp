#include "catalogs/rgbd_openni/openni_user_tracking.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "catalogs/rgbd_openni/openni_users.h"
#include "qev/IInitInfos.h"

namespace Qev::openni {

namespace {

constexpr float kOrientationConfidence = 0.8f;

}  // namespace

void CopyMapRows(IImage& image, const void* source, std::size_t rowBytes, std::size_t sourceStep,
                 std::int32_t rows)
{
    auto* target = static_cast<std::uint8_t*>(image.GetRoiData());
    const auto* from = static_cast<const std::uint8_t*>(source);
    const auto targetStep = static_cast<std::size_t>(image.GetStep());
    for (std::int32_t row = 0; row < rows; ++row)
        std::memcpy(target + static_cast<std::size_t>(row) * targetStep,
                    from + static_cast<std::size_t>(row) * sourceStep, rowBytes);
}

ROI_2D_INT MapRegion(const MapView& map, const IImage& image)
{
    ROI_2D_INT region{map.xOffset, map.yOffset, map.xRes, map.yRes};
    region.x = std::clamp(region.x, 0, image.GetWidth());
    region.y = std::clamp(region.y, 0, image.GetHeight());
    region.width = std::clamp(region.width, 0, image.GetWidth() - region.x);
    region.height = std::clamp(region.height, 0, image.GetHeight() - region.y);
    return region;
}

CUserTrackingBlock::CUserTrackingBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) {}

CUserTrackingBlock::~CUserTrackingBlock() = default;

bool CUserTrackingBlock::LoadCustomCalibration(std::uint16_t) { return false; }

void CUserTrackingBlock::ClearUsers()
{
    m_users = nullptr;
    m_userGenerator = nullptr;
    std::lock_guard lock(m_userStatesLock);
    m_userStates.clear();
}

bool CUserTrackingBlock::InitUsers(const char* output, std::int32_t width, std::int32_t height)
{
    m_labelWidth = width;
    m_labelHeight = height;
    try {
        m_blobInfo = NewInitInfo<IBlob2DInitInfo>("base", "blob2d");
        m_blobInfo->SetImageWidth(width);
        m_blobInfo->SetImageHeight(height);
        m_userInfo = NewInitInfo<IK_UserInitInfo>(rgbd::kCatalogID, rgbd::kUserClassID);
        m_userInfo->SetOriginWidth(width);
        m_userInfo->SetOriginHeight(height);
        m_usersInfo = NewInitInfo<ILabelledSetInitInfo>("kernel", "labeled_set");
        m_usersInfo->SetCatalogID(rgbd::kCatalogID);
        m_usersInfo->SetClassID(rgbd::kUserClassID);
        m_usersInfo->SetInitInfo(m_userInfo.get());
        m_point2D = NewDatatype<IPoint2DDouble>("base", "point_2d_double");
        m_point3D = NewDatatype<IGeometricPoint3DDouble>("base", "base_geometric_point_3d_double");
        m_users = GetOutputDatatype<ILabelledSet>(output);
        m_users->Init(m_usersInfo.get());
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    m_users = nullptr;
    return false;
}

void CUserTrackingBlock::SetUpUserGenerator()
{
    const std::int32_t skeleton = m_skeletonType->GetValue();
    if (skeleton == 0 || !m_userGenerator)
        return;
    m_calibrationPose.clear();
    m_poseNeeded = false;
    m_userGenerator->SetSkeletonSmoothing(static_cast<float>(m_smoothing->GetValue()));
    if (m_userGenerator->NeedsPoseForCalibration()) {
        m_poseNeeded = true;
        m_calibrationPose = m_userGenerator->CalibrationPose();
        NotifyDebug("Kinect %d: Calibration pose is %s\n", m_noticeSensor, m_calibrationPose.c_str());
    }
    // Full body, upper half, lower half, head and hands: the profiles 2 to 5.
    if (skeleton >= 2)
        m_userGenerator->SetSkeletonProfile(skeleton);
}

bool CUserTrackingBlock::UserState(std::uint16_t user, std::int32_t* state)
{
    std::lock_guard lock(m_userStatesLock);
    const auto found = m_userStates.find(user);
    if (found == m_userStates.end())
        return false;
    *state = found->second;
    return true;
}

bool CUserTrackingBlock::Settled(std::uint16_t user)
{
    return m_userGenerator->IsCalibrating(user) || m_userGenerator->IsTracking(user);
}

void CUserTrackingBlock::AdmitUser(std::uint16_t user)
{
    {
        std::lock_guard lock(m_userStatesLock);
        m_userStates[user] = kUserInSight;
    }
    if (m_skeletonType->GetValue() < 2)
        return;
    if (LoadCustomCalibration(user))
        return;
    if (m_poseNeeded)
        m_userGenerator->StartPoseDetection(m_calibrationPose, user);
    else
        m_userGenerator->RequestCalibration(user, true);
}

void CUserTrackingBlock::OnNewUser(std::uint16_t user)
{
    NotifyDebug("Kinect %d: New User %d\n", m_noticeSensor, user);
    if (m_filterUsers->GetValue() != kFilterNone) {
        std::lock_guard lock(m_userStatesLock);
        m_userStates[user] = kUserFiltered;
    } else {
        AdmitUser(user);
    }
}

void CUserTrackingBlock::OnLostUser(std::uint16_t user)
{
    std::lock_guard lock(m_userStatesLock);
    if (m_userStates.erase(user) != 0)
        NotifyDebug("Kinect %d: Lost User %d\n", m_noticeSensor, user);
}

void CUserTrackingBlock::OnUserExit(std::uint16_t user)
{
    std::lock_guard lock(m_userStatesLock);
    const auto found = m_userStates.find(user);
    if (found == m_userStates.end())
        return;
    found->second = kUserOutOfSight;
    NotifyDebug("Kinect %d: User %d exit\n", m_noticeSensor, user);
}

void CUserTrackingBlock::OnUserReEnter(std::uint16_t user)
{
    std::lock_guard lock(m_userStatesLock);
    const auto found = m_userStates.find(user);
    if (found == m_userStates.end())
        return;
    found->second = kUserInSight;
    NotifyDebug("Kinect %d: User %d re-enter\n", m_noticeSensor, user);
}

void CUserTrackingBlock::OnCalibrationStart(std::uint16_t user)
{
    std::int32_t state = 0;
    if (UserState(user, &state))
        NotifyDebug("Kinect %d: Calibration started for user %d\n", m_noticeSensor, user);
}

void CUserTrackingBlock::OnCalibrationComplete(std::uint16_t user, bool succeeded)
{
    std::int32_t state = 0;
    if (!UserState(user, &state))
        return;
    if (succeeded) {
        NotifyDebug("Kinect %d: Calibration complete, start tracking user %d\n", m_noticeSensor, user);
        m_userGenerator->StartTracking(user);
        return;
    }
    NotifyDebug("Kinect %d: Calibration failed for user %d\n", m_noticeSensor, user);
    if (m_poseNeeded)
        m_userGenerator->StartPoseDetection(m_calibrationPose, user);
    else
        m_userGenerator->RequestCalibration(user, true);
}

void CUserTrackingBlock::OnPoseDetected(const std::string& pose, std::uint16_t user)
{
    std::int32_t state = 0;
    if (!UserState(user, &state))
        return;
    NotifyDebug("Kinect %d:Pose %s detected for user %d\n", m_noticeSensor, pose.c_str(), user);
    m_userGenerator->StopPoseDetection(user);
    m_userGenerator->RequestCalibration(user, true);
}

void CUserTrackingBlock::SetPoints(const SensorPoint& realWorld, const MapView& depth, std::int32_t width,
                                   std::int32_t height)
{
    const SensorPoint projective = m_userGenerator->ToProjective(realWorld);
    const ImagePoint image = NormalisedImagePoint(projective.x, projective.y, projective.z, depth.xOffset,
                                                  depth.yOffset, width, height);
    if (m_coordinateType->GetValue() == 1)
        m_point3D->SetPoint(realWorld.x, realWorld.y, realWorld.z);
    else
        m_point3D->SetPoint(image.x, image.y, image.z);
    m_point2D->SetPoint(image.x, image.y);
}

bool CUserTrackingBlock::FillUserBlob(IK_User& user, std::uint16_t id, std::int32_t status, bool& dropped)
{
    MapView labels;
    if (!m_userGenerator->UserLabels(&labels) || !labels.pixels)
        labels = MapView{m_labelWidth, m_labelHeight, 0, 0, 16, nullptr};
    counted<IBlob2D> whole = NewDatatype<IBlob2D>("base", "blob2d");
    whole->Init(m_blobInfo.get());
    whole->SetPosition(0, 0);
    whole->SetSize(labels.xRes, labels.yRes);
    whole->ResetPixelCount();
    const std::int32_t skeleton = m_skeletonType->GetValue();
    const std::int32_t filter = m_filterUsers->GetValue();
    if (!m_outputBlob->GetValue()) {
        if (skeleton > 1 && !Settled(id))
            AdmitUser(id);
        whole->SetSize(0, 0);
        user.SetBlob(whole.get());
        return true;
    }
    // A user waiting for admission is scanned too: its area is what admits
    // it under the area filters, which would otherwise never see a user.
    CoveredArea area;
    if (status > kUserOutOfSight && labels.pixels) {
        area = ScanUserRuns(static_cast<const std::uint16_t*>(labels.pixels), labels.xRes, labels.yRes, id,
                            whole->GetData(), whole->GetStep());
        whole->AddPixelCount(static_cast<std::int32_t>(area.pixels));
    }
    counted<IBlob2D> cropped = NewDatatype<IBlob2D>("base", "blob2d");
    cropped->Init(m_blobInfo.get());
    if (!area.Empty()) {
        cropped->SetPosition(area.firstColumn, area.firstRow);
        cropped->SetSize(area.Width(), area.Height());
        cropped->ResetPixelCount();
        const std::uint8_t* from = whole->GetData();
        for (std::int32_t row = 0; row < area.Height(); ++row)
            std::memcpy(cropped->GetData() + static_cast<std::ptrdiff_t>(row) * cropped->GetStep(),
                        from + static_cast<std::ptrdiff_t>(area.firstRow + row) * whole->GetStep() + area.firstColumn,
                        static_cast<std::size_t>(area.Width()));
    } else {
        cropped->SetPosition(0, 0);
        cropped->SetSize(labels.xRes, labels.yRes);
        cropped->ResetPixelCount();
    }
    cropped->CountPixels();
    cropped->ComputeMoments();
    if (filter == kFilterArea || filter == kFilterBoth) {
        if (DroppedByArea(filter, cropped->GetPixelCount(), m_minArea->GetValue())) {
            dropped = true;
            return false;
        }
        if (!Settled(id))
            AdmitUser(id);
    }
    user.SetBlob(cropped.get());
    return true;
}

void CUserTrackingBlock::ReadUsers(ILabelledSet& into, const MapView& depth, std::int32_t depthWidth,
                                   std::int32_t depthHeight)
{
    into.Clear();
    const std::int32_t skeleton = m_skeletonType->GetValue();
    const std::int32_t filter = m_filterUsers->GetValue();
    const bool mirrored = MirroredLabels();
    const auto most = static_cast<std::uint16_t>(m_numberOfUsers->GetValue());
    for (std::uint16_t id : m_userGenerator->Users(most)) {
        std::int32_t status = 0;
        if (!UserState(id, &status))
            continue;
        SensorPoint centre;
        if (!m_userGenerator->CentreOfMass(id, &centre)) {
            NotifyError("Error getting CoM of user %d\n", id);
        } else {
            if (DroppedByDistance(filter, centre.z, m_maxDistance->GetValue()))
                continue;
            if (skeleton > 1 && filter == kFilterDistance && !Settled(id))
                AdmitUser(id);
        }
        UserState(id, &status);
        if (skeleton == 1 && status > kUserOutOfSight)
            status = kUserDetected;
        counted<IK_User> user = NewDatatype<IK_User>(rgbd::kCatalogID, rgbd::kUserClassID);
        user->Init(m_userInfo.get());
        user->SetStatus(status);
        bool dropped = false;
        if (!FillUserBlob(*user, id, status, dropped) && dropped)
            continue;
        user->ClearSkeleton2D();
        user->ClearSkeleton3D();
        SetPoints(centre, depth, depthWidth, depthHeight);
        user->AddJoint3D(kCenterOfMassLabel, m_point3D.get());
        user->AddJoint2D(kCenterOfMassLabel, m_point2D.get());
        if (skeleton > 1 && status > kUserFiltered && m_userGenerator->IsTracking(id)) {
            user->SetStatus(kUserTracking);
            const double threshold = m_confidence->GetValue();
            auto* rotation = dynamic_cast<I3DRotate*>(m_point3D.get());
            for (std::int32_t joint = kFirstJoint; joint <= kLastJoint; ++joint) {
                if (!m_userGenerator->IsJointActive(joint))
                    continue;
                SensorPoint position;
                float confidence = 0.0f;
                std::array<float, 9> orientation{};
                float orientationConfidence = 0.0f;
                if (!m_userGenerator->JointPosition(id, joint, &position, &confidence))
                    continue;
                if (!m_userGenerator->JointOrientation(id, joint, &orientation, &orientationConfidence))
                    orientationConfidence = 0.0f;
                if (threshold > confidence)
                    continue;
                SetPoints(position, depth, depthWidth, depthHeight);
                if (rotation) {
                    const EulerAngles angles = orientationConfidence > kOrientationConfidence
                                                   ? RotationMatrixToEuler(orientation)
                                                   : EulerAngles{};
                    rotation->SetAngleX(angles.x);
                    rotation->SetAngleY(angles.y);
                    rotation->SetAngleZ(angles.z);
                }
                const char* label = JointLabel(joint, mirrored);
                user->AddJoint3D(label, m_point3D.get());
                user->AddJoint2D(label, m_point2D.get());
            }
        }
        const std::string label = "User " + std::to_string(id);
        const counted<ILabelledSet::iterator_type> added(into.AddItem(label.c_str(), user.get()));
    }
}

}  // namespace Qev::openni
