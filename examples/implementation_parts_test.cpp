// What a process maps for the catalogs it does not use: QevConsole run on
// kernel folders of the test's own, with the build's catalog modules copied
// and registered there, and the dynamic loader's own account of every shared
// object it maps (LD_DEBUG=files). A kernel-only patch maps the same objects
// whether the base catalogs are registered or not, none of their modules and
// none of their third-party libraries, nor the system catalog's code
// with its sound libraries, nor the XML part with the XML library and its
// network stack; a module whose implementation part is missing or broken
// refuses its own blocks with the loader's reason, and the other examples
// still run; a kernel folder without the XML part runs plain patches and
// refuses another with the loader's reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/base/sanitizer.h"
#include "common/files/test_process.h"

namespace {

namespace fs = std::filesystem;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;
using tqc::testing::TestProcess;

const char* const kStorage = "QevPatchStorageQevx";
const std::vector<std::string> kBaseCatalogs = {"QevBaseDatatypes", "QevBase", "QevBaseMath", "QevBaseStrings"};

// Names in the libraries that the base catalogs' code links and the kernel
// does not: the image file library and its codecs, the image primitives, the
// Fourier transforms, the regular expressions, the text layout, the pointer
// control and OpenMP.
const std::vector<std::string> kCatalogLibraries = {
    "libfreeimage", "libopencv", "libfftw3", "libboost_regex", "libpango", "libXtst", "libgomp",
    "libIlmImf",    "libOpenEXR", "libjxr",  "libraw",         "libtbb",   "liblapack", "libblas"};

// The XML part beside the kernel, and what it maps: the XML library, its
// transcoding library and curl's network stack.
const char* const kXmlPart = "QevXml.so";
const std::vector<std::string> kXmlLibraries = {"libxerces", "libicu", "libcurl", "libgnutls", "libkrb5",
                                                "libldap", "libssh2"};

// A kernel folder of the test's own: the build's kernel library with the
// process hub, the FreeImage message hub, the key library and the XML part
// beside it, and in its "Catalogs" folder copies of the named modules (both
// parts), registered there.
class KernelFolder {
public:
    KernelFolder(const TestFolder& folder, const std::string& name, const std::vector<std::string>& modules)
        : m_folder(folder), m_path(folder.MakeFolder(name))
    {
        const fs::path kernel(QEV_KERNEL_LIBRARY);
        fs::copy_file(kernel, m_path + "/" + kernel.filename().string());
        for (const char* library : {"qev_platform.so", "qev_freeimage.so", "QevKeyboardHook.so", kXmlPart})
            if (fs::exists(kernel.parent_path() / library))
                fs::copy_file(kernel.parent_path() / library, m_path + "/" + library);
        m_kernel = m_path + "/" + kernel.filename().string();
        fs::create_directories(m_path + "/Catalogs");
        for (const std::string& module : modules) {
            for (const std::string& file : {module + ".so", module + "_impl.so"}) {
                const fs::path built = fs::path(QEV_CATALOGS_FOLDER) / file;
                if (fs::exists(built))
                    fs::copy_file(built, Catalog(file));
            }
            Register(Catalog(module + ".so"));
        }
    }

