#pragma once
// What the entry points of a catalog module (sdk/module_entry_points.cpp) rely
// on, and the creation function of the classes a module registers.
#include <cstdint>

#include "kernel/objects/exception_impl.h"
#include "qev/IDatatype.h"
#include "qev/IDllSignature.h"
#include "qev/IObject.h"
#include "sdk/implementation_part.h"

namespace Qev {

// The SDK version every catalog module answers.
inline constexpr const char* kCatalogSDKVersion = "5.2.0";

// The module's signature for the language: that language (ids compare as 16-bit
// values), else English (1033), else the first the module has, else null. A
// logic exception on the way, or a module whose start-up was refused, answers
// null; the kernel reports the module as one without a signature.
IDllSignature* GetModuleSignature(std::int32_t language);

namespace sdk_detail {
// A new T as a Result from the creation context; a standard exception of the
// allocation or the constructor is thrown again as a CStdExceptionImpl. In the
// registration part of a module in two parts (sdk/implementation_part.h) it
// never reaches T: the part's factories make their objects in the
// implementation part.
template <class Result, class T>
Result* CreateInstance(const OBJECT_CREATIONCTX* context)
{
#ifdef QEV_CATALOG_REGISTRATION_PART
    static_cast<void>(context);
    RefuseUnboundFactory();
#else
    return RethrowStdExceptions([context]() -> Result* { return new T(context); });
#endif
}
}  // namespace sdk_detail

// The creation function that a registrant stores as its class's factory.
template <class T>
IObject* CreateClassInstance(const OBJECT_CREATIONCTX* context)
{
    return sdk_detail::CreateInstance<IObject, T>(context);
}

// The same for a datatype's init info factory (init_info_factory).
template <class T>
IDatatypeInitInfo* CreateInitInfoInstance(const OBJECT_CREATIONCTX* context)
{
    return sdk_detail::CreateInstance<IDatatypeInitInfo, T>(context);
}

namespace sdk_detail {
// Whether the module's start-up found its record already taken: such a module
// answers no signature and its catalog factory offers no catalog.
void SetModuleRefused(bool refused);
bool IsModuleRefused();
}  // namespace sdk_detail

}  // namespace Qev
