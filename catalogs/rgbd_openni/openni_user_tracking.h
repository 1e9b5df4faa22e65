#pragma once
// What the OpenNI blocks share about the users a user generator tracks: the
// user-tracking parameters (both blocks register them under the same ids),
// the user state map the generator's notices fill, the admission of users and
// the labelled set of users an execution builds, each with its status,
// silhouette, centre of mass and joints; and the copy of a sensor's map into
// an output image.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "catalogs/rgbd_openni/openni_context.h"
#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "kernel/patch/counted.h"
#include "qev/IBlob2D.h"
#include "qev/IGeometric3D.h"
#include "qev/IImage.h"
#include "qev/IInitInfos.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2DDouble.h"
#include "sdk/catalog_block.h"

namespace Qev::openni {

// Rows of `rowBytes` bytes from a source `sourceStep` bytes apart into the
// image's region of interest.
void CopyMapRows(IImage& image, const void* source, std::size_t rowBytes, std::size_t sourceStep,
                 std::int32_t rows);
// The map's rectangle, no larger than the image.
ROI_2D_INT MapRegion(const MapView& map, const IImage& image);

class CUserTrackingBlock : public CCatalogBlock, protected IUserNotices {
protected:
    explicit CUserTrackingBlock(const OBJECT_CREATIONCTX* context);
    ~CUserTrackingBlock() override;

    // The scratch objects and the users output, for label maps of that size;
    // false (reported) when a datatype cannot be made.
    bool InitUsers(const char* output, std::int32_t width, std::int32_t height);
    // The generator's smoothing, calibration pose and skeleton profile.
    void SetUpUserGenerator();
    // Fills `into` with the users that pass the filters; the 3D points in
    // normalised image coordinates are relative to a depth image of that size.
    void ReadUsers(ILabelledSet& into, const MapView& depth, std::int32_t depthWidth, std::int32_t depthHeight);
    // Forgets the users of the run.
    void ClearUsers();
    // Loads the user's calibration from the block's own file; true when it
    // did and tracking started (the extractor's custom configuration).
    virtual bool LoadCustomCalibration(std::uint16_t user);
    // Whether the image is mirrored: otherwise the left and right joints
    // exchange their labels.
    virtual bool MirroredLabels() const = 0;

    // The user generator of the run (set by the block) and the sensor number
    // its messages carry.
    ISensorContext* m_userGenerator = nullptr;
    std::int32_t m_noticeSensor = 1;

    IInt* m_numberOfUsers = nullptr;
    IInt* m_skeletonType = nullptr;
    IInt* m_coordinateType = nullptr;
    IInt* m_filterUsers = nullptr;
    IInt* m_maxDistance = nullptr;
    IInt* m_minArea = nullptr;
    IBool* m_outputBlob = nullptr;
    IDouble* m_confidence = nullptr;
    IDouble* m_smoothing = nullptr;

    ILabelledSet* m_users = nullptr;
    counted<ILabelledSetInitInfo> m_usersInfo;

private:
    bool FillUserBlob(IK_User& user, std::uint16_t id, std::int32_t status, bool& dropped);
    // The scratch points from a real-world position: the 3D point in
    // millimetres or in normalised image coordinates, the 2D point in the latter.
    void SetPoints(const SensorPoint& realWorld, const MapView& depth, std::int32_t width, std::int32_t height);
    void AdmitUser(std::uint16_t user);
    // The user's value in the state map; false when the user is not in it.
    bool UserState(std::uint16_t user, std::int32_t* state);
    bool Settled(std::uint16_t user);

    // The user generator's notices.
    void OnNewUser(std::uint16_t user) override;
    void OnLostUser(std::uint16_t user) override;
    void OnUserExit(std::uint16_t user) override;
    void OnUserReEnter(std::uint16_t user) override;
    void OnCalibrationStart(std::uint16_t user) override;
    void OnCalibrationComplete(std::uint16_t user, bool succeeded) override;
    void OnPoseDetected(const std::string& pose, std::uint16_t user) override;

    std::int32_t m_labelWidth = 0;
    std::int32_t m_labelHeight = 0;
    counted<IBlob2DInitInfo> m_blobInfo;
    counted<IK_UserInitInfo> m_userInfo;
    counted<IPoint2DDouble> m_point2D;
    counted<IGeometricPoint3DDouble> m_point3D;
    bool m_poseNeeded = false;
    std::string m_calibrationPose;
    // User id to 0 (exited), 1 (waiting for admission) or 2 (admitted or
    // back); guarded, should a middleware raise its notices on its own thread.
    std::mutex m_userStatesLock;
    std::map<std::uint16_t, std::int32_t> m_userStates;
};

}  // namespace Qev::openni
