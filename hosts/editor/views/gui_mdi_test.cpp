// The "gui-mdi" accessors on a kernel property container: the text forms they
// write and what they read back, refuse or default.
#include "hosts/editor/views/gui_mdi.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "kernel/objects/property_container_impl.h"

namespace qev::editor {
namespace gui_mdi_test {

class Container : public Qev::CPropertyContainerImpl<Qev::IPropertyContainer> {};

class GuiMdiTest : public ::testing::Test {
 protected:
    void Store(const char* name, const char* text) { object.SetPropertyValueFromText(kGuiMdi, name, text); }
    std::string Stored(const char* name) { return GetGuiString(&object, name); }
    Container object;
};

TEST_F(GuiMdiTest, WritersUseTheTextFormsOfTheKeyTables)
{
    SetGuiPoint(&object, "Appearance.Pos", 0.1, -20);
    SetGuiInt(&object, "Private.ZOrder", -3);
    SetGuiDouble(&object, "Private.ZoomFactor", 1.0 / 3.0);
    SetGuiColor(&object, "Appearance.FillColor", RGB(10, 20, 30));
    EXPECT_EQ(Stored("Appearance.Pos"), "0.1;-20");
    EXPECT_EQ(Stored("Private.ZOrder"), "-3");
    EXPECT_EQ(Stored("Private.ZoomFactor"), "0.333333333333333");
    EXPECT_EQ(Stored("Appearance.FillColor"), "10; 20; 30");
    EXPECT_EQ(GetGuiColor(&object, "Appearance.FillColor"), RGB(10, 20, 30));
}

TEST_F(GuiMdiTest, AFontIsWrittenInItsTextFormAndReadBack)
{
    LOGFONTA font{};
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", "Arial");
    font.lfHeight = -13;
    font.lfWeight = 700;
    font.lfItalic = 1;
    SetGuiFont(&object, "Appearance.Font", &font);
    const std::string text = Stored("Appearance.Font");
    EXPECT_EQ(text.rfind("Arial; ", 0), 0u) << text;
    EXPECT_NE(text.find("Bold; Italic; "), std::string::npos) << text;
    const LOGFONTA read = GetGuiFont(&object, "Appearance.Font");
    EXPECT_STREQ(read.lfFaceName, "Arial");
    EXPECT_EQ(read.lfWeight > 699, true);
    EXPECT_EQ(read.lfItalic, 1);
}

TEST_F(GuiMdiTest, AStoredPositionRoundTripsToFifteenSignificantDigits)
{
    SetGuiPoint(&object, "Appearance.Pos", 123.456789012345, 0.000123456789012345);
    const CTQPointReal read = GetGuiPoint(&object, "Appearance.Pos");
    EXPECT_EQ(read.x, 123.456789012345);
    EXPECT_EQ(read.y, 0.000123456789012345);
}

// The readers convert the whole text or throw the kernel's logic exception.
TEST_F(GuiMdiTest, ReadersTakeTheWholeTextOrThrow)
{
    struct Case {
        const char* text;
        bool pointReads;
        bool intReads;
    };
    const Case cases[] = {
        {"10;20", true, false}, {"10,20", false, false}, {"10", false, true},
        {"", false, true},      {"7a", false, false},    {" 5;6", true, false},
    };
    for (const Case& c : cases) {
        Store("key", c.text);
        if (c.pointReads)
            EXPECT_NO_THROW(GetGuiPoint(&object, "key")) << c.text;
        else
            EXPECT_THROW(GetGuiPoint(&object, "key"), Qev::ILogicException) << c.text;
        if (c.intReads)
            EXPECT_NO_THROW(GetGuiInt(&object, "key")) << c.text;
        else
            EXPECT_THROW(GetGuiInt(&object, "key"), Qev::ILogicException) << c.text;
    }
    Store("key", "10;20");
    EXPECT_EQ(GetGuiPoint(&object, "key").x, 10);
    EXPECT_EQ(GetGuiPoint(&object, "key").y, 20);
    Store("key", "");
    EXPECT_EQ(GetGuiInt(&object, "key"), 0);
    try {
        Store("key", "1;x");
        GetGuiPoint(&object, "key");
        FAIL();
    } catch (const Qev::ILogicException& e) {
        EXPECT_STREQ(e.GetDescription(), "the stored text \"x\" is no number");
    }
}

TEST_F(GuiMdiTest, TheDefaultingReadersGiveTheirDefault)
{
    object.AddPropertySet(kGuiMdi);
    EXPECT_EQ(GetGuiIntOr(&object, "Private.AboutDlgOpen", 7), 7);
    Store("Private.AboutDlgOpen", "yes");
    EXPECT_EQ(GetGuiIntOr(&object, "Private.AboutDlgOpen", 7), 7);
    Store("Private.AboutDlgOpen", "1");
    EXPECT_EQ(GetGuiIntOr(&object, "Private.AboutDlgOpen", 7), 1);
    EXPECT_EQ(GetGuiStringOr(&object, "Private.AboutDlgPos", "none"), "none");
    // A missing property makes the container throw.
    EXPECT_THROW(GetGuiInt(&object, "Private.ObjID"), Qev::IException);
}

}  // namespace gui_mdi_test
}  // namespace qev::editor
