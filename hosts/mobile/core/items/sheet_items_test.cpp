#include "hosts/mobile/core/items/control_items.h"
#include "hosts/mobile/core/items/draw_items.h"
#include "hosts/mobile/core/items/font_element.h"
#include "hosts/mobile/core/items/output_items.h"
#include "hosts/mobile/core/project/project.h"

#include "hosts/mobile/testing/test_support.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

namespace Qev::mobile {
namespace sheet_items_test {

using testing::expectSameElement;
using testing::parseXml;

// The binding children every item writes, with values no new item has.
const juce::String kBindings = "<QevItemBindenabled label=\"gate\" id=\"open\"/>"
                               "<QevItemBindvisible label=\"\" id=\"False\"/>";
const juce::String kFont = "<Font name=\"DejaVu Sans\" size=\"17.5\" style=\"3\"/>";

juce::String sheetItem(const juce::String& attributes, const juce::String& children)
{
    return "<SheetItem " + attributes + ">" + kBindings + children + "</SheetItem>";
}

// A linked item: its own attributes after the rectangle, the link after the bindings.
juce::String linkedItem(int type, const juce::String& attributes, const juce::String& children = {},
                        const juce::String& link = "<QevItemLink type=\"1\" label=\"Mixer 2\" id=\"out level\"/>")
{
    return sheetItem("type=\"" + juce::String(type) + "\" tooltip_text=\"a tip\" rectangle=\"10 20 300 40\" " +
                         attributes,
                     link + children);
}

const juce::String kGraphKeys = "min_vert_axis=\"-2.5\" max_vert_axis=\"7.25\" vert_axis_autoscale=\"0\" "
                                "samples_matrix_type=\"1\" stroke_thickness=\"3\" num_horz_ticks=\"4\" "
                                "num_vert_ticks=\"5\" stroke_colour=\"ff112233\" tick_colour=\"ff223344\" "
                                "bgnd_colour=\"ff334455\" toolbar_visible=\"0\"";

// Every item kind with every attribute and child set to a value its new item
// does not have, in the order a project file holds them (which the writer
// must keep).
struct ItemCase {
    int type;
    juce::String element;
};

std::vector<ItemCase> everyItemKind()
{
    return {
        {1000, sheetItem("type=\"1000\" tooltip_text=\"a line\" start_point_x=\"-3\" start_point_y=\"12\" "
                         "end_point_x=\"300\" end_point_y=\"40\" colour=\"ff102030\" thickness=\"3\"",
                         "")},
        {1001, sheetItem("type=\"1001\" tooltip_text=\"t\" rectangle=\"1 2 30 40\" border_colour=\"ff112233\" "
                         "fill_colour=\"80445566\" border_thickness=\"4\" corner_size=\"6\"",
                         "")},
        {1002, sheetItem("type=\"1002\" tooltip_text=\"t\" rectangle=\"-1 -2 30 40\" border_colour=\"12\" "
                         "fill_colour=\"ff445566\" border_thickness=\"0\"",
                         "")},
        {1003, sheetItem("type=\"1003\" tooltip_text=\"t\" rectangle=\"1 2 30 40\" colour=\"ff0000ff\" "
                         "justification=\"9\"",
                         "Hello &amp; welcome" + kFont)},
        {1004, sheetItem("type=\"1004\" tooltip_text=\"t\" rectangle=\"1 2 30 40\" colour=\"ff00ff00\" "
                         "URL=\"https://www.example.com/a?b=1&amp;c=2\"",
                         " Qevra  home " + kFont)},
        {1005, sheetItem("type=\"1005\" tooltip_text=\"t\" rectangle=\"1 2 30 40\"", "pictures/logo.png")},
        {2000, linkedItem(2000, "style=\"3\" bgnd_colour=\"ff010203\" thumb_colour=\"ff040506\" "
                                "track_colour=\"ff070809\" text_pos=\"4\" text_width=\"70\" text_height=\"25\" "
                                "text_editable=\"0\" text_bgnd_colour=\"ff0a0b0c\" text_txt_colour=\"ff0d0e0f\" "
                                "text_outline_colour=\"ff101112\" min_val=\"-10.5\" max_val=\"250.0\" step=\"0.25\" "
                                "skew_factor=\"0.5\" unit_name=\"dB\"")},
        {2001, linkedItem(2001, "bgnd_colour=\"ff010203\" outline_colour=\"ff040506\" text_colour=\"ff070809\" "
                                "multiline=\"1\"",
                          kFont)},
        {2002, linkedItem(2002, "caption=\"Go\" colour=\"ff010203\" text_on_colour=\"ff040506\" "
                                "text_off_colour=\"ff070809\" conn_left=\"1\" conn_right=\"1\" conn_top=\"1\" "
                                "conn_bottom=\"1\"",
                          "<Tooltip>Starts it</Tooltip>" + kFont)},
        {2003, linkedItem(2003, "caption=\"Loop\" text_colour=\"ff010203\" tick_box_colour=\"ff040506\" "
                                "tick_box_size=\"14\"",
                          kFont)},
        {2004, linkedItem(2004, "is_directory=\"1\" wildcard=\"*.wav;*.aif\" filename_editable=\"0\"", {},
                          "<QevItemLink type=\"2\" id=\"file name\"/>")},
        {2005, linkedItem(2005, "bgnd_colour=\"ff010203\" outline_colour=\"ff040506\" text_colour=\"ff070809\" "
                                "button_colour=\"ff0a0b0c\" send_value=\"0\" values=\"a&#10;&#10;c\"")},
        {2006, linkedItem(2006, "bgnd_colour=\"ff010203\" outline_colour=\"ff040506\" text_colour=\"ff070809\" "
                                "button_colour=\"ff0a0b0c\" send_value=\"0\" values=\"one&#10;two\" "
                                "group_name=\"Mode\" box_size=\"16\" vertical=\"0\"",
                          "<font name=\"DejaVu Sans\" size=\"17.5\" style=\"3\"/>")},
        {2007, linkedItem(2007, "caption=\"On\" true_colour=\"ff010203\" false_colour=\"ff040506\" "
                                "text_on_colour=\"ff070809\" text_off_colour=\"ff0a0b0c\" conn_left=\"1\" "
                                "conn_right=\"1\" conn_top=\"1\" conn_bottom=\"1\"",
                          "<Tooltip>Switches it</Tooltip>" + kFont)},
        {3000, linkedItem(3000, "bgnd_colour=\"ff010203\" outline_colour=\"ff040506\" text_colour=\"ff070809\" "
                                "multiline=\"1\"",
                          kFont, "<QevItemLink type=\"3\" label=\"Mixer 2\" id=\"out level\"/>")},
        {3001, linkedItem(3001, kGraphKeys + " time_interval=\"2.5\"", {},
                          "<QevItemLink type=\"4\" id=\"level out\"/>")},
        {3002, linkedItem(3002, "style=\"1\" min_val=\"-60.0\" max_val=\"6.0\" peak_val=\"-3.0\" "
                                "skew_factor=\"2.0\" min_val_colour=\"ff010203\" max_val_colour=\"ff040506\" "
                                "peak_val_colour=\"ff070809\" bgnd_colour=\"ff0a0b0c\"")},
        {3003, linkedItem(3003, "", {}, "<QevItemLink type=\"0\" id=\"\"/>")},
        {3004, linkedItem(3004, kGraphKeys + " time_interval=\"2.5\" min_horz_axis=\"-1.5\" max_horz_axis=\"3.5\" "
                                             "horz_axis_autoscale=\"0\"")},
        {3005, linkedItem(3005, kGraphKeys)},
        {3006, linkedItem(3006, "bgnd_colour=\"ff010203\" progress_colour=\"ff040506\" min=\"-1.0\" max=\"9.5\" "
                                "style=\"3\"")},
        {4000, linkedItem(4000, "state=\"1\" freq=\"48000\" bit=\"2\" channel=\"1\" buffer=\"8\"", {},
                          "<QevItemLink type=\"6\" id=\"mic\"/>")},
    };
}

// A project file in a folder of its own, loaded: its sheet gives items a project file.
class ItemsTest : public ::testing::Test {
public:
    ItemsTest()
    {
        const juce::String text = "<QevRADproject version=\"2\"><Properties/><ConnectionParams/>"
                                  "<Sheets><Sheet><SheetItems/></Sheet></Sheets></QevRADproject>";
        EXPECT_TRUE(projectFile.replaceWithText(text));
        EXPECT_TRUE(project.load(projectFile));
    }

