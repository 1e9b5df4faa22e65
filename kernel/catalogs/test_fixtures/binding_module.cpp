// A catalog module for the binding checks: it exports the QevUserDll_ entry
// points except those its build leaves out (FIXTURE_WITHOUT_<ENTRY POINT>),
// and its SDK version text can be changed (or made null) by the test.
#include <cstdint>

#include "common/base/export.h"
#include "qev/CatalogModuleExports.h"

namespace {
const char* g_sdkVersion = "5.1.0";
}

QEV_EXTERN_C void fixture_set_sdk_version(const char* version) { g_sdkVersion = version; }

#ifndef FIXTURE_WITHOUT_GET_SDK_VERSION
QEV_EXTERN_C const char* QevUserDll_GetSDKVersion() { return g_sdkVersion; }
#endif
#ifndef FIXTURE_WITHOUT_GET_DLL_IDENTIFIER
QEV_EXTERN_C const char* QevUserDll_GetDllIdentifier() { return "binding_{6B1D2C4E-0F3A-4B8C-9D17-2E5A7C3B9F01}"; }
#endif
#ifndef FIXTURE_WITHOUT_IS_DEBUG_BUILD
QEV_EXTERN_C bool QevUserDll_IsDebugBuild() { return false; }
#endif
#ifndef FIXTURE_WITHOUT_GET_DLL_SIGNATURE
QEV_EXTERN_C Qev::IDllSignature* QevUserDll_GetDllSignature(std::int32_t) { return nullptr; }
#endif
#ifndef FIXTURE_WITHOUT_GET_DLL_LANGUAGE_ID_COUNT
QEV_EXTERN_C std::int32_t QevUserDll_GetDllLanguageIDCount() { return 0; }
#endif
#ifndef FIXTURE_WITHOUT_GET_DLL_LANGUAGE_ID
QEV_EXTERN_C std::int32_t QevUserDll_GetDllLanguageID(std::int32_t) { return 1033; }
#endif
#ifndef FIXTURE_WITHOUT_GET_CATALOG_FACTORY
QEV_EXTERN_C Qev::ICatalogFactory* QevUserDll_GetCatalogFactory() { return nullptr; }
#endif
