// DrawGraphicObject made by class id and driven through its hooks: graphic
// rectangles of the base datatypes drawn in place on images of several
// formats, only the changed ones unless asked otherwise.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kernel/patch/scheduling_info_impl.h"
#include "qev/IGeometric2D.h"
#include "qev/IImage.h"
#include "qev/IShapes2D.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace graphic_object_drawing_test {

using namespace Qev;
using namespace Qev::testing;

IImage& AsImage(IDatatype* datatype) { return dynamic_cast<IImage&>(*datatype); }

void PutImage(IDatatype* input, std::int32_t colorModel, std::int32_t pixelModel, int width, int height)
{
    auto info = CreateDatatypeInitInfoAs<IImageInitInfo>(&Services(), "base", "image");
    info->SetColorModel(colorModel);
    info->SetPixelModel(pixelModel);
    info->SetWidth(width);
    info->SetHeight(height);
    info->SetClear(true);
    IImage& image = AsImage(input);
    image.Done();
    image.Init(info.get());
    Renew(input);
}

// A filled rectangle of the colour on the input.
void PutRectangle(IDatatype* input, int x, int y, int width, int height, double red, double green, double blue)
{
    dynamic_cast<IRectangle2D_T<std::int32_t>&>(*input).SetRectangle(x, y, width, height);
    auto& fill = dynamic_cast<IGraphicShape2D&>(*input);
    fill.SetFilled(true);
    fill.SetFillRed(red);
    fill.SetFillGreen(green);
    fill.SetFillBlue(blue);
    fill.SetFillAlpha(1.0);
    dynamic_cast<IStrokeProperties&>(*input).SetThickness(0.0);
    Renew(input);
}

struct Drawing {
    explicit Drawing(int inputs = 1)
    {
        if (inputs != 1) {
            EXPECT_TRUE(block.SetInt("nInput", inputs));
        }
        for (int i = 0; i < inputs; ++i)
            objects.push_back(
                block.Feed(("InputGraphicObject0" + std::to_string(i)).c_str(), "graphic_rectangle_2d_int", "base"));
    }
    DrivenBlock block{"DrawGraphicObject"};
    IDatatype* image = block.Feed("InputImage", "image", "base");
    std::vector<IDatatype*> objects;
};

const std::uint8_t* Pixel(IImage& image, int x, int y, int size)
{
    return static_cast<const std::uint8_t*>(image.GetBuffer()) + y * image.GetStep() + x * size;
}

TEST(GraphicObjectDrawing, OnTheImageItselfInItsOwnFormat)
{
    struct Case {
        std::int32_t colorModel;
        int size;
        int redAt;  // the byte of red
    } cases[] = {{COLOR_MODEL_BGR, 3, 2}, {COLOR_MODEL_RGB, 3, 0}, {COLOR_MODEL_BGRA, 4, 2}, {COLOR_MODEL_RGBA, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorModel);
        Drawing drawing;
        PutImage(drawing.image, c.colorModel, PIXEL_MODEL_8U, 20, 10);
        PutRectangle(drawing.objects[0], 4, 2, 8, 5, 1.0, 0.0, 0.0);
        ASSERT_TRUE(drawing.block.Start());
        PutRectangle(drawing.objects[0], 4, 2, 8, 5, 1.0, 0.0, 0.0);
        ASSERT_TRUE(drawing.block.Execute());
        IImage& out = AsImage(drawing.block.Output("Output"));
        EXPECT_EQ(&out, &AsImage(drawing.image));
        EXPECT_EQ(Pixel(out, 8, 4, c.size)[c.redAt], 255);
        EXPECT_EQ(Pixel(out, 8, 4, c.size)[2 - c.redAt], 0);
        EXPECT_EQ(Pixel(out, 1, 1, c.size)[c.redAt], 0);
        EXPECT_TRUE(drawing.block.Renewed("Output"));
    }
}

