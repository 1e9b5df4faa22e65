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

StringTableIndex::StringTableIndex(std::initializer_list<std::span<const StringTableEntry>> tables)
{
    std::size_t table = 0;
    for (std::span<const StringTableEntry> entries : tables) {
        for (const StringTableEntry& entry : entries)
            m_hits[entry.id].push_back({table, &entry});
        ++table;
    }
}

const char* StringTableIndex::Find(unsigned id, std::uint16_t language) const noexcept
{
    const auto found = m_hits.find(id);
    if (found == m_hits.end())
        return nullptr;
    const std::vector<Hit>& hits = found->second;
    for (std::size_t i = 0; i < hits.size();) {
        const std::size_t table = hits[i].table;
        const char* first = hits[i].entry->text;
        for (; i < hits.size() && hits[i].table == table; ++i)
            if (hits[i].entry->language == language)
                return hits[i].entry->text;
        if (language == kNeutralLanguage)
            return first;
    }
    return nullptr;
}

}  // namespace tqc
