#include "hosts/mobile/core/items/menu_items.h"

#include "hosts/mobile/testing/test_support.h"

#include <gtest/gtest.h>

namespace Qev::mobile {
namespace menu_items_test {

using testing::expectSameElement;
using testing::parseXml;

// A tree with every kind of item, as the writer writes it.
const juce::String kEveryKind =
    "<MenuItem type=\"1000\" label=\"\"><MenuItems>"
    "<MenuItem type=\"1000\" label=\"Mixer &amp; more\"><MenuItems>"
    "<MenuItem type=\"1003\" label=\"Mute\"><QevItemLink type=\"1\" label=\"Mixer 2\" id=\"mute\"/></MenuItem>"
    "<MenuItem type=\"1001\" label=\"\"/>"
    "<MenuItem type=\"1002\" label=\"Half\" value=\"2 0.5\"><QevItemLink type=\"2\" id=\"gain\"/></MenuItem>"
    "<MenuItem type=\"1002\" label=\"Matrix\" value=\"4 2 2 1 2 3 4\"><QevItemLink type=\"0\" id=\"\"/></MenuItem>"
    "<MenuItem type=\"1000\" label=\"Empty\"><MenuItems/></MenuItem>"
    "</MenuItems></MenuItem>"
    "<MenuItem type=\"1004\" label=\"Mode\"><QevItemLink type=\"1\" label=\"scale\" id=\"op_type\"/>"
    "<Choices><Choice>Sum</Choice><Choice>Two words</Choice><Choice/></Choices></MenuItem>"
    "</MenuItems></MenuItem>";

std::unique_ptr<MenuItem> readMenu(const juce::String& text)
{
    const auto element = parseXml(text);
    return element != nullptr ? MenuItem::createFromXml(*element, 2, nullptr) : nullptr;
}

juce::String menuItem(int type, const juce::String& children = {}, const juce::String& attributes = {})
{
    return "<MenuItem type=\"" + juce::String(type) + "\" label=\"x\"" + attributes + ">" + children + "</MenuItem>";
}

TEST(MenuItems, EveryKindWritesBackWhatItRead)
{
    const auto element = parseXml(kEveryKind);
    const auto menu = MenuItem::createFromXml(*element, 2, nullptr);
    ASSERT_NE(menu, nullptr);
    expectSameElement(*element, *menu->createElement());

    const auto& root = dynamic_cast<const SubMenuItem&>(*menu);
    ASSERT_EQ(root.items.size(), 2u);
    const auto& mixer = dynamic_cast<const SubMenuItem&>(*root.items[0]);
    EXPECT_EQ(mixer.label, "Mixer & more");
    EXPECT_EQ(mixer.parent, &root);
    ASSERT_EQ(mixer.items.size(), 5u);
    const int types[] = {1003, 1001, 1002, 1002, 1000};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(mixer.items[static_cast<std::size_t>(i)]->getType(), types[i]);
        EXPECT_EQ(mixer.items[static_cast<std::size_t>(i)]->parent, &mixer);
    }
    EXPECT_EQ(dynamic_cast<const CheckedMenuItem&>(*mixer.items[0]).link,
              (ItemLink{LinkType::BlockParameter, "Mixer 2", "mute"}));
    EXPECT_EQ(dynamic_cast<const ConstantMenuItem&>(*mixer.items[2]).value, ConstantValue(0.5));
    EXPECT_EQ(dynamic_cast<const ConstantMenuItem&>(*mixer.items[3]).value,
              ConstantValue(ConstantIntMatrix{2, 2, {1, 2, 3, 4}}));
    EXPECT_TRUE(dynamic_cast<const SubMenuItem&>(*mixer.items[4]).items.empty());
    EXPECT_EQ(dynamic_cast<const RadioGroupMenuItem&>(*root.items[1]).choices,
              juce::StringArray({"Sum", "Two words", ""}));

