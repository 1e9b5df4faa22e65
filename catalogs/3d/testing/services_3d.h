#pragma once
// The 3D datatypes over stand-ins for the kernel's services, for the tests
// and the fuzz target: the classes registered under their ids, and new
// values made through them.
#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "catalogs/3d/datatypes/light_3d.h"
#include "catalogs/3d/datatypes/material_3d.h"
#include "catalogs/3d/datatypes/obj_3d.h"
#include "catalogs/3d/datatypes/obj_3d_init_info.h"
#include "catalogs/3d/datatypes/space_3d.h"
#include "kernel/datatypes/fake_kernel_services.h"
#include "kernel/objects/object_impl.h"
#include "kernel/patch/counted.h"

namespace Qev::testing {

inline void Register3DClasses(FakeDatatypeServices& services)
{
    services.Register<CLight3DImpl>(catalog_3d::kCatalogID, catalog_3d::kLightClassID);
    services.Register<CMaterial3DImpl>(catalog_3d::kCatalogID, catalog_3d::kMaterialClassID);
    services.Register<CObj3DImpl>(catalog_3d::kCatalogID, catalog_3d::kObjectClassID);
    services.RegisterInitInfo<CObj3DInitInfoImpl>(catalog_3d::kCatalogID, catalog_3d::kObjectClassID);
    services.Register<CSpace3DImpl>(catalog_3d::kCatalogID, catalog_3d::kSpaceClassID);
}

// The services of a test program or a fuzz target, with the 3D classes;
// what else it needs it registers itself.
inline FakeDatatypeServices& Services3D()
{
    static FakeDatatypeServices* services = [] {
        auto* made = new FakeDatatypeServices();
        Register3DClasses(*made);
        return made;
    }();
    return *services;
}

// A new datatype of catalog "3D" as the interface I (empty when the
// services make none of that interface).
template <class I>
counted<I> New3D(IKernelServices& services, const char* classID)
{
    return counted<I>(detail::ViewCreated<I>(services.CreateDatatype(catalog_3d::kCatalogID, classID)));
}

inline counted<IObj3DInitInfo> NewObjectInitInfo(IKernelServices& services, const Obj3DCounts& counts)
{
    counted<IObj3DInitInfo> info(detail::ViewCreated<IObj3DInitInfo>(
        services.CreateDatatypeInitInfo(catalog_3d::kCatalogID, catalog_3d::kObjectClassID)));
    dynamic_cast<CObj3DInitInfoImpl&>(*info).SetCounts(counts);
    return info;
}

// A new object initialised with the counts.
inline counted<IObj3D> NewObject(IKernelServices& services, const Obj3DCounts& counts)
{
    counted<IObj3D> object = New3D<IObj3D>(services, catalog_3d::kObjectClassID);
    object->Init(NewObjectInitInfo(services, counts).get());
    return object;
}

}  // namespace Qev::testing
