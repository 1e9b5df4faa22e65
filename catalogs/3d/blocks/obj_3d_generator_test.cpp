// Obj3DGenerator in the kernel library: the mesh of each slice count and
// reference vertex, the refused sizes and texture names, a pasted name
// stored without its line break, a picture file written with FreeImage and
// drawn on the rectangle, and the input image's pixels (converted from YUV,
// kept as BGR) in the texture record.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "common/files/test_folder.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IShapes3D.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace obj_3d_generator_test {

using namespace Qev;
using namespace Qev::testing;

bool SetSize(DrivenBlock& block, double width, double height)
{
    return block.SetValue(
        "ObjSize", "size2d_double", nullptr,
        [=](IDatatype* d) { dynamic_cast<ISize2DDouble*>(d)->SetValue(width, height); }, "base");
}
bool SetColor(DrivenBlock& block, double r, double g, double b)
{
    return block.SetValue("ObjColor", "rgbcolor", nullptr, [=](IDatatype* d) {
        const RGB_COLOR_VALUE value{r, g, b};
        dynamic_cast<IRGBColor*>(d)->SetValue(&value);
    });
}

struct Extent {
    double x0, x1, y0, y1;
};
Extent ExtentOf(IObj3D& object)
{
    const SObjVector* v = object.GetVertices();
    Extent e{v[0].x, v[0].x, v[0].y, v[0].y};
    for (std::int32_t i = 0; i < object.GetVertexCount(); ++i) {
        e.x0 = std::min<double>(e.x0, v[i].x), e.x1 = std::max<double>(e.x1, v[i].x);
        e.y0 = std::min<double>(e.y0, v[i].y), e.y1 = std::max<double>(e.y1, v[i].y);
    }
    return e;
}

struct MeshCase {
    std::int32_t slices;
    std::int32_t reference;
    double width, height;
    Extent extent;
    std::int32_t vertices, faces;
};

TEST(Obj3DGenerator, TheMeshFollowsTheSlicesAndTheReferenceVertex)
{
    const MeshCase cases[] = {
        {25, 0, 1, 0.75, {-0.5, 0.5, -0.375, 0.375}, 676, 1250},
        {1, 0, 1, 0.75, {-0.5, 0.5, -0.375, 0.375}, 4, 2},
        {100, 0, 1, 0.75, {-0.5, 0.5, -0.375, 0.375}, 10201, 20000},
        {2, 1, 2, 1, {0, 2, 0, 1}, 9, 8},
        {2, 2, 2, 1, {-2, 0, 0, 1}, 9, 8},
        {2, 3, 2, 1, {-2, 0, -1, 0}, 9, 8},
        {2, 4, 2, 1, {0, 2, -1, 0}, 9, 8},
    };
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.slices << " slices, reference " << c.reference);
        DrivenBlock generator("Obj3DGenerator", "3D");
        ASSERT_TRUE(generator.SetInt("ObjSlices", c.slices));
        ASSERT_TRUE(generator.SetInt("ObjPosType", c.reference));
        if (c.width != 1) {
            ASSERT_TRUE(SetSize(generator, c.width, c.height));
        }
        ASSERT_TRUE(generator.Start());
        ASSERT_TRUE(generator.Execute());
        auto& object = dynamic_cast<IObj3D&>(*generator.Output("OutputObject"));
        EXPECT_EQ(object.GetVertexCount(), c.vertices);
        EXPECT_EQ(object.GetFaceCount(), c.faces);
        EXPECT_EQ(object.GetTexCoordCount(), c.vertices);
        EXPECT_EQ(object.GetNormalCount(), 1);
        const Extent e = ExtentOf(object);
        EXPECT_NEAR(e.x0, c.extent.x0, 1e-5);
        EXPECT_NEAR(e.x1, c.extent.x1, 1e-5);
        EXPECT_NEAR(e.y0, c.extent.y0, 1e-5);
        EXPECT_NEAR(e.y1, c.extent.y1, 1e-5);
        EXPECT_TRUE(generator.Renewed("OutputObject"));
        generator.Finish();
    }
}

