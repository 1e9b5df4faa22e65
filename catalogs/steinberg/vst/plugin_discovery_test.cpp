// The VST plug-in places and the scan of their folder trees, over folders
// the test makes with copies of its two libraries and files that are no
// plug-ins, and a settings store of its own ($XDG_CONFIG_DIRS).
#include "catalogs/steinberg/vst/plugin_discovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/files/scoped_env.h"
#include "common/files/test_folder.h"

namespace vst_plugin_discovery_test {

namespace fs = std::filesystem;
using namespace Qev::steinberg;
using tqc::testing::ScopedEnv;
using tqc::testing::TestFolder;

// The scan with the probe run in the test's process.
std::vector<VstPluginEntry> Find(const std::vector<std::string>& places)
{
    return FindVstPlugins(places, Qev::InProcessPluginProber(&AnswerVstProbe));
}

class VstDiscovery : public ::testing::Test {
protected:
    VstDiscovery() { fs::create_directories(root / "config/Tenquil"); }

    // A copy of a test library (or of its first `keep` bytes) below the root.
    std::string Library(const std::string& library, const std::string& relative, std::size_t keep = 0) const
    {
        const fs::path to = fs::path(root.Path()) / relative;
        fs::create_directories(to.parent_path());
        std::string bytes = tqc::testing::ReadAll(library);
        if (keep)
            bytes.resize(keep);
        std::ofstream(to, std::ios::binary) << bytes;
        return to.string();
    }
    // The settings store with the values given (one left out is missing).
    void WriteSettings(const std::optional<std::string>& vst, const std::optional<std::string>& qevra) const
    {
        std::ofstream store(root / "config/Tenquil/settings.xml");
        store << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<Tenquil_Settings>\n"
              << "<Key Name=\"SOFTWARE\">\n";
        if (vst)
            store << "<Key Name=\"VST\"><Value Name=\"VSTPluginsPath\" Type=\"String\">" << *vst << "</Value></Key>\n";
        if (qevra)
            store << "<Key Name=\"Sorvel Labs\"><Key Name=\"Qevra\"><Key Name=\"VSTPlugins\">"
                  << "<Value Name=\"\" Type=\"String\">" << *qevra << "</Value></Key></Key></Key>\n";
        store << "</Key>\n</Tenquil_Settings>\n";
    }

    TestFolder root;
    ScopedEnv configEnv{"XDG_CONFIG_DIRS", (root / "config").c_str()};
};

TEST_F(VstDiscovery, PlacesComeFromTheSettingsVstPathAndBesideTheModule)
{
    const struct {
        const char* what;
        std::optional<std::string> vst, qevra;
        const char* vstPath;
        std::string module;
        std::vector<std::string> expected;
    } cases[] = {
        {"nothing", std::nullopt, std::nullopt, nullptr, "", {}},
        {"empty values", "", "", nullptr, "", {}},
        {"all three", "/a", "/b", nullptr, "/m", {"/a", "/b", "/m/VSTPlugins"}},
        {"VST_PATH without the first value", std::nullopt, "/b", "/x:/y", "", {"/x", "/b"}},
        {"VST_PATH for an empty value", "", std::nullopt, "/x", "", {"/x"}},
        {"the value before VST_PATH", "/a", std::nullopt, "/x:/y", "", {"/a"}},
        {"one folder named twice", "/a", "/a", nullptr, "", {"/a", "/a"}},
    };
    for (const auto& c : cases) {
        WriteSettings(c.vst, c.qevra);
        const ScopedEnv vstPath("VST_PATH", c.vstPath);
        EXPECT_EQ(GetVstPluginPlaces(c.module), c.expected) << c.what;
    }
}

TEST_F(VstDiscovery, ListsThePluginsOfATreeFilesFirst)
{
    const std::string reverb = Library(QEV_VST_TEST_MAIN_PLUGIN, "plugins/Reverb.so");
    Library(QEV_VST_TEST_OTHER_PLUGIN, "plugins/Tool.so");
    Library(QEV_VST_TEST_MAIN_PLUGIN, "plugins/Broken.so", 300);
    root.Write("plugins/Notes.so", "not a library\n");
    root.Write("plugins/Reverb.txt", "a note beside it\n");
    const std::string echo = Library(QEV_VST_TEST_MAIN_PLUGIN, "plugins/My.Plugins/Echo.Pro.so");
    const std::string delay = Library(QEV_VST_TEST_MAIN_PLUGIN, "plugins/My.Plugins/Deeper/Delay.so");
    const std::string folder = root / "plugins";

    const std::vector<VstPluginEntry> once{{"Reverb", "Audio.VSTPlugins", reverb},
                                           {"Echo.Pro", "Audio.VSTPlugins.My_Plugins", echo},
                                           {"Delay", "Audio.VSTPlugins.My_Plugins.Deeper", delay}};
    EXPECT_EQ(Find({folder}), once);

    // One folder reached twice lists each of its plug-ins twice.
    std::vector<VstPluginEntry> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(Find({folder, folder}), twice);

    // A missing folder, or none, searches nothing.
    EXPECT_TRUE(Find({root / "missing"}).empty());
    EXPECT_TRUE(Find({}).empty());
}

TEST_F(VstDiscovery, ALinkBackToAnAncestorIsNotEnteredAgain)
{
    const std::string reverb = Library(QEV_VST_TEST_MAIN_PLUGIN, "plugins/Reverb.so");
    fs::create_directory_symlink(root / "plugins", root / "plugins/Loop");
    EXPECT_EQ(Find({root / "plugins"}), (std::vector<VstPluginEntry>{{"Reverb", "Audio.VSTPlugins", reverb}}));
}

}  // namespace vst_plugin_discovery_test
