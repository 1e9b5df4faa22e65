// Module start, module end and the test entry points that every fixture
// catalog module shares.
#include <stdexcept>
#include <string>

#include "kernel/objects/dll_signature_impl.h"
#include "kernel/objects/module.h"
#include "kernel/objects/module_shutdown.h"
#include "kernel/objects/registrant.h"
#include "kernel/objects/registrants.h"
#include "kernel/objects/sdk_utilities.h"
#include "kernel/objects/test_fixtures/fixture_module.h"
#include "kernel/objects/test_fixtures/fixture_objects.h"

namespace {

const tqc::StringTableEntry kStrings[] = {
    {FIXTURE_STRING_GREETING, 1033, "Hello"},
    {FIXTURE_STRING_GREETING, 1040, "Ciao"},
    {FIXTURE_STRING_GREETING, 0, "Hi"},
    {FIXTURE_STRING_NEUTRAL_ONLY, 0, "Neutral only"},
};

const char* LookUpString(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kStrings, id, language);
}

fixture_unload_probe_t g_unloadProbe = nullptr;

// Reports, as the module's static objects are destroyed, whether the module has
// already been terminated.
struct unload_reporter {
    ~unload_reporter()
    {
        if (g_unloadProbe)
            g_unloadProbe(Qev::IsModuleTerminated(),
                          Qev::registrant_list<Qev::block_class_registrant>::instances == nullptr);
    }
} g_unloadReporter;

// Runs before the module's static objects are made and, at unload, before they
// are destroyed, so no signature outlives the infos it lists.
__attribute__((constructor(101))) void Attach()
{
    Qev::InitModule(Qev::GetThisModuleHandle(), FIXTURE_NAME);
    Qev::SetModuleStringTable(&LookUpString);
}

// The string table stays registered: the registry is the module's own and ends
// with it (at process exit it is gone before this function runs).
__attribute__((destructor)) void Detach() { Qev::TerminateModule(); }

}  // namespace

QEV_EXTERN_C Qev::IDllSignature* QevUserDll_GetDllSignature(std::int32_t language)
{
    return Qev::GetDllSignatureWithFallback(language);
}

QEV_EXTERN_C std::int32_t QevUserDll_GetDllLanguageIDCount() { return Qev::GetDllSignatureCount(); }

QEV_EXTERN_C std::int32_t QevUserDll_GetDllLanguageID(std::int32_t index)
{
    return Qev::GetDllSignatureLanguageID(index);
}

QEV_EXTERN_C int fixture_destroyed_count() { return fixture::g_destroyed.load(); }

QEV_EXTERN_C int fixture_block_registrant_count()
{
    const auto* list = Qev::registrant_list<Qev::block_class_registrant>::instances;
    return list ? static_cast<int>(list->size()) : 0;
}

QEV_EXTERN_C const void* fixture_block_registrant_list()
{
    return Qev::registrant_list<Qev::block_class_registrant>::instances;
}

QEV_EXTERN_C void fixture_throw(int kind)
{
    switch (kind) {
    case FIXTURE_LOGIC:
        throw Qev::CLogicExceptionImpl("Thrown in module %s.\n", FIXTURE_NAME);
    case FIXTURE_COLLECTION:
        throw Qev::CCollectionExceptionImpl(7, 0, 4);
    case FIXTURE_CAST:
        throw Qev::CCastExceptionImpl();
    default:
        throw Qev::CStdExceptionImpl(std::runtime_error("standard failure"));
    }
}

QEV_EXTERN_C void fixture_set_language(std::uint16_t language) { Qev::SetModuleLanguage(language); }

QEV_EXTERN_C const char* fixture_load_string(int id)
{
    static std::string text;
    text = Qev::LoadResourceString(id);
    return text.c_str();
}

QEV_EXTERN_C void fixture_set_unload_probe(fixture_unload_probe_t probe) { g_unloadProbe = probe; }