TEST(Obj3DGenerator, PlacementColourAndOpacityComeFromTheParameters)
{
    DrivenBlock generator("Obj3DGenerator", "3D");
    ASSERT_TRUE(generator.SetValue("ObjPos", "point_3d_double", nullptr,
                                   [](IDatatype* d) { dynamic_cast<IPoint3DDouble*>(d)->SetValue(1, 2, 3); }, "base"));
    ASSERT_TRUE(generator.SetValue("ObjRot", "point_3d_double", nullptr,
                                   [](IDatatype* d) { dynamic_cast<IPoint3DDouble*>(d)->SetValue(90, 0, 45); },
                                   "base"));
    ASSERT_TRUE(SetColor(generator, 1, 0.5, 0));
    ASSERT_TRUE(generator.SetDouble("ObjAlpha", 0.25));
    ASSERT_TRUE(generator.SetInt("ObjTextureFlip", 3));
    EXPECT_FALSE(generator.SetDouble("ObjAlpha", 1.5));
    ASSERT_TRUE(generator.Start());
    ASSERT_TRUE(generator.Execute());
    auto& object = dynamic_cast<IObj3D&>(*generator.Output("OutputObject"));
    double x, y, z;
    object.GetPosition(&x, &y, &z);
    EXPECT_EQ((std::vector<double>{x, y, z}), (std::vector<double>{1, 2, 3}));
    object.GetRotation(&x, &y, &z);
    EXPECT_EQ((std::vector<double>{x, y, z}), (std::vector<double>{90, 0, 45}));
    EXPECT_EQ(object.GetAlpha(), 0.25f);
    EXPECT_EQ(object.GetFaces()[0].color, PackColor(255, 127, 0, 255));
    // No input and no file: no texture to draw.
    EXPECT_EQ(object.GetTexture(), nullptr);
    generator.Finish();
}

// A picture file of one colour written with FreeImage.
void WritePicture(const std::string& path, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    FIBITMAP* bitmap = FreeImage_Allocate(8, 8, 24);
    ASSERT_NE(bitmap, nullptr);
    RGBQUAD colour{};
    colour.rgbRed = r, colour.rgbGreen = g, colour.rgbBlue = b;
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x)
            FreeImage_SetPixelColor(bitmap, x, y, &colour);
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0));
    FreeImage_Unload(bitmap);
}

TEST(Obj3DGenerator, SizesAndTextureNamesThatCannotServeAreRefused)
{
    const tqc::testing::TestFolder folder;
    DrivenBlock generator("Obj3DGenerator", "3D");
    for (const auto& [w, h] : {std::pair{0.0, 1.0}, std::pair{1.0, -1.0}, std::pair{-2.0, 0.0}})
        EXPECT_FALSE(SetSize(generator, w, h)) << w << " x " << h;
    generator.messages.clear();
    const std::string missing = folder / "missing.png";
    EXPECT_FALSE(generator.SetString("ObjTexture", missing));
    EXPECT_FALSE(generator.SetString("ObjTextureMask", folder.Path()));
    const std::string fifo = folder / "fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(generator.SetString("ObjTexture", fifo));
    EXPECT_EQ(generator.messages, (std::vector<std::string>{"2: Texture File: " + missing + " not found.\r\n",
                                                            "2: Texture Mask: file " + folder.Path() +
                                                                " not found.\r\n",
                                                            "2: Texture File: " + fifo + " not found.\r\n"}));
    EXPECT_EQ(ParameterText(generator.Block(), "ObjTexture"), "");
    // A name pasted with its line break is stored without it.
    const std::string picture = folder / "picture.png";
    WritePicture(picture, 10, 200, 30);
    ASSERT_TRUE(generator.SetString("ObjTextureMask", picture + "\r\n"));
    EXPECT_EQ(ParameterText(generator.Block(), "ObjTextureMask"), picture);
}

constexpr std::int32_t kSide = 64;