    const std::string& Kernel() const { return m_kernel; }
    std::string Library(const std::string& file) const { return m_path + "/" + file; }
    std::string Catalog(const std::string& file) const { return m_path + "/Catalogs/" + file; }

private:
    void Register(const std::string& module) const
    {
        // The folder is only prepared here: the registration tool's own leak
        // check runs in its own tests (under the sanitizer it reports memory
        // the XML parser keeps when it registers into a fresh kernel folder).
        TestProcess registration({QEV_REGDLL, module, "/E", "/Q", "/K:" + m_kernel}, m_folder / "register.out",
                                 m_folder / "register.err", {"ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
        ASSERT_TRUE(registration.Started());
        ASSERT_EQ(registration.Wait(), 0) << module << "\n" << registration.Out() << registration.Err();
    }

    const TestFolder& m_folder;
    std::string m_path;
    std::string m_kernel;
};

struct ConsoleRun {
    int code = -1;
    std::string output;               // standard output and error
    std::set<std::string> mapped;     // every shared object the loader mapped, as it named them
};

// How long each patch runs. The console gives a patch's Initialize as long
// again, and there a catalog's implementation part is loaded: the MIDI
// example's first block took over a second in the sanitizer build with the
// whole suite running beside it (a fraction of one alone).
constexpr const char* kRunSeconds = "3";

// The patch run once by QevConsole on the kernel folder, for kRunSeconds (or
// the seconds given) without windows and with the kernel log on its standard output, the loader
// writing what it maps into the folder.
ConsoleRun RunConsole(const TestFolder& folder, const KernelFolder& kernel, const std::string& patch,
                      const std::string& name, std::vector<std::string> environment = {},
                      const char* seconds = kRunSeconds)
{
    const std::string trace = folder / (name + ".ld");
    environment.insert(environment.end(), {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + trace});
    TestProcess run({QEV_CONSOLE, patch, "--kernel", kernel.Kernel(), "--nowindow", "--num-repetitions", "1",
                     "--max-execution-time", seconds, "--console-log"},
                    folder / (name + ".out"), folder / (name + ".err"), environment);
    ConsoleRun result;
    if (!run.Started())
        return result;
    result.code = run.Wait();
    result.output = run.Out() + run.Err();
    static const std::regex mapped(R"(file=(\S+) \[0\];  generating link map)");
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        if (entry.path().filename().string().rfind(name + ".ld.", 0) != 0)
            continue;
        const std::string text = ReadAll(entry.path().string());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), mapped); it != std::sregex_iterator(); ++it)
            result.mapped.insert((*it)[1]);
    }
    return result;
}

// The file names of the mapped objects of the catalog modules, or of the others.
std::set<std::string> InCatalogs(const std::set<std::string>& mapped, bool inside)
{
    std::set<std::string> chosen;
    for (const std::string& object : mapped) {
        const bool catalog = object.find("/Catalogs/") != std::string::npos;
        if (catalog == inside)
            chosen.insert(fs::path(object).filename().string());
    }
    return chosen;
}

std::string Joined(const std::set<std::string>& names)
{
    std::ostringstream out;
    for (const std::string& name : names)
        out << "  " << name << "\n";
    return out.str();
}

std::string CopiedExample(const TestFolder& folder, const std::string& example)
{
    const std::string copy = folder / example;
    fs::copy_file(std::string(QEV_EXAMPLES) + "/" + example, copy);
    return copy;
}

TEST(KernelOnlyPatch, MapsTheSameObjectsWithOrWithoutTheBaseCatalogsAndNoneOfTheirLibraries)
{
    TestFolder folder;
    const KernelFolder storageOnly(folder, "storage_only", {kStorage});
    std::vector<std::string> all = kBaseCatalogs;
    all.push_back(kStorage);
    const KernelFolder withCatalogs(folder, "with_catalogs", all);
    const std::string patch = CopiedExample(folder, "demo.qevx");

    const ConsoleRun alone = RunConsole(folder, storageOnly, patch, "alone");
    const ConsoleRun beside = RunConsole(folder, withCatalogs, patch, "beside");
    ASSERT_EQ(alone.code, 0) << alone.output;
    ASSERT_EQ(beside.code, 0) << beside.output;
    ASSERT_FALSE(alone.mapped.empty()) << "the loader wrote no account of what it mapped";

    const std::set<std::string> outsideAlone = InCatalogs(alone.mapped, false);
    const std::set<std::string> outsideBeside = InCatalogs(beside.mapped, false);
    EXPECT_EQ(outsideAlone.size(), outsideBeside.size());
    EXPECT_EQ(outsideAlone, outsideBeside) << "without the base catalogs:\n"
                                           << Joined(outsideAlone) << "with them:\n"
                                           << Joined(outsideBeside);
    // Of the catalogs, the storage's code that read the patch alone: the
    // base catalogs come from their description caches, and no module of
    // theirs is loaded while the patch makes none of their objects.
    const std::set<std::string> expected = {std::string(kStorage) + ".so", std::string(kStorage) + "_impl.so"};
    EXPECT_EQ(InCatalogs(beside.mapped, true), expected);
    // The sanitizer build links every library it is given (its link options
    // turn the linker's as-needed pruning off), so there the kernel maps the
    // drawing libraries it links but no longer calls at start; the normal
    // build checks that none of them is mapped.
#if !QEV_ADDRESS_SANITIZER
    for (const std::string& object : beside.mapped)
        for (const std::string& library : kCatalogLibraries)
            EXPECT_EQ(object.find(library), std::string::npos) << object;
#endif
    // The patch, the catalog list and the caches are plain documents: the XML
    // part and its libraries wait for a document the plain reader declines.
    for (const ConsoleRun* run : {&alone, &beside})
        for (const std::string& object : run->mapped) {
            EXPECT_EQ(object.find(kXmlPart), std::string::npos) << object;
            for (const std::string& library : kXmlLibraries)
                EXPECT_EQ(object.find(library), std::string::npos) << object;
        }
    std::cout << "shared objects mapped for the kernel-only patch: " << alone.mapped.size()
              << " with the storage alone, " << beside.mapped.size() << " with the base catalogs ("
              << outsideBeside.size() << " outside the catalogs folder in both)\n";
}

