#include "hosts/mobile/core/items/menu_items.h"

#include "hosts/mobile/core/project/value_text.h"
#include "hosts/mobile/core/project/xml_files.h"

namespace Qev::mobile {

namespace {

constexpr const char* kTypeAttribute = "type";
constexpr const char* kLabelAttribute = "label";
constexpr const char* kValueAttribute = "value";
constexpr const char* kItemsElement = "MenuItems";
constexpr const char* kChoicesElement = "Choices";
constexpr const char* kChoiceElement = "Choice";

}  // namespace

std::unique_ptr<MenuItem> createMenuItem(int type, SubMenuItem* parent)
{
    switch (type) {
    case MenuItemType::kSubMenu:
        return std::make_unique<SubMenuItem>(parent);
    case MenuItemType::kSeparator:
        return std::make_unique<SeparatorMenuItem>(parent);
    case MenuItemType::kConstant:
        return std::make_unique<ConstantMenuItem>(parent);
    case MenuItemType::kChecked:
        return std::make_unique<CheckedMenuItem>(parent);
    case MenuItemType::kRadioGroup:
        return std::make_unique<RadioGroupMenuItem>(parent);
    default:
        return nullptr;
    }
}

void MenuItem::copyFrom(const MenuItem& other)
{
    label = other.label;
    sendChangeMessage();
}

void MenuItem::validateLinks(const ImportedPatchOutline&) {}

bool MenuItem::readFromElement(const juce::XmlElement& element, int)
{
    label = element.getStringAttribute(kLabelAttribute);
    return true;
}

std::unique_ptr<juce::XmlElement> MenuItem::createElement() const
{
    auto element = std::make_unique<juce::XmlElement>(kElementName);
    writeAttribute(*element, kTypeAttribute, getType());
    writeAttribute(*element, kLabelAttribute, label);
    return element;
}

std::unique_ptr<MenuItem> MenuItem::createFromXml(const juce::XmlElement& element, int version, SubMenuItem* parent)
{
    if (element.getTagName() != kElementName)
        return nullptr;
    int type = -1;
    readAttribute(element, kTypeAttribute, type);
    auto item = createMenuItem(type, parent);
    if (item == nullptr || !item->readFromElement(element, version))
        return nullptr;
    return item;
}

void MenuItem::changeListenerCallback(juce::ChangeBroadcaster*)
{
    sendChangeMessage();
}

void SubMenuItem::append(std::unique_ptr<MenuItem> item)
{
    item->addChangeListener(this);
    items.push_back(std::move(item));
}

void SubMenuItem::copyFrom(const MenuItem& other)
{
    MenuItem::copyFrom(other);
    items.clear();
    if (const auto* menu = dynamic_cast<const SubMenuItem*>(&other)) {
        for (const auto& otherItem : menu->items) {
            auto item = createMenuItem(otherItem->getType(), this);
            if (item == nullptr)
                continue;
            auto& copy = *item;
            append(std::move(item));
            sendChangeMessage();
            copy.copyFrom(*otherItem);
        }
    }
    sendChangeMessage();
}

void SubMenuItem::validateLinks(const ImportedPatchOutline& outline)
{
    for (const auto& item : items)
        item->validateLinks(outline);
}

bool SubMenuItem::readFromElement(const juce::XmlElement& element, int version)
{
    MenuItem::readFromElement(element, version);
    const auto* list = findChild(element, kItemsElement);
    if (list == nullptr)
        return false;
    items.clear();
    for (const auto* child : childElements(*list)) {
        auto item = createFromXml(*child, version, this);
        if (item == nullptr)
            return false;
        append(std::move(item));
    }
    return true;
}

std::unique_ptr<juce::XmlElement> SubMenuItem::createElement() const
{
    auto element = MenuItem::createElement();
    auto* list = element->createNewChildElement(kItemsElement);
    for (const auto& item : items)
        list->addChildElement(item->createElement().release());
    return element;
}

void ControlMenuItem::copyFrom(const MenuItem& other)
{
    MenuItem::copyFrom(other);
    if (const auto* control = dynamic_cast<const ControlMenuItem*>(&other))
        link = control->link;
}

void ControlMenuItem::validateLinks(const ImportedPatchOutline& outline)
{
    if (link.isValidIn(outline))
        return;
    link = ItemLink();
    sendChangeMessage();
}

bool ControlMenuItem::readFromElement(const juce::XmlElement& element, int version)
{
    MenuItem::readFromElement(element, version);
    return link.read(element);
}

std::unique_ptr<juce::XmlElement> ControlMenuItem::createElement() const
{
    auto element = MenuItem::createElement();
    link.write(*element);
    return element;
}

void ConstantMenuItem::copyFrom(const MenuItem& other)
{
    ControlMenuItem::copyFrom(other);
    if (const auto* constant = dynamic_cast<const ConstantMenuItem*>(&other))
        value = constant->value;
}

bool ConstantMenuItem::readFromElement(const juce::XmlElement& element, int version)
{
    if (!ControlMenuItem::readFromElement(element, version))
        return false;
    value = constantValueFromText(element.getStringAttribute(kValueAttribute));
    return true;
}

std::unique_ptr<juce::XmlElement> ConstantMenuItem::createElement() const
{
    auto element = ControlMenuItem::createElement();
    writeAttribute(*element, kValueAttribute, constantValueToText(value));
    return element;
}

void RadioGroupMenuItem::copyFrom(const MenuItem& other)
{
    ControlMenuItem::copyFrom(other);
    if (const auto* group = dynamic_cast<const RadioGroupMenuItem*>(&other))
        choices = group->choices;
}

bool RadioGroupMenuItem::readFromElement(const juce::XmlElement& element, int version)
{
    if (!ControlMenuItem::readFromElement(element, version))
        return false;
    const auto* list = findChild(element, kChoicesElement);
    if (list == nullptr)
        return false;
    choices.clear();
    for (const auto* choice : childElements(*list)) {
        if (choice->getTagName() != kChoiceElement)
            return false;
        choices.add(choice->getAllSubText());
    }
    return true;
}

std::unique_ptr<juce::XmlElement> RadioGroupMenuItem::createElement() const
{
    auto element = ControlMenuItem::createElement();
    auto* list = element->createNewChildElement(kChoicesElement);
    for (const auto& choice : choices)
        appendText(*list->createNewChildElement(kChoiceElement), choice);
    return element;
}

}  // namespace Qev::mobile
