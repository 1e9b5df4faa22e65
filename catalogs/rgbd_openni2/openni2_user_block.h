#pragma once
// What the OpenNI 2 blocks share about tracked users: the user tracker of a
// run over the block's device, the users each tracker frame brings built
// into K_User items ("User <id>": status, centre of mass, the joints of
// Skeleton_Type above Confidence_Threshold in 3D with their rotation angles
// and in 2D over the user map, the silhouette when Output_Blob), built on the
// tracker's thread and handed to Execute by swapping under a lock that
// Execute only tries.
#include <cstdint>
#include <mutex>
#include <string>

#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "catalogs/rgbd_openni2/openni2_api.h"
#include "catalogs/rgbd_openni2/openni2_stream_block.h"
#include "catalogs/rgbd_openni2/user_status.h"
#include "catalogs/rgbd_openni2/user_tracker_api.h"
#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"

namespace Qev::openni2 {

inline constexpr double kMaximumSkeletonSmoothing = 0.99;

class COpenNI2UserBlock : public COpenNI2StreamBlock, private IUserFrameListener {
public:
    // The tracker layer is looked up at each Init.
    using TrackerLookup = UserTrackerApi* (*)();

protected:
    // `confidence`: the points carry their joint's position confidence.
    COpenNI2UserBlock(const OBJECT_CREATIONCTX* context, OpenNI2Api& api, TrackerLookup tracker, bool confidence);

    // What the notices of a user say they come from ("Device 1"), and the
    // text the block's errors start with.
    virtual std::string UserNoticeSource() const = 0;
    virtual std::string ErrorPrefix() const = 0;

    // The output "Users_1" and the hand-over sets for users of a map of that
    // size.
    void InitUsers(std::int32_t width, std::int32_t height);
    // The tracker layer initialised once for all blocks of the process;
    // false without a layer, or after the Error of its initialisation
    // (starting with the prefix given).
    bool AcquireTracker(const std::string& failurePrefix);
    // The tracker over the device; false after its Error.
    bool CreateUserTracker(OpenNI2Api::DeviceHandle device, std::int32_t width, std::int32_t height);
    // "SkeletonSmoothing" brought into [0, 1) (a stored patch may hold any
    // value): below to 0, at or above 1 (or NaN) to 0.99; whether it moved.
    bool BringSmoothingIntoRange();
    void ApplySmoothing();
    // From Start to Stop the tracker's frames reach the block.
    bool ListenToTracker();
    void StopListening();
    // In Execute: the output takes the users that came.
    void TakeOverUsers();
    // The tracker destroyed (before its device is closed) and the block's
    // count of the layer given back.
    void DestroyUserTracker();
    void ReleaseTracker();
    // The hand-over sets and scratch objects let go.
    void DoneUsers();

    TrackerLookup m_trackerLookup;
    UserTrackerApi* m_tracker = nullptr;  // the tracker layer of the run
    UserTrackerApi::TrackerHandle m_userTracker = nullptr;
    ILabelledSet* m_usersOutput = nullptr;

    IInt* m_numberOfUsers = nullptr;
    IInt* m_skeletonType = nullptr;
    IBool* m_outputBlob = nullptr;
    IDouble* m_confidence = nullptr;
    IDouble* m_smoothing = nullptr;

private:
    // On the tracker's thread: the frame's users built into the work users
    // and handed to Execute.
    void OnNewUserFrame() override;
    // The number of users built from the next tracker frame, or -1 after
    // its Error.
    std::int32_t ProcessUserFrame();
    // The user's silhouette in the frame's user map; false after its Error.
    bool BuildBlob(const TrackerUser& user, const UserTrackerFrame& frame, IBlob2D& blob);

    const bool m_pointConfidence;
    bool m_trackerAcquired = false;  // holds one of the module-wide tracker counts
    UserTrackerApi::ListenerHandle m_trackerListener = nullptr;
    bool m_listening = false;
    std::mutex m_usersLock;
    bool m_newUsers = false;
    counted<ILabelledSet> m_workUsers;
    counted<ILabelledSet> m_readyUsers;
    counted<IK_User> m_workUser;
    counted<IGeometricPoint3DDouble> m_point3D;
    counted<IPoint2DDouble> m_point2D;
    CUserStatus m_userStatus;
};

}  // namespace Qev::openni2
