#pragma once
// The functions that a catalog module exports (extern "C", default
// visibility), as the kernel looks them up by name. Besides the QevUserDll_
// entry points a module exports the lookup of its compiled-in resource table,
// through which the kernel reads the module's bitmaps, and the number of its
// objects that are alive, which keeps the kernel from unloading it too early.
#include <cstdint>

#include "qev/IDllSignature.h"

namespace Qev {

class ICatalogFactory;

using QevUserDll_GetSDKVersion_t = const char* (*)();
using QevUserDll_GetDllIdentifier_t = const char* (*)();
using QevUserDll_IsDebugBuild_t = bool (*)();
using QevUserDll_GetCatalogFactory_t = ICatalogFactory* (*)();

// The bytes of a resource of the module (name such as "#101", type such as
// "BITMAP"); false when the module has no such resource. The bytes stay owned
// by the module and valid while it is loaded.
using QevModule_FindResource_t = bool (*)(const char* name, const char* type, const void** data,
                                          std::uint32_t* size);

inline constexpr const char* kModuleResourceExport = "QevModule_FindResource";

// The objects made by the module's code that are not deleted yet.
using QevModule_GetObjectCount_t = std::int32_t (*)();

inline constexpr const char* kModuleObjectCountExport = "QevModule_GetObjectCount";

}  // namespace Qev