// The libraries under the system catalog's sound and MIDI devices, and what they write
// to a process's error output when they start on a machine without a sound
// card or a JACK server.
const std::vector<std::string> kSoundLibraries = {"libportaudio", "libasound", "libjack", "librtmidi"};
const std::vector<std::string> kSoundChatter = {"ALSA lib", "jack server", "Cannot connect to server"};

// The devices of a catalog are enumerated when a patch first asks for one of
// their class: a patch that uses none starts without any module of the system
// catalog, so without the sound libraries its wave devices run on; a patch of
// the catalog that uses no sound device maps them with the catalog's code and
// starts none of them.
TEST(KernelOnlyPatch, StartsWithoutTheSystemCatalogsCodeOrItsSoundLibraries)
{
    TestFolder folder;
    std::vector<std::string> modules = kBaseCatalogs;
    modules.push_back("QevSystem");
    modules.push_back(kStorage);
    const KernelFolder kernel(folder, "kernel", modules);

    const ConsoleRun plain = RunConsole(folder, kernel, CopiedExample(folder, "demo.qevx"), "plain");
    ASSERT_EQ(plain.code, 0) << plain.output;
    ASSERT_FALSE(plain.mapped.empty()) << "the loader wrote no account of what it mapped";
    EXPECT_EQ(InCatalogs(plain.mapped, true).count("QevSystem.so"), 0u);
    EXPECT_EQ(InCatalogs(plain.mapped, true).count("QevSystem_impl.so"), 0u);
    for (const std::string& object : plain.mapped)
        for (const std::string& library : kSoundLibraries)
            EXPECT_EQ(object.find(library), std::string::npos) << object;

    const ConsoleRun timer = RunConsole(folder, kernel, CopiedExample(folder, "system_timer_demo.qevx"), "timer");
    ASSERT_EQ(timer.code, 0) << timer.output;
    EXPECT_EQ(InCatalogs(timer.mapped, true).count("QevSystem_impl.so"), 1u);
    for (const std::string& chatter : kSoundChatter)
        EXPECT_THAT(plain.output + timer.output, ::testing::Not(::testing::HasSubstr(chatter)));
}

// A patch of the strings catalog, whose implementation part is missing or is
// not a shared object: the console reports the part's file and the loader's
// reason, and the examples of the other catalogs and of the kernel still run
// on the same kernel folder.
struct BrokenPart {
    const char* name;
    bool remove;           // else the file is replaced by text
    const char* reason;    // what the loader says
};

class BrokenImplementationPart : public ::testing::TestWithParam<BrokenPart> {};

TEST_P(BrokenImplementationPart, RefusesItsBlocksWithTheLoadersReasonAndTheOtherExamplesRun)
{
    TestFolder folder;
    std::vector<std::string> all = kBaseCatalogs;
    all.push_back(kStorage);
    const KernelFolder kernel(folder, "kernel", all);
    const std::string part = kernel.Catalog("QevBaseStrings_impl.so");
    if (GetParam().remove)
        fs::remove(part);
    else
        std::ofstream(part, std::ios::trunc) << std::string(256, '#') << "\nnot a shared object\n";

    const ConsoleRun strings = RunConsole(folder, kernel, CopiedExample(folder, "strings_demo.qevx"), "strings");
    EXPECT_THAT(strings.output, ::testing::HasSubstr("\"" + part + "\""));
    EXPECT_THAT(strings.output, ::testing::HasSubstr(GetParam().reason));
    EXPECT_EQ(InCatalogs(strings.mapped, true).count("QevBaseStrings_impl.so"), 0u);

    for (const char* example : {"demo.qevx", "base_demo.qevx", "math_demo.qevx", "midi_demo.qevx"}) {
        const ConsoleRun other = RunConsole(folder, kernel, CopiedExample(folder, example), example);
        EXPECT_EQ(other.code, 0) << example << "\n" << other.output;
        EXPECT_THAT(other.output, ::testing::Not(::testing::HasSubstr("_impl.so"))) << example;
    }
}

