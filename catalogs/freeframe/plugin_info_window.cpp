#include "catalogs/freeframe/plugin_info_window.h"

#include <cstdio>

namespace Qev::freeframe {

namespace {

// major + minor / 1000 as "%g" (1 and 500 give "1.5").
double VersionNumber(std::uint32_t major, std::uint32_t minor) { return major + minor / 1000.0; }

std::string Formatted(double number)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", number);
    return text;
}

const char* PreferenceLine(std::int32_t preference)
{
    switch (preference) {
    case FF_CAP_PREFER_INPLACE: return "\r\nThe plugin is optimizied for in-place processing.";
    case FF_CAP_PREFER_COPY: return "\r\nThe plugin is optimizied for frame-copy processing.";
    case FF_CAP_PREFER_BOTH: return "\r\nThe plugin is optimizied for both in-place and frame-copy processing.";
    default: return "\r\nThe plugin is not optimizied for a specific kind of processing.";
    }
}

}  // namespace

std::string PluginInfoText(const CFreeFramePlugin& plugin)
{
    const double api = VersionNumber(plugin.GetAPIMajorVersion(), plugin.GetAPIMinorVersion());
    std::string text = "Plugin name: " + plugin.GetName();
    text += "\r\nPlugin API version: " + Formatted(api);
    text += "\r\nPlugin supported input formats: ";
    if (plugin.Supports16BitVideo())
        text += "RGB16 ";
    if (plugin.Supports24BitVideo())
        text += "RGB24 ";
    if (plugin.Supports32BitVideo())
        text += "RGB32 ";
    if (plugin.SupportsFrameCopy())
        text += "\r\nThe plugin supports processing in frame-copy mode";
    if (plugin.SupportsOpenGL())
        text += "\r\nThe plugin supports processing in openGL mode";
    if (plugin.SupportsSetTime())
        text += "\r\nThe plugin supports the setTime function";
    if (plugin.GetMinInputFrames() < 1)
        text += "\r\nInformation on the minimum required number of input frames is not available";
    else
        text += "\r\nMinimum number of inputs the plugin requires: " + std::to_string(plugin.GetMinInputFrames());
    if (plugin.GetMaxInputFrames() < 1)
        text += "\r\nInformation on the maximum allowed number of input frames is not available";
    else
        text += "\r\nMaximum number of inputs the plugin can process : " + std::to_string(plugin.GetMaxInputFrames());
    text += PreferenceLine(plugin.GetProcessingPreference());
    if (api >= 1.0) {
        text += "\r\nPlugin version number: " +
                Formatted(VersionNumber(plugin.GetPluginMajorVersion(), plugin.GetPluginMinorVersion()));
        text += "\r\nPlugin about : " + plugin.GetAboutText();
        text += "\r\nPlugin description : " + plugin.GetDescription();
    }
    return text;
}

std::string PluginInfoTitle(const CFreeFramePlugin& plugin)
{
    return "About the " + plugin.GetName() + " free frame plugin";
}

}  // namespace Qev::freeframe
