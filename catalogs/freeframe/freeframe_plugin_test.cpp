// The plug-in loader over the test plug-ins: what it reads of a library, the
// capability rules, and the calls it makes (or leaves out), read from the log
// the plug-ins write.
#include "catalogs/freeframe/freeframe_plugin.h"

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/freeframe/testing/plugin_folders.h"

namespace Qev::freeframe {
namespace {

using testing::PluginFolders;
using Calls = std::vector<std::string>;

class PluginLoader : public ::testing::Test {
protected:
    // A loaded copy of the test plug-in.
    std::unique_ptr<CFreeFramePlugin> Loaded(const std::string& plugin)
    {
        auto loaded = std::make_unique<CFreeFramePlugin>(folders.Plugin(plugin, plugin + ".so"));
        EXPECT_TRUE(loaded->Load()) << plugin;
        return loaded;
    }

    PluginFolders folders;
};

TEST_F(PluginLoader, FilesThatAreNoPluginDoNotLoad)
{
    const std::string fifo = folders.Root() + "/fifo.so";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"empty path", ""},
        {"missing file", folders.Root() + "/missing.so"},
        {"folder", folders.Folder("folder.so")},
        // Never opened: the loader would wait for a writer.
        {"FIFO", fifo},
        {"text file", tqc::testing::TestFolder().Write("text.so", "not a library\n")},
        {"library without plugMain", folders.Plugin("no_entry", "no_entry.so")},
    };
    for (const auto& c : cases) {
        CFreeFramePlugin plugin(c.path);
        EXPECT_FALSE(plugin.Load()) << c.what;
        EXPECT_FALSE(plugin.IsLoaded()) << c.what;
        // Nothing is called on a library that did not load.
        EXPECT_FALSE(plugin.Initialise()) << c.what;
        EXPECT_EQ(plugin.GetNumParameters(), FF_FAIL) << c.what;
    }
}