// A patch file with another system's line ends, which the plain reader
// declines for the XML library to read.
std::string WithCarriageReturns(const TestFolder& folder, const std::string& example)
{
    std::string text = ReadAll(std::string(QEV_EXAMPLES) + "/" + example);
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string path = folder / ("crlf_" + example);
    std::ofstream(path, std::ios::binary) << crlf;
    return path;
}

// The XML part is loaded by the first document that needs it: a patch that
// the plain reader declines maps it, once, and runs as the plain one does.
// Without the part beside the kernel, plain patches still run and the other
// is refused with the part's file and the loader's reason.
TEST(XmlPart, IsLoadedForADocumentThePlainReaderDeclinesAndItsAbsenceIsSaid)
{
    TestFolder folder;
    const KernelFolder kernel(folder, "kernel", {kStorage});
    const std::string crlf = WithCarriageReturns(folder, "demo.qevx");
    const ConsoleRun declined = RunConsole(folder, kernel, crlf, "declined");
    ASSERT_EQ(declined.code, 0) << declined.output;
    EXPECT_EQ(InCatalogs(declined.mapped, false).count(kXmlPart), 1u) << Joined(declined.mapped);
    EXPECT_THAT(declined.output, ::testing::HasSubstr("initialized"));

    fs::remove(kernel.Library(kXmlPart));
    const ConsoleRun plain = RunConsole(folder, kernel, CopiedExample(folder, "demo.qevx"), "plain");
    EXPECT_EQ(plain.code, 0) << plain.output;
    const ConsoleRun missing = RunConsole(folder, kernel, crlf, "missing");
    EXPECT_NE(missing.code, 0) << missing.output;
    EXPECT_THAT(missing.output,
                ::testing::HasSubstr("The XML part \"" + kernel.Library(kXmlPart) + "\" cannot be loaded: "));
    EXPECT_THAT(missing.output, ::testing::HasSubstr("cannot open shared object file"));
}

