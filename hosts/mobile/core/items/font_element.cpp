#include "hosts/mobile/core/items/font_element.h"

#include "hosts/mobile/core/project/project_bounds.h"

#include "hosts/mobile/core/project/value_text.h"
#include "hosts/mobile/core/project/refusal_note.h"
#include "hosts/mobile/core/project/xml_files.h"

namespace Qev::mobile {

bool readFontElement(const juce::XmlElement& element, juce::StringRef tag, juce::Font& font)
{
    const auto* child = findChild(element, tag);
    if (child == nullptr) {
        noteRefusal(juce::String(tag) + " is missing (the item needs its font)");
        return false;
    }
    font = juce::Font();
    if (const auto name = child->getStringAttribute("name"); name.isNotEmpty())
        font.setTypefaceName(name);
    double size = 0.0;
    readAttribute(*child, "size", size);
    if (size > kLargestFontHeight) {
        // The toolkit would hold it at its own largest height: the file's
        // value is refused as it stands.
        noteRefusal(juce::String(tag) + " size " + numberText(size) + " is not within 0 and "
                    + numberText(kLargestFontHeight) + " (the largest font)");
        return false;
    }
    if (size > 0.0)
        font.setHeight(static_cast<float>(size));
    int style = -1;
    readAttribute(*child, "style", style);
    if (style >= 0)
        font.setStyleFlags(style);
    return true;
}

void checkFontSize(SizeCheck& check, juce::StringRef tag, const juce::Font& font)
{
    check.size(juce::String(tag) + " size", font.getHeight(), SizeCheck::Extent::Height, "a font's height");
}

void writeFontElement(juce::XmlElement& element, juce::StringRef tag, const juce::Font& font)
{
    auto* child = element.createNewChildElement(tag);
    writeAttribute(*child, "name", font.getTypefaceName());
    writeAttribute(*child, "size", static_cast<double>(font.getHeight()));
    writeAttribute(*child, "style", font.getStyleFlags());
}

}  // namespace Qev::mobile
