#include "hosts/mobile/core/project/project.h"

#include "hosts/mobile/core/items/control_items.h"
#include "hosts/mobile/core/items/draw_items.h"
#include "hosts/mobile/core/items/output_items.h"
#include "hosts/mobile/core/project/project_paths.h"
#include "hosts/mobile/core/settings/runtime_settings.h"
#include "hosts/mobile/testing/test_support.h"
#include "hosts/mobile/core/project/value_text.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace Qev::mobile {
namespace project_test {

using testing::expectSameElement;
using testing::parseXml;

const juce::String kOutline =
    "<PatchOutline imported_patch=\"show.qevx\"><Blocks><Block label=\"mixer\" catalog=\"kernel\" class_id=\"m\">"
    "<Parameters><Parameter id=\"gain\"/></Parameters><Outputs><Output id=\"level\"/></Outputs><Inputs/></Block>"
    "</Blocks><SubpatchParamPins/><SubpatchOutputPins><SubpatchOutputPin id=\"out\"/></SubpatchOutputPins>"
    "<SubpatchInputPins/></PatchOutline>";

const juce::String kLevel = "<SheetItem type=\"3002\" style=\"1\" rectangle=\"1 2 3 4\">"
                            "<QevItemLink type=\"3\" label=\"mixer\" id=\"level\"/></SheetItem>";

// A project text: the root's attributes, then its content.
juce::String projectText(const juce::String& content, const juce::String& root = "QevRADproject version=\"2\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<" + root + ">" + content + "</" +
           root.upToFirstOccurrenceOf(" ", false, false) + ">";
}

const juce::String kRequired = "<Properties/><ConnectionParams host=\"kernel.local\" port=\"9000\"/>";

class ProjectTest : public ::testing::Test {
public:
    bool load(const juce::String& text)
    {
        EXPECT_TRUE(file.replaceWithText(text));
        return project.load(file);
    }

