#pragma once
// The faces of ("RGB-D_Common", "K_User"), one person that a depth-sensor
// tracker follows in one frame, as the RGB-D extractor catalogs make and fill
// it and the blocks of this catalog read it. Other modules reach a K_User by
// its ids through the kernel services and by casting the datatype to IK_User.
//
// Members (joint and face point labels are the producer's own texts):
//   skeleton 2D, face 2D   ("base", "geometric_labelled_set_2d_double")
//   skeleton 3D, face 3D   ("base", "base_geometric_labelled_set_3d_double")
//   blob                   ("base", "blob2d"), the user's silhouette
//   status                 ("kernel", "int"), one of the EUserStatus values
//   gestures               ("kernel", "labeled_set") of ("kernel", "int")
//   animation units        ("kernel", "labeled_set") of ("kernel", "double")
// The init info (IK_UserInitInfo) holds the size of the sensor image that the
// blob refers to.
//
// The Set operations copy the given object into the member; the Get
// operations lend the member itself, without a reference. The operations
// keep this order: modules call them by position.
#include <cstdint>

#include "qev/IBlob2D.h"
#include "qev/IDatatype.h"
#include "qev/ILabelledSet.h"

namespace Qev {

namespace rgbd {
inline constexpr const char* kCatalogID = "RGB-D_Common";
inline constexpr const char* kUserClassID = "K_User";
}  // namespace rgbd

// The labelled sets of 2D and 3D points are kernel labelled sets.
using IGeometricLabelledSet2DDouble = ILabelledSet;
using IGeometricLabelledSet3DDouble = ILabelledSet;

// Tracking states of a user.
enum EUserStatus : std::int32_t {
    kUserOutOfSight = 0,
    kUserFiltered = 1,
    kUserInSight = 2,
    kUserDetected = 3,
    kUserCalibrating = 4,
    kUserTracking = 5,
    kUserIdentifying = 6,
    kUserNeedsPoseForCalibration = 7,
};
inline constexpr std::int32_t kUserStatusCount = 8;

// The name of a status value ("Out Of Sight" for 0 ... "Needs Pose For
// Calibration" for 7); "Unknown" for any other value.
inline const char* GetUserStatusName(std::int32_t status)
{
    static constexpr const char* kNames[kUserStatusCount] = {
        "Out Of Sight", "Filtered", "In Sight", "Detected", "Calibrating",
        "Tracking", "Identifying", "Needs Pose For Calibration",
    };
    return status >= 0 && status < kUserStatusCount ? kNames[status] : "Unknown";
}

class QEV_EXPORT IK_UserInitInfo : public IDatatypeInitInfo {
public:
    virtual std::int32_t GetOriginWidth() const = 0;
    virtual void SetOriginWidth(std::int32_t width) = 0;
    virtual std::int32_t GetOriginHeight() const = 0;
    virtual void SetOriginHeight(std::int32_t height) = 0;

protected:
    ~IK_UserInitInfo() = default;
};

class QEV_EXPORT IK_User : public IDatatype {
public:
    // Empties every set, zeroes the blob's mask and sets the status to 0.
    virtual void Clear() = 0;
    // A copy of the point under the label (a label already present keeps its
    // point).
    virtual void AddJoint2D(const char* label, IDatatype* point) = 0;
    virtual void AddJoint3D(const char* label, IDatatype* point) = 0;
    virtual void SetSkeleton2D(IGeometricLabelledSet2DDouble* skeleton) = 0;
    virtual void SetSkeleton3D(IGeometricLabelledSet3DDouble* skeleton) = 0;
    virtual void ClearSkeleton2D() = 0;
    virtual void ClearSkeleton3D() = 0;
    virtual std::int32_t GetJointCount2D() = 0;
    virtual std::int32_t GetJointCount3D() = 0;
    virtual IGeometricLabelledSet2DDouble* GetSkeleton2D() = 0;
    virtual IGeometricLabelledSet3DDouble* GetSkeleton3D() = 0;
    virtual void AddGesture(const char* label, IDatatype* value) = 0;
    virtual void ClearGestures() = 0;
    virtual std::int32_t GetGestureCount() = 0;
    virtual ILabelledSet* GetGestures() = 0;
    // Zeroes the own mask, then copies the blob (the blobs' own exceptions
    // when their origin sizes differ).
    virtual void SetBlob(IBlob2D* blob) = 0;
    virtual void ClearBlob() = 0;
    virtual IBlob2D* GetBlob() = 0;
    virtual void SetStatus(std::int32_t status) = 0;
    virtual std::int32_t GetStatus() = 0;
    virtual void SetFace2D(IGeometricLabelledSet2DDouble* face) = 0;
    virtual void SetFace3D(IGeometricLabelledSet3DDouble* face) = 0;
    virtual void SetAnimationUnits(ILabelledSet* units) = 0;
    virtual IGeometricLabelledSet2DDouble* GetFace2D() = 0;
    virtual IGeometricLabelledSet3DDouble* GetFace3D() = 0;
    virtual ILabelledSet* GetAnimationUnits() = 0;

protected:
    ~IK_User() = default;
};

}  // namespace Qev
