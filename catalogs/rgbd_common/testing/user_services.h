#pragma once
// The user over stand-ins for the kernel's services, for the tests of the
// datatype: the kernel's datatypes, the base catalog's that a user is made of
// and the user's own classes registered under their ids.
#include "catalogs/base_datatypes/geometry_2d/blob2d.h"
#include "catalogs/base_datatypes/geometry_2d/blob2d_init_info.h"
#include "catalogs/base_datatypes/geometry_2d/geometric_2d.h"
#include "catalogs/base_datatypes/geometry_2d/labelled_set_2d.h"
#include "catalogs/base_datatypes/geometry_3d/labelled_set_3d.h"
#include "catalogs/base_datatypes/testing/geometric_3d_classes.h"
#include "catalogs/rgbd_common/datatypes/k_user.h"
#include "catalogs/rgbd_common/datatypes/k_user_init_info.h"
#include "kernel/datatypes/fake_kernel_services.h"
#include "kernel/datatypes/registered_fakes.h"

namespace Qev::testing {

inline FakeDatatypeServices& UserServices()
{
    static FakeDatatypeServices* services = [] {
        auto* made = new FakeDatatypeServices();
        RegisterKernelDatatypes(*made);
        RegisterGeometric3DClasses(*made);
        made->Register<CBlob2DImpl>("base", "blob2d");
        made->RegisterInitInfo<CBlob2DInitInfoImpl>("base", "blob2d");
        made->Register<CPoint2DDoubleImpl>("base", "point_2d_double");
        made->Register<CGeometricLabelledSetImpl>("base", "geometric_labelled_set_2d_double");
        made->Register<CBaseGeometricLabelledSet3DDoubleImpl>("base", "base_geometric_labelled_set_3d_double");
        made->Register<CK_UserImpl>(rgbd::kCatalogID, rgbd::kUserClassID);
        made->RegisterInitInfo<CK_UserInitInfoImpl>(rgbd::kCatalogID, rgbd::kUserClassID);
        return made;
    }();
    return *services;
}

}  // namespace Qev::testing