    testing::TemporaryFolder folder;
    juce::File file = folder / "show.qevrad";
    Project project;
};

TEST_F(ProjectTest, AFileLoadsOnlyWithWhatAProjectNeeds)
{
    const juce::String sheet = "<Sheet title=\"A\"><SheetItems>" + kLevel + "</SheetItems></Sheet>";
    struct Case { const char* what; juce::String text; bool loads; };
    const Case cases[] = {
        {"the smallest project", projectText(kRequired + "<Sheets/>"), true},
        {"version 1", projectText(kRequired + "<Sheets/>", "QevRADproject version=\"1\""), true},
        {"the root in another case", projectText(kRequired + "<Sheets/>", "qevradproject version=\"2\""), false},
        {"another root", projectText(kRequired + "<Sheets/>", "Project version=\"2\""), false},
        {"version 3", projectText(kRequired + "<Sheets/>", "QevRADproject version=\"3\""), false},
        {"version 0", projectText(kRequired + "<Sheets/>", "QevRADproject version=\"0\""), false},
        {"no version", projectText(kRequired + "<Sheets/>", "QevRADproject"), false},
        {"no Properties", projectText("<ConnectionParams/><Sheets/>"), false},
        {"properties in another case", projectText("<properties/><ConnectionParams/><Sheets/>"), false},
        {"no ConnectionParams", projectText("<Properties/><Sheets/>"), false},
        {"connectionparams in another case", projectText("<Properties/><connectionparams/><Sheets/>"), false},
        {"no Sheets", projectText(kRequired), false},
        {"without DataLoggingParams, Menu and PatchOutline", projectText(kRequired + "<Sheets>" + sheet + "</Sheets>"),
         true},
        {"the elements in any order", projectText("<Sheets/><ConnectionParams/><Menu/><Properties/>"), true},
        {"a Sheets element holding another one", projectText(kRequired + "<Sheets><Page/></Sheets>"), false},
        {"a sheet without SheetItems", projectText(kRequired + "<Sheets><Sheet/></Sheets>"), false},
        {"an item of type 4000",
         projectText(kRequired + "<Sheets><Sheet><SheetItems><SheetItem type=\"4000\"><QevItemLink type=\"0\"/>"
                                 "</SheetItem></SheetItems></Sheet></Sheets>"),
         true},
        {"an item of type 999",
         projectText(kRequired + "<Sheets><Sheet><SheetItems><SheetItem type=\"999\"/></SheetItems></Sheet></Sheets>"),
         false},
        {"an item without type",
         projectText(kRequired + "<Sheets><Sheet><SheetItems><SheetItem/></SheetItems></Sheet></Sheets>"), false},
        {"an item of another tag",
         projectText(kRequired + "<Sheets><Sheet><SheetItems><Item type=\"1001\"/></SheetItems></Sheet></Sheets>"),
         false},
        {"an item that fails to read",
         projectText(kRequired + "<Sheets><Sheet><SheetItems><SheetItem type=\"3002\"/></SheetItems></Sheet></Sheets>"),
         false},
        {"a menu that fails", projectText(kRequired + "<Menu><MenuItem type=\"1000\"/></Menu><Sheets/>"), false},
        {"a menu without items", projectText(kRequired + "<Menu visible=\"1\"/><Sheets/>"), true},
        {"an outline that fails", projectText(kRequired + "<PatchOutline/><Sheets/>"), true},
        {"a version 2 sheet with a patch and no connection",
         projectText(kRequired + "<Sheets><Sheet SheetPatch=\"own.qevx\"><SheetItems/></Sheet></Sheets>"), false},
        {"with a connection and no outline",
         projectText(kRequired + "<Sheets><Sheet SheetPatch=\"own.qevx\"><SheetItems/><ConnectionParams/></Sheet>"
                                 "</Sheets>"),
         true},
        {"a version 1 sheet with a patch and no connection",
         projectText(kRequired + "<Sheets><Sheet SheetPatch=\"own.qevx\"><SheetItems/></Sheet></Sheets>",
                     "QevRADproject version=\"1\""),
         true},
        {"not XML", "<QevRADproject version=\"2\"><Properties>", false},
        {"empty", "", false},
        {"a document type", "<!DOCTYPE QevRADproject><QevRADproject version=\"2\">" + kRequired +
                                "<Sheets/></QevRADproject>", false},
    };
    for (const auto& c : cases) {
        Project fresh;
        EXPECT_TRUE(file.replaceWithText(c.text));
        EXPECT_EQ(fresh.load(file), c.loads) << c.what;
    }
}

// A one-sheet project whose sheet "S" holds the items; `properties` are the
// Properties attributes (a window of 720 x 520 unless they give another).
juce::String boundedProject(const juce::String& items, const juce::String& properties = "dialog_rect=\"0 0 720 520\"",
                            const juce::String& connection = "port=\"9000\"", const juce::String& sheet = {})
{
    return projectText("<Properties " + properties + "/><ConnectionParams host=\"kernel.local\" " + connection +
                       "/><Sheets><Sheet title=\"S\"" + sheet + "><SheetItems>" + items + "</SheetItems>" +
                       (sheet.isEmpty() ? juce::String() : "<ConnectionParams host=\"other\" port=\"70000\"/>") +
                       "</Sheet></Sheets>");
}

// An item of the type with the attributes and children of its own, linked.
juce::String boundedItem(int type, const juce::String& attributes, const juce::String& children = {})
{
    return "<SheetItem type=\"" + juce::String(type) + "\" " + attributes + ">" + children +
           "<QevItemLink type=\"3\" label=\"mixer\" id=\"level\"/></SheetItem>";
}

TEST_F(ProjectTest, SizesCountsAndRectanglesBeyondTheirBoundsAreRefusedNamingItemAndValue)
{
    const juce::String graph = "style=\"0\" rectangle=\"10 10 300 200\"";
    const juce::String font = "<Font name=\"\" size=\"14\" style=\"0\"/>";
    const ScreenSize screen{1024, 768};  // a window up to 2048 x 1536
    struct Case {
        const char* what;
        juce::String text;
        const char* error;  // nullptr: it loads
    };
    const Case cases[] = {
        {"a window of 100000", boundedProject({}, "dialog_rect=\"0 0 100000 100000\""),
         "Properties: dialog_rect \"0 0 100000 100000\" (its width 100000 is not within 1 and 2048)"},
        {"a window of 2^31 - 1", boundedProject({}, "dialog_rect=\"0 0 2147483647 2147483647\""),
         "Properties: dialog_rect \"0 0 2147483647 2147483647\" (its width 2147483647 is not within 1 and 2048)"},
        {"a window of 20000 x 20000", boundedProject({}, "dialog_rect=\"0 0 20000 20000\""), "its width 20000"},
        {"a window of no height", boundedProject({}, "dialog_rect=\"0 0 600 0\""), "its height 0 is not within 1"},
        {"a window of twice the screen", boundedProject({}, "dialog_rect=\"5 5 2048 1536\""), nullptr},
        {"a graph's rectangle of 100000",
         boundedProject(boundedItem(ItemType::kXvsTGraphOutput, "rectangle=\"10 10 100000 100000\"")),
         "sheet 1 \"S\", item 1 (type 3001): rectangle \"10 10 100000 100000\" (its width 100000 is not within 0 "
         "and 720)"},
        {"an item left of the window", boundedProject(boundedItem(ItemType::kLevelOutput, "style=\"1\" "
                                                                  "rectangle=\"-5 10 30 30\"")),
         "item 1 (type 3002): rectangle \"-5 10 30 30\" (its left -5"},
        {"an item below the window", boundedProject(boundedItem(ItemType::kImageOutput, "rectangle=\"0 521 10 10\"")),
         "item 1 (type 3003): rectangle \"0 521 10 10\" (its top 521"},
        {"an item as large as the window", boundedProject(boundedItem(ItemType::kImageOutput,
                                                                      "rectangle=\"0 0 720 520\"")), nullptr},
        {"2000000000 horizontal grid lines",
         boundedProject(boundedItem(ItemType::kOscilloscopeOutput, graph + " num_horz_ticks=\"2000000000\"")),
         "sheet 1 \"S\", item 1 (type 3005): num_horz_ticks 2000000000 is not within 0 and 520"},
        {"-5 vertical grid lines",
         boundedProject(boundedItem(ItemType::kYvsXGraphOutput, graph + " num_vert_ticks=\"-5\"")),
         "item 1 (type 3004): num_vert_ticks -5 is not within 0 and 720"},
        {"a grid line a pixel", boundedProject(boundedItem(ItemType::kXvsTGraphOutput,
                                                           graph + " num_vert_ticks=\"720\" num_horz_ticks=\"520\"")),
         nullptr},
        {"a stroke of 1e6", boundedProject(boundedItem(ItemType::kXvsTGraphOutput, graph + " stroke_thickness=\"1000000\"")),
         "stroke_thickness 1000000 is not within 0 and 720"},
        {"a graph showing no time", boundedProject(boundedItem(ItemType::kXvsTGraphOutput, graph + " time_interval=\"0\"")),
         "item 1 (type 3001): time_interval 0 is not above 0 and at most 86400"},
        {"a trail of 1e12 s", boundedProject(boundedItem(ItemType::kYvsXGraphOutput, graph + " time_interval=\"1e12\"")),
         "time_interval 1000000000000 is not above 0"},
        {"a port of 99999", boundedProject({}, "dialog_rect=\"0 0 720 520\"", "port=\"99999\""),
         "ConnectionParams: port 99999 is not within 1 and 65535 (a TCP port)"},
        {"a port of 0", boundedProject({}, "dialog_rect=\"0 0 720 520\"", "port=\"0\""),
         "ConnectionParams: port 0 is not within 1 and 65535"},
        {"a sheet's port of 70000", boundedProject({}, "dialog_rect=\"0 0 720 520\"", "port=\"9000\"",
                                                   " SheetPatch=\"own.qevx\""),
         "sheet 1 \"S\", ConnectionParams: port 70000 is not within 0 and 65535"},
        {"a time-out of -7", boundedProject({}, "dialog_rect=\"0 0 720 520\" connection_timeout=\"-7\""),
         "Properties: connection_timeout -7 is not within 1 and 86400"},
        {"a time-out of 0", boundedProject({}, "connection_timeout=\"0\""), "connection_timeout 0 is not within 1"},
        {"a line beyond the window",
         boundedProject("<SheetItem type=\"1000\" start_point_x=\"0\" start_point_y=\"0\" end_point_x=\"9000\" "
                        "end_point_y=\"10\"/>"),
         "item 1 (type 1000): end_point_x 9000 is not within 0 and 720 (a line lies in the window)"},
        {"a line 3e9 thick", boundedProject("<SheetItem type=\"1000\" thickness=\"3000000000\"/>"),
         "item 1 (type 1000): thickness 2147483647 is not within 0 and 720"},
        {"a border of -1", boundedProject("<SheetItem type=\"1002\" rectangle=\"0 0 5 5\" border_thickness=\"-1\"/>"),
         "item 1 (type 1002): border_thickness -1"},
        {"a corner of 5000", boundedProject("<SheetItem type=\"1001\" rectangle=\"0 0 5 5\" corner_size=\"5000\"/>"),
         "item 1 (type 1001): corner_size 5000"},
        {"a text of a 1e9 font", boundedProject("<SheetItem type=\"1003\" rectangle=\"0 0 5 5\"><Font size=\"1e9\"/>"
                                                "</SheetItem>"),
         "item 1 (type 1003): Font size 1000000000 is not within 0 and 10000 (the largest font)"},
        {"a text of a 600 font", boundedProject("<SheetItem type=\"1003\" rectangle=\"0 0 5 5\"><Font size=\"600\"/>"
                                                "</SheetItem>"),
         "item 1 (type 1003): Font size 600 is not within 0 and 520 (a font's height at most the window's height)"},
        {"a radio group's font of 600", boundedProject(boundedItem(ItemType::kRadioGroupControl, "rectangle=\"0 0 5 5\"",
                                                                   "<font size=\"600\"/>")),
         "item 1 (type 2006): font size 600"},
        {"a radio box of 9999", boundedProject(boundedItem(ItemType::kRadioGroupControl,
                                                           "rectangle=\"0 0 5 5\" box_size=\"9999\"",
                                                           "<font size=\"14\"/>")),
         "box_size 9999"},
        {"a tick box of 9999", boundedProject(boundedItem(ItemType::kCheckboxControl,
                                                          "rectangle=\"0 0 5 5\" tick_box_size=\"9999\"", font)),
         "item 1 (type 2003): tick_box_size 9999"},
        {"a slider's text box 800 wide", boundedProject(boundedItem(ItemType::kSliderControl,
                                                                    "style=\"0\" text_width=\"800\"")),
         "item 1 (type 2000): text_width 800 is not within 0 and 720"},
        {"a button's font of 1e30", boundedProject(boundedItem(ItemType::kButtonControl, "rectangle=\"0 0 5 5\"",
                                                               "<Font size=\"1e30\"/>")),
         "item 1 (type 2002): Font size"},
        {"a text output's font of 521", boundedProject(boundedItem(ItemType::kTextOutput, "rectangle=\"0 0 5 5\"",
                                                                   "<Font size=\"521\"/>")),
         "item 1 (type 3000): Font size 521"},
        {"the second item", boundedProject("<SheetItem type=\"1001\" rectangle=\"0 0 5 5\"/>" +
                                           boundedItem(ItemType::kImageOutput, "rectangle=\"0 0 721 5\"")),
         "sheet 1 \"S\", item 2 (type 3003): rectangle \"0 0 721 5\""},
        // The readers' own refusals are named the same way.
        {"a slider style of 9", boundedProject(boundedItem(ItemType::kSliderControl, "style=\"9\"")),
         "sheet 1 \"S\", item 1 (type 2000): style 9 is not within 0 and 4"},
        {"a level without style", boundedProject(boundedItem(ItemType::kLevelOutput, "rectangle=\"0 0 5 5\"")),
         "item 1 (type 3002): style is missing"},
        {"a link type of 99", boundedProject("<SheetItem type=\"3003\"><QevItemLink type=\"99\"/></SheetItem>"),
         "item 1 (type 3003): QevItemLink type 99 is not within 0 and 6"},
        {"an item of type 999", boundedProject("<SheetItem type=\"999\"/>"), "item 1 (type 999): type 999 names no"},
        {"a text without font", boundedProject("<SheetItem type=\"1003\"/>"), "item 1 (type 1003): Font is missing"},
        {"no Sheets", projectText(kRequired), "Sheets is missing"},
        {"version 3", projectText(kRequired + "<Sheets/>", "QevRADproject version=\"3\""), "version 3 is neither"},
    };
    for (const auto& c : cases) {
        Project fresh;
        EXPECT_TRUE(file.replaceWithText(c.text));
        const bool loaded = fresh.load(file, screen);
        if (c.error == nullptr) {
            EXPECT_TRUE(loaded) << c.what << ": " << fresh.getLoadError();
            EXPECT_TRUE(fresh.getLoadError().isEmpty()) << c.what;
            continue;
        }
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_TRUE(fresh.getLoadError().contains(c.error)) << c.what << ": " << fresh.getLoadError();
    }
    // Without a screen known, the window is measured against the largest one assumed.
    Project assumed;
    ASSERT_TRUE(file.replaceWithText(boundedProject({}, "dialog_rect=\"0 0 15360 8640\"")));
    EXPECT_TRUE(assumed.load(file)) << assumed.getLoadError();
    ASSERT_TRUE(file.replaceWithText(boundedProject({}, "dialog_rect=\"0 0 15361 8640\"")));
    EXPECT_FALSE(assumed.load(file));
    EXPECT_TRUE(assumed.getLoadError().contains("twice the largest screen, 7680 x 4320")) << assumed.getLoadError();
}

TEST_F(ProjectTest, MissingFilesFoldersAndPipesDoNotLoad)
{
    EXPECT_FALSE(project.load(folder / "missing.qevrad"));
    EXPECT_TRUE((folder / "folder.qevrad").createDirectory());
    EXPECT_FALSE(project.load(folder / "folder.qevrad"));
    const auto pipe = (folder / "pipe.qevrad").getFullPathName();
    ASSERT_EQ(::mkfifo(pipe.toRawUTF8(), 0600), 0);
    EXPECT_FALSE(project.load(juce::File(pipe)));  // and does not block
}

TEST_F(ProjectTest, DeepMenusAndTextsOutsideUtf8Load)
{
    // Sub-menus nested as deep as a file may nest (each takes two elements).
    juce::String menu = "<MenuItem type=\"1001\"/>";
    for (int i = 0; i < 125; ++i)
        menu = "<MenuItem type=\"1000\"><MenuItems>" + menu + "</MenuItems></MenuItem>";
    ASSERT_TRUE(load(projectText(kRequired + "<Menu><MenuItem type=\"1000\"><MenuItems>" + menu +
                                 "</MenuItems></MenuItem></Menu><Sheets/>")));
    const MenuItem* deepest = &project.rootMenu;
    int depth = 0;
    while (const auto* sub = dynamic_cast<const SubMenuItem*>(deepest)) {
        deepest = sub->items.at(0).get();
        ++depth;
    }
    EXPECT_EQ(depth, 126);
    EXPECT_EQ(deepest->getType(), MenuItemType::kSeparator);

    // A file in Windows-1252 (no valid UTF-8) reads as such.
    const std::string bytes = "<QevRADproject version=\"2\"><Properties dialog_caption=\"Caf\xe9\"/>"
                              "<ConnectionParams/><Sheets/></QevRADproject>";
    ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
    ASSERT_TRUE(project.load(file));
    EXPECT_EQ(project.dialogCaption, juce::String::fromUTF8("Caf\xc3\xa9"));
}

TEST_F(ProjectTest, PropertiesKeepTheirDefaultsWhereTheFileSaysNothing)
{
    ASSERT_TRUE(load(projectText("<Properties dialog_caption=\"Show\"/><ConnectionParams/><Sheets/>")));
    EXPECT_EQ(project.dialogCaption, "Show");
    EXPECT_EQ(project.dialogRect, juce::Rectangle<int>(0, 0, 600, 400));
    EXPECT_TRUE(project.tooltipsEnabled);
    EXPECT_EQ(project.connectionTimeout, 10);
    EXPECT_EQ(project.dialogColour.getARGB(), 0xfff0ffffu);
    EXPECT_EQ(project.tooltipOutlineColour.getARGB(), 0x4d000000u);
    EXPECT_TRUE(project.alwaysCreateNewPatch);
    EXPECT_FALSE(project.autostart);
    EXPECT_FALSE(project.menuVisible);
    EXPECT_EQ(project.connectionParams.host, "localhost");
    EXPECT_EQ(project.connectionParams.port, 7834);
    EXPECT_EQ(project.outline, nullptr);
    EXPECT_TRUE(project.sheets.empty());
    EXPECT_EQ(project.getFile(), file.getFullPathName());
}

// The Properties attributes with values no new project has, in the loader's order.
const std::pair<const char*, const char*> kProperties[] = {
    {"dialog_colour", "ff102030"}, {"dialog_caption", "Show & tell"}, {"dialog_rect", "10 20 800 600"},
    {"save_dialog_pos", "0"}, {"tab_orientation", "3"}, {"hide_tab_on_single_sheet", "0"},
    {"toolbar_visible", "0"}, {"conn_btns_visible", "0"}, {"ctrl_btns_visible", "0"},
    {"time_code_visible", "0"}, {"autoconnect", "0"}, {"autostart", "1"}, {"autostop", "0"},
    {"always_create_new_patch", "0"}, {"connection_timeout", "25"}, {"log_btn_visible", "1"},
    {"tooltips_enabled", "0"}, {"tooltip_bgnd_colour", "ff405060"}, {"tooltip_text_colour", "ff708090"},
    {"tooltip_outline_colour", "ffa0b0c0"},
};

// The project's properties in their text forms, by attribute.
std::map<juce::String, juce::String> propertiesOf(const Project& project)
{
    return {
        {"dialog_colour", colourToText(project.dialogColour)}, {"dialog_caption", project.dialogCaption},
        {"dialog_rect", rectangleToText(project.dialogRect)}, {"save_dialog_pos", boolToText(project.saveDialogPos)},
        {"tab_orientation", juce::String(project.tabOrientation)},
        {"hide_tab_on_single_sheet", boolToText(project.hideTabOnSingleSheet)},
        {"toolbar_visible", boolToText(project.toolbarVisible)},
        {"conn_btns_visible", boolToText(project.connButtonsVisible)},
        {"ctrl_btns_visible", boolToText(project.ctrlButtonsVisible)},
        {"time_code_visible", boolToText(project.timeCodeVisible)}, {"autoconnect", boolToText(project.autoconnect)},
        {"autostart", boolToText(project.autostart)}, {"autostop", boolToText(project.autostop)},
        {"always_create_new_patch", boolToText(project.alwaysCreateNewPatch)},
        {"connection_timeout", juce::String(project.connectionTimeout)},
        {"log_btn_visible", boolToText(project.logButtonVisible)},
        {"tooltips_enabled", boolToText(project.tooltipsEnabled)},
        {"tooltip_bgnd_colour", colourToText(project.tooltipBackgroundColour)},
        {"tooltip_text_colour", colourToText(project.tooltipTextColour)},
        {"tooltip_outline_colour", colourToText(project.tooltipOutlineColour)},
    };
}

TEST_F(ProjectTest, EveryPropertyIsRead)
{
    juce::String properties = "<Properties";
    for (const auto& [key, value] : kProperties)
        properties << " " << key << "=\"" << juce::String(value).replace("&", "&amp;") << "\"";
    properties << "/>";
    const auto defaults = propertiesOf(Project());
    ASSERT_TRUE(load(projectText(properties + "<ConnectionParams/><Menu visible=\"yes\"/><Sheets/>")));
    const auto read = propertiesOf(project);
    ASSERT_EQ(read.size(), std::size(kProperties));
    for (const auto& [key, value] : kProperties) {
        EXPECT_EQ(read.at(key), value) << key;
        EXPECT_NE(defaults.at(key), value) << key;
    }
    EXPECT_TRUE(project.menuVisible);
}

// A test's own writer of a loaded sheet, in the reader's forms.
std::unique_ptr<juce::XmlElement> writeSheet(const Sheet& sheet)
{
    auto element = std::make_unique<juce::XmlElement>("Sheet");
    writeAttribute(*element, "title", sheet.title);
    writeAttribute(*element, "bgnd_colour", sheet.backgroundColour);
    writeAttribute(*element, "SheetPatch", sheet.sheetPatch);
    auto* items = element->createNewChildElement("SheetItems");
    for (const auto& item : sheet.items)
        items->addChildElement(item->createElement().release());
    sheet.connection.writeToXml(*element);
    auto* binding = element->createNewChildElement("QevSheetBindSheetVisible");
    writeAttribute(*binding, "label", sheet.visibilityBinding.label);
    writeAttribute(*binding, "id", sheet.visibilityBinding.id);
    return element;
}

TEST_F(ProjectTest, EverySheetSettingIsReadAndWritesBack)
{
    LevelOutputItem level;
    level.style = 1;
    level.link = {LinkType::BlockOutput, "mixer", "level"};
    const juce::String sheetText =
        "<Sheet title=\"Mixer &amp; meters\" bgnd_colour=\"ff203040\" SheetPatch=\"own.qevx\"><SheetItems>" +
        level.createElement()->toString(juce::XmlElement::TextFormat().withoutHeader()) + "</SheetItems><ConnectionParams host=\"other.host\" port=\"9100\"/>"
        "<QevSheetBindSheetVisible label=\"switch\" id=\"on\"/></Sheet>";
    ASSERT_TRUE(load(projectText(kRequired + kOutline + "<Sheets>" + sheetText +
                                 "<Sheet><SheetItems/><QevSheetBindSheetVisible label=\"a\" id=\"b\"/></Sheet>"
                                 "</Sheets>")));
    ASSERT_EQ(project.sheets.size(), 2u);
    const auto& sheet = *project.sheets[0];
    EXPECT_EQ(sheet.title, "Mixer & meters");
    EXPECT_EQ(sheet.number, 1);
    EXPECT_EQ(sheet.backgroundColour.getARGB(), 0xff203040u);
    EXPECT_EQ(sheet.sheetPatch, "own.qevx");
    EXPECT_EQ(sheet.connection.host, "other.host");
    EXPECT_EQ(sheet.connection.port, 9100);
    EXPECT_EQ(sheet.visibilityBinding, (SheetBinding{"switch", "on"}));
    EXPECT_EQ(sheet.outline, nullptr);  // the sheet has no outline of its own
    ASSERT_EQ(sheet.items.size(), 1u);
    EXPECT_EQ(sheet.items[0]->getSheet(), &sheet);
    expectSameElement(*parseXml(sheetText), *writeSheet(sheet));

    // A sheet without a patch of its own reads nothing more.
    const auto& second = *project.sheets[1];
    EXPECT_EQ(second.title, "");  // loaded: not "Sheet 2"
    EXPECT_EQ(second.number, 2);
    EXPECT_EQ(second.visibilityBinding, SheetBinding());
    EXPECT_EQ(second.backgroundColour, project.dialogColour.contrasting(0.3f));
    EXPECT_EQ(&second.getProject(), &project);
}

TEST_F(ProjectTest, ASheetsPatchOutlineAndConnectionAreItsOwn)
{
    const juce::String own = "<Sheet SheetPatch=\"own.qevx\"><SheetItems/><ConnectionParams port=\"0\"/>" + kOutline +
                             "</Sheet>";
    const juce::String sheets = "<Sheets>" + own + "<Sheet SheetPatch=\"x\"><SheetItems/></Sheet></Sheets>";
    ASSERT_TRUE(load(projectText(kRequired + sheets, "QevRADproject version=\"1\"")));
    for (const auto& sheet : project.sheets) {
        EXPECT_EQ(sheet->sheetPatch, "");  // version 1: every sheet drives the project's patch
        EXPECT_EQ(sheet->connection.host, "");
        EXPECT_EQ(sheet->connection.port, 0);
        EXPECT_EQ(sheet->outline, nullptr);
    }

    ASSERT_TRUE(load(projectText(kRequired + "<Sheets>" + own + "</Sheets>")));
    auto& sheet = *project.sheets.at(0);
    ASSERT_NE(sheet.outline, nullptr);
    EXPECT_EQ(sheet.outline->importedPatch, "show.qevx");
    EXPECT_EQ(project.outline, nullptr);
    EXPECT_EQ(sheet.connection.host, "");  // the sheet's element keeps what its constructor gave
    auto& connection = sheet.getConnection();
    EXPECT_EQ(connection.host, "kernel.local");
    EXPECT_EQ(connection.port, 9000);
    EXPECT_EQ(&connection, &sheet.connection);
}

TEST_F(ProjectTest, ANewSheetIsNumberedAndColouredAfterItsProject)
{
    project.dialogColour = juce::Colour(0xfff0ffff);  // bright: darkened
    Sheet first(project);
    EXPECT_EQ(first.title, "Sheet 1");
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(first.backgroundColour, juce::Colour(0xfff0ffff).overlaidWith(juce::Colours::black.withAlpha(0.3f)));
    EXPECT_EQ(first.connection.host, "");
    EXPECT_EQ(first.connection.port, 0);
    project.sheets.push_back(std::make_unique<Sheet>(project));
    project.dialogColour = juce::Colour(0xff102030);  // dark: lightened
    Sheet third(project);
    EXPECT_EQ(third.title, "Sheet 2");
    EXPECT_EQ(third.backgroundColour, juce::Colour(0xff102030).overlaidWith(juce::Colours::white.withAlpha(0.3f)));
}

TEST_F(ProjectTest, ALoadStartsAfreshButKeepsThePropertiesAndTheMenu)
{
    ASSERT_TRUE(load(projectText("<Properties dialog_caption=\"First\"/><ConnectionParams host=\"a\" port=\"1\"/>"
                                 "<DataLoggingParams log_tablename=\"t\"/><Menu><MenuItem type=\"1000\"><MenuItems>"
                                 "<MenuItem type=\"1001\"/></MenuItems></MenuItem></Menu>" +
                                 kOutline + "<Sheets><Sheet><SheetItems/></Sheet></Sheets>")));
    ASSERT_TRUE(load(projectText("<Properties/><ConnectionParams/><Sheets/>")));
    EXPECT_EQ(project.dialogCaption, "First");
    EXPECT_EQ(project.rootMenu.items.size(), 1u);
    EXPECT_EQ(project.connectionParams.host, "localhost");
    EXPECT_EQ(project.connectionParams.port, 7834);
    EXPECT_EQ(project.dataLoggingParams.log_tablename, "velmar_log");
    EXPECT_EQ(project.outline, nullptr);
    EXPECT_TRUE(project.sheets.empty());
}

TEST_F(ProjectTest, LoggingDefaultsResolveTheirFileAgainstTheProject)
{
    ASSERT_TRUE(load(projectText(kRequired +
                                 "<DataLoggingParams file_logging_enabled=\"1\" log_filename=\"logs\\run.txt\" "
                                 "log_tablename=\"runs\"/><Sheets/>")));
    EXPECT_TRUE(project.dataLoggingParams.file_logging_enabled);
    EXPECT_EQ(project.dataLoggingParams.log_filename, (folder / "logs/run.txt").getFullPathName());
    EXPECT_EQ(project.dataLoggingParams.log_tablename, "runs");
    EXPECT_FALSE(project.hasClearDatabasePassword());
}

TEST_F(ProjectTest, AClearPasswordInTheFileIsUsedAndFlaggedButNeverWritten)
{
    ASSERT_TRUE(load(projectText(kRequired + "<DataLoggingParams log_database_password=\"s3cret\"/><Sheets/>")));
    EXPECT_EQ(project.dataLoggingParams.log_database_password, "s3cret");
    EXPECT_TRUE(project.hasClearDatabasePassword());
    juce::XmlElement written("QevRADruntimeSettings");
    project.dataLoggingParams.writeToXml(written, file);
    EXPECT_FALSE(written.toString().contains("s3cret"));

    ASSERT_TRUE(load(projectText(kRequired + "<Sheets/>")));
    EXPECT_FALSE(project.hasClearDatabasePassword());
    EXPECT_EQ(project.dataLoggingParams.log_database_password, "");
}

TEST_F(ProjectTest, AClearPasswordOfTheProjectMovesToTheSecretStoreAtTheFirstSave)
{
    ASSERT_TRUE(load(projectText(kRequired + "<DataLoggingParams log_database_password=\"s3cret\"/><Sheets/>")));
    const ProjectSettingsSource source{file, project.connectionParams, project.dataLoggingParams,
                                       project.saveDialogPos};
    testing::MemorySecretStore secrets;
    testing::RecordingReporter reporter;
    RuntimeSettings settings;
    loadSettings(settings, source, secrets);
    EXPECT_EQ(settings.dataLoggingParams->log_database_password, "s3cret");
    settings.settingsChanged = true;
    ASSERT_TRUE(saveSettings(settings, source, secrets, reporter));
    const auto stored = secrets.lookup(databasePasswordEntry(getSettingsFile(file)));
    EXPECT_EQ(stored.status, SecretStatus::Done);
    EXPECT_EQ(stored.secret, "s3cret");
    EXPECT_FALSE(getSettingsFile(file).loadFileAsString().contains("s3cret"));
}

TEST_F(ProjectTest, ChangesAnywhereReachTheProject)
{
    ASSERT_TRUE(load(projectText(kRequired + "<Menu><MenuItem type=\"1000\"><MenuItems><MenuItem type=\"1000\">"
                                             "<MenuItems><MenuItem type=\"1001\"/></MenuItems></MenuItem></MenuItems>"
                                             "</MenuItem></Menu><Sheets><Sheet><SheetItems>" +
                                 kLevel + "</SheetItems></Sheet></Sheets>")));
    testing::ChangeCounter changes(project);
    testing::deliverMessagesUntil([] { return false; }, 50);  // what the load announced
    const std::function<void()> sources[] = {
        [&] { project.sheets[0]->items[0]->sendChangeMessage(); },
        [&] { project.sheets[0]->sendChangeMessage(); },
        [&] { dynamic_cast<SubMenuItem&>(*project.rootMenu.items[0]).items[0]->sendChangeMessage(); },
        [&] { project.connectionParams.sendChangeMessage(); },
        [&] { project.dataLoggingParams.sendChangeMessage(); },
    };
    for (std::size_t i = 0; i < std::size(sources); ++i) {
        changes.changes = 0;
        sources[i]();
        EXPECT_TRUE(testing::deliverMessagesUntil([&] { return changes.changes > 0; })) << "source " << i;
    }
}

// The demo project beside the demo patch, as the end-to-end run opens it.
class DemoProject : public ::testing::Test {
public:
    static juce::File examples() { return juce::File(QEV_EXAMPLES_FOLDER); }
    Project project;
};

TEST_F(DemoProject, ReadsIntoItsSheetsItemsMenuAndOutline)
{
    ASSERT_TRUE(project.load(examples().getChildFile("demo.qevrad")));
    EXPECT_EQ(project.dialogCaption, "Qevra demo panel");
    EXPECT_FALSE(project.alwaysCreateNewPatch);
    EXPECT_TRUE(project.menuVisible);
    EXPECT_FALSE(project.hasClearDatabasePassword());
    EXPECT_EQ(project.dataLoggingParams.log_filename, examples().getChildFile("demo_log.txt").getFullPathName());
    ASSERT_NE(project.outline, nullptr);
    EXPECT_EQ(project.outline->importedPatch, "demo.qevx");

    ASSERT_EQ(project.sheets.size(), 2u);
    EXPECT_EQ(project.sheets[0]->title, "Controls");
    EXPECT_EQ(project.sheets[1]->title, "Outputs");
    std::set<int> kinds;
    for (const auto& sheet : project.sheets)
        for (const auto& item : sheet->items)
            kinds.insert(item->getType());
    EXPECT_EQ(kinds.size(), 22u) << "every item kind stands on the demo's sheets";

    const auto& slider = dynamic_cast<const SliderControlItem&>(*project.sheets[0]->items.at(2));
    EXPECT_EQ(slider.link, (ItemLink{LinkType::BlockParameter, "generator", "value"}));
    EXPECT_EQ(slider.maximum, 10.0);
    const auto& product = dynamic_cast<const TextOutputItem&>(*project.sheets[0]->items.at(3));
    EXPECT_EQ(product.link, (ItemLink{LinkType::BlockOutput, "scale", "output"}));
    const auto& combo = dynamic_cast<const ComboBoxControlItem&>(*project.sheets[0]->items.at(5));
    EXPECT_EQ(splitLines(combo.values).size(), 9);
    EXPECT_EQ(dynamic_cast<const TextDrawItem&>(*project.sheets[0]->items.at(0)).text,
              "Generator, scale, delay and offset of demo.qevx");
    EXPECT_EQ(dynamic_cast<const PictureDrawItem&>(*project.sheets[1]->items.at(6)).imagePath,
              examples().getChildFile("demo_logo.png").getFullPathName());

    ASSERT_EQ(project.rootMenu.items.size(), 2u);
    const auto& generator = dynamic_cast<const SubMenuItem&>(*project.rootMenu.items[0]);
    EXPECT_EQ(generator.label, "Generator");
    const auto& continuous = dynamic_cast<const CheckedMenuItem&>(*generator.items.at(0));
    EXPECT_EQ(continuous.link, (ItemLink{LinkType::BlockParameter, "generator", "continuous_output"}));
    EXPECT_EQ(dynamic_cast<const ConstantMenuItem&>(*generator.items.at(2)).value, ConstantValue(2.5));
    const auto& scale = dynamic_cast<const SubMenuItem&>(*project.rootMenu.items[1]);
    EXPECT_EQ(dynamic_cast<const RadioGroupMenuItem&>(*scale.items.at(0)).choices.size(), 9);

    // Every link of an item or menu entry names something of the outline; the
    // items linked to nothing are the ones meant to show the cross.
    EXPECT_TRUE(findUnresolvedLinks(project).empty());
    int linked = 0;
    int unlinked = 0;
    for (const auto& sheet : project.sheets)
        for (const auto& item : sheet->items)
            if (const auto* control = dynamic_cast<const LinkedItem*>(item.get())) {
                if (control->link.type == LinkType::NotLinked) {
                    ++unlinked;
                } else {
                    EXPECT_TRUE(control->link.isValidIn(*project.outline)) << control->link.getDescription();
                    ++linked;
                }
            }
    EXPECT_EQ(linked, 12);
    EXPECT_EQ(unlinked, 4);
}

// What a patch file says of its top-level blocks: catalog, class, and the ids
// of parameters, inputs and outputs (a subpatch's pins are its pin blocks' ids).
struct PatchBlock {
    juce::String catalog;
    juce::String classId;
    std::set<juce::String> parameters;
    std::set<juce::String> inputs;
    std::set<juce::String> outputs;
};

std::map<juce::String, PatchBlock> patchBlocks(const juce::XmlElement& patch)
{
    std::map<juce::String, PatchBlock> blocks;
    const auto ids = [](const juce::XmlElement* list) {
        std::set<juce::String> found;
        if (list != nullptr)
            for (const auto* entry : list->getChildIterator())
                found.insert(entry->getStringAttribute("id"));
        return found;
    };
    for (const auto* block : patch.getChildByName("Blocks")->getChildIterator()) {
        PatchBlock read{block->getStringAttribute("catalog"), block->getStringAttribute("class-id"),
                        ids(block->getChildByName("Parameters")), ids(block->getChildByName("Inputs")),
                        ids(block->getChildByName("Outputs"))};
        if (const auto* inner = block->getChildByName("Patch")) {
            for (const auto* pin : inner->getChildByName("Blocks")->getChildIterator()) {
                const auto kind = pin->getStringAttribute("class-id");
                if (kind != "subpatch_input_pin" && kind != "subpatch_output_pin")
                    continue;
                for (const auto* parameter : pin->getChildByName("Parameters")->getChildIterator())
                    if (parameter->getStringAttribute("id") == "id")
                        (kind == "subpatch_input_pin" ? read.inputs : read.outputs)
                            .insert(parameter->getChildByName("Value")->getAllSubText());
            }
        }
        blocks[block->getStringAttribute("label")] = read;
    }
    return blocks;
}

TEST_F(DemoProject, TheOutlineIsThatOfTheDemoPatch)
{
    ASSERT_TRUE(project.load(examples().getChildFile("demo.qevrad")));
    const auto patchFile = juce::XmlDocument::parse(examples().getChildFile(project.outline->importedPatch));
    ASSERT_NE(patchFile, nullptr);
    const auto blocks = patchBlocks(*patchFile->getChildByName("Patch"));
    ASSERT_EQ(project.outline->blocks.size(), blocks.size());
    for (const auto& block : project.outline->blocks) {
        SCOPED_TRACE(block->label.toStdString());
        ASSERT_EQ(blocks.count(block->label), 1u);
        const auto& patch = blocks.at(block->label);
        EXPECT_EQ(block->catalogId, patch.catalog);
        EXPECT_EQ(block->classId, patch.classId);
        std::set<juce::String> parameters, inputs, outputs;
        for (const auto& parameter : block->parameters)
            parameters.insert(parameter->id);
        for (const auto& input : block->inputs)
            inputs.insert(input->id);
        for (const auto& output : block->outputs)
            outputs.insert(output->id);
        EXPECT_EQ(parameters, patch.parameters);
        EXPECT_EQ(inputs, patch.inputs);
        EXPECT_EQ(outputs, patch.outputs);
    }
    const auto* opType = project.outline->findBlock("scale")->findParameter("op_type");
    ASSERT_NE(opType, nullptr);
    const auto* domain = dynamic_cast<const IntegerParameterDomain*>(opType->domain.get());
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(domain->lower, 0);
    EXPECT_EQ(domain->upper, 8);
    EXPECT_EQ(dynamic_cast<const ComboParameterLayout&>(*opType->layout).labels.size(), 9);
}

TEST_F(ProjectTest, LinksThatNameNothingOfTheOutlineAreEachReported)
{
    const juce::String link3 = "<QevItemLink type=\"3\" label=\"mixer\" id=\"";
    ASSERT_TRUE(load(projectText(
        kRequired +
        "<Menu><MenuItem type=\"1000\"><MenuItems><MenuItem type=\"1000\" label=\"Sub\"><MenuItems>"
        "<MenuItem type=\"1003\" label=\"Solo\"><QevItemLink type=\"1\" label=\"mixer\" id=\"solo\"/></MenuItem>"
        "<MenuItem type=\"1003\" label=\"Gain\"><QevItemLink type=\"1\" label=\"mixer\" id=\"gain\"/></MenuItem>"
        "</MenuItems></MenuItem></MenuItems></MenuItem></Menu>" +
        kOutline +
        "<Sheets><Sheet title=\"Main\"><SheetItems>"
        "<SheetItem type=\"3002\" style=\"1\">" + link3 + "level\"/></SheetItem>"
        "<SheetItem type=\"3002\" style=\"1\">" + link3 + "peak\"/></SheetItem>"
        "<SheetItem type=\"3002\" style=\"1\"><QevItemLink type=\"3\" label=\"mixr\" id=\"level\"/></SheetItem>"
        "<SheetItem type=\"3002\" style=\"1\"><QevItemLink type=\"0\"/></SheetItem>"
        "<SheetItem type=\"1001\"/>"
        "<SheetItem type=\"3003\"><QevItemLink type=\"4\" id=\"out\"/></SheetItem>"
        "<SheetItem type=\"3003\"><QevItemLink type=\"6\" id=\"out\"/></SheetItem>"
        "</SheetItems></Sheet>"
        "<Sheet title=\"Own\" SheetPatch=\"other.qevx\"><SheetItems>"
        "<SheetItem type=\"3002\" style=\"1\">" + link3 + "level\"/></SheetItem>"
        "</SheetItems><ConnectionParams/></Sheet></Sheets>")));
    const auto unresolved = findUnresolvedLinks(project);
    ASSERT_EQ(unresolved.size(), 5u);
    EXPECT_EQ(unresolved[0].item, "Main: item 2 (type 3002)");
    EXPECT_EQ(unresolved[0].link.getDescription(), "mixer_peak");
    EXPECT_EQ(unresolved[1].item, "Main: item 3 (type 3002)");
    EXPECT_EQ(unresolved[2].item, "Main: item 7 (type 3003)");  // an input pin where the outline has an output one
    EXPECT_EQ(unresolved[2].sheet, project.sheets[0].get());
    EXPECT_FALSE(unresolved[2].noOutline);
    EXPECT_EQ(unresolved[3].item, "Own: item 1 (type 3002)");  // its own patch has no outline here
    EXPECT_TRUE(unresolved[3].noOutline);
    EXPECT_EQ(unresolved[4].item, "Solo");
    EXPECT_EQ(unresolved[4].sheet, nullptr);
    EXPECT_EQ(unresolved[4].link.getDescription(), "mixer_solo");
}

}  // namespace project_test
}  // namespace Qev::mobile
