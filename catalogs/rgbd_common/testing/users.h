#pragma once
// Tracked users built for the tests, through any kernel services that make
// the user's classes (the test kernel, or the stand-ins of user_services.h):
// users of an origin size with joints, face points, animation units,
// gestures, a blob mask and a status, and labelled sets of them as an RGB-D
// extractor delivers them.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "kernel/patch/counted.h"
#include "qev/IGeometric3D.h"
#include "qev/IInitInfos.h"
#include "qev/IKernelServices.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/typed_access.h"

namespace Qev::testing {

// A new datatype of the class as a T (a test failure makes it null).
template <class T>
counted<T> NewAs(IKernelServices& services, const char* catalogID, const char* classID)
{
    return CreateDatatypeAs<T>(&services, catalogID, classID);
}

inline counted<IK_UserInitInfo> NewUserInitInfo(IKernelServices& services, std::int32_t width, std::int32_t height)
{
    counted<IK_UserInitInfo> info =
        CreateDatatypeInitInfoAs<IK_UserInitInfo>(&services, rgbd::kCatalogID, rgbd::kUserClassID);
    info->SetOriginWidth(width);
    info->SetOriginHeight(height);
    return info;
}

// A new user, initialised with the origin size unless it is 0 by 0.
inline counted<IK_User> NewUser(IKernelServices& services, std::int32_t width = 640, std::int32_t height = 480)
{
    counted<IK_User> user = NewAs<IK_User>(services, rgbd::kCatalogID, rgbd::kUserClassID);
    if (width != 0 || height != 0)
        user->Init(NewUserInitInfo(services, width, height).get());
    return user;
}

inline counted<IDatatype> Point2D(IKernelServices& services, double x, double y)
{
    counted<IPoint2DDouble> point = NewAs<IPoint2DDouble>(services, "base", "point_2d_double");
    point->SetPoint(x, y);
    return counted<IDatatype>(point.get());
}

inline counted<IDatatype> Point3D(IKernelServices& services, double x, double y, double z)
{
    counted<IGeometricPoint3DDouble> point =
        NewAs<IGeometricPoint3DDouble>(services, "base", "base_geometric_point_3d_double");
    point->SetPoint(x, y, z);
    return counted<IDatatype>(point.get());
}

inline counted<IDatatype> Int(IKernelServices& services, std::int32_t value)
{
    counted<IInt> number = NewAs<IInt>(services, "kernel", "int");
    number->SetValue(value);
    return counted<IDatatype>(number.get());
}

inline counted<IDatatype> Double(IKernelServices& services, double value)
{
    counted<IDouble> number = NewAs<IDouble>(services, "kernel", "double");
    number->SetValue(value);
    return counted<IDatatype>(number.get());
}

// A copy of the item under the label.
inline void Add(ILabelledSet& set, const std::string& label, const counted<IDatatype>& item)
{
    const counted<ILabelledSet::iterator_type> added(set.AddItem(label.c_str(), item.get()));
}

struct Joint {
    std::string label;
    double x, y, z;
};

// The joints in both skeletons, (x, y) in 2D and (x, y, z) in 3D.
inline void AddJoints(IKernelServices& services, IK_User& user, const std::vector<Joint>& joints)
{
    for (const Joint& joint : joints) {
        user.AddJoint2D(joint.label.c_str(), Point2D(services, joint.x, joint.y).get());
        user.AddJoint3D(joint.label.c_str(), Point3D(services, joint.x, joint.y, joint.z).get());
    }
}

// A mask of width x height at (x, y), its bytes 255 on the diagonal.
inline void SetDiagonalMask(IK_User& user, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    IBlob2D& blob = *user.GetBlob();
    blob.SetSize(width, height);
    blob.SetPosition(x, y);
    const std::uint8_t on = 255;
    for (std::int32_t row = 0; row < height && row < width; ++row)
        blob.SetRow(row, row, 1, &on);
}

// A user with something in every member: three joints, a 4 x 3 mask, two
// face points in 2D and 3D, two animation units, a gesture, status 5.
inline counted<IK_User> FullUser(IKernelServices& services, const std::string& jointPrefix = "")
{
    counted<IK_User> user = NewUser(services);
    AddJoints(services, *user,
              {{jointPrefix + "head", 0.5, 0.1, 2.0},
               {jointPrefix + "neck", 0.5, 0.2, 2.1},
               {jointPrefix + "torso", 0.5, 0.4, 2.2}});
    SetDiagonalMask(*user, 100, 50, 4, 3);
    counted<ILabelledSet> face2D = NewAs<ILabelledSet>(services, "base", "geometric_labelled_set_2d_double");
    Add(*face2D, "nose", Point2D(services, 0.5, 0.12));
    Add(*face2D, "chin", Point2D(services, 0.5, 0.15));
    user->SetFace2D(face2D.get());
    counted<ILabelledSet> face3D = NewAs<ILabelledSet>(services, "base", "base_geometric_labelled_set_3d_double");
    Add(*face3D, "nose", Point3D(services, 0.5, 0.12, 1.9));
    Add(*face3D, "chin", Point3D(services, 0.5, 0.15, 1.95));
    user->SetFace3D(face3D.get());
    ILabelledSet& units = *user->GetAnimationUnits();
    Add(units, "jaw_lowerer", Double(services, 0.25));
    Add(units, "upper_lip_raiser", Double(services, -0.5));
    user->AddGesture("wave", Int(services, 1).get());
    user->SetStatus(kUserTracking);
    return user;
}

// A labelled set of users (kernel "labeled_set" of K_User), each added under
// its label (the set keeps copies).
inline counted<ILabelledSet> UsersSet(IKernelServices& services, std::int32_t width = 640, std::int32_t height = 480)
{
    counted<ILabelledSet> set = NewAs<ILabelledSet>(services, "kernel", "labeled_set");
    counted<ILabelledSetInitInfo> info =
        CreateDatatypeInitInfoAs<ILabelledSetInitInfo>(&services, "kernel", "labeled_set");
    info->SetCatalogID(rgbd::kCatalogID);
    info->SetClassID(rgbd::kUserClassID);
    info->SetInitInfo(NewUserInitInfo(services, width, height).get());
    set->Init(info.get());
    return set;
}

}  // namespace Qev::testing
