#pragma once
// The model of a project's menu bar: a tree of sub-menus, separators and items
// bound to a patch value. Each item passes its children's change messages on,
// so a change anywhere reaches the owner of the root (the project).
//
//   1000 SubMenuItem (and the RootMenuItem, written alike)
//   1001 SeparatorMenuItem
//   1002 ConstantMenuItem     value: the ConstantValue's text form ("2 0.5")
//   1003 CheckedMenuItem
//   1004 RadioGroupMenuItem   Choices
//
//   <MenuItem type="1000" label="Generator">
//     <MenuItems>
//       <MenuItem type="1003" label="Continuous output">
//         <QevItemLink type="1" label="generator" id="continuous_output"/>
//       </MenuItem>
//       <MenuItem type="1004" label="Operation">
//         <QevItemLink type="1" label="scale" id="op_type"/>
//         <Choices><Choice>Sum</Choice>..</Choices>
//       </MenuItem>
//     </MenuItems>
//   </MenuItem>
#include "hosts/mobile/core/items/constant_value.h"
#include "hosts/mobile/core/items/item_link.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace Qev::mobile {

namespace MenuItemType {
inline constexpr int kSubMenu = 1000;
inline constexpr int kSeparator = 1001;
inline constexpr int kConstant = 1002;
inline constexpr int kChecked = 1003;
inline constexpr int kRadioGroup = 1004;
}  // namespace MenuItemType

class SubMenuItem;

class MenuItem : public juce::ChangeBroadcaster, public juce::ChangeListener {
public:
    static constexpr const char* kElementName = "MenuItem";

    explicit MenuItem(SubMenuItem* parent) : parent(parent) {}
    ~MenuItem() override = default;
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    // Copies the label (and what the item's kind has of `other`) and announces it.
    virtual void copyFrom(const MenuItem& other);
    virtual int getType() const = 0;
    // Clears the link of every control item that the outline lacks.
    virtual void validateLinks(const ImportedPatchOutline& outline);
    // The label, then what the item's kind needs; false when that is missing.
    virtual bool readFromElement(const juce::XmlElement& element, int version);
    virtual std::unique_ptr<juce::XmlElement> createElement() const;

    // The item a MenuItem element describes; nullptr for another tag, a type
    // no class has, or an item that fails to read.
    static std::unique_ptr<MenuItem> createFromXml(const juce::XmlElement& element, int version, SubMenuItem* parent);

    // A child announced a change: announce one.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    SubMenuItem* parent;
    juce::String label;
};

// A new item of the kind a type id names, or nullptr.
std::unique_ptr<MenuItem> createMenuItem(int type, SubMenuItem* parent);

class SeparatorMenuItem final : public MenuItem {
public:
    using MenuItem::MenuItem;
    int getType() const override { return MenuItemType::kSeparator; }
};

class SubMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
    // Replaces the items by new ones of the same kinds that copy `other`'s.
    void copyFrom(const MenuItem& other) override;
    int getType() const override { return MenuItemType::kSubMenu; }
    void validateLinks(const ImportedPatchOutline& outline) override;
    // Needs the MenuItems child; the items read before one that fails stay.
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;

    std::vector<std::unique_ptr<MenuItem>> items;

private:
    void append(std::unique_ptr<MenuItem> item);
};

// The menu bar itself: made by the project, never by the factory.
class RootMenuItem final : public SubMenuItem {
public:
    RootMenuItem() : SubMenuItem(nullptr) {}
};

// An item bound to a patch value through its link.
class ControlMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
    void copyFrom(const MenuItem& other) override;
    void validateLinks(const ImportedPatchOutline& outline) override;
    // Needs the QevItemLink child.
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;

    ItemLink link;
};

class CheckedMenuItem final : public ControlMenuItem {
public:
    using ControlMenuItem::ControlMenuItem;
    int getType() const override { return MenuItemType::kChecked; }
};

class ConstantMenuItem final : public ControlMenuItem {
public:
    using ControlMenuItem::ControlMenuItem;
    void copyFrom(const MenuItem& other) override;
    int getType() const override { return MenuItemType::kConstant; }
    // A value text that cannot be read is the boolean false, not a failure.
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;

    ConstantValue value;
};

class RadioGroupMenuItem final : public ControlMenuItem {
public:
    using ControlMenuItem::ControlMenuItem;
    void copyFrom(const MenuItem& other) override;
    int getType() const override { return MenuItemType::kRadioGroup; }
    // Needs the Choices child, holding Choice elements only.
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;

    juce::StringArray choices;
};

}  // namespace Qev::mobile