// The files a running program maps, read from its /proc maps once its output
// holds the text (the console's "initialized" after the patch is loaded).
std::set<std::string> MappedFiles(const TestProcess& run, const std::string& ready)
{
    for (int i = 0; i < 400 && run.Out().find(ready) == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::set<std::string> files;
    std::istringstream maps(ReadAll("/proc/" + std::to_string(run.Pid()) + "/maps"));
    for (std::string line; std::getline(maps, line);)
        if (const std::string::size_type at = line.find(" /"); at != std::string::npos)
            files.insert(line.substr(at + 1));
    return files;
}

// A catalog's description, list or plug-in cache: read (and mapped while a
// part of it is read) without its module.
bool IsDescriptionFile(const std::string& file)
{
    const std::string extension = fs::path(file).extension().string();
    return extension == ".qevc" || extension == ".qevl" || extension == ".plugin_cache";
}

std::size_t SharedObjects(const std::set<std::string>& files)
{
    return static_cast<std::size_t>(std::count_if(files.begin(), files.end(), [](const std::string& file) {
        return fs::path(file).filename().string().find(".so") != std::string::npos;
    }));
}

// The build's own kernel folder, where every catalog of the tree is
// registered, the older kind too: once the kernel has made the catalogs of
// the older modules and kept them in their caches (the first start, for a
// folder that has none yet), a kernel-only patch maps, of the catalogs, the
// storage that reads it alone: no other catalog module, no plug-in, neither
// the XML part nor the XML library's network stack, nor the drawing
// libraries of the legacy catalog, and no more than 30 shared objects.
TEST(KernelOnlyPatch, OnTheBuildsKernelFolderMapsNoModuleOfACatalogDescribedByItsCache)
{
    TestFolder folder;
    const fs::path kernel(QEV_KERNEL_LIBRARY);
    const std::string catalogs = (kernel.parent_path() / "Catalogs").string();
    ASSERT_TRUE(fs::exists(catalogs + "/catalogs.qevl"));
    ASSERT_TRUE(fs::exists(kernel.parent_path() / "catalog_factories.qevl"));
    const std::string patch = CopiedExample(folder, "demo.qevx");
    const std::vector<std::string> command = {QEV_CONSOLE, patch, "--kernel", kernel.string(), "--nowindow",
                                              "--num-repetitions", "1", "--max-execution-time", "2", "--console-log"};
    TestProcess first(command, folder / "first.out", folder / "first.err");
    ASSERT_TRUE(first.Started());
    ASSERT_EQ(first.Wait(), 0) << first.Out() << first.Err();
    // Each kept in a file of its own ("<id>.older.qevc", or another of its
    // names for a process of another environment).
    for (const std::string catalog : {"FreeFrame", "legacy", "Steinberg"}) {
        bool kept = false;
        for (const auto& entry : fs::directory_iterator(catalogs))
            kept = kept || entry.path().filename().string().rfind(catalog + ".older.", 0) == 0;
        EXPECT_TRUE(kept) << catalog;
    }

    TestProcess run(command, folder / "build.out", folder / "build.err");
    ASSERT_TRUE(run.Started());
    const std::set<std::string> files = MappedFiles(run, "initialized");
    ASSERT_EQ(run.Wait(), 0) << run.Out() << run.Err();
    ASSERT_FALSE(files.empty());

    const std::set<std::string> allowed = {std::string(kStorage) + ".so", std::string(kStorage) + "_impl.so"};
    std::size_t catalogModules = 0;
    for (const std::string& file : files) {
        if (file.rfind(catalogs + "/", 0) != 0 || IsDescriptionFile(file))
            continue;
        ++catalogModules;
        EXPECT_EQ(allowed.count(fs::path(file).lexically_relative(catalogs).string()), 1u) << file << " is mapped";
    }
    for (const std::string& file : files) {
        EXPECT_EQ(file.find(kXmlPart), std::string::npos) << file;
        for (const std::string& library : kXmlLibraries)
            EXPECT_EQ(file.find(library), std::string::npos) << file;
    }
    // The sanitizer build links every library it is given (the compiler's
    // driver leaves the linker's as-needed pruning out there), so its kernel
    // maps the drawing libraries it links and never calls at start, and with
    // them more objects; the normal build checks both.
#if !QEV_ADDRESS_SANITIZER
    for (const std::string& file : files)
        for (const char* library : {"libcairo", "libpango", "libharfbuzz", "libfreetype"})
            EXPECT_EQ(file.find(library), std::string::npos) << file;
    EXPECT_LE(SharedObjects(files), 30u);
#endif
    std::cout << "kernel-only patch on the build's kernel folder: " << SharedObjects(files)
              << " shared objects mapped, " << catalogModules << " of them in the catalogs folder\n";
}

// The patch of the gallery's demo with one block of the OpenCV module: the
// console maps that module with its libraries, the base datatypes its pins
// are, and no module of another catalog; QevQuery, asked to make the
// module's blur block, loads the same modules.
TEST(OneModulesBlock, MapsThatModuleWithItsLibrariesAndNoOtherCatalogsModule)
{
    TestFolder folder;
    std::vector<std::string> modules = kBaseCatalogs;
    for (const char* module : {"QevOpenCV", "QevSystem", "QevGraphs", kStorage})
        modules.push_back(module);
    const KernelFolder kernel(folder, "kernel", modules);
    std::string demo = ReadAll(std::string(QEV_EXAMPLES) + "/demo.qevx");
    const std::string opencv = ReadAll(std::string(QEV_EXAMPLES) + "/opencv_demo.qevx");
    const std::string::size_type start = opencv.find("<Block active=\"1\" catalog=\"base\" class-id=\"opencv_image_morphologic\"");
    ASSERT_NE(start, std::string::npos);
    const std::string block = opencv.substr(start, opencv.find("</Block>", start) + 8 - start);
    const std::string::size_type blocks = demo.find("<Blocks>");
    ASSERT_NE(blocks, std::string::npos);
    demo.insert(blocks + 8, "\n      " + block);
    const std::string patch = folder / "one_opencv_block.qevx";
    std::ofstream(patch) << demo;

    const std::set<std::string> expected = {"QevOpenCV.so", "QevOpenCV_impl.so", "QevBaseDatatypes.so",
                                            "QevBaseDatatypes_impl.so", std::string(kStorage) + ".so",
                                            std::string(kStorage) + "_impl.so"};
    const ConsoleRun run = RunConsole(folder, kernel, patch, "opencv");
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(InCatalogs(run.mapped, true), expected) << Joined(run.mapped);
    EXPECT_TRUE(std::any_of(run.mapped.begin(), run.mapped.end(),
                            [](const std::string& file) { return file.find("libopencv_imgproc") != std::string::npos; }))
        << Joined(run.mapped);

    // QevQuery beside the folder's kernel, with the loader's account of what it maps.
    const std::string query = kernel.Library("QevQuery");
    fs::copy_file(QEV_QUERY, query);
    for (const char* messages : {"qev_query_messages.en", "qev_query_messages.it"})
        fs::copy_file(fs::path(QEV_QUERY).parent_path() / messages, kernel.Library(messages));
    const std::string trace = folder / "query.ld";
    TestProcess listing({query, "--text_out", "--block_instantiate", "--class", "opencv_image_blur"},
                        folder / "query.out", folder / "query.err", {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + trace});
    ASSERT_TRUE(listing.Started());
    ASSERT_EQ(listing.Wait(), 0) << listing.Out() << listing.Err();
    EXPECT_THAT(listing.Out(), ::testing::HasSubstr("class_id=\"opencv_image_blur\""));
    std::set<std::string> queried;
    static const std::regex mapped(R"(file=(\S+) \[0\];  generating link map)");
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        if (entry.path().filename().string().rfind("query.ld.", 0) != 0)
            continue;
        const std::string text = ReadAll(entry.path().string());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), mapped); it != std::sregex_iterator(); ++it)
            queried.insert((*it)[1]);
    }
    EXPECT_EQ(InCatalogs(queried, true),
              (std::set<std::string>{"QevOpenCV.so", "QevOpenCV_impl.so", "QevBaseDatatypes.so",
                                     "QevBaseDatatypes_impl.so"}))
        << Joined(queried);
}

