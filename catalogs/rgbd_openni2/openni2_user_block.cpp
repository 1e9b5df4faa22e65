#include "catalogs/rgbd_openni2/openni2_user_block.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "catalogs/rgbd_common/label_blobs.h"
#include "catalogs/rgbd_common/sensor/joint_rotation.h"
#include "catalogs/rgbd_openni2/openni2_texts.h"
#include "qev/IInitInfos.h"

namespace Qev::openni2 {

namespace {

constexpr const char* kUsersOutput = "Users_1";

// The tracker layer is initialised by the first block of the process that
// tracks users and shut down by the last.
std::mutex g_trackerLock;
int g_trackerInstances = 0;

}  // namespace

COpenNI2UserBlock::COpenNI2UserBlock(const OBJECT_CREATIONCTX* context, OpenNI2Api& api, TrackerLookup tracker,
                                     bool confidence)
    : COpenNI2StreamBlock(context, api), m_trackerLookup(tracker), m_pointConfidence(confidence)
{
}

void COpenNI2UserBlock::InitUsers(std::int32_t width, std::int32_t height)
{
    counted<IK_UserInitInfo> user = NewInitInfo<IK_UserInitInfo>(rgbd::kCatalogID, rgbd::kUserClassID);
    user->SetOriginWidth(width);
    user->SetOriginHeight(height);
    counted<ILabelledSetInitInfo> users = NewInitInfo<ILabelledSetInitInfo>("kernel", "labeled_set");
    users->SetCatalogID(rgbd::kCatalogID);
    users->SetClassID(rgbd::kUserClassID);
    users->SetInitInfo(user.get());
    m_usersOutput = GetOutputDatatype<ILabelledSet>(kUsersOutput);
    m_usersOutput->Init(users.get());
    m_workUsers = NewDatatype<ILabelledSet>("kernel", "labeled_set");
    m_workUsers->Init(users.get());
    m_readyUsers = NewDatatype<ILabelledSet>("kernel", "labeled_set");
    m_readyUsers->Init(users.get());
    m_workUser = NewDatatype<IK_User>(rgbd::kCatalogID, rgbd::kUserClassID);
    m_workUser->Init(user.get());
    m_point2D = NewDatatype<IPoint2DDouble>("base", "point_2d_double");
    m_point3D = NewDatatype<IGeometricPoint3DDouble>("base", "base_geometric_point_3d_double");
    m_userStatus.Clear();
    std::lock_guard lock(m_usersLock);
    m_newUsers = false;
}

bool COpenNI2UserBlock::AcquireTracker(const std::string& failurePrefix)
{
    if (m_trackerAcquired)
        return true;
    m_tracker = m_trackerLookup ? m_trackerLookup() : nullptr;
    if (!m_tracker)
        return false;
    std::lock_guard lock(g_trackerLock);
    if (g_trackerInstances == 0) {
        NotifyDebug("Initializing NITE \n");
        if (const int status = m_tracker->Initialize(); status != kStatusOK) {
            NotifyError("%serror initializing NITE, %s\n", failurePrefix.c_str(), StatusText(status));
            return false;
        }
    }
    ++g_trackerInstances;
    m_trackerAcquired = true;
    return true;
}

bool COpenNI2UserBlock::CreateUserTracker(OpenNI2Api::DeviceHandle device, std::int32_t width, std::int32_t height)
{
    if (m_userTracker || !m_tracker || m_tracker->CreateTracker(device, width, height, &m_userTracker) != kStatusOK) {
        m_userTracker = nullptr;
        return false;
    }
    ApplySmoothing();
    return true;
}

bool COpenNI2UserBlock::BringSmoothingIntoRange()
{
    const double value = m_smoothing->GetValue();
    if (value >= 0.0 && value < 1.0)
        return false;
    // NaN as well: the tracker takes no smoothing outside the range.
    ReplaceStoredValue<IDouble>("SkeletonSmoothing", value < 0.0 ? 0.0 : kMaximumSkeletonSmoothing,
                                "the smoothing lies from 0 to below 1");
    return true;
}

void COpenNI2UserBlock::ApplySmoothing()
{
    if (m_userTracker && m_tracker->SetSmoothing(m_userTracker, static_cast<float>(m_smoothing->GetValue())) != kStatusOK)
        NotifyWarning("Oni Player Error: setting smoothing failed failed\n");
}

bool COpenNI2UserBlock::ListenToTracker()
{
    if (m_skeletonType->GetValue() == 0 || !m_userTracker || m_listening)
        return true;
    if (m_tracker->RegisterListener(m_userTracker, *this, &m_trackerListener) != kStatusOK)
        return false;
    m_listening = true;
    return true;
}

void COpenNI2UserBlock::StopListening()
{
    if (m_listening)
        m_tracker->UnregisterListener(m_userTracker, m_trackerListener);
    m_listening = false;
    m_trackerListener = nullptr;
}

void COpenNI2UserBlock::TakeOverUsers()
{
    if (!m_usersOutput || !m_readyUsers)
        return;
    std::unique_lock lock(m_usersLock, std::try_to_lock);
    if (lock.owns_lock() && m_newUsers) {
        m_usersOutput->Swap(m_readyUsers.get());
        m_newUsers = false;
        lock.unlock();
        Stamp(m_usersOutput);
    }
}

void COpenNI2UserBlock::DestroyUserTracker()
{
    StopListening();
    if (m_userTracker)
        m_tracker->DestroyTracker(m_userTracker);
    m_userTracker = nullptr;
}

void COpenNI2UserBlock::ReleaseTracker()
{
    DestroyUserTracker();
    if (!m_trackerAcquired)
        return;
    std::lock_guard lock(g_trackerLock);
    if (--g_trackerInstances == 0) {
        NotifyDebug("Shutting down NITE...\n");
        m_tracker->Shutdown();
    }
    m_trackerAcquired = false;
}

void COpenNI2UserBlock::DoneUsers()
{
    m_usersOutput = nullptr;
    m_workUsers = m_readyUsers = counted<ILabelledSet>();
    m_workUser = counted<IK_User>();
    m_point3D = counted<IGeometricPoint3DDouble>();
    m_point2D = counted<IPoint2DDouble>();
    m_userStatus.Clear();
}

void COpenNI2UserBlock::OnNewUserFrame()
{
    try {
        if (ProcessUserFrame() <= 0)
            return;
        {
            std::lock_guard lock(m_usersLock);
            m_readyUsers->Swap(m_workUsers.get());
            m_newUsers = true;
        }
        RequestActivation();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
}

std::int32_t COpenNI2UserBlock::ProcessUserFrame()
{
    struct FrameHold {
        UserTrackerApi& api;
        UserTrackerApi::TrackerHandle tracker;
        UserTrackerFrame frame;
        ~FrameHold() { api.ReleaseFrame(tracker, frame); }
    } held{*m_tracker, m_userTracker, {}};
    const std::string prefix = ErrorPrefix();
    if (m_tracker->ReadFrame(m_userTracker, held.frame) != kStatusOK) {
        NotifyError("%sGet next frame failed\n", prefix.c_str());
        return -1;
    }
    const UserTrackerFrame& frame = held.frame;
    const std::int32_t skeletonType = m_skeletonType->GetValue();
    const std::int32_t limit = m_numberOfUsers->GetValue();
    const double threshold = m_confidence->GetValue();
    const bool outputBlob = m_outputBlob->GetValue();
    const std::vector<std::int32_t> joints = JointsOf(skeletonType);
    const std::string source = UserNoticeSource();
    const float mapWidth = static_cast<float>(frame.width), mapHeight = static_cast<float>(frame.height);
    I3DRotate& rotation = *interface_cast<I3DRotate>(m_point3D.get());

    m_workUsers->Clear();
    std::vector<UserNotice> notices;
    for (std::size_t i = 0; i < frame.users.size() && static_cast<std::int32_t>(i) < limit; ++i) {
        const TrackerUser& user = frame.users[i];
        m_workUser->Clear();
        notices.clear();
        m_workUser->SetStatus(m_userStatus.Update(user.id, user.state, user.skeletonState, source, prefix, notices));
        for (const UserNotice& notice : notices) {
            if (notice.error)
                NotifyError("%s", notice.text.c_str());
            else
                NotifyDebug("%s", notice.text.c_str());
        }
        m_point3D->SetPoint(user.centreX, user.centreY, user.centreZ);
        m_workUser->AddJoint3D(JointLabel(kCenterOfMass), m_point3D.get());
        if (user.state & kUserNew) {
            m_tracker->StartSkeletonTracking(m_userTracker, user.id);
        } else if (user.skeletonState == kSkeletonTracked) {
            for (const std::int32_t j : joints) {
                const TrackerJoint& joint = user.joints[static_cast<std::size_t>(j)];
                // Confidences reach 1 at most: a threshold of 1 lets no joint through.
                if (!(joint.positionConfidence > threshold))
                    continue;
                m_point3D->SetPoint(joint.x, joint.y, joint.z);
                rgbd::EulerAngles angles{0.0, 0.0, 0.0};
                if (joint.orientationConfidence > threshold)
                    angles = rgbd::QuaternionToEuler(joint.qx, joint.qy, joint.qz, joint.qw);
                rotation.SetAngleX(angles.bank);
                rotation.SetAngleY(angles.heading);
                rotation.SetAngleZ(angles.attitude);
                if (m_pointConfidence)
                    m_point3D->SetReliability(joint.positionConfidence);
                m_workUser->AddJoint3D(JointLabel(j), m_point3D.get());
                float depthX = 0, depthY = 0;
                if (m_tracker->ConvertJointCoordinatesToDepth(m_userTracker, joint.x, joint.y, joint.z, &depthX,
                                                              &depthY) != kStatusOK)
                    continue;
                if (m_pointConfidence)
                    m_point2D->SetReliability(joint.positionConfidence);
                m_point2D->SetPoint(depthX / mapWidth, depthY / mapHeight);
                m_workUser->AddJoint2D(JointLabel(j), m_point2D.get());
            }
        }
        IBlob2D* blob = m_workUser->GetBlob();
        if (blob) {
            blob->MarkChanged();
            blob->ResetPixelCount();
            blob->SetSize(0, 0);
            blob->SetPosition(0, 0);
            if ((user.state & kUserVisible) && outputBlob && !BuildBlob(user, frame, *blob))
                return -1;
        }
        const counted<ILabelledSet::iterator_type> added(
            m_workUsers->AddItem(UserLabel(user.id).c_str(), m_workUser.get()));
    }
    return m_workUsers->GetCount();
}

bool COpenNI2UserBlock::BuildBlob(const TrackerUser& user, const UserTrackerFrame& frame, IBlob2D& blob)
{
    std::int32_t x0 = static_cast<std::int32_t>(user.minX), y0 = static_cast<std::int32_t>(user.minY);
    std::int32_t w = static_cast<std::int32_t>(user.maxX - user.minX);
    std::int32_t h = static_cast<std::int32_t>(user.maxY - user.minY);
    if (w < 0 || h < 0)
        return true;
    // The box is kept within the user map and the blob's image: a tracker's
    // box that reaches past them must not read or write beyond either.
    std::int32_t originWidth = 0, originHeight = 0;
    blob.GetImageSize(&originWidth, &originHeight);
    const std::int32_t width = std::min(frame.width, originWidth), height = std::min(frame.height, originHeight);
    const bool mapHolds = frame.userMap && frame.stride >= frame.width * 2;
    x0 = std::clamp(x0, 0, std::max(width, 0));
    y0 = std::clamp(y0, 0, std::max(height, 0));
    w = std::min(w, width - x0);
    h = std::min(h, height - y0);
    blob.SetSize(w, h);
    blob.SetPosition(x0, y0);
    if (w <= 0 || h <= 0)
        return true;
    if (!mapHolds || !blob.GetData()) {
        NotifyError("%sFailed to load labelmap into blob\n", ErrorPrefix().c_str());
        return false;
    }
    // Whole 16-bit ids are compared: a user above 255 has its own silhouette.
    const std::int32_t count =
        rgbd::FillUserMask(frame.userMap, frame.stride, x0, y0, w, h, user.id, blob.GetData(), blob.GetStep());
    blob.AddPixelCount(count);
    blob.ComputeMoments();
    return true;
}

}  // namespace Qev::openni2