TEST(GraphicObjectDrawing, OnlyTheChangedObjectsUnlessAllAreAskedFor)
{
    for (bool all : {false, true}) {
        SCOPED_TRACE(all);
        Drawing drawing(2);
        ASSERT_TRUE(drawing.block.SetBool("draw_unchanged_parameters", all));
        PutImage(drawing.image, COLOR_MODEL_BGR, PIXEL_MODEL_8U, 20, 10);
        PutRectangle(drawing.objects[0], 0, 0, 5, 5, 1.0, 0.0, 0.0);
        PutRectangle(drawing.objects[1], 10, 0, 5, 5, 0.0, 0.0, 1.0);
        ASSERT_TRUE(drawing.block.Start());
        // A new image and a new second object; the first one is as it was.
        PutImage(drawing.image, COLOR_MODEL_BGR, PIXEL_MODEL_8U, 20, 10);
        PutRectangle(drawing.objects[1], 10, 0, 5, 5, 0.0, 0.0, 1.0);
        ASSERT_TRUE(drawing.block.Execute());
        IImage& out = AsImage(drawing.block.Output("Output"));
        EXPECT_EQ(Pixel(out, 12, 2, 3)[0], 255);          // blue: drawn
        EXPECT_EQ(Pixel(out, 2, 2, 3)[2], all ? 255 : 0);  // red: only when all are drawn
    }
}

TEST(GraphicObjectDrawing, GreyImagesInHighQualityAndOthersThroughBgr)
{
    {
        Drawing drawing;
        ASSERT_TRUE(drawing.block.SetInt("Quality", 2));
        PutImage(drawing.image, COLOR_MODEL_BW, PIXEL_MODEL_8U, 20, 10);
        PutRectangle(drawing.objects[0], 4, 2, 8, 5, 1.0, 1.0, 1.0);
        ASSERT_TRUE(drawing.block.Start());
        PutRectangle(drawing.objects[0], 4, 2, 8, 5, 1.0, 1.0, 1.0);
        ASSERT_TRUE(drawing.block.Execute());
        IImage& out = AsImage(drawing.block.Output("Output"));
        EXPECT_EQ(Pixel(out, 8, 4, 1)[0], 255);
        EXPECT_EQ(Pixel(out, 1, 1, 1)[0], 0);
    }
    Drawing drawing;
    PutImage(drawing.image, COLOR_MODEL_RGB, PIXEL_MODEL_16U, 20, 10);
    PutRectangle(drawing.objects[0], 4, 2, 8, 5, 0.0, 1.0, 0.0);
    ASSERT_TRUE(drawing.block.Start());
    PutRectangle(drawing.objects[0], 4, 2, 8, 5, 0.0, 1.0, 0.0);
    ASSERT_TRUE(drawing.block.Execute());
    IImage& out = AsImage(drawing.block.Output("Output"));
    ASSERT_EQ(out.GetPixelModel(), PIXEL_MODEL_16U);
    const auto* wide = reinterpret_cast<const std::uint16_t*>(Pixel(out, 8, 4, 6));
    EXPECT_GT(wide[1], 60000);
    EXPECT_EQ(wide[0], 0);
    EXPECT_EQ(reinterpret_cast<const std::uint16_t*>(Pixel(out, 1, 1, 6))[1], 0);
}

TEST(GraphicObjectDrawing, TheInputsFollowTheirNumberAndMustDraw)
{
    DrivenBlock block("DrawGraphicObject");
    auto* inputs = Pins(block.Block()).GetInputs();
    ASSERT_TRUE(block.SetInt("nInput", 3));
    ASSERT_EQ(inputs->GetCount(), 4);
    EXPECT_STREQ(inputs->GetAt(3)->GetID(), "InputGraphicObject02");
    EXPECT_TRUE(inputs->GetAt(3)->GetRequiredInterfaces()->Contains("base", "drawing"));
    EXPECT_EQ(block.signatureChanges, 1);
    ASSERT_TRUE(block.SetInt("nInput", 2));
    EXPECT_EQ(inputs->GetCount(), 3);

    DrivenBlock wrong("DrawGraphicObject");
    PutImage(wrong.Feed("InputImage", "image", "base"), COLOR_MODEL_BGR, PIXEL_MODEL_8U, 4, 4);
    wrong.Feed("InputGraphicObject00", "double");
    EXPECT_FALSE(wrong.Start());
    ASSERT_FALSE(wrong.messages.empty());
    EXPECT_NE(wrong.messages.front().find("Invalid type cast."), std::string::npos) << wrong.messages.front();
}

}  // namespace graphic_object_drawing_test
