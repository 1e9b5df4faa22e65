#pragma once
// What a FreeFrame host shows of its plug-in: name, API version, the frame
// formats and modes it supports, its input counts, its processing preference
// and, from API 1.0 on, its version, about text and description, one line
// each ("\r\n" between them).
#include <string>

#include "catalogs/freeframe/freeframe_plugin.h"

namespace Qev::freeframe {

// The OpenGL hosts' warning, as they post it and add it to the effect's text,
// and the source's variant of it.
inline constexpr const char* kUnsupportedOpenGLWarning = "WARNING: The Freeframe 2.0 API is unsupported.";
inline constexpr const char* kUnsupportedOpenGLSourceWarning = "WARNING: The Freeframe API 2.0 is unsupported.";

std::string PluginInfoText(const CFreeFramePlugin& plugin);

// "About the <name> free frame plugin".
std::string PluginInfoTitle(const CFreeFramePlugin& plugin);

}  // namespace Qev::freeframe