// The generator's rectangle alone in a space, drawn straight on by glDraw in
// an orthonormal view of 2 x 2 units: the colour at the image centre.
std::vector<int> CentreOfDrawing(IObj3D& object)
{
    DrivenBlock draw("glDraw", "3D");
    EXPECT_TRUE(draw.SetBool("Axis/Grid enable", false));
    EXPECT_TRUE(draw.SetInt("ImageWidth", kSide));
    EXPECT_TRUE(draw.SetInt("ImageHeight", kSide));
    EXPECT_TRUE(draw.SetInt("ParameterProjectionType", 0));
    auto& space = dynamic_cast<ISpace3D&>(*draw.Feed("Input3DSpace", "3D_space", "3D"));
    space.SetBackgroundColor(PackColor(0, 0, 0, 255));
    space.AddObject(&object);
    EXPECT_TRUE(draw.Start()) << ::testing::PrintToString(draw.messages);
    EXPECT_TRUE(draw.Execute());
    auto* image = dynamic_cast<IImage*>(draw.Output("OutputImage"));
    const auto* row = static_cast<const std::uint8_t*>(image->GetBuffer()) + std::ptrdiff_t(kSide / 2) * image->GetStep();
    const std::uint8_t* p = row + 4 * (kSide / 2);
    std::vector<int> centre{p[0], p[1], p[2]};
    draw.Finish();
    return centre;
}

TEST(Obj3DGenerator, APictureFileNamedIsDrawnOnTheRectangle)
{
    const tqc::testing::TestFolder folder;
    const std::string picture = folder / "texture.png";
    WritePicture(picture, 10, 200, 30);
    DrivenBlock generator("Obj3DGenerator", "3D");
    ASSERT_TRUE(SetColor(generator, 1, 1, 1));
    ASSERT_TRUE(generator.SetInt("ObjSlices", 1));
    ASSERT_TRUE(generator.SetString("ObjTexture", picture));
    ASSERT_TRUE(generator.Start());
    ASSERT_TRUE(generator.Execute());
    auto& object = dynamic_cast<IObj3D&>(*generator.Output("OutputObject"));
    ASSERT_NE(object.GetTexture(), nullptr);
    EXPECT_STREQ(object.GetTexture()->fileName, picture.c_str());
    EXPECT_LE(object.GetTexture()->byteCount, 0);
    const std::vector<int> centre = CentreOfDrawing(object);
    ASSERT_EQ(centre.size(), 3u);
    EXPECT_NEAR(centre[0], 10, 3);
    EXPECT_NEAR(centre[1], 200, 3);
    EXPECT_NEAR(centre[2], 30, 3);
    // Without the file: the rectangle's own colour.
    generator.Finish();
    ASSERT_TRUE(generator.SetString("ObjTexture", ""));
    ASSERT_TRUE(SetColor(generator, 0, 0, 1));
    ASSERT_TRUE(generator.Start());
    ASSERT_TRUE(generator.Execute());
    EXPECT_EQ(CentreOfDrawing(dynamic_cast<IObj3D&>(*generator.Output("OutputObject"))),
              (std::vector<int>{0, 0, 255}));
    generator.Finish();
}

struct InputCase {
    const char* name;
    std::int32_t colorModel;
    bool starts;
    std::int32_t channels;  // of the record's pixels
    std::int32_t order;     // 2 BGR, 1 RGB
};

// A 4 x 2 input image whose first pixel is set, the others zero.
IImage& FeedImage(DrivenBlock& generator, std::int32_t colorModel, const std::vector<std::uint8_t>& first)
{
    auto& image = dynamic_cast<IImage&>(*generator.Feed("InputImage", "image", "base"));
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& format = dynamic_cast<IImageInitInfo&>(*info.get());
    format.SetColorModel(colorModel);
    format.SetPixelModel(PIXEL_MODEL_8U);
    format.SetWidth(4);
    format.SetHeight(2);
    image.Init(info.get());
    if (colorModel != COLOR_MODEL_I420) {
        auto* pixels = static_cast<std::uint8_t*>(image.GetBuffer());
        for (std::int32_t y = 0; y < 2; ++y)
            std::fill_n(pixels + std::ptrdiff_t(y) * image.GetStep(), 4 * image.GetChannelCount(), std::uint8_t(0));
        std::copy(first.begin(), first.end(), pixels);
    }
    Renew(&image);
    return image;
}

