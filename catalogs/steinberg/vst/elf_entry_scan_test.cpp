// Plug-in libraries told from other files without loading them: the test's
// own libraries (one whose entry is "main", one whose entry has another
// name) and files made from them that are not, or no longer, whole ELF
// objects of this machine.
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <functional>
#include <string>

#include "catalogs/steinberg/vst/elf_entry_scan.h"
#include "common/files/test_folder.h"

namespace elf_entry_scan_test {

using Qev::steinberg::DefinesDynamicFunction;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;

// The main-entry library's bytes changed by `edit` (or cut), as a file of the folder.
std::string Edited(const TestFolder& folder, const std::string& name, const std::function<void(std::string&)>& edit)
{
    std::string bytes = ReadAll(QEV_VST_TEST_MAIN_PLUGIN);
    edit(bytes);
    return folder.Write(name, bytes);
}

Elf64_Ehdr& Header(std::string& bytes) { return *reinterpret_cast<Elf64_Ehdr*>(bytes.data()); }

Elf64_Shdr& DynamicSymbols(std::string& bytes)
{
    Elf64_Ehdr& header = Header(bytes);
    auto* sections = reinterpret_cast<Elf64_Shdr*>(bytes.data() + header.e_shoff);
    for (int i = 0; i < header.e_shnum; ++i)
        if (sections[i].sh_type == SHT_DYNSYM)
            return sections[i];
    ADD_FAILURE() << "the test library has no dynamic symbols";
    return sections[0];
}

struct Case {
    const char* what;
    std::function<std::string(const TestFolder&)> make;
    bool listed;
};

void PrintTo(const Case& row, std::ostream* out) { *out << row.what; }

class EntryScan : public ::testing::TestWithParam<Case> {};

TEST_P(EntryScan, ListsOnlyWholeLibrariesDefiningMain)
{
    const TestFolder folder;
    const std::string path = GetParam().make(folder);
    EXPECT_EQ(DefinesDynamicFunction(path, "main"), GetParam().listed) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Files, EntryScan,
    ::testing::Values(
        Case{"a library whose entry is main", [](const TestFolder&) { return std::string(QEV_VST_TEST_MAIN_PLUGIN); },
             true},
        Case{"a library whose entry is VSTPluginMain",
             [](const TestFolder&) { return std::string(QEV_VST_TEST_OTHER_PLUGIN); }, false},
        Case{"a text file named .so", [](const TestFolder& f) { return f.Write("Notes.so", "not a library\n"); },
             false},
        Case{"an empty file", [](const TestFolder& f) { return f.Write("Empty.so", ""); }, false},
        Case{"the header alone",
             [](const TestFolder& f) { return Edited(f, "Header.so", [](std::string& b) { b.resize(64); }); }, false},
        Case{"a library cut in half",
             [](const TestFolder& f) { return Edited(f, "Half.so", [](std::string& b) { b.resize(b.size() / 2); }); },
             false},
        Case{"symbols outside the file",
             [](const TestFolder& f) {
                 return Edited(f, "Outside.so", [](std::string& b) { DynamicSymbols(b).sh_offset = b.size() + 16; });
             },
             false},
        Case{"a symbol table larger than the file",
             [](const TestFolder& f) {
                 return Edited(f, "Huge.so", [](std::string& b) { DynamicSymbols(b).sh_size = ~Elf64_Xword{0} - 8; });
             },
             false},
        Case{"section headers outside the file",
             [](const TestFolder& f) {
                 return Edited(f, "Sections.so", [](std::string& b) { Header(b).e_shoff = ~Elf64_Off{0} - 100; });
             },
             false},
        Case{"a library of another machine",
             [](const TestFolder& f) {
                 return Edited(f, "Arm.so", [](std::string& b) { Header(b).e_machine = EM_AARCH64; });
             },
             false},
        Case{"a folder", [](const TestFolder& f) { return f.MakeFolder("Folder.so"); }, false},
        Case{"a FIFO",
             [](const TestFolder& f) {
                 const std::string path = f / "Pipe.so";
                 EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
                 return path;
             },
             false},
        Case{"a missing file", [](const TestFolder& f) { return f / "Missing.so"; }, false}));

TEST(EntryScan, WantsTheNameExactly)
{
    EXPECT_FALSE(DefinesDynamicFunction(QEV_VST_TEST_MAIN_PLUGIN, "mai"));
    EXPECT_FALSE(DefinesDynamicFunction(QEV_VST_TEST_MAIN_PLUGIN, "main2"));
    EXPECT_TRUE(DefinesDynamicFunction(QEV_VST_TEST_OTHER_PLUGIN, "VSTPluginMain"));
}

// The plug-ins of Debian's dpf-plugins-vst, where the package is installed:
// each library of /usr/lib/vst defines "main".
TEST(EntryScan, ListsTheInstalledPlugins)
{
    const std::filesystem::path folder = "/usr/lib/vst";
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        GTEST_SKIP() << "no " << folder << " (package dpf-plugins-vst)";
    int libraries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".so" || !entry.is_regular_file(error))
            continue;
        ++libraries;
        EXPECT_TRUE(DefinesDynamicFunction(entry.path().string(), "main")) << entry.path();
    }
    if (libraries == 0)
        GTEST_SKIP() << "no plug-in library in " << folder;
    std::printf("%d installed plug-in libraries define main\n", libraries);
}

}  // namespace elf_entry_scan_test
