#include "hosts/mobile/core/items/item_link.h"

#include "hosts/mobile/core/project/refusal_note.h"
#include "hosts/mobile/core/project/value_text.h"
#include "hosts/mobile/core/project/xml_files.h"

namespace Qev::mobile {

namespace {

constexpr const char* kBindingPrefix = "QevItemBind";

}  // namespace

bool readLabelAndId(const juce::XmlElement& element, const juce::String& name, juce::String& label, juce::String& id)
{
    const auto* child = findChild(element, name);
    if (child == nullptr)
        return false;
    label = child->getStringAttribute("label");
    id = child->getStringAttribute("id");
    return true;
}

bool readItemBinding(const juce::XmlElement& element, juce::StringRef property, ItemBinding& binding)
{
    return readLabelAndId(element, kBindingPrefix + juce::String(property), binding.label, binding.id);
}

void writeItemBinding(juce::XmlElement& element, juce::StringRef property, const ItemBinding& binding)
{
    auto* child = element.createNewChildElement(kBindingPrefix + juce::String(property));
    writeAttribute(*child, "label", binding.label);
    writeAttribute(*child, "id", binding.id);
}

bool ItemLink::read(const juce::XmlElement& element)
{
    const auto* child = findChild(element, kElementName);
    if (child == nullptr) {
        noteRefusal(juce::String(kElementName) + " is missing (the item needs its link)");
        return false;
    }
    int linkType = -1;
    readAttribute(*child, "type", linkType);
    if (linkType < static_cast<int>(LinkType::NotLinked) || linkType > static_cast<int>(LinkType::SubpatchInput)) {
        noteRefusal(juce::String(kElementName) + " type " + juce::String(linkType) + " is not within "
                    + juce::String(static_cast<int>(LinkType::NotLinked)) + " and "
                    + juce::String(static_cast<int>(LinkType::SubpatchInput)) + " (the kinds of link)");
        return false;
    }
    type = static_cast<LinkType>(linkType);
    label = child->getStringAttribute("label");
    id = child->getStringAttribute("id");
    return true;
}

void ItemLink::write(juce::XmlElement& element) const
{
    auto* child = element.createNewChildElement(kElementName);
    writeAttribute(*child, "type", static_cast<int>(type));
    if (isBlockLink())
        writeAttribute(*child, "label", label);
    writeAttribute(*child, "id", id);
}

bool ItemLink::isBlockLink() const
{
    return type == LinkType::BlockParameter || type == LinkType::BlockOutput || type == LinkType::BlockInput;
}

bool ItemLink::isValidIn(const ImportedPatchOutline& outline) const
{
    const auto* block = isBlockLink() ? outline.findBlock(label) : nullptr;
    switch (type) {
    case LinkType::BlockParameter:
        return block != nullptr && block->findParameter(id) != nullptr;
    case LinkType::SubpatchParameter:
        return outline.findSubpatchParameterPin(id) != nullptr;
    case LinkType::BlockOutput:
        return block != nullptr && block->findOutput(id) != nullptr;
    case LinkType::SubpatchOutput:
        return outline.findSubpatchOutputPin(id) != nullptr;
    case LinkType::BlockInput:
        return block != nullptr && block->findInput(id) != nullptr;
    case LinkType::SubpatchInput:
        return outline.findSubpatchInputPin(id) != nullptr;
    case LinkType::NotLinked:
        break;
    }
    return false;
}

juce::String ItemLink::getDescription() const
{
    switch (type) {
    case LinkType::NotLinked:
        return "Not Linked";
    case LinkType::SubpatchParameter:
    case LinkType::SubpatchOutput:
    case LinkType::SubpatchInput:
        return id.replaceCharacter(' ', '_');
    case LinkType::BlockParameter:
    case LinkType::BlockOutput:
    case LinkType::BlockInput:
        return (label + "_" + id).replaceCharacter(' ', '_');
    }
    return {};
}

}  // namespace Qev::mobile
