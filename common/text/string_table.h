#pragma once
// String tables of modules.
//
// Every module carries its texts as a table of its own, compiled into it, and
// offers one lookup function over it. A module registers that function for its
// module handle when it is attached (and unregisters it when detached); the
// loading functions of CTQString find the table of a module through this
// registry. The null handle stands for the program's main module.
//
// A lookup answers for one language at a time: the text of the id in that
// language, or null when the table has no entry for the id in that language.
// Language 0 (neutral) asks for the module's default text of the id, whatever
// language the module keeps it in.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <unordered_map>
#include <vector>

namespace tqc {

// Token of a loaded module (the handle of its shared object; null: the main program).
using ModuleHandle = const void*;

inline constexpr std::uint16_t kNeutralLanguage = 0;

using StringTableLookup = const char* (*)(unsigned id, std::uint16_t language);

// Registers (or replaces) the lookup of a module; a null lookup unregisters it.
void RegisterStringTable(ModuleHandle module, StringTableLookup lookup);
void UnregisterStringTable(ModuleHandle module);

// The text of an id in a language from the module's table, or null when the
// module has no table or the table has no such entry.
const char* FindModuleString(ModuleHandle module, unsigned id, std::uint16_t language);

// One entry of a string table compiled into a module.
struct StringTableEntry {
    unsigned id;
    std::uint16_t language;
    const char* text;
};

// Searches a module's compiled table: the entry of (id, language); for the
// neutral language, the neutral entry of the id, else its first entry.
// Null when there is none. Modules write their lookup with it.
const char* FindStringEntry(const StringTableEntry* entries, std::size_t count, unsigned id,
                            std::uint16_t language) noexcept;

template <std::size_t N>
const char* FindStringEntry(const StringTableEntry (&entries)[N], unsigned id, std::uint16_t language) noexcept
{
    return FindStringEntry(entries, N, id, language);
}

// Several tables searched in order, as FindStringEntry would search each in
// turn until one answers, through an index by id made once. For a module that
// keeps many tables and looks texts up often.
class StringTableIndex {
public:
    explicit StringTableIndex(std::initializer_list<std::span<const StringTableEntry>> tables);
    const char* Find(unsigned id, std::uint16_t language) const noexcept;

private:
    struct Hit {
        std::size_t table;
        const StringTableEntry* entry;
    };
    std::unordered_map<unsigned, std::vector<Hit>> m_hits;  // by id, in table and entry order
};

}  // namespace tqc
