// The light and the material of catalog "3D": their defaults, their binary
// forms byte by byte, the refused lengths, their display texts, and the
// partner checks of CopyFrom and Swap.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "catalogs/3d/testing/services_3d.h"
#include "kernel/datatypes/test_support.h"

namespace light_material_test {

using namespace Qev;
using namespace Qev::testing;

// With a class of the light's id in another catalog.
FakeDatatypeServices& Services()
{
    static FakeDatatypeServices& services = [] () -> FakeDatatypeServices& {
        Services3D().Register<CLight3DImpl>("other", catalog_3d::kLightClassID);
        return Services3D();
    }();
    return services;
}

counted<ILight3D> NewLight() { return New3D<ILight3D>(Services(), catalog_3d::kLightClassID); }
counted<IMaterial3D> NewMaterial() { return New3D<IMaterial3D>(Services(), catalog_3d::kMaterialClassID); }

template <class T>
T At(const std::string& bytes, std::size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

struct FloatAt {
    std::size_t offset;
    float value;
};

TEST(Light3D, ANewLightIs109BytesDisabledWithItsDefaultsAndTwelveReservedZeros)
{
    const Payload payload = PayloadOf(*NewLight());
    ASSERT_TRUE(payload.present);
    ASSERT_EQ(payload.bytes.size(), 109u);
    EXPECT_EQ(payload.bytes[0], 0);
    EXPECT_EQ(At<std::int32_t>(payload.bytes, 1), kDirectionalLight);
    EXPECT_EQ(payload.bytes.substr(97), std::string(12, '\0'));
    // Ambient white, diffuse and specular opaque black, at (1, 1, 1), no cone,
    // and a constant attenuation of 1 (a light that leaves the generator
    // unset is lit at full strength, not by whatever the memory held).
    const FloatAt defaults[] = {{5, 1},  {9, 1},  {13, 1}, {17, 1},  {21, 0},  {25, 0}, {29, 0},
                                {33, 1}, {37, 0}, {41, 0}, {45, 0},  {49, 1},  {53, 1}, {57, 1},
                                {61, 1}, {65, 0}, {69, 0}, {73, 0},  {77, 0},  {81, 180}, {85, 1},
                                {89, 0}, {93, 0}};
    for (const FloatAt& field : defaults)
        EXPECT_EQ(At<float>(payload.bytes, field.offset), field.value) << "offset " << field.offset;
}

TEST(Light3D, EveryFieldSitsAtItsOffset)
{
    counted<ILight3D> light = NewLight();
    light->SetEnabled(true);
    light->SetType(kSpotLight);
    light->SetAmbient(Color4f{0.1f, 0.2f, 0.3f, 0.4f});
    light->SetDiffuse(1.1f, 1.2f, 1.3f, 1.4f);
    light->SetSpecular(2.1f, 2.2f, 2.3f, 2.4f);
    light->SetPosition(3.1f, 3.2f, 3.3f);
    light->SetSpot(4.1f, 4.2f, 4.3f, 5.5f, 45);
    light->SetAttenuation(6.1f, 6.2f, 6.3f);
    const std::string bytes = PayloadOf(*light).bytes;
    ASSERT_EQ(bytes.size(), 109u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(At<std::int32_t>(bytes, 1), kSpotLight);
    const FloatAt fields[] = {{5, 0.1f},  {17, 0.4f}, {21, 1.1f}, {33, 1.4f}, {37, 2.1f}, {49, 2.4f},
                              {53, 3.1f}, {61, 3.3f}, {65, 4.1f}, {73, 4.3f}, {77, 5.5f}, {81, 45},
                              {85, 6.1f}, {89, 6.2f}, {93, 6.3f}};
    for (const FloatAt& field : fields)
        EXPECT_EQ(At<float>(bytes, field.offset), field.value) << "offset " << field.offset;
    EXPECT_EQ(bytes.substr(97), std::string(12, '\0'));
}

TEST(Light3D, ALightReadBackIsEqualWithSpotAndAttenuation)
{
    counted<ILight3D> light = NewLight();
    light->SetEnabled(true);
    light->SetType(kPositionalLight);
    light->SetSpot(0, -1, 0, 12.5f, 30);
    light->SetAttenuation(0.5f, 0.25f, 0.125f);
    counted<ILight3D> copy = NewLight();
    const BlockHolder block(PayloadOf(*light).bytes);
    ASSERT_TRUE(copy->Unserialize(block.block));
    EXPECT_TRUE(copy->IsEqual(light.get()));
    float x, y, z, exponent, cutoff, constant, linear, quadratic;
    copy->GetSpot(&x, &y, &z, &exponent, &cutoff);
    copy->GetAttenuation(&constant, &linear, &quadratic);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(exponent, 12.5f);
    EXPECT_EQ(cutoff, 30);
    EXPECT_EQ(constant, 0.5f);
    EXPECT_EQ(linear, 0.25f);
    EXPECT_EQ(quadratic, 0.125f);
    // Reserved bytes are not read.
    std::string marked = PayloadOf(*light).bytes;
    marked[100] = 'x';
    const BlockHolder markedBlock(marked);
    ASSERT_TRUE(copy->Unserialize(markedBlock.block));
    EXPECT_TRUE(copy->IsEqual(light.get()));
}

// A block of another length, or another value's block, is refused and the
// value stays; a null block changes nothing and succeeds.
struct LengthCase {
    const char* name;
    const char* classID;
    std::size_t length;
};
void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.name; }

class RefusedLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(RefusedLength, LeavesTheValueAsItWas)
{
    counted<IDatatype> value = New3D<IDatatype>(Services(), GetParam().classID);
    if (auto* light = dynamic_cast<ILight3D*>(value.get()))
        light->SetEnabled(true);
    else
        dynamic_cast<IMaterial3D&>(*value).SetShininess(7);
    const std::string before = PayloadOf(*value).bytes;
    const BlockHolder block(std::string(GetParam().length, '\x01'));
    EXPECT_FALSE(value->Unserialize(block.block));
    EXPECT_EQ(PayloadOf(*value).bytes, before);
    EXPECT_TRUE(value->Unserialize(nullptr));
    EXPECT_EQ(PayloadOf(*value).bytes, before);
}

INSTANTIATE_TEST_SUITE_P(Light3D, RefusedLength,
                         ::testing::Values(LengthCase{"Light108", catalog_3d::kLightClassID, 108},
                                           LengthCase{"Light110", catalog_3d::kLightClassID, 110},
                                           LengthCase{"Light0", catalog_3d::kLightClassID, 0},
                                           LengthCase{"LightOfAMaterialsLength", catalog_3d::kLightClassID, 68},
                                           LengthCase{"Material67", catalog_3d::kMaterialClassID, 67},
                                           LengthCase{"Material69", catalog_3d::kMaterialClassID, 69},
                                           LengthCase{"MaterialOfALightsLength", catalog_3d::kMaterialClassID, 109}),
                         [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

TEST(Light3D, SwapExchangesEveryField)
{
    counted<ILight3D> a = NewLight(), b = NewLight();
    a->SetEnabled(true);
    a->SetAmbient(0.5f, 0.5f, 0.5f, 1);
    a->SetType(kSpotLight);
    b->SetDiffuse(0.25f, 0.75f, 1, 0.5f);
    b->SetSpecular(Color4f{1, 0, 0, 1});
    const std::string aBefore = PayloadOf(*a).bytes, bBefore = PayloadOf(*b).bytes;
    a->Swap(b.get());
    EXPECT_EQ(PayloadOf(*a).bytes, bBefore);
    EXPECT_EQ(PayloadOf(*b).bytes, aBefore);
    EXPECT_FALSE(a->GetEnabled());
    EXPECT_EQ(b->GetType(), kSpotLight);
    EXPECT_EQ(a->GetDiffuse().g, 0.75f);
}

TEST(Light3D, CopyFromTakesTheValueButNotTheTimes)
{
    counted<ILight3D> a = NewLight(), b = NewLight();
    b->SetEnabled(true);
    b->SetPosition(0, 0, 5);
    b->SetCreationTime(1234);
    a->CopyFrom(b.get());
    EXPECT_TRUE(a->IsEqual(b.get()));
    EXPECT_EQ(a->GetCreationTime(), TIME_UNKNOWN);
}

TEST(Light3D, GettersWriteOnlyThroughThePointersGiven)
{
    counted<ILight3D> light = NewLight();
    light->SetAmbient(0.1f, 0.2f, 0.3f, 0.4f);
    float g = 0;
    light->GetAmbient(nullptr, &g, nullptr, nullptr);
    EXPECT_EQ(g, 0.2f);
    float z = 0;
    light->GetPosition(nullptr, nullptr, &z);
    EXPECT_EQ(z, 1);
    light->GetSpot(nullptr, nullptr, nullptr, nullptr, nullptr);
    light->GetAttenuation(nullptr, nullptr, nullptr);
}

// The partner checks, before anything changes.
struct PartnerCase {
    const char* name;
    std::function<IDatatype*()> partner;  // count 0, or null
    bool swap;
    const char* text;
};
void PrintTo(const PartnerCase& c, std::ostream* out) { *out << c.name; }

class LightPartner : public ::testing::TestWithParam<PartnerCase> {};

TEST_P(LightPartner, IsRefusedWithTheKernelsText)
{
    counted<ILight3D> light = NewLight();
    light->SetEnabled(true);
    const std::string before = PayloadOf(*light).bytes;
    counted<IDatatype> partner(GetParam().partner());
    const std::string text = ThrownText([&] {
        if (GetParam().swap)
            light->Swap(partner.get());
        else
            light->CopyFrom(partner.get());
    });
    EXPECT_EQ(text, GetParam().text);
    EXPECT_EQ(PayloadOf(*light).bytes, before);
}

INSTANTIATE_TEST_SUITE_P(
    Light3D, LightPartner,
    ::testing::Values(
        PartnerCase{"CopyFromNull", [] { return nullptr; }, false, "Invalid type cast.\n"},
        PartnerCase{"SwapNull", [] { return nullptr; }, true, "Null pointer to datatype.\n"},
        PartnerCase{"CopyFromMaterial",
                    [] { return Services().CreateDatatype(catalog_3d::kCatalogID, catalog_3d::kMaterialClassID); },
                    false, "Datatypes are not compatible as they have different ClassIDs.\n"},
        PartnerCase{"SwapMaterial",
                    [] { return Services().CreateDatatype(catalog_3d::kCatalogID, catalog_3d::kMaterialClassID); },
                    true, "Datatypes are not compatible as they have different ClassIDs.\n"},
        PartnerCase{"CopyFromOtherCatalog",
                    [] { return Services().CreateDatatype("other", catalog_3d::kLightClassID); }, false,
                    "Datatypes are not compatible as they belong to different catalogs.\n"}),
    [](const ::testing::TestParamInfo<PartnerCase>& info) { return std::string(info.param.name); });

TEST(Light3D, ItsTextTellsWhetherItIsOnAndIsNotReadBack)
{
    counted<ILight3D> light = NewLight();
    EXPECT_EQ(TextOf(*light), "enabled 0\r\n");
    light->SetEnabled(true);
    EXPECT_EQ(TextOf(*light), "enabled 1\r\n");
    EXPECT_FALSE(light->UnserializeFromText("enabled 1\r\n"));
    EXPECT_FALSE(light->UnserializeFromText(""));
    EXPECT_TRUE(light->GetEnabled());
}

TEST(Material3D, ANewMaterialIs68BytesShininessFirst)
{
    const std::string bytes = PayloadOf(*NewMaterial()).bytes;
    ASSERT_EQ(bytes.size(), 68u);
    const FloatAt defaults[] = {{0, 32}, {4, 1},  {16, 1}, {20, 0},  {32, 1},
                                {36, 0}, {48, 1}, {52, 0}, {60, 0},  {64, 1}};
    for (const FloatAt& field : defaults)
        EXPECT_EQ(At<float>(bytes, field.offset), field.value) << "offset " << field.offset;
}

TEST(Material3D, KeepsEveryFieldThroughItsBinaryForm)
{
    counted<IMaterial3D> material = NewMaterial();
    material->SetAmbient(0.1f, 0.2f, 0.3f, 0.4f);
    material->SetDiffuse(0.5f, 0.6f, 0.7f, 0.8f);
    material->SetSpecular(0.9f, 1, 1.1f, 1.2f);
    material->SetShininess(64);
    material->SetEmissive(0.25f, 0.5f, 0.75f, 0.125f);
    const std::string bytes = PayloadOf(*material).bytes;
    EXPECT_EQ(At<float>(bytes, 0), 64);
    EXPECT_EQ(At<float>(bytes, 52), 0.25f);
    EXPECT_EQ(At<float>(bytes, 64), 0.125f);
    counted<IMaterial3D> copy = NewMaterial();
    const BlockHolder block(bytes);
    ASSERT_TRUE(copy->Unserialize(block.block));
    float r, g, b, a;
    copy->GetEmissive(&r, &g, &b, &a);
    EXPECT_EQ(r, 0.25f);
    EXPECT_EQ(g, 0.5f);
    EXPECT_EQ(b, 0.75f);
    EXPECT_EQ(a, 0.125f);
    EXPECT_EQ(copy->GetShininess(), 64);
    EXPECT_TRUE(copy->IsEqual(material.get()));
}

TEST(Material3D, ItsTextIsItsShininessInTheCLocale)
{
    counted<IMaterial3D> material = NewMaterial();
    EXPECT_EQ(TextOf(*material), "shininess 32.000000\r\n");
    // A program whose locale writes a decimal comma still reads a point.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "it_IT.UTF-8")) {
        material->SetShininess(2.5f);
        EXPECT_EQ(TextOf(*material), "shininess 2.500000\r\n");
        std::setlocale(LC_NUMERIC, previous.c_str());
    }
    EXPECT_FALSE(material->UnserializeFromText("shininess 32.000000\r\n"));
}

TEST(Material3D, SwapAndCopyFromTakeEveryField)
{
    counted<IMaterial3D> a = NewMaterial(), b = NewMaterial();
    b->SetEmissive(1, 0, 0, 1);
    b->SetShininess(8);
    const std::string aBefore = PayloadOf(*a).bytes, bBefore = PayloadOf(*b).bytes;
    a->Swap(b.get());
    EXPECT_EQ(PayloadOf(*a).bytes, bBefore);
    EXPECT_EQ(PayloadOf(*b).bytes, aBefore);
    b->CopyFrom(a.get());
    EXPECT_EQ(PayloadOf(*b).bytes, bBefore);
    EXPECT_EQ(ThrownText([&] { a->CopyFrom(NewLight().get()); }),
              "Datatypes are not compatible as they have different ClassIDs.\n");
}

}  // namespace light_material_test
