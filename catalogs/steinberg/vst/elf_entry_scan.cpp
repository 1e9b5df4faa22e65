#include "catalogs/steinberg/vst/elf_entry_scan.h"

#include <elf.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/files/files.h"

namespace Qev::steinberg {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Tables of more than this many bytes are not looked at: no plug-in's
// dynamic symbols come near it.
constexpr std::uint64_t kTableLimit = std::uint64_t{64} << 20;

// `size` bytes at `offset`, when the file holds all of them.
bool ReadAt(std::FILE* file, std::uint64_t fileSize, std::uint64_t offset, std::uint64_t size, void* into)
{
    if (offset > fileSize || size > fileSize - offset)
        return false;
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
           std::fread(into, 1, static_cast<std::size_t>(size), file) == size;
}

bool ReadSection(std::FILE* file, std::uint64_t fileSize, const Elf64_Shdr& section, std::vector<char>& bytes)
{
    if (section.sh_size > kTableLimit || section.sh_type == SHT_NOBITS)
        return false;
    bytes.resize(static_cast<std::size_t>(section.sh_size));
    return ReadAt(file, fileSize, section.sh_offset, section.sh_size, bytes.data());
}

}  // namespace

bool DefinesDynamicFunction(const std::string& path, const std::string& name)
{
    const File file(tqc::OpenRegularFileStream(path.c_str()));
    if (!file || fseeko(file.get(), 0, SEEK_END) != 0)
        return false;
    const off_t end = ftello(file.get());
    if (end < 0)
        return false;
    const auto fileSize = static_cast<std::uint64_t>(end);

    Elf64_Ehdr header{};
    if (!ReadAt(file.get(), fileSize, 0, sizeof header, &header))
        return false;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_machine != EM_X86_64 ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0)
        return false;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!ReadAt(file.get(), fileSize, header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr),
                sections.data()))
        return false;

    for (const Elf64_Shdr& table : sections) {
        if (table.sh_type != SHT_DYNSYM)
            continue;
        if (table.sh_entsize != sizeof(Elf64_Sym) || table.sh_link >= sections.size())
            return false;
        std::vector<char> symbols, strings;
        if (!ReadSection(file.get(), fileSize, table, symbols) ||
            !ReadSection(file.get(), fileSize, sections[table.sh_link], strings))
            return false;
        for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= symbols.size(); at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, symbols.data() + at, sizeof symbol);
            const unsigned binding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_TYPE(symbol.st_info) != STT_FUNC ||
                (binding != STB_GLOBAL && binding != STB_WEAK) || symbol.st_name >= strings.size())
                continue;
            const char* text = strings.data() + symbol.st_name;
            const std::size_t room = strings.size() - symbol.st_name;
            if (name.size() < room && std::memcmp(text, name.c_str(), name.size() + 1) == 0)
                return true;
        }
        return false;
    }
    return false;
}

}  // namespace Qev::steinberg