    // Through the text form, and the root written like a sub-menu.
    const auto again = readMenu(menu->createElement()->toString());
    ASSERT_NE(again, nullptr);
    expectSameElement(*element, *again->createElement());
    RootMenuItem rootItem;
    ASSERT_TRUE(rootItem.readFromElement(*element, 2));
    const auto rootWritten = rootItem.createElement();
    expectSameElement(*element, *rootWritten);
    const auto fromRoot = MenuItem::createFromXml(*rootWritten, 2, nullptr);
    ASSERT_NE(fromRoot, nullptr);
    EXPECT_EQ(fromRoot->getType(), MenuItemType::kSubMenu);
    EXPECT_EQ(dynamic_cast<RootMenuItem*>(fromRoot.get()), nullptr);
}

TEST(MenuItems, ElementsReadOnlyWithWhatTheirKindNeeds)
{
    const juce::String link = "<QevItemLink type=\"1\" label=\"a\" id=\"b\"/>";
    struct Case { const char* what; juce::String element; bool reads; };
    const Case cases[] = {
        {"type 1005", menuItem(1005), false},
        {"no type", "<MenuItem label=\"x\"/>", false},
        {"a sub-menu holding type 1005", menuItem(1000, "<MenuItems>" + menuItem(1005) + "</MenuItems>"), false},
        {"a sub-menu holding another tag", menuItem(1000, "<MenuItems><Item type=\"1001\"/></MenuItems>"), false},
        {"a sub-menu with an empty list", menuItem(1000, "<MenuItems/>"), true},
        {"a sub-menu without its list", menuItem(1000), false},
        {"a sub-menu with menuitems", menuItem(1000, "<menuitems/>"), false},
        {"a separator", menuItem(1001), true},
        {"a checked item", menuItem(1003, link), true},
        {"a checked item without a link", menuItem(1003), false},
        {"a checked item with a link of type 7", menuItem(1003, "<QevItemLink type=\"7\" id=\"b\"/>"), false},
        {"a constant without a link", menuItem(1002, {}, " value=\"1 7\""), false},
        {"a constant with an unreadable value", menuItem(1002, link, " value=\"seven\""), true},
        {"a constant without a value", menuItem(1002, link), true},
        {"a radio group without choices", menuItem(1004, link), false},
        {"a radio group with empty choices", menuItem(1004, link + "<Choices/>"), true},
        {"a radio group with a stray choice", menuItem(1004, link + "<Choices><Choice>a</Choice><Entry/></Choices>"),
         false},
        {"a radio group without a link", menuItem(1004, "<Choices/>"), false},
        {"another tag", "<Menu type=\"1001\" label=\"x\"/>", false},
        {"the tag in another case", "<menuitem type=\"1001\" label=\"x\"/>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readMenu(c.element) != nullptr, c.reads) << c.what;

    const auto constant = readMenu(menuItem(1002, link, " value=\"seven\""));
    EXPECT_EQ(dynamic_cast<const ConstantMenuItem&>(*constant).value, ConstantValue(false));
    const auto nested = readMenu(menuItem(1004, link + "<Choices><Choice>a<b>c</b>d</Choice></Choices>"));
    EXPECT_EQ(dynamic_cast<const RadioGroupMenuItem&>(*nested).choices, juce::StringArray({"acd"}));
    const auto separator = readMenu("<MenuItem type=\"1001\"/>");
    EXPECT_EQ(separator->label, "");
}

TEST(MenuItems, ASubMenuThatFailsKeepsTheItemsReadBeforeIt)
{
    SubMenuItem menu(nullptr);
    const auto element = parseXml(menuItem(1000, "<MenuItems>" + menuItem(1001) + menuItem(1001) + menuItem(7) +
                                                     menuItem(1001) + "</MenuItems>"));
    EXPECT_FALSE(menu.readFromElement(*element, 2));
    EXPECT_EQ(menu.items.size(), 2u);
}

TEST(MenuItems, ACopyIsANewTreeOfTheSameKindsListenedToByItsParents)
{
    const auto original = readMenu(kEveryKind);
    ASSERT_NE(original, nullptr);
    RootMenuItem copy;
    copy.items.push_back(createMenuItem(MenuItemType::kSeparator, &copy));  // replaced by the copy
    copy.copyFrom(*original);
    expectSameElement(*original->createElement(), *copy.createElement());

    const auto& mixerCopy = dynamic_cast<const SubMenuItem&>(*copy.items.at(0));
    const auto& mixerOriginal = dynamic_cast<const SubMenuItem&>(*dynamic_cast<const SubMenuItem&>(*original).items[0]);
    EXPECT_NE(&mixerCopy, &mixerOriginal);
    EXPECT_EQ(mixerCopy.parent, &copy);
    EXPECT_EQ(mixerCopy.items.at(0)->parent, &mixerCopy);

    // A change deep in the copy reaches its root, not the original's.
    testing::ChangeCounter copyRoot(copy);
    testing::ChangeCounter originalRoot(*original);
    ASSERT_TRUE(testing::deliverMessagesUntil([&] { return copyRoot.changes > 0; }));  // the copy's own messages
    copyRoot.changes = 0;
    mixerCopy.items.at(0)->sendChangeMessage();
    EXPECT_TRUE(testing::deliverMessagesUntil([&] { return copyRoot.changes > 0; }));
    EXPECT_EQ(originalRoot.changes, 0);
}

TEST(MenuItems, ValidationClearsTheLinksTheOutlineLacks)
{
    const auto outlineRoot = parseXml(
        "<R><PatchOutline><Blocks><Block label=\"Mixer 2\"><Parameters><Parameter id=\"mute\"/></Parameters>"
        "<Outputs/><Inputs/></Block></Blocks><SubpatchParamPins/><SubpatchOutputPins/><SubpatchInputPins/>"
        "</PatchOutline></R>");
    ImportedPatchOutline outline;
    ASSERT_TRUE(outline.load(*outlineRoot, 2));

    const auto menu = readMenu(kEveryKind);
    ASSERT_NE(menu, nullptr);
    auto& root = dynamic_cast<SubMenuItem&>(*menu);
    auto& mixer = dynamic_cast<SubMenuItem&>(*root.items[0]);
    testing::ChangeCounter mixerChanges(mixer);
    testing::ChangeCounter rootChanges(root);
    menu->validateLinks(outline);

    EXPECT_EQ(dynamic_cast<const CheckedMenuItem&>(*mixer.items[0]).link,
              (ItemLink{LinkType::BlockParameter, "Mixer 2", "mute"}));  // the outline has it
    EXPECT_EQ(dynamic_cast<const ConstantMenuItem&>(*mixer.items[2]).link, ItemLink());
    EXPECT_EQ(dynamic_cast<const ConstantMenuItem&>(*mixer.items[2]).value, ConstantValue(0.5));
    EXPECT_EQ(dynamic_cast<const RadioGroupMenuItem&>(*root.items[1]).link, ItemLink());
    EXPECT_TRUE(testing::deliverMessagesUntil([&] { return mixerChanges.changes > 0 && rootChanges.changes > 0; }));
}

}  // namespace menu_items_test
}  // namespace Qev::mobile