// A module whose file changed after its cache entry was written is loaded at
// the next start and its entry written again with the file's new size and
// time; the start after it loads nothing of it. An entry without that record
// (a cache of an earlier kernel) is treated alike.
TEST(DescriptionCache, AChangedModuleIsLoadedAndItsEntryRewrittenAtTheNextStart)
{
    TestFolder folder;
    const KernelFolder kernel(folder, "kernel", {"QevBaseStrings", kStorage});
    const std::string module = kernel.Catalog("QevBaseStrings.so");
    const std::string cache = kernel.Catalog("base_c.qevc");
    const auto entryOf = [&] {
        const std::string text = ReadAll(cache);
        const std::string::size_type at = text.find("FileName=\"QevBaseStrings.so\"");
        return at == std::string::npos ? std::string() : text.substr(text.rfind('<', at), text.find('>', at) - text.rfind('<', at));
    };
    const std::string patch = CopiedExample(folder, "demo.qevx");
    const auto strings = [](const ConsoleRun& run) { return InCatalogs(run.mapped, true).count("QevBaseStrings.so"); };

    ASSERT_EQ(strings(RunConsole(folder, kernel, patch, "registered")), 0u);
    fs::last_write_time(module, fs::last_write_time(module) + std::chrono::seconds(5));
    const std::string before = entryOf();
    const ConsoleRun changed = RunConsole(folder, kernel, patch, "changed");
    ASSERT_EQ(changed.code, 0) << changed.output;
    EXPECT_EQ(strings(changed), 1u) << Joined(changed.mapped);
    EXPECT_NE(entryOf(), before);
    EXPECT_THAT(entryOf(), ::testing::HasSubstr("FileTime=\""));
    EXPECT_EQ(strings(RunConsole(folder, kernel, patch, "after")), 0u);

    std::string text = ReadAll(cache);
    const std::string entry = entryOf();
    std::string bare = std::regex_replace(entry, std::regex(R"( File(Size|Time)="[0-9]+")"), "");
    text.replace(text.find(entry), entry.size(), bare);
    std::ofstream(cache, std::ios::trunc) << text;
    const ConsoleRun unrecorded = RunConsole(folder, kernel, patch, "unrecorded");
    EXPECT_EQ(strings(unrecorded), 1u);
    EXPECT_THAT(entryOf(), ::testing::HasSubstr("FileSize=\""));
    EXPECT_EQ(strings(RunConsole(folder, kernel, patch, "recorded")), 0u);
}

