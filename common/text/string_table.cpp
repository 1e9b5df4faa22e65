#include "common/text/string_table.h"

#include <map>
#include <mutex>

namespace tqc {

namespace {

struct Registry {
    std::mutex lock;
    std::map<ModuleHandle, StringTableLookup> lookups;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterStringTable(ModuleHandle module, StringTableLookup lookup)
{
    if (lookup == nullptr) {
        UnregisterStringTable(module);
        return;
    }
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.lookups[module] = lookup;
}

void UnregisterStringTable(ModuleHandle module)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.lookups.erase(module);
}

const char* FindModuleString(ModuleHandle module, unsigned id, std::uint16_t language)
{
    StringTableLookup lookup = nullptr;
    {
        Registry& registry = GetRegistry();
        std::lock_guard<std::mutex> guard(registry.lock);
        const auto it = registry.lookups.find(module);
        if (it != registry.lookups.end())
            lookup = it->second;
    }
    return lookup == nullptr ? nullptr : lookup(id, language);
}

const char* FindStringEntry(const StringTableEntry* entries, std::size_t count, unsigned id,
                            std::uint16_t language) noexcept
{
    const char* first = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const StringTableEntry& entry = entries[i];
        if (entry.id != id)
            continue;
        if (entry.language == language)
            return entry.text;
        if (first == nullptr)
            first = entry.text;
    }
    return language == kNeutralLanguage ? first : nullptr;
}

}  // namespace tqc
