// The image init info: its fields, both stored forms and its comparison.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "kernel/datatypes/test_support.h"

namespace Qev::testing {
namespace image_init_info_test {

class ImageInitInfoTest : public ::testing::Test {
protected:
    counted<CImageInitInfoImpl> Fresh() { return services.NewInitInfo(COLOR_MODEL_NONE, PIXEL_MODEL_8U, 0, 0); }

    // The 32-bit words of a payload.
    static std::string Words(std::initializer_list<std::int32_t> words)
    {
        std::string bytes;
        for (const std::int32_t w : words)
            bytes.append(reinterpret_cast<const char*>(&w), sizeof w);
        return bytes;
    }

    ImageServices services;
};

TEST_F(ImageInitInfoTest, ANewInitInfoWritesItsDefaultsAndCannotReadThemBack)
{
    counted<CImageInitInfoImpl> info(
        dynamic_cast<CImageInitInfoImpl*>(services.Get()->CreateDatatypeInitInfo("base", "image")));
    EXPECT_EQ(info->GetColorModel(), COLOR_MODEL_NONE);
    EXPECT_TRUE(info->GetClear());
    const std::string text = TextOf(*info);
    EXPECT_EQ(text, "clear=1;color_model=Unknown;height=0;pixel_model=8_unsigned;step_size=0;width=0");
    EXPECT_FALSE(info->UnserializeFromText(text.c_str()));
}

TEST_F(ImageInitInfoTest, TextsAsTheyRead)
{
    struct Case {
        const char* text;
        bool read;
        std::int32_t colorModel = 0, pixelModel = 0, width = 0, height = 0, step = 0;
        bool clear = false;
    };
    const Case cases[] = {
        {"color_model=yv12;width=4;height=2;pixel_model=float", true, COLOR_MODEL_YV12, PIXEL_MODEL_32F, 4, 2, 0, false},
        {"color_model=RGB;has_alpha=1;width=1;height=1;pixel_model=8_UNSIGNED", true, COLOR_MODEL_RGBA, 0, 1, 1, 0,
         false},
        {"color_model=RGB;has_alpha=true;width=1;height=1;pixel_model=8_UNSIGNED", true, COLOR_MODEL_RGB, 0, 1, 1, 0,
         false},
        {"color_model=BGR;width=10;width=20;height=3;pixel_model=16_signed;clear=1", true, COLOR_MODEL_BGR,
         PIXEL_MODEL_16S, 10, 3, 0, true},
        {"color_model=BW;width=5;height=5;pixel_model=x;step_size=abc;clear=true", true, COLOR_MODEL_BW, 0, 5, 5, 0,
         false},
        {"color_model=BW;width=5;height=5;pixel_model=16_unsigned;step_size=-7", true, COLOR_MODEL_BW, 1, 5, 5, -7,
         false},
        {"color_model=nonsense;width=+5;height=5;pixel_model=8_unsigned", true, COLOR_MODEL_NONE, 0, 5, 5, 0, false},
        {"color_model=BW;width=abc;height=5;pixel_model=8_unsigned", false},
        {"color_model=BW;width=5 ;height=5;pixel_model=8_unsigned", false},
        {"color_model=BW;width=+-5;height=5;pixel_model=8_unsigned", false},
        {"color_model=BW;width=99999999999;height=5;pixel_model=8_unsigned", false},
        {"color_model=BW;width=-5;height=5;pixel_model=8_unsigned", false},
        {"color_model=BW;width=5;height=0;pixel_model=8_unsigned", false},
        {"width=5;height=5;pixel_model=8_unsigned", false},
        {"color_model=BW;width=5;height=5", false},
        {"", false},
    };
    for (const Case& c : cases) {
        counted<CImageInitInfoImpl> info = services.NewInitInfo(COLOR_MODEL_HSV, PIXEL_MODEL_16U, 7, 9, 12);
        EXPECT_EQ(info->UnserializeFromText(c.text), c.read) << c.text;
        if (!c.read) {
            // Nothing is stored unless the read succeeds.
            EXPECT_EQ(TextOf(*info), "clear=1;color_model=HSV;height=9;pixel_model=16_unsigned;step_size=12;width=7")
                << c.text;
            continue;
        }
        EXPECT_EQ(info->GetColorModel(), c.colorModel) << c.text;
        EXPECT_EQ(info->GetPixelModel(), c.pixelModel) << c.text;
        EXPECT_EQ(info->GetWidth(), c.width) << c.text;
        EXPECT_EQ(info->GetHeight(), c.height) << c.text;
        EXPECT_EQ(info->GetStepSize(), c.step) << c.text;
        EXPECT_EQ(info->GetClear(), c.clear) << c.text;
    }
}

TEST_F(ImageInitInfoTest, EscapesInTheText)
{
    // An escaped separator belongs to the key (an unknown one, ignored); an
    // escape before any other character drops itself and that character.
    counted<CImageInitInfoImpl> info = Fresh();
    ASSERT_TRUE(info->UnserializeFromText("x\\;width=7;color_model=B\\xGR;width=2;height=2;pixel_model=16_signed"));
    EXPECT_EQ(info->GetColorModel(), COLOR_MODEL_BGR);
    EXPECT_EQ(info->GetWidth(), 2);
    EXPECT_EQ(info->GetPixelModel(), PIXEL_MODEL_16S);
    // "height" is "=2" after its escape: not a number.
    EXPECT_FALSE(Fresh()->UnserializeFromText("color_model=BGR;width=2;height=\\=2;pixel_model=16_signed"));
}

TEST_F(ImageInitInfoTest, EveryModelWritesAndReadsBack)
{
    for (std::int32_t colorModel = 0; colorModel <= COLOR_MODEL_NONE; ++colorModel)
        for (std::int32_t pixelModel = 0; pixelModel <= PIXEL_MODEL_32F; ++pixelModel) {
            counted<CImageInitInfoImpl> info = services.NewInitInfo(colorModel, pixelModel, 640, 480, 2000);
            info->SetClear(false);
            counted<CImageInitInfoImpl> copy = Fresh();
            ASSERT_TRUE(copy->UnserializeFromText(TextOf(*info).c_str())) << TextOf(*info);
            EXPECT_EQ(TextOf(*copy), TextOf(*info));
            EXPECT_TRUE(copy->IsEqual(info.get()));
            EXPECT_EQ(copy->GetStepSize(), 2000);
        }
}

TEST_F(ImageInitInfoTest, ThePayloadsOfTheBinaryForm)
{
    counted<CImageInitInfoImpl> bgra = services.NewInitInfo(COLOR_MODEL_BGRA, PIXEL_MODEL_16U, 640, 480, 2560);
    bgra->SetClear(false);
    const Payload payload = PayloadOf(*bgra);
    ASSERT_TRUE(payload.present);
    EXPECT_EQ(payload.bytes, Words({COLOR_MODEL_BGRA, 640, 480, PIXEL_MODEL_16U, 2560, 1, 0}));

    struct Case {
        std::string bytes;
        bool read;
        std::int32_t colorModel = 0;
        bool clear = false;
    };
    const Case cases[] = {
        {Words({COLOR_MODEL_RGB, 4, 3, 0, 0, 0, 0}), true, COLOR_MODEL_RGB, false},
        // The 24-byte form has no clear field and reads as clear.
        {Words({COLOR_MODEL_RGB, 4, 3, 0, 0, 0}), true, COLOR_MODEL_RGB, true},
        // Has-alpha adds the alpha channel to the model read.
        {Words({COLOR_MODEL_HSV, 4, 3, 0, 0, 1, 1}), true, COLOR_MODEL_HSVA, true},
        {Words({COLOR_MODEL_RGB, 4, 3, 0, 0}), false},
        {Words({COLOR_MODEL_RGB, 4, 3, 0, 0, 0, 0, 0}), false},
        {Words({COLOR_MODEL_RGB, 0, 3, 0, 0, 0, 0}), false},
        {Words({COLOR_MODEL_RGB, 4, -3, 0, 0, 0, 0}), false},
        {std::string(), false},
    };
    for (const Case& c : cases) {
        counted<CImageInitInfoImpl> info = services.NewInitInfo(COLOR_MODEL_BW, PIXEL_MODEL_32F, 9, 9);
        const BlockHolder block(c.bytes);
        EXPECT_EQ(info->Unserialize(block.block), c.read) << c.bytes.size();
        if (c.read) {
            EXPECT_EQ(info->GetColorModel(), c.colorModel);
            EXPECT_EQ(info->GetClear(), c.clear);
            EXPECT_EQ(info->GetWidth(), 4);
            EXPECT_EQ(info->GetHeight(), 3);
        } else {
            EXPECT_EQ(info->GetColorModel(), COLOR_MODEL_BW);
            EXPECT_EQ(info->GetWidth(), 9);
        }
    }
    EXPECT_FALSE(Fresh()->Unserialize(nullptr));
}

TEST_F(ImageInitInfoTest, EqualityIgnoresStepClearAndPair)
{
    counted<CImageInitInfoImpl> a = services.NewInitInfo(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 64, 48, 0);
    counted<CImageInitInfoImpl> b = services.NewInitInfo(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 64, 48, 256);
    b->SetClear(false);
    b->SetPair(3, 4);
    EXPECT_TRUE(a->IsEqual(b.get()));
    b->SetHeight(49);
    EXPECT_FALSE(a->IsEqual(b.get()));
    EXPECT_FALSE(a->IsEqual(nullptr));
    // The pair is kept but neither compared, copied nor stored.
    EXPECT_EQ(b->GetPairFirst(), 3);
    EXPECT_EQ(b->GetPairSecond(), 4);
    a->CopyFrom(b.get());
    EXPECT_EQ(a->GetHeight(), 49);
    EXPECT_EQ(a->GetPairFirst(), 0);
    // A copy from a form this class refuses raises the object model's error.
    EXPECT_EQ(ThrownText([&] { a->CopyFrom(Fresh().get()); }), "Unserialize failed.\n");
}

TEST_F(ImageInitInfoTest, HasAlphaNamesTheAlphaForms)
{
    counted<CImageInitInfoImpl> info = services.NewInitInfo(COLOR_MODEL_YUV, PIXEL_MODEL_8U, 1, 1);
    EXPECT_FALSE(info->GetHasAlpha());
    info->SetHasAlpha(true);
    EXPECT_EQ(info->GetColorModel(), COLOR_MODEL_YUVA);
    info->SetHasAlpha(true);
    EXPECT_EQ(info->GetColorModel(), COLOR_MODEL_YUVA);
    info->SetHasAlpha(false);
    EXPECT_EQ(info->GetColorModel(), COLOR_MODEL_YUV);
}

}  // namespace image_init_info_test
}  // namespace Qev::testing