TEST_F(PluginLoader, ReadsTheInfoAndTheExtendedInfo)
{
    const auto invert = Loaded("invert");
    EXPECT_EQ(invert->GetAPIMajorVersion(), 1u);
    EXPECT_EQ(invert->GetAPIMinorVersion(), 0u);
    EXPECT_EQ(invert->GetName(), "Invert");
    EXPECT_EQ(invert->GetPluginType(), FF_EFFECT);
    EXPECT_EQ(invert->GetDescription(), "Inverts every byte");
    EXPECT_EQ(invert->GetAboutText(), "A test plugin");
    const std::string info =
        "APIMajorVersion = 1\r\nAPIMinorVersion = 0\r\nFull DLL pathname = " + invert->GetPath() + "\r\n";
    EXPECT_EQ(invert->GetInfoText(), info);
    // Loaded again: the same library, the texts appended again.
    EXPECT_TRUE(invert->Load());
    EXPECT_EQ(invert->GetDescription(), "Inverts every byteInverts every byte");
    EXPECT_EQ(invert->GetInfoText(), info + info);

    // A 16-character name without its end, and no extended info for API 0.
    const auto longName = Loaded("long_name");
    EXPECT_EQ(longName->GetName(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(longName->GetAPIMinorVersion(), 900u);
    EXPECT_TRUE(longName->GetDescription().empty());

    // An info query that fails, or answers a null address: type 0, no name, no text.
    for (const char* plugin : {"info_fails", "null_info"}) {
        const auto failing = Loaded(plugin);
        EXPECT_EQ(failing->GetPluginType(), FF_EFFECT) << plugin;
        EXPECT_EQ(failing->GetName(), "") << plugin;
        EXPECT_EQ(failing->GetInfoText(), "") << plugin;
        EXPECT_EQ(failing->GetAPIMajorVersion(), 0u) << plugin;
    }
}

TEST_F(PluginLoader, CapabilityRules)
{
    struct Case {
        const char* plugin;
        bool bits16, bits24, bits32, frameCopy, openGL, setTime;
        int minInputs, maxInputs, preference;
    };
    const Case cases[] = {
        // No frame copy: one input for an effect, none for a source; the
        // preference is not asked.
        {"invert", false, true, true, false, false, false, 1, 1, 0},
        {"invert16", true, false, false, false, false, false, 1, 1, 0},
        {"source_in_place", false, true, true, false, false, false, 0, 0, 0},
        // Frame copy with a minimum of 0: 1 for an effect, 0 for a source; a
        // maximum of FF_FAIL is -1; a set-time answer of FF_FAIL leaves false.
        {"invert_both", false, true, true, true, false, false, 1, -1, 3},
        {"source", false, true, true, true, false, false, 0, 0, 3},
        {"mixer", false, true, true, true, false, false, 2, 2, 2},
        // OpenGL: the preference is asked.
        {"gl_source", false, true, true, false, true, false, 0, 0, 2},
        {"gl_effect", true, true, true, true, true, true, 1, 1, 1},
    };
    for (const Case& c : cases) {
        const auto plugin = Loaded(c.plugin);
        SCOPED_TRACE(c.plugin);
        EXPECT_EQ(plugin->Supports16BitVideo(), c.bits16);
        EXPECT_EQ(plugin->Supports24BitVideo(), c.bits24);
        EXPECT_EQ(plugin->Supports32BitVideo(), c.bits32);
        EXPECT_EQ(plugin->SupportsFrameCopy(), c.frameCopy);
        EXPECT_EQ(plugin->SupportsOpenGL(), c.openGL);
        EXPECT_EQ(plugin->SupportsSetTime(), c.setTime);
        EXPECT_EQ(plugin->GetMinInputFrames(), c.minInputs);
        EXPECT_EQ(plugin->GetMaxInputFrames(), c.maxInputs);
        EXPECT_EQ(plugin->GetProcessingPreference(), c.preference);
    }
}

TEST_F(PluginLoader, InstanceRules)
{
    const auto invert = Loaded("invert");
    folders.TakeCalls();
    // Without an instance nothing reaches the plug-in.
    unsigned char frame[3 * 4] = {};
    EXPECT_FALSE(invert->Deinstantiate());
    EXPECT_FALSE(invert->ProcessFrame(frame));
    EXPECT_FALSE(invert->ProcessFrameCopy(1, nullptr, frame));
    EXPECT_FALSE(invert->SetParameter(0, 0.5f));
    EXPECT_FALSE(invert->SetTextParameter(0, "x"));
    EXPECT_FALSE(invert->HasLiveInstance());
    EXPECT_EQ(folders.TakeCalls(), Calls{});

    // A refused instance is stored as FF_FAIL, which is no instance: a later
    // call is allowed.
    EXPECT_FALSE(invert->Instantiate(0, 2, FF_DEPTH_24, FF_ORIENTATION_TL));
    EXPECT_EQ(LowWord(invert->GetInstance()), FF_FAIL);
    EXPECT_FALSE(invert->HasLiveInstance());
    EXPECT_TRUE(invert->Instantiate(2, 2, FF_DEPTH_24, FF_ORIENTATION_BL));
    EXPECT_TRUE(invert->HasLiveInstance());
    // One instance at a time.
    EXPECT_FALSE(invert->Instantiate(2, 2, FF_DEPTH_24, FF_ORIENTATION_TL));
    EXPECT_TRUE(invert->ProcessFrame(frame));
    EXPECT_EQ(frame[0], 255);
    EXPECT_TRUE(invert->Deinstantiate());
    EXPECT_FALSE(invert->HasLiveInstance());
    EXPECT_FALSE(invert->Deinstantiate());
    EXPECT_EQ(folders.TakeCalls(), (Calls{"invert 11 fail", "invert 11 2 2 1 1", "invert 3", "invert 12"}));
}

}  // namespace
}  // namespace Qev::freeframe
