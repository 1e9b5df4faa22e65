#pragma once
// Conversions between the interfaces of counted objects and the creation of
// datatypes and init infos through the kernel services, for catalog code.
//
// interface_cast (kernel/patch/block_impl_base.h) converts a plain pointer and
// throws the cast exception "Invalid type cast.\n"; the conversions here work
// on counted holders and answer an empty holder instead.
#include "kernel/objects/datatype_helpers.h"
#include "kernel/patch/counted.h"
#include "kernel/patch/patch_model_support.h"
#include "qev/IDatatype.h"
#include "qev/IKernelServices.h"

namespace Qev {

// The object viewed as a T, sharing it with the source (one more reference),
// or an empty holder when the object is not a T.
template <class T, class U>
counted<T> dynamic_interface_cast(const counted<U>& object)
{
    return counted<T>(dynamic_cast<T*>(object.get()));
}

// A new datatype of the class as a T; empty when the created datatype is not a
// T (it is then released). Failures of the kernel services pass through.
template <class T>
counted<T> CreateDatatypeAs(IKernelServices* services, const char* catalogID, const char* classID)
{
    const counted<IDatatype> created(services->CreateDatatype(catalogID, classID));
    return dynamic_interface_cast<T>(created);
}

// The same for an init info of the datatype class.
template <class T>
counted<T> CreateDatatypeInitInfoAs(IKernelServices* services, const char* catalogID, const char* classID)
{
    const counted<IDatatypeInitInfo> created(services->CreateDatatypeInitInfo(catalogID, classID));
    return dynamic_interface_cast<T>(created);
}

// A new, uninitialised datatype of the prototype's class, as a T.
template <class T>
counted<T> CreateDatatypeLike(IKernelServices* services, const IDatatype* prototype)
{
    const IObjectClass* prototypeClass = prototype->GetClass();
    return CreateDatatypeAs<T>(services, CatalogIDOf(services, prototypeClass).c_str(),
                               prototypeClass ? prototypeClass->GetID() : "");
}

// A new datatype of the source's class, initialised with the source's init
// info, holding its value and all its times.
inline counted<IDatatype> CloneDatatypeCounted(IKernelServices* services, IDatatype* source)
{
    counted<IDatatype> clone(NewDatatypeOfClass(services, source->GetClass(), source->GetInitInfo()));
    CopyDatatype(clone.get(), source);
    return clone;
}

}  // namespace Qev
