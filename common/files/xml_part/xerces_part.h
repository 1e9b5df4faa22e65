#pragma once
// What the XML part's sources give its entry point (xml_part_entry.cpp): the
// settings store, the DOM of data documents and the reading of a document
// into an element tree, each on the XML library.
#include <cstddef>
#include <memory>
#include <string>

#include "common/files/xml_part.h"

namespace tqc::xml_part {

std::unique_ptr<XmlSettingsStore> MakeXercesSettingsStore(const char* storeName);

const XmlDom& XercesDom();

// A document that is not well formed, or that cannot be read, throws XmlSyntaxError.
void ParseTextEvents(const char* text, std::size_t length, const std::string& what, XmlParseEvents& events);
void ParseFileEvents(const std::string& path, XmlParseEvents& events);

}  // namespace tqc::xml_part
