#include "sdk/catalog_module.h"

#include <atomic>

#include "kernel/objects/dll_signature_impl.h"

namespace Qev {

namespace {
std::atomic<bool> g_refused{false};
}  // namespace

void sdk_detail::SetModuleRefused(bool refused) { g_refused = refused; }

bool sdk_detail::IsModuleRefused() { return g_refused; }

IDllSignature* GetModuleSignature(std::int32_t language)
{
    if (g_refused)
        return nullptr;
    try {
        return GetDllSignatureWithFallback(language);
    } catch (const ILogicException& e) {
        // A module that cannot describe itself has no signature.
        static_cast<void>(e.GetDescription());
        return nullptr;
    }
}

}  // namespace Qev
