#pragma once
// The names the CUDA datatypes read and write: the TrueType file of a font
// face, the pixel and colour models of their init infos' text forms, and a
// four-channel colour model without its alpha.
#include <cstdint>
#include <string>

#include "common/text/text_conversions.h"
#include "sdk/color_models.h"

namespace Qev {

// The fonts folder (QEV_FONTS_FOLDER when set, else the font
// configuration's), a separator unless the folder ends with one, the face
// name as it is, then ".ttf". Whether the file exists is the caller's to find
// out when it opens it.
std::string FontFilePath(const std::string& faceName);

// PixelModelFromName (sdk/color_models.h) reads "8_unsigned", "16_unsigned",
// "16_signed" and "32_Float" in any letter case as 0 to 3, and any other text
// (the base image's "Float" among them) as 4; ColorModelFromName reads the
// colour model names in any letter case, and any other text as 17.

// The text form of the CUDA datatypes' init infos: "key=value" pairs
// separated by ";", with backslash escapes, keys in map order. The formatted
// text is on the C heap (FreeSerializeText); a key's value is null when the
// key is missing.
tqc::KeyValueMap ParseInitInfoText(const char* text);
char* FormatInitInfoText(const tqc::KeyValueMap& pairs);
const char* InitInfoTextValue(const tqc::KeyValueMap& pairs, const char* key);

// BGRA, RGBA, YUVA and HSVA without their alpha (BGR, RGB, YUV, HSV); every
// other code, the models whose alpha comes first among them, as it came.
std::uint32_t GetColorModelWithoutAlpha(std::uint32_t colorModel);

}  // namespace Qev