    Sheet* sheet() { return project.sheets.at(0).get(); }

    std::unique_ptr<SheetItem> read(const juce::String& text)
    {
        const auto element = parseXml(text);
        return element != nullptr ? readSheetItem(*element, 2, sheet()) : nullptr;
    }

    testing::TemporaryFolder folder;
    juce::File projectFile = folder / "panel.qevrad";
    Project project;
};

TEST_F(ItemsTest, EveryItemKindWritesBackEveryAttributeItRead)
{
    const auto cases = everyItemKind();
    ASSERT_EQ(cases.size(), 22u);
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + juce::String(c.type).toStdString());
        const auto element = parseXml(c.element);
        auto item = readSheetItem(*element, 2, sheet());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getType(), c.type);
        const auto written = item->createElement();
        expectSameElement(*element, *written);

        // Every attribute of the case differs from a new item's: each one was read.
        const auto fresh = createSheetItem(c.type, sheet())->createElement();
        for (int i = 0; i < element->getNumAttributes(); ++i) {
            const auto name = element->getAttributeName(i);
            if (name != "type") {
                EXPECT_NE(fresh->getStringAttribute(name), element->getAttributeValue(i)) << name;
            }
        }

        // And through the file's text form.
        const auto again = read(written->toString());
        ASSERT_NE(again, nullptr);
        expectSameElement(*written, *again->createElement());
    }
}

