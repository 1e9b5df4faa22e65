#pragma once
// Reading the panel's XML files (project file, runtime settings file).
//
// Only a regular file (or a link to one) is read: a folder, a pipe or a device
// under the file's name reads as no document. The text is taken as JUCE takes
// text files (UTF-8, UTF-16 with its byte-order mark, else Windows-1252). A
// document whose elements nest deeper than kMaxXmlDepth is refused as a whole
// (the toolkit's parser descends one call per level, and a crafted file would
// otherwise end the program; the panel's own files nest a few levels), and so
// is one with a document type (none of the panel's writers write one, and the
// parser would read its entities as markup) or with a processing instruction
// inside an element (the parser loops for ever on one that text follows).
#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace Qev::mobile {

inline constexpr int kMaxXmlDepth = 256;

// A regular file, or a link to one (not a folder, pipe or device).
bool isRegularFile(const juce::File& file);

// The document's root element; nullptr when the file is missing, not a regular
// file, not XML or nested too deeply.
std::unique_ptr<juce::XmlElement> readXmlFile(const juce::File& file);

// The deepest element nesting of an XML text, or -1 when the text holds what
// the panel's files cannot: a document type, a processing instruction inside
// an element, '<' inside a tag or an attribute value, or an unterminated tag,
// quote, comment, processing instruction or CDATA section.
// Stops counting past `limit`.
int xmlNestingDepth(const juce::String& text, int limit = kMaxXmlDepth);

// The first child element named exactly `name`, or nullptr. The panel's files
// name their elements case-sensitively; the toolkit's own search ignores case.
const juce::XmlElement* findChild(const juce::XmlElement& element, juce::StringRef name);

// Appends `text` to the element's content; an empty text adds nothing (a file
// cannot tell it from no text).
void appendText(juce::XmlElement& element, const juce::String& text);

// The child elements of `element` in document order, text nodes left out.
std::vector<const juce::XmlElement*> childElements(const juce::XmlElement& element);

// The first child element (not a text node), or nullptr.
const juce::XmlElement* firstChildElement(const juce::XmlElement& element);

}  // namespace Qev::mobile
