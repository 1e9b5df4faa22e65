#pragma once
// The three datatypes of catalog "leap_catalog" over stand-ins for the
// kernel's services, for the datatype and conversion tests, the fuzz target
// and the benchmark: each class registered under its ids with its init info
// beside the kernel's datatypes, and new values of each.
#include "catalogs/leap/datatypes/gesture.h"
#include "catalogs/leap/datatypes/hand.h"
#include "catalogs/leap/datatypes/pointable.h"
#include "kernel/datatypes/fake_kernel_services.h"
#include "kernel/datatypes/registered_fakes.h"
#include "kernel/patch/counted.h"

namespace Qev::testing {

inline FakeDatatypeServices& LeapServices()
{
    static FakeDatatypeServices* services = [] {
        auto* made = new FakeDatatypeServices();
        RegisterKernelDatatypes(*made);
        made->Register<CHandImpl>(leap::kCatalogID, leap::kHandClassID);
        made->RegisterInitInfo<CHandInitInfoImpl>(leap::kCatalogID, leap::kHandClassID);
        made->Register<CPointableImpl>(leap::kCatalogID, leap::kPointableClassID);
        made->RegisterInitInfo<CPointableInitInfoImpl>(leap::kCatalogID, leap::kPointableClassID);
        made->Register<CGestureImpl>(leap::kCatalogID, leap::kGestureClassID);
        made->RegisterInitInfo<CGestureInitInfoImpl>(leap::kCatalogID, leap::kGestureClassID);
        return made;
    }();
    return *services;
}

template <class I>
counted<I> NewLeapValue(const char* classID)
{
    return counted<I>(dynamic_cast<I*>(LeapServices().CreateDatatype(leap::kCatalogID, classID)));
}

inline counted<IHand> NewHand() { return NewLeapValue<IHand>(leap::kHandClassID); }
inline counted<IPointable> NewPointable() { return NewLeapValue<IPointable>(leap::kPointableClassID); }
inline counted<IGesture> NewGesture() { return NewLeapValue<IGesture>(leap::kGestureClassID); }

}  // namespace Qev::testing
