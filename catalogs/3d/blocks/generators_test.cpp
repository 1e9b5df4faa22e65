// The generators in the kernel library: the light's type parameters coming
// back with their values, the material presets and the combo's return to
// "Custom", the point, and the space generator's settings, its image input
// switched on and off, and a background taken from an input image.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "common/files/test_folder.h"
#include "qev/IImage.h"
#include "qev/IBlockOperations.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IImageInitInfo.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IShapes3D.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace generators_test {

using namespace Qev;
using namespace Qev::testing;

bool Has(IBlock* block, const char* id) { return Pins(block).GetParameters()->Contains(id); }
IDatatype* Value(IBlock* block, const char* id) { return Pins(block).GetParameters()->GetItem(id)->GetDatatype(); }
double Double(IBlock* block, const char* id) { return dynamic_cast<IDouble*>(Value(block, id))->GetValue(); }
std::vector<double> Point(IBlock* block, const char* id)
{
    auto* p = dynamic_cast<IPoint3DDouble*>(Value(block, id));
    return {p->GetX(), p->GetY(), p->GetZ()};
}
std::vector<double> Color(IBlock* block, const char* id)
{
    const RGB_COLOR_VALUE* c = dynamic_cast<IRGBColor*>(Value(block, id))->GetValue();
    return {c->red, c->green, c->blue};
}
bool SetPoint(DrivenBlock& block, const char* id, double x, double y, double z)
{
    return block.SetValue(
        id, "point_3d_double", nullptr, [=](IDatatype* d) { dynamic_cast<IPoint3DDouble*>(d)->SetValue(x, y, z); },
        "base");
}
bool SetColor(DrivenBlock& block, const char* id, double r, double g, double b)
{
    return block.SetValue(id, "rgbcolor", nullptr, [=](IDatatype* d) {
        const RGB_COLOR_VALUE value{r, g, b};
        dynamic_cast<IRGBColor*>(d)->SetValue(&value);
    });
}

constexpr const char* kTypeParameters[] = {"SpotDir", "SpotExp", "SpotCut", "Attenuation1", "Attenuation2",
                                           "Attenuation3"};

TEST(Light3DGenerator, TypeChangesDeclareTheirParametersWithTheValuesTheyHad)
{
    DrivenBlock light("Light3DGenerator", "3D");
    for (const char* id : kTypeParameters)
        EXPECT_FALSE(Has(light.Block(), id)) << id;
    const int changes = light.signatureChanges;
    ASSERT_TRUE(light.SetInt("Type", 2));
    EXPECT_GT(light.signatureChanges, changes);
    EXPECT_EQ(Point(light.Block(), "SpotDir"), (std::vector<double>{0, 0, -1}));
    EXPECT_EQ(Double(light.Block(), "SpotExp"), 0);
    EXPECT_EQ(Double(light.Block(), "SpotCut"), 180);
    EXPECT_EQ(Double(light.Block(), "Attenuation1"), 1);
    EXPECT_EQ(Double(light.Block(), "Attenuation2"), 0);
    EXPECT_EQ(Double(light.Block(), "Attenuation3"), 0);
    ASSERT_TRUE(light.SetDouble("SpotExp", 5));
    ASSERT_TRUE(SetPoint(light, "SpotDir", 1, 0, 0));
    ASSERT_TRUE(light.SetDouble("Attenuation2", 0.25));
    // Positional: the attenuations alone.
    ASSERT_TRUE(light.SetInt("Type", 1));
    EXPECT_FALSE(Has(light.Block(), "SpotExp"));
    EXPECT_EQ(Double(light.Block(), "Attenuation2"), 0.25);
    ASSERT_TRUE(light.SetInt("Type", 2));
    EXPECT_EQ(Double(light.Block(), "SpotExp"), 5);
    EXPECT_EQ(Point(light.Block(), "SpotDir"), (std::vector<double>{1, 0, 0}));
    ASSERT_TRUE(light.SetInt("Type", 0));
    for (const char* id : kTypeParameters)
        EXPECT_FALSE(Has(light.Block(), id)) << id;
}

TEST(Light3DGenerator, TheOutputLightTakesTheParameters)
{
    DrivenBlock light("Light3DGenerator", "3D");
    ASSERT_TRUE(light.SetInt("Type", 2));
    ASSERT_TRUE(SetColor(light, "Diffuse", 0.5, 0.25, 1));
    ASSERT_TRUE(SetPoint(light, "Pos", 1, 2, 3));
    ASSERT_TRUE(light.SetDouble("SpotCut", 30));
    ASSERT_TRUE(light.SetDouble("Attenuation3", 0.5));
    ASSERT_TRUE(light.Start());
    ASSERT_TRUE(light.Execute());
    auto* out = dynamic_cast<ILight3D*>(light.Output("OutputLight"));
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->GetEnabled());
    EXPECT_EQ(out->GetType(), kSpotLight);
    const Color4f diffuse = out->GetDiffuse();
    EXPECT_EQ((std::vector<float>{diffuse.r, diffuse.g, diffuse.b, diffuse.a}),
              (std::vector<float>{0.5f, 0.25f, 1, 1}));
    float x, y, z, exponent, cutoff;
    out->GetPosition(&x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{1, 2, 3}));
    out->GetSpot(&x, &y, &z, &exponent, &cutoff);
    EXPECT_EQ((std::vector<float>{x, y, z, exponent, cutoff}), (std::vector<float>{0, 0, -1, 0, 30}));
    out->GetAttenuation(&x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{1, 0, 0.5f}));
    EXPECT_TRUE(light.Renewed("OutputLight"));
    light.Finish();
}