TEST_F(ItemsTest, ANewItemOfEveryKindReadsBackAsItself)
{
    for (const auto& c : everyItemKind()) {
        SCOPED_TRACE("type " + juce::String(c.type).toStdString());
        const auto written = createSheetItem(c.type, sheet())->createElement();
        const auto item = readSheetItem(*written, 2, sheet());
        ASSERT_NE(item, nullptr);
        expectSameElement(*written, *item->createElement());
    }
    EXPECT_EQ(createSheetItem(999, sheet()), nullptr);
    EXPECT_EQ(createSheetItem(-1, sheet()), nullptr);
}

TEST_F(ItemsTest, ItemsFailOnlyWithoutWhatTheyNeed)
{
    const juce::String link = "<QevItemLink type=\"3\" label=\"a\" id=\"b\"/>";
    struct Case { const char* what; juce::String element; bool loads; };
    const Case cases[] = {
        {"an output item without a link", sheetItem("type=\"3003\"", ""), false},
        {"an output item with one", sheetItem("type=\"3003\"", link), true},
        {"a draw item without a link", sheetItem("type=\"1001\"", ""), true},
        {"a link of type 7", sheetItem("type=\"3003\"", "<QevItemLink type=\"7\" id=\"b\"/>"), false},
        {"a link of type -1", sheetItem("type=\"3003\"", "<QevItemLink type=\"-1\" id=\"b\"/>"), false},
        {"a link without a type", sheetItem("type=\"3003\"", "<QevItemLink id=\"b\"/>"), false},
        {"a link in another case", sheetItem("type=\"3003\"", "<qevitemlink type=\"3\" label=\"a\" id=\"b\"/>"), false},
        {"a slider without style", sheetItem("type=\"2000\"", link), false},
        {"a slider of style 4", sheetItem("type=\"2000\" style=\"4\"", link), true},
        {"a slider of style 5", sheetItem("type=\"2000\" style=\"5\"", link), false},
        {"a slider of style -1", sheetItem("type=\"2000\" style=\"-1\"", link), false},
        {"a checkbox without Font", sheetItem("type=\"2003\"", link), false},
        {"a button without Font", sheetItem("type=\"2002\"", link + "<Tooltip>t</Tooltip>"), false},
        {"a button without Tooltip", sheetItem("type=\"2002\"", link + kFont), true},
        {"a text control without Font", sheetItem("type=\"2001\"", link), false},
        {"a radio group with Font for font", sheetItem("type=\"2006\"", link + kFont), false},
        {"a level without style", sheetItem("type=\"3002\"", link), false},
        {"a level of style 4", sheetItem("type=\"3002\" style=\"4\"", link), true},
        {"a progress of style 4", sheetItem("type=\"3006\" style=\"4\"", link), false},
        {"a progress of style 3", sheetItem("type=\"3006\" style=\"3\"", link), true},
        {"a text output without Font", sheetItem("type=\"3000\"", link), false},
        {"a text item without Font", sheetItem("type=\"1003\"", "text"), false},
        {"a hyperlink without Font", sheetItem("type=\"1004\"", "text"), false},
        {"a graph with nothing of its own", sheetItem("type=\"3001\"", link), true},
        {"a microphone input", sheetItem("type=\"4000\"", link), true},
        {"type 999", sheetItem("type=\"999\"", link), false},
        {"no type", sheetItem("", link), false},
        {"another tag", "<Item type=\"3003\">" + link + "</Item>", false},
        {"a tag in another case", "<sheetitem type=\"3003\">" + link + "</sheetitem>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(c.element) != nullptr, c.loads) << c.what;
}

TEST_F(ItemsTest, AnItemWithoutBindingsHasTheConstantTrue)
{
    const auto item = read("<SheetItem type=\"1001\"/>");
    ASSERT_NE(item, nullptr);
    for (const auto* binding : {&item->enabled, &item->visible}) {
        EXPECT_EQ(binding->label, "");
        EXPECT_EQ(binding->id, "True");
        EXPECT_FALSE(binding->isBound());
    }
    const ItemBinding bindings[] = {{"block", "out"}, {"", "out"}, {"block", ""}, {"", ""}};
    const bool bound[] = {true, false, false, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bindings[i].isBound(), bound[i]) << i;
}

TEST_F(ItemsTest, LinksWriteTheirLabelOnlyForBlocks)
{
    struct Case { LinkType type; bool label; };
    const Case cases[] = {
        {LinkType::NotLinked, false}, {LinkType::BlockParameter, true}, {LinkType::SubpatchParameter, false},
        {LinkType::BlockOutput, true}, {LinkType::SubpatchOutput, false}, {LinkType::BlockInput, true},
        {LinkType::SubpatchInput, false},
    };
    for (const auto& c : cases) {
        ItemLink link{c.type, "Mixer 2", "out level"};
        juce::XmlElement element("MenuItem");
        link.write(element);
        const auto* written = element.getChildByName("QevItemLink");
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(written->hasAttribute("label"), c.label) << static_cast<int>(c.type);
        ItemLink read{LinkType::BlockInput, "old", "old"};
        ASSERT_TRUE(read.read(element));
        EXPECT_EQ(read.type, c.type);
        EXPECT_EQ(read.label, c.label ? "Mixer 2" : "");
        EXPECT_EQ(read.id, "out level");
    }

    ItemLink kept{LinkType::BlockOutput, "a", "b"};
    EXPECT_FALSE(kept.read(*parseXml("<SheetItem><QevItemLink type=\"7\" label=\"c\" id=\"d\"/></SheetItem>")));
    EXPECT_EQ(kept, (ItemLink{LinkType::BlockOutput, "a", "b"}));
}

TEST(ItemLink, DescriptionsNameTheLoggedValue)
{
    struct Case { ItemLink link; const char* description; };
    const Case cases[] = {
        {{LinkType::SubpatchOutput, "", "level out"}, "level_out"},
        {{LinkType::BlockOutput, "A", "x"}, "A_x"},
        {{LinkType::BlockOutput, "A", "y"}, "A_y"},
        {{LinkType::BlockParameter, "Mixer 2", "out level"}, "Mixer_2_out_level"},
        {{LinkType::BlockInput, " a ", "b c"}, "_a__b_c"},
        {{LinkType::SubpatchParameter, "ignored", "gain"}, "gain"},
        {{LinkType::SubpatchInput, "", "in\tput"}, "in\tput"},  // only blanks become underscores
        {{LinkType::NotLinked, "A", "x"}, "Not Linked"},
        {{static_cast<LinkType>(9), "A", "x"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.link.getDescription(), c.description);
}

TEST(ItemLink, ALinkIsValidWhenTheOutlineHasWhatItNames)
{
    const auto root = parseXml(
        "<R><PatchOutline><Blocks><Block label=\"mixer\"><Parameters><Parameter id=\"gain\"/></Parameters>"
        "<Outputs><Output id=\"level\"/></Outputs><Inputs><Input id=\"audio\"/></Inputs></Block></Blocks>"
        "<SubpatchParamPins><SubpatchParameterPin id=\"volume\"/></SubpatchParamPins>"
        "<SubpatchOutputPins><SubpatchOutputPin id=\"out\"/></SubpatchOutputPins>"
        "<SubpatchInputPins><SubpatchInputPin id=\"in\"/></SubpatchInputPins></PatchOutline></R>");
    ImportedPatchOutline outline;
    ASSERT_TRUE(outline.load(*root, 2));
    struct Case { ItemLink link; bool valid; };
    const Case cases[] = {
        {{LinkType::BlockParameter, "mixer", "gain"}, true},
        {{LinkType::BlockParameter, "mixer", "level"}, false},  // an output, not a parameter
        {{LinkType::BlockParameter, "Mixer", "gain"}, false},
        {{LinkType::BlockOutput, "mixer", "level"}, true},
        {{LinkType::BlockOutput, "other", "level"}, false},
        {{LinkType::BlockInput, "mixer", "audio"}, true},
        {{LinkType::BlockInput, "mixer", "gain"}, false},
        {{LinkType::SubpatchParameter, "", "volume"}, true},
        {{LinkType::SubpatchParameter, "mixer", "gain"}, false},
        {{LinkType::SubpatchOutput, "", "out"}, true},
        {{LinkType::SubpatchOutput, "", "in"}, false},
        {{LinkType::SubpatchInput, "", "in"}, true},
        {{LinkType::SubpatchInput, "", "out"}, false},
        {{LinkType::NotLinked, "mixer", "gain"}, false},
        {{LinkType::NotLinked, "", ""}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.link.isValidIn(outline), c.valid) << c.link.getDescription();
}

TEST_F(ItemsTest, OutputItemsKeepTheirDefaultsWhereTheFileSaysNothing)
{
    const juce::String link = "<QevItemLink type=\"3\" label=\"a\" id=\"b\"/>";
    const auto level = read(sheetItem("type=\"3002\" style=\"4\"", link));
    ASSERT_NE(level, nullptr);
    const auto& meter = dynamic_cast<const LevelOutputItem&>(*level);
    EXPECT_EQ(meter.style, 4);
    EXPECT_EQ(meter.minimum, 0.0);
    EXPECT_EQ(meter.maximum, 1.0);
    EXPECT_EQ(meter.peak, 0.707);
    EXPECT_EQ(meter.lowColour.getARGB(), 0xff008000u);
    EXPECT_EQ(meter.highColour.getARGB(), 0xffff0000u);
    EXPECT_EQ(meter.peakColour.getARGB(), 0xffffff00u);
    EXPECT_EQ(meter.backgroundColour.getARGB(), 0xff000000u);

    const auto graph = read(sheetItem("type=\"3001\" min_vert_axis=\"2.0\"", link));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(dynamic_cast<const XvsTGraphOutputItem&>(*graph).timeInterval, 10.0);
    EXPECT_EQ(dynamic_cast<const XvsTGraphOutputItem&>(*graph).verticalMinimum, 2.0);

    const auto mic = read(sheetItem("type=\"4000\" state=\"3\"", link));
    ASSERT_NE(mic, nullptr);
    EXPECT_EQ(mic->createElement()->getStringAttribute("freq"), "44100");
    EXPECT_EQ(mic->createElement()->getStringAttribute("state"), "3");
}

TEST_F(ItemsTest, ButtonsWithoutATooltipWriteAnEmptyOne)
{
    const auto button = read(sheetItem("type=\"2002\"", "<QevItemLink type=\"1\" label=\"a\" id=\"b\"/>" + kFont));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(dynamic_cast<const ButtonControlItem&>(*button).buttonTooltip, "");
    const auto written = button->createElement();
    const auto* tooltip = written->getChildByName("Tooltip");
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(tooltip->getAllSubText(), "");
    EXPECT_EQ(dynamic_cast<const ButtonControlItem&>(*button).caption, "Trigger");
    EXPECT_EQ(BooleanButtonControlItem().caption, "Boolean");

    ButtonControlItem edges;
    edges.connectedLeft = true;
    edges.connectedBottom = true;
    EXPECT_EQ(edges.connectedEdgeFlags(), 1 | 8);
}

TEST_F(ItemsTest, DrawItemsReadTheirTextsAndNumbersByTheirOwnRules)
{
    struct LineCase { const char* x; int expected; };
    const LineCase lines[] = {
        {"12.9", 12}, {"-3.7", -3}, {"7", 7}, {"abc", 0}, {"", 0},
        // Numbers no coordinate can hold: converting them would be undefined.
        {"1e300", std::numeric_limits<int>::max()}, {"-1e300", std::numeric_limits<int>::min()},
        {"2147483648", std::numeric_limits<int>::max()}, {"nan", 0},
    };
    for (const auto& c : lines) {
        const auto item = read(sheetItem(juce::String("type=\"1000\" start_point_x=\"") + c.x + "\"", ""));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(dynamic_cast<const LineDrawItem&>(*item).start.x, c.expected) << c.x;
    }
    const auto missing = read(sheetItem("type=\"1000\"", ""));
    EXPECT_EQ(dynamic_cast<const LineDrawItem&>(*missing).end, juce::Point<int>(0, 0));
    EXPECT_EQ(dynamic_cast<const LineDrawItem&>(*missing).thickness, 1);

    // A shape's colours have no default: an absent fill is transparent black.
    EXPECT_EQ(RectangleDrawItem().fillColour.getARGB(), 0x00ffffffu);
    for (int type : {1001, 1002}) {
        const auto shape = read(sheetItem("type=\"" + juce::String(type) + "\" border_colour=\"ff0000ff\"", ""));
        ASSERT_NE(shape, nullptr);
        const auto& settings = dynamic_cast<const ShapeSettings&>(*shape);
        EXPECT_EQ(settings.fillColour.getARGB(), 0x00000000u) << type;
        EXPECT_EQ(settings.borderColour.getARGB(), 0xff0000ffu) << type;
        EXPECT_EQ(settings.borderThickness, 1) << type;
    }

    struct TextCase { const char* content; const char* text; };
    const TextCase texts[] = {
        {"\n  word \n", "word"},
        {"\r\n\r\n  two words  \r\n \n", "two words"},
        {"\t tabbed\t", "\t tabbed\t"},  // only blanks and line breaks are trimmed
        {" \n inner \n lines \n ", "\n inner \n lines"},
        {"", ""},
    };
    for (const auto& c : texts) {
        auto element = parseXml(sheetItem("type=\"1003\"", kFont));
        element->addTextElement(c.content);
        const auto item = readSheetItem(*element, 2, sheet());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(dynamic_cast<const TextDrawItem&>(*item).text, c.text) << '"' << c.content << '"';
    }
    auto hyperlinkElement = parseXml(sheetItem("type=\"1004\"", kFont));
    hyperlinkElement->addTextElement("\n  as it stands \n");
    const auto hyperlink = readSheetItem(*hyperlinkElement, 2, sheet());
    ASSERT_NE(hyperlink, nullptr);
    EXPECT_EQ(dynamic_cast<const HyperlinkButtonDrawItem&>(*hyperlink).caption, "\n  as it stands \n");
    EXPECT_EQ(HyperlinkButtonDrawItem().url, "");
}

TEST_F(ItemsTest, PicturesLieRelativeToTheProjectFilesFolder)
{
    const auto folderPath = folder.folder().getFullPathName();
    struct Case { const char* stored; juce::String resolved; const char* written; };
    const Case cases[] = {
        {"pictures/logo.png", folderPath + "/pictures/logo.png", "pictures/logo.png"},
        {"\n  pictures\\logo.png \n", folderPath + "/pictures/logo.png", "pictures/logo.png"},
        {"../shared/logo.png", folder.folder().getParentDirectory().getFullPathName() + "/shared/logo.png",
         "../shared/logo.png"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        auto element = parseXml(sheetItem("type=\"1005\"", ""));
        element->addTextElement(c.stored);
        const auto item = readSheetItem(*element, 2, sheet());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(dynamic_cast<const PictureDrawItem&>(*item).imagePath, c.resolved) << c.stored;
        EXPECT_EQ(item->createElement()->getAllSubText(), c.written) << c.stored;
    }

    PictureDrawItem absolute(sheet());
    absolute.imagePath = folderPath + "/art/p.png";
    EXPECT_EQ(absolute.createElement()->getAllSubText(), "art/p.png");
    PictureDrawItem empty(sheet());
    EXPECT_EQ(empty.createElement()->getAllSubText(), "");
    EXPECT_EQ(empty.createElement()->getNumChildElements(), 2);  // the bindings, no text
}

// A look-and-feel whose colours differ from the toolkit's own.
class OtherLookAndFeel final : public juce::LookAndFeel_V4 {
public:
    OtherLookAndFeel() : juce::LookAndFeel_V4(getLightColourScheme())
    {
        setColour(juce::TextButton::buttonColourId, juce::Colour(0xff123456));
    }
};

TEST(ItemDefaults, WidgetColoursAreTheDefaultLookAndFeelsWhenTheItemIsMade)
{
    auto& toolkit = juce::LookAndFeel::getDefaultLookAndFeel();
    const ButtonControlItem button;
    EXPECT_EQ(button.colour, toolkit.findColour(juce::TextButton::buttonColourId));
    EXPECT_EQ(button.textOnColour, toolkit.findColour(juce::TextButton::textColourOnId));
    EXPECT_EQ(TextDrawItem().colour, toolkit.findColour(juce::TextEditor::textColourId));
    EXPECT_EQ(RadioGroupControlItem().outlineColour, toolkit.findColour(juce::ComboBox::outlineColourId));
    EXPECT_EQ(RadioGroupControlItem().backgroundColour.getARGB(), 0u);
    EXPECT_EQ(SliderControlItem().textOutlineColour, toolkit.findColour(juce::Slider::textBoxOutlineColourId));

    OtherLookAndFeel other;
    juce::LookAndFeel::setDefaultLookAndFeel(&other);
    const ButtonControlItem later;
    const CheckboxControlItem checkbox;
    const TextControlItem text;
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    EXPECT_EQ(later.colour.getARGB(), 0xff123456u);
    EXPECT_EQ(checkbox.tickBoxColour.getARGB(), 0xff123456u);
    EXPECT_EQ(text.backgroundColour, other.findColour(juce::TextEditor::backgroundColourId));
    EXPECT_NE(text.backgroundColour, toolkit.findColour(juce::TextEditor::backgroundColourId));
    EXPECT_EQ(button.colour, toolkit.findColour(juce::TextButton::buttonColourId));  // made before: unchanged
}

TEST(FontElement, TheElementSetsWhatItGivesOnTheDefaultFont)
{
    struct Case { const char* element; const char* name; float height; int style; };
    const juce::Font standard;
    const Case cases[] = {
        {"<Font name=\"\" size=\"0\" style=\"-1\"/>", nullptr, 0, -1},
        {"<Font/>", nullptr, 0, -1},
        {"<Font name=\"DejaVu Serif\" size=\"22.5\" style=\"6\"/>", "DejaVu Serif", 22.5f, 6},
        {"<Font size=\"-4\" style=\"1\"/>", nullptr, 0, 1},
        {"<Font size=\"abc\" style=\"2\"/>", nullptr, 0, 2},
    };
    for (const auto& c : cases) {
        juce::XmlElement item("SheetItem");
        item.addChildElement(parseXml(c.element).release());
        juce::Font font("Other", 40.0f, juce::Font::bold);
        ASSERT_TRUE(readFontElement(item, "Font", font)) << c.element;
        EXPECT_EQ(font.getTypefaceName(), c.name != nullptr ? juce::String(c.name) : standard.getTypefaceName());
        EXPECT_EQ(font.getHeight(), c.height > 0 ? c.height : standard.getHeight()) << c.element;
        EXPECT_EQ(font.getStyleFlags(), c.style >= 0 ? c.style : juce::Font::plain) << c.element;
    }
    juce::XmlElement item("SheetItem");
    item.createNewChildElement("font");
    juce::Font kept("Kept", 30.0f, juce::Font::italic);
    EXPECT_FALSE(readFontElement(item, "Font", kept));
    EXPECT_EQ(kept.getTypefaceName(), "Kept");
    EXPECT_EQ(kept.getHeight(), 30.0f);
}

}  // namespace sheet_items_test
}  // namespace Qev::mobile
