#pragma once
// Reading a settings file (xml_settings.h) as plain data, without the XML
// part: the element tree of the file (xml_tree.h), with the key and value
// lookups the store itself makes. A reader that only looks values up pays
// for the XML library only when the file is one the plain reader declines.
#include <string>
#include <string_view>
#include <vector>

#include "common/files/xml_tree.h"

namespace tqc {

// The element of the key path below `root`, found as the settings store finds
// it: names between '\\' or '/', the first child key of each name (names
// compared byte for byte), an empty name ending the walk where it stands.
// Null when a key is missing or there is no root.
const XmlElement* FindSettingsKey(const XmlElement* root, std::string_view path);

// The text of the key's string value of that name ("" names the key's default
// value); empty when the key has no such value or one of another type (what
// the store's read gives with an empty default).
std::string SettingsStringValue(const XmlElement* key, std::string_view name);

// The names of the key's child keys, in document order.
std::vector<std::string> SettingsSubKeyNames(const XmlElement* key);

}  // namespace tqc
