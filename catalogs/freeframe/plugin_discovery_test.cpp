// The scan of the plug-in folders over folder trees the tests make: the
// folders taken from the settings store and beside the module, the classes
// made of the libraries found (ids, names, descriptions, details, bitmaps,
// libraries; their bitmap, the module's, is the module test's), what is skipped, and the calls each plug-in receives meanwhile.
#include "catalogs/freeframe/plugin_discovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/freeframe/freeframe_plugin.h"
#include "sdk/testing/library_paths.h"
#include "catalogs/freeframe/testing/plugin_folders.h"
#include "sdk/older_catalog.h"

namespace Qev::freeframe {
namespace {

namespace fs = std::filesystem;
using testing::PluginFolders;
using Calls = std::vector<std::string>;

// One block class as the scan made it.
struct ClassSeen {
    std::string name;
    std::string description;
    std::string details;
    std::string library;
    std::string plugin;
};

class PluginDiscovery : public ::testing::Test {
protected:
    // The classes a catalog gets from scanning the folders, by id; the notes in `notes`.
    std::map<std::string, ClassSeen> Scanned(const PluginFolderSet& scanned)
    {
        const counted_ref<COlderCatalogImpl> catalog(new COlderCatalogImpl(nullptr, "FreeFrame", "", ""));
        ScanPluginFolders(*catalog.get(), scanned, [this](const std::string& text) { notes.push_back(text); },
                          InProcessPluginProber(&AnswerPluginProbe));
        std::map<std::string, std::string> filed = Qev::testing::LibraryPaths(catalog->GetLibrary());
        std::map<std::string, ClassSeen> classes;
        IObjectClassCollection<IBlockClass>* blocks = catalog->GetBlockClasses();
        for (std::int32_t i = 0; i < blocks->GetSize(); ++i) {
            IBlockClass* block = blocks->GetAt(i);
            const auto* plugin = dynamic_cast<const CFreeFrameBlockClass*>(block);
            classes[block->GetID()] = {block->GetName(),
                                       block->GetDescription(),
                                       block->GetDetails(),
                                       filed[block->GetID()],
                                       plugin ? plugin->GetPluginPath() : "(not a plug-in class)"};
        }
        return classes;
    }
    std::map<std::string, ClassSeen> ScannedFolder(const std::string& folder) { return Scanned({folder}); }
    // The info queries the plug-in received since the last look at the log.
    long InfoCalls(const std::string& plugin)
    {
        const Calls calls = folders.TakeCalls(plugin);
        return std::count(calls.begin(), calls.end(), plugin + " 0");
    }