std::vector<double> Widened(float r, float g, float b) { return {double(r), double(g), double(b)}; }

TEST(Material3DGenerator, GoldFillsTheColoursAndAChangeGoesBackToCustom)
{
    DrivenBlock material("Material3DGenerator", "3D");
    EXPECT_EQ(material.GetInt("PreloadedMaterials"), 0);
    ASSERT_TRUE(material.SetInt("PreloadedMaterials", 12));
    EXPECT_EQ(material.GetInt("PreloadedMaterials"), 12);
    EXPECT_EQ(Color(material.Block(), "Ambient"), Widened(0.25f, 0.2f, 0.07f));
    EXPECT_EQ(Color(material.Block(), "Diffuse"), Widened(0.75f, 0.61f, 0.23f));
    EXPECT_EQ(Color(material.Block(), "Specular"), Widened(0.63f, 0.65f, 0.37f));
    EXPECT_EQ(Double(material.Block(), "Shininess"), double(51.2f));
    EXPECT_EQ(Color(material.Block(), "Emissive"), Widened(0, 0, 0));
    ASSERT_TRUE(material.SetDouble("Shininess", 10));
    EXPECT_EQ(material.GetInt("PreloadedMaterials"), 0);
    // Custom changes nothing.
    ASSERT_TRUE(material.SetInt("PreloadedMaterials", 0));
    EXPECT_EQ(Double(material.Block(), "Shininess"), 10);
    EXPECT_EQ(Color(material.Block(), "Diffuse"), Widened(0.75f, 0.61f, 0.23f));
    // The domains refuse what is outside them.
    EXPECT_FALSE(material.SetDouble("Shininess", 181));
    EXPECT_FALSE(material.SetInt("PreloadedMaterials", 20));
    ASSERT_TRUE(material.Start());
    ASSERT_TRUE(material.Execute());
    auto* out = dynamic_cast<IMaterial3D*>(material.Output("OutputMaterial"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetShininess(), 10.0f);
    float r, g, b, a;
    out->GetEmissive(&r, &g, &b, &a);
    EXPECT_EQ((std::vector<float>{r, g, b, a}), (std::vector<float>{0, 0, 0, 1}));
    out->GetDiffuse(&r, &g, &b, &a);
    EXPECT_EQ((std::vector<float>{r, g, b, a}), (std::vector<float>{0.75f, 0.61f, 0.23f, 1}));
    material.Finish();
}

TEST(Point3DGenerator, ThePointIsItsThreeCoordinates)
{
    DrivenBlock point("Point3DGenerator", "3D");
    ASSERT_TRUE(point.SetDouble("X", 1));
    ASSERT_TRUE(point.SetDouble("Y", 2.5));
    ASSERT_TRUE(point.Start());
    ASSERT_TRUE(point.Execute());
    auto* out = dynamic_cast<IPoint3DDouble*>(point.Output("Point3D"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ((std::vector<double>{out->GetX(), out->GetY(), out->GetZ()}), (std::vector<double>{1, 2.5, 0}));
    point.Finish();
}

TEST(SpaceGenerator, EnableImageAddsAndRemovesTheImageInput)
{
    DrivenBlock space("SpaceGenerator", "3D");
    EXPECT_EQ(InputIDs(space.Block()), std::vector<std::string>{});
    const int changes = space.signatureChanges;
    ASSERT_TRUE(space.SetBool("EnableImage", true));
    EXPECT_EQ(InputIDs(space.Block()), std::vector<std::string>{"InputBgImage"});
    EXPECT_GT(space.signatureChanges, changes);
    ASSERT_TRUE(space.SetBool("EnableImage", false));
    EXPECT_EQ(InputIDs(space.Block()), std::vector<std::string>{});
}

TEST(SpaceGenerator, TheSpaceCarriesTheSettingsAndATrimmedFileName)
{
    DrivenBlock space("SpaceGenerator", "3D");
    ASSERT_TRUE(space.SetBool("AxisFlipX", true));
    ASSERT_TRUE(space.SetBool("AxisFlipY", true));
    ASSERT_TRUE(SetPoint(space, "AxisScale", 2, 2, 2));
    ASSERT_TRUE(SetColor(space, "BgColor", 1, 0.5, 0));
    ASSERT_TRUE(space.SetString("BgBitmap", "/no/such/picture.bmp\r\n"));
    EXPECT_EQ(ParameterText(space.Block(), "BgBitmap"), "/no/such/picture.bmp");
    ASSERT_TRUE(space.SetInt("BgFlip", 3));
    ASSERT_TRUE(space.Start());
    ASSERT_TRUE(space.Execute());
    auto* out = dynamic_cast<ISpace3D*>(space.Output("OutputSpace"));
    ASSERT_NE(out, nullptr);
    bool x, y, z;
    out->GetAxisFlip(&x, &y, &z);
    EXPECT_EQ((std::vector<bool>{x, y, z}), (std::vector<bool>{true, true, false}));
    float sx, sy, sz;
    out->GetAxisScale(&sx, &sy, &sz);
    EXPECT_EQ((std::vector<float>{sx, sy, sz}), (std::vector<float>{2, 2, 2}));
    EXPECT_EQ(out->GetBackgroundColor(), PackColor(255, 127, 0, 0));
    EXPECT_STREQ(out->GetBackgroundFileName(), "/no/such/picture.bmp");
    ASSERT_NE(out->GetBackground(), nullptr);
    EXPECT_EQ(out->GetBackground()->flipFlags, 3);
    EXPECT_TRUE(out->GetBackgroundLight());
    EXPECT_EQ(out->GetObjectCount(), 0);
    space.Finish();
}

struct ImageCase {
    const char* name;
    std::int32_t colorModel;
    bool starts;
    std::int32_t channels;  // of the background's pixels
};

TEST(SpaceGenerator, AnInputImageBecomesTheBackgroundPixels)
{
    const ImageCase cases[] = {
        {"RGB", COLOR_MODEL_RGB, true, 3}, {"BGRA", COLOR_MODEL_BGRA, true, 4}, {"YUV", COLOR_MODEL_YUV, true, 3},
        {"YUYV", COLOR_MODEL_YUYV, true, 3}, {"I420", COLOR_MODEL_I420, false, 0},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock space("SpaceGenerator", "3D");
        ASSERT_TRUE(space.SetBool("EnableImage", true));
        auto* image = dynamic_cast<IImage*>(space.Feed("InputBgImage", "image", "base"));
        ASSERT_NE(image, nullptr);
        Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
        auto* format = dynamic_cast<IImageInitInfo*>(info.get());
        format->SetColorModel(c.colorModel);
        format->SetPixelModel(PIXEL_MODEL_8U);
        format->SetWidth(4);
        format->SetHeight(2);
        image->Init(info.get());
        Renew(image);
        ASSERT_EQ(space.Start(), c.starts);
        if (!c.starts) {
            EXPECT_NE(::testing::PrintToString(space.messages).find("3: The I420 color space is not supported."),
                      std::string::npos)
                << ::testing::PrintToString(space.messages);
            space.Finish();
            continue;
        }
        ASSERT_TRUE(space.Execute());
        auto* out = dynamic_cast<ISpace3D*>(space.Output("OutputSpace"));
        const STextureInfo* background = out->GetBackground();
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->width, 4);
        EXPECT_EQ(background->height, 2);
        EXPECT_EQ(background->hasAlpha, c.channels == 4);
        EXPECT_EQ(background->byteCount, 4 * 2 * c.channels);
        space.Finish();
    }
}

}  // namespace generators_test

namespace generators_test {

// A space generator stored before it had EnableImage comes back with the
// image input.
TEST(SpaceGenerator, AStoredSignatureWithoutEnableImageLoadsWithTheImageInput)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* space = patch.Add("3D", "SpaceGenerator", "space");
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(InputIDs(space), std::vector<std::string>{});
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "space.qevx", [](std::string document) {
        return WithoutParameter(document, "EnableImage");
    });
    IBlock* again = Labelled(*loaded.get(), "space");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(InputIDs(again), std::vector<std::string>{"InputBgImage"});
    EXPECT_TRUE(dynamic_cast<IBool*>(Value(again, "EnableImage"))->GetValue());
}

// A space generator stored with its image input runs on each new picture
// after loading, as a new one does: its background is the picture the input
// brings after the patch's start, not the one it held then.
TEST(SpaceGenerator, AStoredImageInputActivatesTheLoadedBlock)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* space = patch.Add("3D", "SpaceGenerator", "space");
    ASSERT_NE(space, nullptr);
    ASSERT_TRUE(SetParameter(space, "EnableImage", "bool",
                             [](IDatatype* d) { dynamic_cast<IBool*>(d)->SetValue(true); }));
    const auto activates = [](IBlock* block) {
        IBlockSchedulingInfo* scheduling = dynamic_cast<IBlockOperations&>(*block).GetSchedulingInfo();
        return scheduling->GetEventBasedActivationInfo()->IsInputActivation("InputBgImage");
    };
    EXPECT_TRUE(activates(space));
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "space.qevx");
    IBlock* again = Labelled(*loaded.get(), "space");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(InputIDs(again), std::vector<std::string>{"InputBgImage"});
    EXPECT_TRUE(activates(again));
}

}  // namespace generators_test
