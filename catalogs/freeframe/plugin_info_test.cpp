// The information text of a plug-in over the test plug-ins: every line that
// its capabilities, counts, preference and API version give.
#include "catalogs/freeframe/plugin_info_window.h"

#include <string>

#include <gtest/gtest.h>

#include "catalogs/freeframe/testing/plugin_folders.h"

namespace Qev::freeframe {
namespace {

constexpr const char* kNoMinimum = "\r\nInformation on the minimum required number of input frames is not available";
constexpr const char* kNoMaximum = "\r\nInformation on the maximum allowed number of input frames is not available";

TEST(PluginInfoText, HasALineForEachThingThePluginTells)
{
    const struct {
        const char* plugin;
        std::string text;
    } cases[] = {
        // API 1.5 with every capability.
        {"gl_effect",
         "Plugin name: GL effect\r\nPlugin API version: 1.5\r\nPlugin supported input formats: RGB16 RGB24 RGB32 "
         "\r\nThe plugin supports processing in frame-copy mode\r\nThe plugin supports processing in openGL mode"
         "\r\nThe plugin supports the setTime function\r\nMinimum number of inputs the plugin requires: 1"
         "\r\nMaximum number of inputs the plugin can process : 1\r\nThe plugin is optimizied for in-place "
         "processing.\r\nPlugin version number: 2.25\r\nPlugin about : By the tests\r\nPlugin description : Turns "
         "and zooms"},
        // API 0.9: no version lines.
        {"long_name",
         "Plugin name: ABCDEFGHIJKLMNOP\r\nPlugin API version: 0.9\r\nPlugin supported input formats: RGB24 RGB32 "
         "\r\nMinimum number of inputs the plugin requires: 1\r\nMaximum number of inputs the plugin can process : "
         "1\r\nThe plugin is not optimizied for a specific kind of processing."},
        // No capability at all.
        {"no_caps",
         "Plugin name: No caps\r\nPlugin API version: 1\r\nPlugin supported input formats: \r\nMinimum number of "
         "inputs the plugin requires: 1\r\nMaximum number of inputs the plugin can process : 1\r\nThe plugin is not "
         "optimizied for a specific kind of processing.\r\nPlugin version number: 1\r\nPlugin about : \r\nPlugin "
         "description : "},
        // A maximum of FF_FAIL; both modes preferred.
        {"invert_both", std::string("Plugin name: Invert both\r\nPlugin API version: 1\r\nPlugin supported input "
                                    "formats: RGB24 RGB32 \r\nThe plugin supports processing in frame-copy mode"
                                    "\r\nMinimum number of inputs the plugin requires: 1") +
                            kNoMaximum +
                            "\r\nThe plugin is optimizied for both in-place and frame-copy processing.\r\nPlugin "
                            "version number: 1\r\nPlugin about : \r\nPlugin description : "},
        // A source asking for no input; frame copy preferred.
        {"source", std::string("Plugin name: Source\r\nPlugin API version: 1\r\nPlugin supported input formats: "
                               "RGB24 RGB32 \r\nThe plugin supports processing in frame-copy mode") +
                       kNoMinimum + kNoMaximum +
                       "\r\nThe plugin is optimizied for both in-place and frame-copy processing.\r\nPlugin version "
                       "number: 1\r\nPlugin about : \r\nPlugin description : Counts its frames"},
        {"mixer",
         "Plugin name: Mixer\r\nPlugin API version: 1\r\nPlugin supported input formats: RGB24 RGB32 \r\nThe plugin "
         "supports processing in frame-copy mode\r\nMinimum number of inputs the plugin requires: 2\r\nMaximum "
         "number of inputs the plugin can process : 2\r\nThe plugin is optimizied for frame-copy processing."
         "\r\nPlugin version number: 1\r\nPlugin about : \r\nPlugin description : "},
    };
    testing::PluginFolders folders;
    for (const auto& c : cases) {
        CFreeFramePlugin plugin(folders.Plugin(c.plugin, std::string(c.plugin) + ".so"));
        ASSERT_TRUE(plugin.Load()) << c.plugin;
        EXPECT_EQ(PluginInfoText(plugin), c.text) << c.plugin;
    }
    CFreeFramePlugin invert(folders.Plugin("invert", "invert.so"));
    ASSERT_TRUE(invert.Load());
    EXPECT_EQ(PluginInfoTitle(invert), "About the Invert free frame plugin");
}

}  // namespace
}  // namespace Qev::freeframe
