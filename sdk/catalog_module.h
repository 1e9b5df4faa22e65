#pragma once
// What the entry points of a catalog module (sdk/module_entry_points.cpp) rely
// on, and the creation function of the classes a module registers.
#include <cstdint>

#include "kernel/objects/exception_impl.h"
#include "qev/IDllSignature.h"
#include "qev/IObject.h"

namespace Qev {

// The SDK version every catalog module answers.
inline constexpr const char* kCatalogSDKVersion = "5.2.0";

// The module's signature for the language: that language (ids compare as 16-bit
// values), else English (1033), else the first the module has, else null. A
// logic exception on the way, or a module whose start-up was refused, answers
// null; the kernel reports the module as one without a signature.
IDllSignature* GetModuleSignature(std::int32_t language);

// The creation function that a registrant stores as its class's factory:
// makes a T from the creation context. A standard exception of the allocation
// or the constructor is thrown again as a CStdExceptionImpl.
template <class T>
IObject* CreateClassInstance(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([context]() -> IObject* { return new T(context); });
}

namespace sdk_detail {
void SetModuleRefused(bool refused);
}  // namespace sdk_detail

}  // namespace Qev
