#include "kernel/objects/module.h"

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cstring>
#include <stdexcept>

#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

constexpr std::size_t kModuleNameSize = 260;

// Written when the module is attached and detached, read afterwards.
struct ModuleRecord {
    HINSTANCE instance = nullptr;
    char name[kModuleNameSize] = {};
    std::atomic<bool> terminated{false};
    std::array<std::shared_ptr<std::recursive_mutex>, 2> mutexes;
};

ModuleRecord& Record()
{
    static ModuleRecord record;
    return record;
}

// Constant-initialised, so that objects made during static initialisation count.
std::atomic<std::int32_t> g_moduleObjects{0};

// The language and its locale change together, under one lock.
struct ModuleLanguage {
    std::mutex lock;
    LANGID language = LANGUAGE_ENGLISH;
    std::locale locale = MakeLanguageLocale(LANGUAGE_ENGLISH);
};

ModuleLanguage& Language()
{
    static ModuleLanguage language;
    return language;
}

const char* LocaleName(LANGID language)
{
    switch (language) {
    case LANGUAGE_ENGLISH:
        return "en_US.UTF-8";
    case LANGUAGE_ITALIAN:
        return "it_IT.UTF-8";
    default:
        return nullptr;
    }
}

TIME GetKernelTimeProperty(IKernelServices* services, const char* name)
{
    if (!services)
        throw CLogicExceptionImpl("Null pointer to kernel services.\n");
    return services->GetPropertyTime("kernel", name);
}

}  // namespace

bool InitModule(HINSTANCE instance, const char* name)
{
    ModuleRecord& record = Record();
    if (record.instance)
        return false;
    record.instance = instance;
    std::strncpy(record.name, name ? name : "", kModuleNameSize - 1);
    record.name[kModuleNameSize - 1] = '\0';
    CreateModuleMutexes();
    return true;
}

HINSTANCE GetModuleInstance() { return Record().instance; }

void CountModuleObject(std::int32_t change) noexcept { g_moduleObjects.fetch_add(change, std::memory_order_acq_rel); }

std::int32_t GetModuleObjectCount() noexcept { return g_moduleObjects.load(std::memory_order_acquire); }

void ClearModuleInstance() { Record().instance = nullptr; }

const char* GetModuleName() { return Record().name; }

HINSTANCE GetThisModuleHandle()
{
    // The start of the module's mapping, which dladdr gives as its base, found
    // without dladdr's search of the symbol table.
    dl_find_object object{};
    if (_dl_find_object(reinterpret_cast<void*>(&GetThisModuleHandle), &object) != 0)
        return nullptr;
    return object.dlfo_map_start;
}

void SetModuleStringTable(tqc::StringTableLookup lookup) { tqc::RegisterStringTable(GetModuleInstance(), lookup); }

bool IsModuleTerminated() { return Record().terminated.load(); }

void SetModuleTerminated(bool terminated) { Record().terminated.store(terminated); }

LANGID GetModuleLanguage()
{
    ModuleLanguage& state = Language();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.language;
}

void SetModuleLanguage(LANGID language)
{
    ModuleLanguage& state = Language();
    std::lock_guard<std::mutex> guard(state.lock);
    if (language != state.language) {
        std::locale locale = MakeLanguageLocale(language);
        if (locale != state.locale)
            state.locale = locale;
    }
    state.language = language;
}

std::locale GetModuleLocale()
{
    ModuleLanguage& state = Language();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.locale;
}

std::locale MakeLanguageLocale(LANGID language)
{
    if (const char* name = LocaleName(language)) {
        try {
            return std::locale(name);
        } catch (const std::runtime_error&) {
            // Not installed on this system: the default locale serves.
        }
    }
    return std::locale();
}

void CreateModuleMutexes()
{
    for (auto& mutex : Record().mutexes)
        if (!mutex)
            mutex = std::make_shared<std::recursive_mutex>();
}

void ReleaseModuleMutexes()
{
    for (auto& mutex : Record().mutexes)
        mutex.reset();
}

std::shared_ptr<std::recursive_mutex> GetModuleMutex(int index)
{
    auto& mutexes = Record().mutexes;
    if (index < 0 || static_cast<std::size_t>(index) >= mutexes.size())
        return nullptr;
    return mutexes[static_cast<std::size_t>(index)];
}

void MakeCreationContext(OBJECT_CREATIONCTX* context, IKernelServices* services, IObjectClass* objectClass)
{
    if (!services)
        throw CLogicExceptionImpl("Null pointer to kernel services.\n");
    const INST_ID id = services->NewInstanceID();
    const LANGID language = GetModuleLanguage();
    context->instanceID = id;
    context->language = language;
    context->objectClass = objectClass;
    context->kernelServices = services;
}

TIME GetAbortTimeout(IKernelServices* services) { return GetKernelTimeProperty(services, "abort_timeout"); }

TIME GetClockInterval(IKernelServices* services) { return GetKernelTimeProperty(services, "clock_period"); }

}  // namespace Qev
