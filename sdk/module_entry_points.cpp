// The exported entry points of a catalog module. This file is compiled into
// every catalog module (qev_add_catalog_module adds it): the kernel finds the
// module through these functions alone.
//
// QEV_CATALOG_MODULE_IDENTIFIER is the module's identifier, its name, an
// underscore and a GUID ("Example_0F3C...") given to qev_add_catalog_module.
// With QEV_CATALOG_MODULE_FACTORY the module also exports its catalog factory
// beside its signature. With QEV_CATALOG_MODULE_OLDER_INTERFACE it is a module
// of the older kind: it exports its catalog factory, SDK version "5.1.0" and
// none of the signature entry points (sdk/older_catalog.h); its signature, if
// it builds one, is for its own use. With QEV_CATALOG_REGISTRATION_PART it is the
// registration part of a module in two parts (sdk/implementation_part.h): its
// factories are bound to the implementation part before it describes itself,
// and the part's objects count as its own.
#include <cstdint>

#include "common/base/export.h"
#include "common/files/module_resources.h"
#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/module.h"
#include "kernel/objects/module_shutdown.h"
#include "qev/CatalogModuleExports.h"
#include "sdk/catalog_module.h"
#include "sdk/implementation_part.h"
#include "sdk/module_resources.h"

#ifndef QEV_CATALOG_MODULE_IDENTIFIER
#error "A catalog module is built through qev_add_catalog_module, which names its identifier."
#endif

#if defined(QEV_CATALOG_MODULE_FACTORY) || defined(QEV_CATALOG_MODULE_OLDER_INTERFACE)
#define QEV_CATALOG_MODULE_EXPORTS_FACTORY
#include "sdk/catalog_factory.h"
#endif
#ifdef QEV_CATALOG_MODULE_OLDER_INTERFACE
#include "sdk/older_catalog.h"
#endif

namespace {

// The module's classes, ready to be made: in a registration part, bound to the
// implementation part.
void PrepareClasses()
{
    Qev::sdk_detail::PrepareClassBitmaps();
#ifdef QEV_CATALOG_REGISTRATION_PART
    Qev::sdk_detail::BindFactoriesToImplementationPart();
#endif
}

std::int32_t ImplementationObjects()
{
#ifdef QEV_CATALOG_REGISTRATION_PART
    return Qev::sdk_detail::GetImplementationPartObjectCount();
#else
    return 0;
#endif
}

// Runs before the module's static registrants are made and, at unload, before
// they are destroyed, so that no signature outlives the infos it lists. A
// dynamic loader cannot be told to refuse the module from here: a module whose
// record is already taken is marked, and answers no signature and offers no
// catalog instead.
__attribute__((constructor(101))) void AttachModule()
{
    Qev::sdk_detail::SetModuleRefused(!Qev::InitModule(Qev::GetThisModuleHandle(), QEV_CATALOG_MODULE_IDENTIFIER));
}

__attribute__((destructor)) void DetachModule()
{
    Qev::TerminateModule();
}

}  // namespace

#ifdef QEV_CATALOG_MODULE_OLDER_INTERFACE
QEV_EXTERN_C const char* QevUserDll_GetSDKVersion() { return Qev::kOlderCatalogSDKVersion; }
#else
QEV_EXTERN_C const char* QevUserDll_GetSDKVersion() { return Qev::kCatalogSDKVersion; }
#endif

QEV_EXTERN_C const char* QevUserDll_GetDllIdentifier() { return QEV_CATALOG_MODULE_IDENTIFIER; }

QEV_EXTERN_C bool QevUserDll_IsDebugBuild() { return false; }

#ifndef QEV_CATALOG_MODULE_OLDER_INTERFACE
QEV_EXTERN_C Qev::IDllSignature* QevUserDll_GetDllSignature(std::int32_t language)
{
    PrepareClasses();
    return Qev::GetModuleSignature(language);
}

QEV_EXTERN_C std::int32_t QevUserDll_GetDllLanguageIDCount() { return Qev::GetDllSignatureCount(); }

QEV_EXTERN_C std::int32_t QevUserDll_GetDllLanguageID(std::int32_t index)
{
    return Qev::GetDllSignatureLanguageID(index);
}
#endif

// The module's compiled-in resources (bitmaps), registered under its handle.
QEV_EXTERN_C bool QevModule_FindResource(const char* name, const char* type, const void** data, std::uint32_t* size)
{
    return data && tqc::LoadResourceData(Qev::GetModuleInstance(), name, type, *data, size);
}

// The module's objects that are alive: the kernel keeps the module loaded while any is.
QEV_EXTERN_C std::int32_t QevModule_GetObjectCount() { return Qev::GetModuleObjectCount() + ImplementationObjects(); }

#ifdef QEV_CATALOG_MODULE_EXPORTS_FACTORY
QEV_EXTERN_C Qev::ICatalogFactory* QevUserDll_GetCatalogFactory()
{
    PrepareClasses();
    return &Qev::GetModuleCatalogFactory();
}
#endif