    PluginFolders folders;
    std::vector<std::string> notes;
};

TEST_F(PluginDiscovery, FoldersComeFromTheSettingsAndBesideTheModule)
{
    const std::string a = folders.Root() + "/a";
    const std::string module = folders.Root() + "/module";
    const std::string beside = module + "/FreeFramePlugins";
    const std::string full(1023, 'x');
    const struct {
        const char* what;
        std::optional<std::string> freeFrame, qevra;
        std::string moduleFolder;
        PluginFolderSet expected;
    } cases[] = {
        {"nothing set, no module folder", std::nullopt, std::nullopt, "", {}},
        {"empty values", "", "", "", {}},
        {"the module's folder", std::nullopt, std::nullopt, module, {beside}},
        {"both values and the module: one folder", beside, beside, module, {beside}},
        {"another letter case: two folders", beside, folders.Root() + "/module/freeframeplugins", "",
         {beside, folders.Root() + "/module/freeframeplugins"}},
        {"values as they are stored", a + "/", "$HOME/x", "", {a + "/", "$HOME/x"}},
        // 1023 bytes and its end fill the buffer: absent.
        {"a value filling the whole buffer", "/" + full, a, "", {a}},
        {"a value one byte shorter", "/" + full.substr(1), std::nullopt, "", {"/" + full.substr(1)}},
    };
    for (const auto& c : cases) {
        folders.WriteSettings(c.freeFrame, c.qevra);
        EXPECT_EQ(GetPluginFolders(c.moduleFolder), c.expected) << c.what;
    }
    // No settings store at all.
    fs::remove_all(folders.Root() + "/config");
    EXPECT_EQ(GetPluginFolders(""), PluginFolderSet{}) << "no store";
}

TEST_F(PluginDiscovery, EveryKindOfPluginGetsItsClass)
{
    const std::string root = folders.Folder("plugins");
    folders.Plugin("invert", "plugins/MyEffect.so");
    folders.Plugin("invert16", "plugins/a.b.so");
    folders.Plugin("source", "plugins/Generator.so");
    folders.Plugin("source_in_place", "plugins/Plain.so");
    folders.Plugin("gl_effect", "plugins/Turn.so");
    folders.Plugin("gl_source", "plugins/Glow.so");
    folders.Plugin("info_fails", "plugins/Nameless.so");
    folders.Plugin("null_info", "plugins/NullInfo.so");
    folders.Plugin("long_name", "plugins/Long.so");
    folders.Plugin("invert", "plugins/Blur.old/Blur.so");
    folders.Plugin("invert", "plugins/Blur.old/deeper.one/Deep.so");
    const std::string info = "APIMajorVersion = 1\r\nAPIMinorVersion = 0\r\nFull DLL pathname = ";
    const std::string fixed = "This catalog allows a FreeFrame plugin to operate inside an Qevra patch";
    const std::string lib = "ImageAndVideo.FreeFramePlugins";
    const std::map<std::string, ClassSeen> expected = {
        {"FreeFrame10Effect_MyEffect",
         {"Invert", "Inverts every byte", info + root + "/MyEffect.so\r\n", lib + ".Effects", root + "/MyEffect.so"}},
        {"FreeFrame10Effect_a.b", {"Invert 16", fixed, info + root + "/a.b.so\r\n", lib + ".Effects", root + "/a.b.so"}},
        {"FreeFrame10Source_Generator",
         {"Source", "Counts its frames", info + root + "/Generator.so\r\n", lib + ".Generator", root + "/Generator.so"}},
        {"FreeFrame10Source_Plain",
         {"Source in place", fixed, info + root + "/Plain.so\r\n", lib + ".Generator", root + "/Plain.so"}},
        {"FreeFrameGPUEffect_Turn",
         {"GL effect", "Turns and zooms",
          "APIMajorVersion = 1\r\nAPIMinorVersion = 500\r\nFull DLL pathname = " + root + "/Turn.so\r\n",
          lib + ".Effects.GPU", root + "/Turn.so"}},
        {"FreeFrameGPUSource_Glow",
         {"GL source", fixed, info + root + "/Glow.so\r\n", lib + ".Generator.GPU", root + "/Glow.so"}},
        // No info: an effect named after its file, without details.
        {"FreeFrame10Effect_Nameless", {"Nameless", fixed, "", lib + ".Effects", root + "/Nameless.so"}},
        {"FreeFrame10Effect_NullInfo", {"NullInfo", fixed, "", lib + ".Effects", root + "/NullInfo.so"}},
        // API 0.900: no extended info, the 16 characters of the name field.
        {"FreeFrame10Effect_Long",
         {"ABCDEFGHIJKLMNOP", fixed, "APIMajorVersion = 0\r\nAPIMinorVersion = 900\r\nFull DLL pathname = " + root +
                                         "/Long.so\r\n",
          lib + ".Effects", root + "/Long.so"}},
        // Sub-folders nest, "." made "_" in their library.
        {"FreeFrame10Effect_Blur",
         {"Invert", "Inverts every byte", info + root + "/Blur.old/Blur.so\r\n", lib + ".Blur_old.Effects",
          root + "/Blur.old/Blur.so"}},
        {"FreeFrame10Effect_Deep",
         {"Invert", "Inverts every byte", info + root + "/Blur.old/deeper.one/Deep.so\r\n",
          lib + ".Blur_old.deeper_one.Effects", root + "/Blur.old/deeper.one/Deep.so"}},
    };
    const std::map<std::string, ClassSeen> classes = ScannedFolder(root);
    for (const auto& [id, seen] : expected) {
        SCOPED_TRACE(id);
        ASSERT_EQ(classes.count(id), 1u);
        const ClassSeen& got = classes.at(id);
        EXPECT_EQ(got.name, seen.name);
        EXPECT_EQ(got.description, seen.description);
        EXPECT_EQ(got.details, seen.details);
        EXPECT_EQ(got.library, seen.library);
        EXPECT_EQ(got.plugin, seen.plugin);
    }
    EXPECT_EQ(classes.size(), expected.size());
    EXPECT_EQ(notes, std::vector<std::string>{});
}

TEST_F(PluginDiscovery, WhatIsNoPluginIsSkippedWithoutAWord)
{
    const std::string root = folders.Folder("plugins");
    folders.Plugin("no_entry", "plugins/NoEntry.so");
    folders.Plugin("odd_type", "plugins/Odd.so");
    std::ofstream(root + "/Text.so") << "not a library\n";
    folders.Folder("plugins/Folder.so");
    // Never opened: the scan would wait for a writer.
    ASSERT_EQ(::mkfifo((root + "/Fifo.so").c_str(), 0600), 0);
    folders.Plugin("invert", "plugins/Kept.so");
    folders.Plugin("invert", "plugins/NotALibraryName.dll");
    const std::map<std::string, ClassSeen> classes = ScannedFolder(root);
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes.begin()->first, "FreeFrame10Effect_Kept");
    EXPECT_EQ(notes, std::vector<std::string>{});
    // A folder that is missing, or a file, gives nothing.
    EXPECT_TRUE(ScannedFolder(folders.Root() + "/missing").empty());
    EXPECT_TRUE(ScannedFolder(root + "/Kept.so").empty());
}

// The scan's calls: the description, then what a host's Init asks next (the
// parameters and, for the CPU kinds, one instance of a small frame).
TEST_F(PluginDiscovery, EachPluginReceivesTheScansCallsOnly)
{
    folders.Plugin("invert", "plugins/invert.so");
    folders.Plugin("mixer", "plugins/mixer.so");
    folders.Plugin("gl_source", "plugins/gl_source.so");
    folders.Plugin("gl_effect", "plugins/gl_effect.so");
    folders.Plugin("long_name", "plugins/long_name.so");
    folders.Plugin("info_fails", "plugins/info_fails.so");
    folders.TakeCalls();
    EXPECT_EQ(ScannedFolder(folders.Root() + "/plugins").size(), 6u);
    const std::map<std::string, Calls> expected = {
        {"invert",
         {"invert 0", "invert 13", "invert 10 0", "invert 10 1", "invert 10 2", "invert 10 3", "invert 10 4",
          "invert 10 5", "invert 4", "invert 1", "invert 11 64 48 2 0", "invert 12", "invert 2"}},
        {"mixer",
         {"mixer 0", "mixer 13", "mixer 10 0", "mixer 10 1", "mixer 10 2", "mixer 10 3", "mixer 10 4", "mixer 10 5",
          "mixer 10 10", "mixer 10 11", "mixer 10 15", "mixer 4", "mixer 1", "mixer 11 64 48 2 0", "mixer 12",
          "mixer 2"}},
        // The OpenGL kinds are not instantiated.
        {"gl_source",
         {"gl_source 0", "gl_source 13", "gl_source 10 0", "gl_source 10 1", "gl_source 10 2", "gl_source 10 3",
          "gl_source 10 4", "gl_source 10 5", "gl_source 10 15", "gl_source 4", "gl_source 2"}},
        {"gl_effect",
         {"gl_effect 0", "gl_effect 13", "gl_effect 10 0", "gl_effect 10 1", "gl_effect 10 2", "gl_effect 10 3",
          "gl_effect 10 4", "gl_effect 10 5", "gl_effect 10 10", "gl_effect 10 11", "gl_effect 10 15", "gl_effect 4",
          "gl_effect 5 0", "gl_effect 15 0",
          "gl_effect 6 0", "gl_effect 5 1", "gl_effect 15 1", "gl_effect 6 1", "gl_effect 2"}},
        // API major version 0, and an info query that fails: no extended info.
        {"long_name",
         {"long_name 0", "long_name 10 0", "long_name 10 1", "long_name 10 2", "long_name 10 3", "long_name 10 4",
          "long_name 10 5", "long_name 4", "long_name 1", "long_name 11 64 48 2 0", "long_name 12", "long_name 2"}},
        {"info_fails",
         {"info_fails 0", "info_fails 10 0", "info_fails 10 1", "info_fails 10 2", "info_fails 10 3",
          "info_fails 10 4", "info_fails 10 5", "info_fails 4", "info_fails 1", "info_fails 11 64 48 2 0",
          "info_fails 12", "info_fails 2"}},
    };
    const Calls all = folders.TakeCalls();
    for (const auto& [plugin, calls] : expected) {
        Calls received;
        for (const std::string& call : all)
            if (call.rfind(plugin + " ", 0) == 0)
                received.push_back(call);
        EXPECT_EQ(received, calls) << plugin;
    }
}

// The class keeps the parameters the scan found, for its hosts.
TEST_F(PluginDiscovery, TheClassKeepsTheParametersOfTheScan)
{
    folders.Plugin("parameters", "plugins/parameters.so");
    folders.Plugin("bad_count", "plugins/bad_count.so");
    folders.Plugin("invert", "plugins/invert.so");
    const counted_ref<COlderCatalogImpl> catalog(new COlderCatalogImpl(nullptr, "FreeFrame", "", ""));
    ScanPluginFolder(*catalog.get(), folders.Root() + "/plugins", kPluginsLibrary, [](const std::string&) {},
                     InProcessPluginProber(&AnswerPluginProbe));
    const auto parameters = [&](const char* id) {
        const auto* blockClass = dynamic_cast<const CFreeFrameBlockClass*>(catalog->GetBlockClasses()->GetByID(id));
        return blockClass ? blockClass->GetParameters() : FreeFrameParameters{false, {}};
    };
    const FreeFrameParameters all = parameters("FreeFrame10Effect_parameters");
    EXPECT_TRUE(all.counted);
    ASSERT_EQ(all.list.size(), 11u);
    EXPECT_EQ(all.list[0], (FreeFrameParameter{"Speed", FF_TYPE_STANDARD, FloatBits(0.25f), ""}));
    EXPECT_EQ(all.list[1], (FreeFrameParameter{"Flag", FF_TYPE_BOOLEAN, FloatBits(0.5f), ""}));
    EXPECT_EQ(all.list[4].name, "Green level");
    EXPECT_EQ(all.list[9].type, 7u);
    EXPECT_EQ(all.list[10], (FreeFrameParameter{"Caption", FF_TYPE_TEXT, 0, "hello"}));
    EXPECT_FALSE(parameters("FreeFrame10Effect_bad_count").counted);
    EXPECT_EQ(parameters("FreeFrame10Effect_invert"), (FreeFrameParameters{true, {}}));
}

TEST_F(PluginDiscovery, AFolderIsScannedOnceForEachWayItIsWritten)
{
    const std::string root = folders.Folder("plugins");
    folders.Plugin("invert", "plugins/Invert.so");
    // The same folder in another letter case (a link on this file system).
    const std::string upper = folders.Root() + "/PLUGINS";
    fs::create_directory_symlink(root, upper);
    folders.TakeCalls();

    EXPECT_EQ(Scanned({root, root}).size(), 1u);
    EXPECT_EQ(InfoCalls("invert"), 1);
    EXPECT_EQ(notes, std::vector<std::string>{});

    // Twice: the second finds the id taken, keeps the first class and says so.
    const std::map<std::string, ClassSeen> classes = Scanned({root, upper});
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes.begin()->second.plugin, upper + "/Invert.so");  // "/PLUGINS" orders first
    EXPECT_EQ(InfoCalls("invert"), 2);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "The FreeFrame plugin \"" + root +
                            "/Invert.so\" is not made a block class: the class \"FreeFrame10Effect_Invert\" stands "
                            "for \"" +
                            upper + "/Invert.so\" already.\n");
}

TEST_F(PluginDiscovery, ALinkBackToAnAncestorIsEnteredOnce)
{
    const std::string root = folders.Folder("plugins");
    folders.Plugin("invert", "plugins/Top.so");
    folders.Plugin("invert16", "plugins/sub/Inner.so");
    fs::create_directory_symlink(root, root + "/sub/back");
    fs::create_directory_symlink(root + "/sub", root + "/sub/self");
    folders.TakeCalls();
    const std::map<std::string, ClassSeen> classes = ScannedFolder(root);
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes.at("FreeFrame10Effect_Inner").library, "ImageAndVideo.FreeFramePlugins.sub.Effects");
    EXPECT_EQ(InfoCalls("invert16"), 1);
    EXPECT_EQ(notes, std::vector<std::string>{});
}

}  // namespace
}  // namespace Qev::freeframe
