#include "catalogs/rgbd_openni2/thread_checks.h"

#include <elf.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace Qev::openni2 {

namespace {

constexpr const char* kGuardedSymbol = "pthread_kill";

int AnswerWithoutReading(pthread_t thread, int signal)
{
    if (signal == 0)
        return 0;
    return ::pthread_kill(thread, signal);
}

// The OpenNI 2 library and the drivers it loads from its folder.
bool IsOpenNIObject(std::string_view name)
{
    const std::size_t slash = name.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
    return file.starts_with("libOpenNI2.so") || name.find("/OpenNI2/Drivers/") != std::string_view::npos;
}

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

// What the dynamic section of a loaded object says of its imports.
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

// Writes the slot, lifting the loader's read-only protection of its page
// for the time of the write; false when it cannot.
bool Bind(const Imports& imports, void** slot, void* target)
{
    const auto address = reinterpret_cast<ElfW(Addr)>(slot);
    const bool readOnly = address >= imports.readOnlyStart && address < imports.readOnlyEnd;
    const auto page = static_cast<ElfW(Addr)>(::sysconf(_SC_PAGESIZE));
    void* start = reinterpret_cast<void*>(address & ~(page - 1));
    if (readOnly && ::mprotect(start, page, PROT_READ | PROT_WRITE) != 0)
        return false;
    __atomic_store_n(slot, target, __ATOMIC_RELEASE);
    if (readOnly)
        ::mprotect(start, page, PROT_READ);
    return true;
}

struct Pass {
    const char* only = nullptr;  // the object to look at, or all of OpenNI's
    bool bind = true;
    int bound = 0;  // slots written, or slots found bound to the guard
    int other = 0;  // slots of the symbol bound elsewhere
};

bool NamedAs(std::string_view name, std::string_view wanted)
{
    return name == wanted || (name.size() > wanted.size() && name.ends_with(wanted) &&
                              name[name.size() - wanted.size() - 1] == '/');
}

int VisitObject(dl_phdr_info* info, std::size_t, void* data)
{
    Pass& pass = *static_cast<Pass*>(data);
    const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
    if (name.empty() || (pass.only ? !NamedAs(name, pass.only) : !IsOpenNIObject(name)))
        return 0;
    Imports imports;
    if (!ReadImports(*info, imports))
        return 0;
    void* const guard = reinterpret_cast<void*>(&AnswerWithoutReading);
    for (int t = 0; t < 2; ++t) {
        const ElfW(Rela)* table = imports.tables[t];
        for (std::size_t k = 0; table && k < imports.sizes[t] / sizeof(ElfW(Rela)); ++k) {
            const ElfW(Rela)& relocation = table[k];
            if (!IsImportSlot(relocation.r_info))
                continue;
            const ElfW(Sym)& symbol = imports.symbols[ELF64_R_SYM(relocation.r_info)];
            if (std::strcmp(imports.names + symbol.st_name, kGuardedSymbol) != 0)
                continue;
            auto** slot = reinterpret_cast<void**>(imports.base + relocation.r_offset);
            if (__atomic_load_n(slot, __ATOMIC_ACQUIRE) == guard)
                ++pass.bound;
            else if (pass.bind && Bind(imports, slot, guard))
                ++pass.bound;
            else
                ++pass.other;
        }
    }
    return 0;
}

}  // namespace

int GuardThreadChecks()
{
    Pass pass;
    ::dl_iterate_phdr(&VisitObject, &pass);
    return pass.bound;
}

bool ThreadChecksGuarded(const char* objectName)
{
    Pass pass;
    pass.only = objectName;
    pass.bind = false;
    ::dl_iterate_phdr(&VisitObject, &pass);
    return pass.bound > 0 && pass.other == 0;
}

}  // namespace Qev::openni2
