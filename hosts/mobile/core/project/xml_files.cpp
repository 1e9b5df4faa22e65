#include "hosts/mobile/core/project/xml_files.h"

#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

#include "common/files/xml_start_tag.h"

namespace Qev::mobile {

bool isRegularFile(const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file(file.getFullPathName().toStdString(), error);
}

int xmlNestingDepth(const juce::String& text, int limit)
{
    const std::string_view xml(text.toRawUTF8(), text.getNumBytesAsUTF8());
    std::size_t at = 0;
    // Moves past `end` from `at`; false when the text holds no `end`.
    const auto skipPast = [&](std::string_view end) {
        const auto found = xml.find(end, at);
        if (found == std::string_view::npos)
            return false;
        at = found + end.size();
        return true;
    };
    const auto startsHere = [&](std::string_view what) { return xml.compare(at, what.size(), what) == 0; };

    int depth = 0;
    int deepest = 0;
    while ((at = xml.find('<', at)) != std::string_view::npos) {
        if (startsHere("<!--")) {
            at += 4;
            if (!skipPast("-->"))
                return -1;
        } else if (startsHere("<?")) {
            // Inside an element the toolkit's parser never ends on one that
            // text follows; the panel's writers put none there.
            if (depth > 0 || !skipPast("?>"))
                return -1;
        } else if (startsHere("<![CDATA[")) {
            if (!skipPast("]]>"))
                return -1;
        } else if (startsHere("<!")) {
            // A document type: none of the panel's writers write one, and its
            // entities would be parsed as markup of their own.
            return -1;
        } else if (startsHere("</")) {
            // A document never closes more elements than it opened; counted on,
            // the later marks would be judged at the wrong depth.
            if (--depth < 0 || !skipPast(">"))
                return -1;
        } else {
            // A start tag, up to its '>' outside quotes.
            at = tqc::XmlStartTagEnd(xml, at);
            if (at == std::string_view::npos)
                return -1;
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit)
                    return deepest;
            }
            if (xml[at - 1] == '/')
                --depth;  // an empty element
            ++at;
        }
    }
    return deepest;
}

std::unique_ptr<juce::XmlElement> readXmlFile(const juce::File& file)
{
    if (!isRegularFile(file))
        return nullptr;
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes) || bytes.getSize() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    const auto text = juce::String::createStringFromData(bytes.getData(), static_cast<int>(bytes.getSize()));
    const int depth = xmlNestingDepth(text);
    if (depth < 0 || depth > kMaxXmlDepth)
        return nullptr;
    // Parsed from the text, not the file: the parser then opens no other file.
    return juce::XmlDocument::parse(text);
}

const juce::XmlElement* findChild(const juce::XmlElement& element, juce::StringRef name)
{
    for (const auto* child : element.getChildIterator())
        if (child->getTagName() == name)
            return child;
    return nullptr;
}

void appendText(juce::XmlElement& element, const juce::String& text)
{
    if (text.isNotEmpty())
        element.addTextElement(text);
}

std::vector<const juce::XmlElement*> childElements(const juce::XmlElement& element)
{
    std::vector<const juce::XmlElement*> children;
    for (const auto* child : element.getChildIterator())
        if (!child->isTextElement())
            children.push_back(child);
    return children;
}

const juce::XmlElement* firstChildElement(const juce::XmlElement& element)
{
    for (const auto* child : element.getChildIterator())
        if (!child->isTextElement())
            return child;
    return nullptr;
}

}  // namespace Qev::mobile