TEST(Obj3DGenerator, TheInputImageBecomesTheTexturePixels)
{
    // Y 200 without colour is a grey of 200 in RGB.
    const InputCase cases[] = {
        {"BGR", COLOR_MODEL_BGR, true, 3, 2}, {"RGBA", COLOR_MODEL_RGBA, true, 4, 1},
        {"BGRA", COLOR_MODEL_BGRA, true, 4, 2}, {"RGB", COLOR_MODEL_RGB, true, 3, 1},
        {"YUV", COLOR_MODEL_YUV, true, 3, 1}, {"YUVA", COLOR_MODEL_YUVA, true, 4, 1},
        {"YUYV", COLOR_MODEL_YUYV, true, 3, 1}, {"I420", COLOR_MODEL_I420, false, 0, 0},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock generator("Obj3DGenerator", "3D");
        std::vector<std::uint8_t> first = {200, 128, 128, 77};
        const bool direct = c.colorModel == COLOR_MODEL_BGR || c.colorModel == COLOR_MODEL_RGBA ||
                            c.colorModel == COLOR_MODEL_BGRA || c.colorModel == COLOR_MODEL_RGB;
        if (direct)
            first = {1, 2, 3, 4};
        IImage& image = FeedImage(generator, c.colorModel, first);
        ASSERT_EQ(generator.Start(), c.starts);
        if (!c.starts) {
            EXPECT_NE(::testing::PrintToString(generator.messages).find("3: The I420 color space is not supported."),
                      std::string::npos)
                << ::testing::PrintToString(generator.messages);
            generator.Finish();
            continue;
        }
        ASSERT_TRUE(generator.Execute());
        auto& object = dynamic_cast<IObj3D&>(*generator.Output("OutputObject"));
        const STextureInfo* record = object.GetTexture();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->width, 4);
        EXPECT_EQ(record->height, 2);
        EXPECT_EQ(record->hasAlpha, c.channels == 4);
        EXPECT_EQ(record->byteCount, 4 * 2 * c.channels);
        EXPECT_EQ(record->pixelOrder, c.order);
        EXPECT_EQ(record->time, object.GetCreationTime());
        if (direct) {
            EXPECT_EQ(std::vector<int>(record->pixels, record->pixels + c.channels),
                      std::vector<int>(first.begin(), first.begin() + c.channels));
        } else if (c.colorModel != COLOR_MODEL_YUYV) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(record->pixels[k], 200, 2) << k;
        }
        // An input that did not change is not copied again; clearing the
        // file names forces the copy.
        record->pixels[0] = 99;
        ASSERT_TRUE(generator.Execute());
        EXPECT_EQ(object.GetTexture()->pixels[0], 99);
        ASSERT_TRUE(generator.SetString("ObjTexture", ""));
        ASSERT_TRUE(generator.Execute());
        EXPECT_NE(object.GetTexture()->pixels[0], 99);
        (void)image;
        generator.Finish();
    }
}

// A 16-bit YUV input takes the 8-bit model's full-range rule about the middle
// of its range: the primaries and yellow come out as their colours (16 bits
// lost every negative chroma: green came back grey).
TEST(Obj3DGenerator, ASixteenBitYuvInputIsTexturedInItsColours)
{
    const int colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    DrivenBlock generator("Obj3DGenerator", "3D");
    auto& image = dynamic_cast<IImage&>(*generator.Feed("InputImage", "image", "base"));
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& format = dynamic_cast<IImageInitInfo&>(*info.get());
    format.SetColorModel(COLOR_MODEL_YUV);
    format.SetPixelModel(PIXEL_MODEL_16U);
    format.SetWidth(4);
    format.SetHeight(1);
    image.Init(info.get());
    auto* samples = static_cast<std::uint16_t*>(image.GetBuffer());
    const auto word = [](double level) {
        return static_cast<std::uint16_t>(std::lround(std::clamp(level, 0.0, 255.0) * 257.0));
    };
    for (int x = 0; x < 4; ++x) {
        const double r = colours[x][0], g = colours[x][1], b = colours[x][2];
        samples[3 * x] = word(0.299 * r + 0.587 * g + 0.114 * b);
        samples[3 * x + 1] = word(128.0 - 0.168736 * r - 0.331264 * g + 0.5 * b);
        samples[3 * x + 2] = word(128.0 + 0.5 * r - 0.418688 * g - 0.081312 * b);
    }
    Renew(&image);
    ASSERT_TRUE(generator.Start()) << ::testing::PrintToString(generator.messages);
    ASSERT_TRUE(generator.Execute());
    const STextureInfo* record = dynamic_cast<IObj3D&>(*generator.Output("OutputObject")).GetTexture();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->pixelOrder, 1);  // RGB
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(record->pixels[3 * x + c], colours[x][c], 3) << "pixel " << x << " channel " << c;
    generator.Finish();
}

}  // namespace obj_3d_generator_test