// Processes of six users and jobs (a HOME each, one with a configuration
// folder of its own, a PATH each, and a settings store each, of the editor's
// settings, each of its own size and time) start one after another on one
// kernel folder with the catalogs of the older kind: once the first has made
// their caches, none of the others maps a catalog module but the storage
// that reads the patch, where each bound the legacy module again and
// rewrote its cache (a cache was kept per store's size and time, four at
// most). The legacy catalog's cache is kept by what the store holds of the
// keys the module reads. A user whose store registers a component gets a
// catalog of its own (its first start binds the module), and the others
// keep theirs.
TEST(DescriptionCache, EnvironmentsSharingAKernelFolderBindNoOlderModuleAfterTheFirst)
{
    // The demo's kernel blocks load no implementation part in their Init.
    constexpr const char* kKernelOnly = "1";
    TestFolder folder;
    const KernelFolder kernel(folder, "kernel", {"QevFreeFrame", "QevSteinberg", "QevLegacy", kStorage});
    const std::string patch = CopiedExample(folder, "demo.qevx");
    const char* path = std::getenv("PATH");
    const auto environment = [&](int k) {
        std::vector<std::string> variables = {"HOME=" + folder.MakeFolder("home" + std::to_string(k)),
                                              "PATH=" + folder.MakeFolder("bin" + std::to_string(k)) + ":" +
                                                  (path ? path : "/usr/bin:/bin")};
        if (k == 3)
            variables.push_back("XDG_CONFIG_HOME=" + folder.MakeFolder("config3"));
        return variables;
    };
    const auto store = [&](int k, const std::string& keys) {
        const fs::path file = folder / (k == 3 ? "config3/Tenquil/settings.xml"
                                               : "home" + std::to_string(k) + "/.config/Tenquil/settings.xml");
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<Tenquil_Settings>\n" << keys
            << "</Tenquil_Settings>\n";
    };
    // The catalog modules a start mapped, but the storage's.
    const auto bound = [&](const ConsoleRun& run) {
        std::set<std::string> modules = InCatalogs(run.mapped, true);
        std::erase_if(modules, [](const std::string& file) {
            return IsDescriptionFile(file) || file.rfind(kStorage, 0) == 0;
        });
        return modules;
    };
    for (int k = 0; k < 6; ++k) {
        std::string keys = "<Key Name=\"Software\"><Key Name=\"Tenquil\"><Key Name=\"QevraGUI\">";
        for (int width = 0; width <= k; ++width)
            keys += "<Value Name=\"Width" + std::to_string(width) + "\" Type=\"String\">" + std::to_string(640 + k) +
                    "</Value>";
        store(k, keys + "</Key></Key></Key>\n");
    }
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE("user " + std::to_string(k) + ", start " + std::to_string(round + 1));
            const ConsoleRun run = RunConsole(folder, kernel, patch, "user" + std::to_string(k) + "_" + std::to_string(round),
                                              environment(k), kKernelOnly);
            ASSERT_EQ(run.code, 0) << run.output;
            if (k > 0 || round > 0) {
                EXPECT_EQ(bound(run), std::set<std::string>{}) << Joined(run.mapped);
            }
        }
    store(6, "<Key Name=\"HKEY_CLASSES_ROOT\"><Key Name=\"CLSID\"><Key Name=\"{0D3C9A6E-41B7-4F2A-9C85-7E1B2A6F4D30}\">"
             "<Key Name=\"ProgID\"><Value Name=\"\" Type=\"String\">Maker.Group.Name.1</Value></Key>"
             "</Key></Key></Key>\n");
    const ConsoleRun own = RunConsole(folder, kernel, patch, "store", environment(6), kKernelOnly);
    ASSERT_EQ(own.code, 0) << own.output;
    EXPECT_EQ(bound(own).count("QevLegacy.so"), 1u) << Joined(own.mapped);
    for (const int k : {0, 6, 4}) {
        SCOPED_TRACE(k);
        const ConsoleRun again =
            RunConsole(folder, kernel, patch, "again" + std::to_string(k), environment(k), kKernelOnly);
        ASSERT_EQ(again.code, 0) << again.output;
        EXPECT_EQ(bound(again), std::set<std::string>{}) << Joined(again.mapped);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, BrokenImplementationPart,
                         ::testing::Values(BrokenPart{"Missing", true, "cannot open shared object file"},
                                           BrokenPart{"NotASharedObject", false, "invalid ELF header"}),
                         [](const ::testing::TestParamInfo<BrokenPart>& info) { return info.param.name; });

}  // namespace
