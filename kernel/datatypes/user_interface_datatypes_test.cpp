#include "kernel/datatypes/user_interface_datatypes.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "common/files/accelerators.h"
#include "kernel/datatypes/kernel_scalars_fixture.h"

using namespace std::string_literals;

namespace Qev {
namespace user_interface_datatypes_test {

using testing::PayloadOf;
using testing::TextOf;
using testing::ThrownText;

class UserInterfaceDatatypes : public testing::KernelScalarsFixture {
protected:
    testing::Held<IRGBColor> Color(double r, double g, double b)
    {
        auto color = Make<IRGBColor>("rgbcolor");
        const RGB_COLOR_VALUE value{r, g, b};
        color->SetValue(&value);
        return color;
    }
    testing::Held<IAcceleratorKey> Key(BYTE flags, WORD key)
    {
        auto accelerator = Make<IAcceleratorKey>("acceleratorkey");
        const ACCEL accel{flags, key, 0};
        accelerator->SetAccel(&accel);
        return accelerator;
    }
};

TEST_F(UserInterfaceDatatypes, FontTextForm)
{
    auto font = Make<IFont>("font");
    EXPECT_EQ(TextOf(*font), "Times New Roman;-12;0;0;0");
    FONT_VALUE arial = *font->GetValue();
    std::strcpy(arial.faceName, "Arial");
    arial.height = 20;
    arial.weight = 700;
    arial.italic = arial.underline = true;
    font->SetValue(&arial);
    EXPECT_EQ(TextOf(*font), "Arial;20;0;0;700;Italic;Underline");

    auto read = Make<IFont>("font");
    FONT_VALUE oriented = *read->GetValue();
    oriented.orientation = 450;
    read->SetValue(&oriented);
    EXPECT_TRUE(read->UnserializeFromText("Courier;-9.5;1;2;400;strikeout;ITALIC;italic"));
    EXPECT_STREQ(read->GetValue()->faceName, "Courier");
    EXPECT_EQ(read->GetValue()->height, -9.5);
    EXPECT_EQ(read->GetValue()->escapement, 2);
    EXPECT_EQ(read->GetValue()->orientation, 450);
    EXPECT_TRUE(read->GetValue()->italic);
    EXPECT_TRUE(read->GetValue()->strikeout);
    EXPECT_FALSE(read->GetValue()->underline);

    for (const char* bad : {"Arial;12;0;0;400;italic;BOLD", "Arial;12;0;0", "", "Arial;x;0;0;0"}) {
        EXPECT_FALSE(read->UnserializeFromText(bad)) << bad;
        EXPECT_STREQ(read->GetValue()->faceName, "Courier") << bad;
    }
    EXPECT_FALSE(read->UnserializeFromText(nullptr));
}

TEST_F(UserInterfaceDatatypes, FontFaceNameKeepsAtMost255Characters)
{
    const std::string longName(300, 'f');
    auto font = Make<IFont>("font");
    EXPECT_TRUE(font->UnserializeFromText((longName + ";1;0;0;0").c_str()));
    EXPECT_EQ(std::strlen(font->GetValue()->faceName), 255u);
    FONT_VALUE value{};
    std::memset(value.faceName, 'g', sizeof value.faceName);
    font->SetValue(&value);
    EXPECT_EQ(std::strlen(font->GetValue()->faceName), 255u);
}

TEST_F(UserInterfaceDatatypes, FontBinaryForm)
{
    auto font = Make<IFont>("font");
    const auto payload = PayloadOf(*font).bytes;
    ASSERT_EQ(payload.size(), 304u);
    EXPECT_EQ(payload.substr(0, 8), std::string("\x00\x00\x00\x00\x00\x00\x28\xC0", 8));
    EXPECT_EQ(payload.substr(43, 16), "Times New Roman\0"s);
    EXPECT_EQ(payload.substr(299), std::string(5, '\0'));
    auto copy = Make<IFont>("font");
    testing::BlockHolder shorter(payload.substr(0, 303));
    EXPECT_FALSE(copy->Unserialize(shorter.block));
    EXPECT_FALSE(copy->Unserialize(nullptr));
    testing::BlockHolder longer(payload + "extra");
    EXPECT_TRUE(copy->Unserialize(longer.block));
    EXPECT_TRUE(copy->IsEqual(font.get()));
}

TEST_F(UserInterfaceDatatypes, ColorTextForm)
{
    EXPECT_EQ(TextOf(*Color(1, 0.5, 0)), "rgb: 1;0.5;0");
    for (const char* text : {"rgb: 1;0.5;0", "RGB:1;0.5;0", "1;0.5;0", "  Rgb: 1;0.5;0  "}) {
        auto color = Color(9, 9, 9);
        ASSERT_TRUE(color->UnserializeFromText(text)) << text;
        EXPECT_EQ(color->GetValue()->red, 1);
        EXPECT_EQ(color->GetValue()->green, 0.5);
        EXPECT_EQ(color->GetValue()->blue, 0);
    }
    for (const char* text : {"rgb: 1;2", "rgb: 1;2;3;4", "", "rgb:", "rgb: a;b;c"}) {
        auto color = Color(9, 9, 9);
        EXPECT_FALSE(color->UnserializeFromText(text)) << text;
        EXPECT_EQ(color->GetValue()->red, 9) << text;
    }
}

TEST_F(UserInterfaceDatatypes, ColorEqualityAndBinaryForm)
{
    EXPECT_TRUE(Color(0, 0, 0)->IsEqual(Color(-0.0, 0, 0).get()));
    auto nan = Color(std::numeric_limits<double>::quiet_NaN(), 0, 0);
    EXPECT_FALSE(nan->IsEqual(nan.get()));
    EXPECT_FALSE(Color(0, 0, 0)->IsEqual(Int(0).get()));
    auto color = Color(1, 2, 3);
    EXPECT_EQ(PayloadOf(*color).bytes.size(), 24u);
    testing::BlockHolder longer(PayloadOf(*color).bytes + "x");
    EXPECT_FALSE(color->Unserialize(longer.block));
    EXPECT_FALSE(color->Unserialize(nullptr));
}

TEST_F(UserInterfaceDatatypes, ColorArithmeticChannelByChannel)
{
    auto c = Color(1, 1, 1);
    EXPECT_EQ(ThrownText([&] { c->Divide(Color(2, 0.5, 0).get()); }), "Division by zero.\n");
    EXPECT_EQ(c->GetValue()->red, 1);
    c->Divide(Color(2, 0.5, 4).get());
    EXPECT_EQ(TextOf(*c), "rgb: 0.5;2;0.25");
    c->SubtractAbsolute(Color(1, 1, 1).get());
    EXPECT_EQ(TextOf(*c), "rgb: 0.5;1;0.75");
    EXPECT_TRUE(c->Max(Color(0, 3, 0).get()));
    EXPECT_EQ(TextOf(*c), "rgb: 0.5;3;0.75");
    EXPECT_FALSE(c->Max(Color(0, 0, 0).get()));
    EXPECT_TRUE(c->Min(Color(0, 9, 9).get()));
    EXPECT_EQ(TextOf(*c), "rgb: 0;3;0.75");
    EXPECT_EQ(ThrownText([&] { c->Add(Int(1).get()); }), "Invalid type cast.\n");
}

TEST_F(UserInterfaceDatatypes, AcceleratorKeyTexts)
{
    const struct {
        BYTE flags;
        WORD key;
        const char* text;
    } written[] = {
        {FCONTROL | FSHIFT | FVIRTKEY, VK_F1 + 4, "Ctrl+Shift+F5"},
        {FALT | FVIRTKEY, 'A', "Alt+A"},
        {FCONTROL, '+', "Ctrl++"},
        {FVIRTKEY, VK_SPACE, "Space"},
        {FCONTROL | FVIRTKEY, VK_OEM_2, "Ctrl+//"},
        {FVIRTKEY, VK_OEM_5, "\\"},
        {FVIRTKEY, VK_NUMPAD0 + 7, "NumPad 7"},
        {0, 0, ""},
        {FCONTROL | FVIRTKEY, 0xFF, "Ctrl+"},
    };
    for (const auto& c : written)
        EXPECT_EQ(TextOf(*Key(c.flags, c.key)), c.text);

    const struct {
        const char* text;
        bool ok;
        BYTE flags;
        WORD key;
    } read[] = {
        {"Shift+Ctrl+F1", true, FCONTROL | FSHIFT | FVIRTKEY, VK_F1},
        {"ctrl+a", true, FCONTROL | FVIRTKEY, 'A'},
        {"5", true, 0, '5'},
        {"Ctrl++", true, FCONTROL, '+'},
        {"Ctrl+//", true, FCONTROL | FVIRTKEY, VK_OEM_2},
        {"//", true, FVIRTKEY, VK_OEM_2},
        {"alt+numpad divide", true, FALT | FVIRTKEY, VK_DIVIDE},
        {"", true, 0, 0},
        {"Ctrl+Ctrl+A", false, 0, 0},
        {"A+B", false, 0, 0},
        {"Ctrl+Nokey", false, 0, 0},
        {"A+//", false, 0, 0},
        {"//+Ctrl", false, 0, 0},
        {nullptr, false, 0, 0},
    };
    for (const auto& c : read) {
        auto key = Key(FALT, 'z');
        EXPECT_EQ(key->UnserializeFromText(c.text), c.ok) << (c.text ? c.text : "null");
        ACCEL accel;
        key->GetAccel(&accel);
        EXPECT_EQ(accel.fVirt, c.ok ? c.flags : FALT) << (c.text ? c.text : "null");
        EXPECT_EQ(accel.key, c.ok ? c.key : 'z') << (c.text ? c.text : "null");
    }
    auto back = Key(0, 0);
    ASSERT_TRUE(back->UnserializeFromText("Shift+Ctrl+F1"));
    EXPECT_EQ(TextOf(*back), "Ctrl+Shift+F1");
}

TEST_F(UserInterfaceDatatypes, AcceleratorKeyAccelAndBinaryForm)
{
    auto key = Key(0xFF, 0x1234);
    ACCEL accel{0, 0, 77};
    key->GetAccel(&accel);
    EXPECT_EQ(accel.fVirt, FALT | FCONTROL | FSHIFT | FVIRTKEY);
    EXPECT_EQ(accel.cmd, 0);
    EXPECT_EQ(PayloadOf(*key).bytes, std::string("\x01\x01\x01\x01\x34\x12", 6));
    auto other = Key(0, 0);
    testing::BlockHolder block(std::string("\x00\x05\x00\x01\x41\x00\xEE", 7));
    EXPECT_TRUE(other->Unserialize(block.block));
    EXPECT_TRUE(other->GetControl());
    EXPECT_TRUE(other->GetVirtKey());
    EXPECT_FALSE(other->GetAlt());
    EXPECT_EQ(other->GetKey(), 'A');
    testing::BlockHolder shorter(std::string(5, '\x01'));
    EXPECT_FALSE(other->Unserialize(shorter.block));
    EXPECT_FALSE(other->Unserialize(nullptr));
    EXPECT_EQ(other->GetKey(), 'A');
    EXPECT_EQ(ThrownText([&] { other->Init(reinterpret_cast<IDatatypeInitInfo*>(key.get())); }),
              "AcceleratorKey datatype does not require InitInfo for its initialization.\n");
}

}  // namespace user_interface_datatypes_test
}  // namespace Qev
