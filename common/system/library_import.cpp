#include "common/system/library_import.h"

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace Qev {

namespace {

bool IsImportSlot(ElfW(Xword) info)
{
#if defined(__x86_64__)
    const auto type = ELF64_R_TYPE(info);
    return type == R_X86_64_JUMP_SLOT || type == R_X86_64_GLOB_DAT;
#elif defined(__aarch64__)
    const auto type = ELF64_R_TYPE(info);
    return type == R_AARCH64_JUMP_SLOT || type == R_AARCH64_GLOB_DAT;
#else
    (void)info;
    return false;
#endif
}

// What the dynamic section of a loaded object says of its imports (the
// relocations with addends, the only kind on the 64-bit machines above).
struct Imports {
    ElfW(Addr) base = 0;
    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    const ElfW(Rela)* tables[2] = {nullptr, nullptr};
    std::size_t sizes[2] = {0, 0};
    ElfW(Addr) readOnlyStart = 0;  // the part the loader made read-only
    ElfW(Addr) readOnlyEnd = 0;
};

// The loader adjusts the addresses of the dynamic section to the object's
// place; one that has not been adjusted is still an offset.
ElfW(Addr) Placed(ElfW(Addr) base, ElfW(Addr) value) { return value < base ? base + value : value; }

bool ReadImports(const dl_phdr_info& info, Imports& imports)
{
    imports.base = info.dlpi_addr;
    const ElfW(Dyn)* dynamic = nullptr;
    for (ElfW(Half) i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info.dlpi_phdr[i];
        if (header.p_type == PT_DYNAMIC)
            dynamic = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + header.p_vaddr);
        if (header.p_type == PT_GNU_RELRO) {
            imports.readOnlyStart = info.dlpi_addr + header.p_vaddr;
            imports.readOnlyEnd = imports.readOnlyStart + header.p_memsz;
        }
    }
    if (!dynamic)
        return false;
    bool relaPlt = true;
    for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
        const ElfW(Addr) value = entry->d_un.d_ptr;
        switch (entry->d_tag) {
        case DT_SYMTAB: imports.symbols = reinterpret_cast<const ElfW(Sym)*>(Placed(imports.base, value)); break;
        case DT_STRTAB: imports.names = reinterpret_cast<const char*>(Placed(imports.base, value)); break;
        case DT_JMPREL: imports.tables[0] = reinterpret_cast<const ElfW(Rela)*>(Placed(imports.base, value)); break;
        case DT_PLTRELSZ: imports.sizes[0] = entry->d_un.d_val; break;
        case DT_PLTREL: relaPlt = entry->d_un.d_val == DT_RELA; break;
        case DT_RELA: imports.tables[1] = reinterpret_cast<const ElfW(Rela)*>(Placed(imports.base, value)); break;
        case DT_RELASZ: imports.sizes[1] = entry->d_un.d_val; break;
        default: break;
        }
    }
    if (!relaPlt)
        imports.tables[0] = nullptr;
    return imports.symbols && imports.names;
}

struct Slot {
    void** at;
    ElfW(Addr) readOnlyStart, readOnlyEnd;
};

struct Search {
    const std::function<bool(std::string_view)>* which;
    const char* symbol;
    bool first;  // only the first object accepted
    std::vector<Slot> slots;
    bool done = false;
};

int Visit(dl_phdr_info* info, std::size_t, void* data)
{
    Search& search = *static_cast<Search*>(data);
    const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
    if (search.done || path.empty() || !(*search.which)(path))
        return 0;
    search.done = search.first;
    Imports imports;
    if (!ReadImports(*info, imports))
        return 0;
    for (int t = 0; t < 2; ++t) {
        const ElfW(Rela)* table = imports.tables[t];
        for (std::size_t k = 0; table && k < imports.sizes[t] / sizeof(ElfW(Rela)); ++k) {
            const ElfW(Rela)& relocation = table[k];
            const auto index = ELF64_R_SYM(relocation.r_info);
            if (index == 0 || !IsImportSlot(relocation.r_info) ||
                std::strcmp(imports.names + imports.symbols[index].st_name, search.symbol) != 0)
                continue;
            search.slots.push_back({reinterpret_cast<void**>(imports.base + relocation.r_offset),
                                    imports.readOnlyStart, imports.readOnlyEnd});
        }
    }
    return 0;
}

}  // namespace

std::vector<LibraryImport> LibraryImport::FindAll(const std::function<bool(std::string_view path)>& which,
                                                  const char* symbol)
{
    std::vector<LibraryImport> found;
    if (!symbol)
        return found;
    Search search{&which, symbol, false, {}};
    ::dl_iterate_phdr(&Visit, &search);
    for (const Slot& slot : search.slots)
        found.push_back(LibraryImport(slot.at, slot.readOnlyStart, slot.readOnlyEnd));
    return found;
}

std::optional<LibraryImport> LibraryImport::Find(const char* library, const char* symbol)
{
    if (!library || !*library || !symbol)
        return std::nullopt;
    const std::string_view wanted = library;
    const std::function<bool(std::string_view)> which = [wanted](std::string_view path) {
        const std::size_t slash = path.rfind('/');
        return path.substr(slash == std::string_view::npos ? 0 : slash + 1).starts_with(wanted);
    };
    Search search{&which, symbol, true, {}};
    ::dl_iterate_phdr(&Visit, &search);
    if (search.slots.empty())
        return std::nullopt;
    const Slot& slot = search.slots.front();
    return LibraryImport(slot.at, slot.readOnlyStart, slot.readOnlyEnd);
}

void* LibraryImport::Get() const { return __atomic_load_n(m_slot, __ATOMIC_ACQUIRE); }

bool LibraryImport::Set(void* function) const
{
    const auto address = reinterpret_cast<std::uintptr_t>(m_slot);
    const bool readOnly = address >= m_readOnlyStart && address < m_readOnlyEnd;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    void* start = reinterpret_cast<void*>(address & ~(page - 1));
    if (readOnly && ::mprotect(start, page, PROT_READ | PROT_WRITE) != 0)
        return false;
    __atomic_store_n(m_slot, function, __ATOMIC_RELEASE);
    if (readOnly)
        ::mprotect(start, page, PROT_READ);
    return true;
}

ImportRedirect::ImportRedirect(const char* library, const char* symbol, void* function, void* original)
    : m_import(LibraryImport::Find(library, symbol)), m_function(function), m_original(original)
{
    m_held = m_import && m_import->Set(function);
}

ImportRedirect::~ImportRedirect()
{
    if (m_held && m_import->Get() == m_function)
        m_import->Set(m_original);
}

}  // namespace Qev
