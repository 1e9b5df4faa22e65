// The 3D object of catalog "3D" and its init info: Init and Done, the arrays
// its counts give, the face lookups, the lights' flag, copies, the texture
// record, and the binary form written and read back byte for byte, with the
// blocks it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/3d/datatypes/texture_info.h"
#include "catalogs/3d/testing/forms_3d.h"
#include "catalogs/3d/testing/references.h"
#include "catalogs/3d/testing/services_3d.h"
#include "kernel/datatypes/test_support.h"

namespace obj_3d_test {

using namespace Qev;
using namespace Qev::testing;

FakeDatatypeServices& Services() { return Services3D(); }

counted<IObj3D> NewObject(const Obj3DCounts& counts) { return Qev::testing::NewObject(Services(), counts); }
counted<IObj3D> Uninitialised() { return New3D<IObj3D>(Services(), catalog_3d::kObjectClassID); }
counted<ILight3D> NewLight(bool enabled)
{
    counted<ILight3D> light = New3D<ILight3D>(Services(), catalog_3d::kLightClassID);
    light->SetEnabled(enabled);
    return light;
}

CObj3DImpl& Impl(IObj3D& object) { return dynamic_cast<CObj3DImpl&>(object); }
CObj3DInitInfoImpl& InitInfoOf(IObj3D& object) { return dynamic_cast<CObj3DInitInfoImpl&>(*object.GetInitInfo()); }

// Every kind of element, a few of each.
constexpr Obj3DCounts kEveryKind{5, true, 2, 3, 4, 2, 1, 2, 3};

// The object of kEveryKind with every element, placement, two lights (in
// slots 1 and 3), a material and a texture record with pixels.
counted<IObj3D> Filled(bool withTexture = true)
{
    counted<IObj3D> object = NewObject(kEveryKind);
    for (std::int32_t i = 0; i < object->GetVertexCount(); ++i) {
        object->GetVertices()[i] = {i + 0.5, -i - 0.25, 2.0 * i};
        object->GetVertexColors()[i] = PackColor(static_cast<std::uint8_t>(i), 2, 3, 255);
    }
    object->GetNormals()[1] = {0, 1, 0};
    object->GetTexCoords()[2] = {0.5, 0.75};
    for (std::int32_t i = 0; i < object->GetFaceCount(); ++i)
        object->GetFaces()[i] = {{i, i + 1, 0}, {0, 1, 2}, {kNoIndex, 1, 0}, PackColor(9, 8, 7, 6)};
    object->GetLines()[1] = {3, 4, 2.5f, PackColor(1, 1, 1, 1), kArrowsAtBothEnds};
    object->GetSpheres()[0] = {2, 0.75f, PackColor(0, 255, 0, 255)};
    object->GetEllipses()[1] = {1, 1, 2, 3, PackColor(4, 5, 6, 7), 0.1f, 0.2f, 0.3f};
    object->GetTriangles()[2] = {{0, 1, 2}, PackColor(255, 0, 0, 128)};
    object->SetOrigin(1, 2, 3);
    object->SetPosition(4, 5, 6);
    object->SetRotation(7, 8, 9);
    object->SetAlpha(0.5f);
    object->SetLight(1, NewLight(true).get());
    counted<ILight3D> spot = NewLight(false);
    spot->SetType(kSpotLight);
    object->SetLight(3, spot.get());
    counted<IMaterial3D> material = New3D<IMaterial3D>(Services(), catalog_3d::kMaterialClassID);
    material->SetShininess(12);
    object->SetMaterial(material.get());
    STextureInfo texture;
    texture.SetFileName("wall.png");
    texture.SetMaskFileName("wall-mask.png");
    texture.SetImage(2, 1, true, kTexturePixelsBGR);
    for (std::int32_t i = 0; i < texture.byteCount; ++i)
        texture.pixels[i] = static_cast<std::uint8_t>(10 * i);
    texture.SetTime(0x123456789);
    texture.SetFlip(true, false);
    if (withTexture)
        object->SetTexture(&texture);
    return object;
}

std::string BytesOf(IObj3D& object) { return PayloadOf(object).bytes; }


// ---- Init info ------------------------------------------------------------------------------

TEST(Obj3DInitInfo, ItsFormIsNineIntegersInTheirOrder)
{
    counted<IObj3DInitInfo> info = NewObjectInitInfo(Services(), {9, true, 1, 9, 8, 7, 6, 5, 4});
    const Payload payload = PayloadOf(*info);
    Form expected;
    expected.Counts({9, true, 1, 9, 8, 7, 6, 5, 4});
    EXPECT_EQ(payload.bytes, expected.bytes().substr(4));
    EXPECT_EQ(TextOf(*info), "0x0900000001000000010000000900000008000000070000000600000005000000"
                             "04000000");
}

struct InitInfoCase {
    const char* name;
    Obj3DCounts counts;
    bool valid;
};
void PrintTo(const InitInfoCase& c, std::ostream* out) { *out << c.name; }

class InitInfoValidity : public ::testing::TestWithParam<InitInfoCase> {};

TEST_P(InitInfoValidity, DecidesWhetherItsFormIsRead)
{
    counted<IObj3DInitInfo> info = NewObjectInitInfo(Services(), {3, false, 0, 0, 1, 0, 0, 0, 0});
    Form form;
    form.Counts(GetParam().counts);
    const BlockHolder block(form.bytes().substr(4));
    EXPECT_EQ(info->Unserialize(block.block), GetParam().valid);
    const Obj3DCounts expected = GetParam().valid ? GetParam().counts : Obj3DCounts{3, false, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_TRUE(Obj3DCounts::Of(*info) == expected);
    info->SetVertexCount(GetParam().counts.vertices);
    info->SetNormalCount(GetParam().counts.normals);
    info->SetTriangleCount(GetParam().counts.triangles);
    info->SetLineCount(GetParam().counts.lines);
    EXPECT_EQ(info->IsValid(), GetParam().counts.vertices >= 1 && GetParam().counts.normals >= 0 &&
                                   GetParam().counts.triangles >= 0 && GetParam().counts.lines >= 0);
}

INSTANTIATE_TEST_SUITE_P(Obj3DInitInfo, InitInfoValidity,
                         ::testing::Values(InitInfoCase{"OneVertex", {1, false, 0, 0, 0, 0, 0, 0, 0}, true},
                                           InitInfoCase{"NoVertex", {0, false, 0, 0, 0, 0, 0, 0, 0}, false},
                                           InitInfoCase{"NegativeNormals", {4, true, -1, 0, 0, 0, 0, 0, 0}, false},
                                           InitInfoCase{"NegativeTriangles", {4, true, 0, 0, 0, 0, 0, 0, -3}, false},
                                           InitInfoCase{"NegativeLines", {4, false, 0, 0, 0, -1, 0, 0, 0}, false},
                                           InitInfoCase{"NegativeVertices", {-4, false, 0, 0, 0, 0, 0, 0, 0}, false},
                                           InitInfoCase{"AGrid", {100, true, 1, 100, 50, 0, 0, 0, 0}, true}),
                         [](const ::testing::TestParamInfo<InitInfoCase>& info) { return std::string(info.param.name); });

TEST(Obj3DInitInfo, RefusesAnotherLengthAndOtherClassesAsPartners)
{
    counted<IObj3DInitInfo> info = NewObjectInitInfo(Services(), {3, false, 0, 0, 1, 0, 0, 0, 0});
    for (std::size_t length : {0u, 35u, 37u}) {
        const BlockHolder block(std::string(length, '\x01'));
        EXPECT_FALSE(info->Unserialize(block.block)) << length;
    }
    EXPECT_FALSE(info->Unserialize(nullptr));
    EXPECT_EQ(info->GetVertexCount(), 3);
    counted<IObj3DInitInfo> other = NewObjectInitInfo(Services(), {3, false, 0, 0, 1, 0, 0, 0, 0});
    EXPECT_TRUE(info->IsEqual(other.get()));
    other->SetHasVertexColors(true);
    EXPECT_FALSE(info->IsEqual(other.get()));
    info->CopyFrom(other.get());
    EXPECT_TRUE(info->IsEqual(other.get()));
    counted<ILight3D> light = NewLight(false);
    EXPECT_FALSE(info->IsEqual(light.get()));
    EXPECT_EQ(ThrownText([&] { info->CopyFrom(light.get()); }), "Invalid type cast.\n");
    // A colour word other than 0 reads as colours.
    Form form;
    form.Counts({2, false, 0, 0, 0, 0, 0, 0, 0});
    std::string bytes = form.bytes().substr(4);
    bytes[4] = 7;
    const BlockHolder block(bytes);
    ASSERT_TRUE(info->Unserialize(block.block));
    EXPECT_TRUE(info->HasVertexColors());
}

// ---- Init and Done --------------------------------------------------------------------------

TEST(Obj3D, InitAllocatesTheArraysOfItsCounts)
{
    counted<IObj3D> object = NewObject({4, false, 0, 2, 3, 0, 1, 0, 0});
    EXPECT_EQ(object->GetVertexCount(), 4);
    EXPECT_NE(object->GetVertices(), nullptr);
    EXPECT_FALSE(object->HasVertexColors());
    EXPECT_EQ(object->GetVertexColors(), nullptr);
    EXPECT_EQ(object->GetNormals(), nullptr);
    EXPECT_NE(object->GetTexCoords(), nullptr);
    EXPECT_EQ(object->GetFaceCount(), 3);
    EXPECT_NE(object->GetFaces(), nullptr);
    EXPECT_EQ(object->GetLines(), nullptr);
    EXPECT_EQ(object->GetLineArrowMode(), kNoArrow);
    EXPECT_NE(object->GetSpheres(), nullptr);
    EXPECT_EQ(object->GetEllipses(), nullptr);
    EXPECT_EQ(object->GetTriangles(), nullptr);
    EXPECT_EQ(Impl(*object).Arrays().faces.size(), 3u);
}

TEST(Obj3D, InitRefusesNoVerticesASecondInitAndOtherInitInfos)
{
    counted<IObj3D> object = Uninitialised();
    EXPECT_EQ(ThrownText([&] { object->GetVertices(); }), "Null pointer to a vertex list.\n");
    EXPECT_EQ(ThrownText([&] { object->Init(NewObjectInitInfo(Services(), {0, true, 1, 0, 0, 0, 0, 0, 0}).get()); }),
              "Number of vertex of an tridimensional object must be greater than 0.\n");
    EXPECT_EQ(ThrownText([&] { object->Init(nullptr); }), "Invalid type cast.\n");
    object->Init(NewObjectInitInfo(Services(), {2, false, 0, 0, 0, 0, 0, 0, 0}).get());
    EXPECT_EQ(ThrownText([&] { object->Init(NewObjectInitInfo(Services(), {2, false, 0, 0, 0, 0, 0, 0, 0}).get()); }),
              "3D object has been already initialized.");
    // A texture record alone counts as initialised.
    counted<IObj3D> textured = Uninitialised();
    STextureInfo texture;
    texture.SetFileName("a.png");
    textured->SetTexture(&texture);
    EXPECT_EQ(
        ThrownText([&] { textured->Init(NewObjectInitInfo(Services(), {2, false, 0, 0, 0, 0, 0, 0, 0}).get()); }),
        "3D object has been already initialized.");
}

TEST(Obj3D, DoneDropsTheGeometryAndKeepsMaterialPlacementAndCounts)
{
    counted<IObj3D> object = Filled();
    object->Done();
    EXPECT_THROW(object->GetVertices(), IException);
    EXPECT_EQ(object->GetFaces(), nullptr);
    EXPECT_EQ(object->GetVertexCount(), kEveryKind.vertices);
    EXPECT_EQ(object->GetTexture(), nullptr);
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(object->GetLight(i), nullptr);
    EXPECT_TRUE(object->GetLightsEnabled());
    const counted<IMaterial3D> material = Adopted(object->GetMaterial());
    ASSERT_TRUE(material);
    EXPECT_EQ(material->GetShininess(), 12);
    EXPECT_EQ(object->GetAlpha(), 0.5f);
    double x = 0;
    object->GetPosition(&x, nullptr, nullptr);
    EXPECT_EQ(x, 4);
    // Another shape, the same material.
    object->Init(NewObjectInitInfo(Services(), {1, false, 0, 0, 0, 0, 0, 0, 0}).get());
    EXPECT_EQ(object->GetVertexCount(), 1);
    EXPECT_EQ(object->GetFaceCount(), 0);
    EXPECT_EQ(Adopted(object->GetMaterial()).get(), material.get());
}

TEST(Obj3D, CountsFollowTheArraysNotAChangedInitInfo)
{
    counted<IObj3D> object = NewObject({3, false, 0, 0, 1, 0, 0, 0, 0});
    InitInfoOf(*object).SetVertexCount(1000);
    EXPECT_EQ(object->GetVertexCount(), 3);
    Form form;
    form.Counts({3, false, 0, 0, 1, 0, 0, 0, 0});
    EXPECT_EQ(BytesOf(*object).substr(0, 40), form.bytes());
}

// ---- Faces ---------------------------------------------------------------------------------

struct FaceLookupCase {
    const char* name;
    std::int32_t face;
    std::int32_t corner;
    bool texture;
    const char* text;
};
void PrintTo(const FaceLookupCase& c, std::ostream* out) { *out << c.name; }

class FaceLookup : public ::testing::TestWithParam<FaceLookupCase> {};

TEST_P(FaceLookup, IsCheckedAgainstTheArrays)
{
    counted<IObj3D> object = NewObject({3, false, 0, 2, 2, 0, 0, 0, 0});
    object->GetFaces()[0] = {{0, 1, 2}, {0, 1, kNoIndex}, {0, 0, 0}, 0};
    object->GetFaces()[1] = {{2, 3, -1}, {1, 2, 0}, {0, 0, 0}, 0};
    const FaceLookupCase& c = GetParam();
    const std::string text = ThrownText([&] {
        if (c.texture)
            object->GetFaceTxtrCoord(c.face, c.corner);
        else
            object->GetFaceVertex(c.face, c.corner);
    });
    EXPECT_EQ(text, c.text);
}

constexpr const char* kVertexArguments = "Function parameter out of bounds in CObj3DImpl::GetFaceVertex()";
constexpr const char* kTexCoordArguments = "Function parameter out of bounds in CObj3DImpl::GetFaceTxtrCoord()";

INSTANTIATE_TEST_SUITE_P(
    Obj3D, FaceLookup,
    ::testing::Values(FaceLookupCase{"VertexOfFacePastTheEnd", 2, 0, false, kVertexArguments},
                      FaceLookupCase{"VertexOfCorner3", 0, 3, false, kVertexArguments},
                      FaceLookupCase{"VertexOfFaceMinus1", -1, 0, false, kVertexArguments},
                      FaceLookupCase{"VertexOfCornerMinus1", 0, -1, false, kVertexArguments},
                      FaceLookupCase{"VertexIndexPastTheVertices", 1, 1, false,
                                     "Vertex index out of bounds in CObj3DImpl::GetFaceVertex()"},
                      FaceLookupCase{"VertexIndexMinus1", 1, 2, false,
                                     "Vertex index out of bounds in CObj3DImpl::GetFaceVertex()"},
                      FaceLookupCase{"VertexFound", 0, 2, false, ""},
                      FaceLookupCase{"TexCoordOfFacePastTheEnd", 2, 0, true, kTexCoordArguments},
                      FaceLookupCase{"TexCoordOfCorner3", 0, 3, true, kTexCoordArguments},
                      FaceLookupCase{"TexCoordNone", 0, 2, true,
                                     "Face index out of bounds in CObj3DImpl::GetFaceTxtrCoord()"},
                      FaceLookupCase{"TexCoordIndexPastTheCoordinates", 1, 1, true,
                                     "Face index out of bounds in CObj3DImpl::GetFaceTxtrCoord()"},
                      FaceLookupCase{"TexCoordFound", 1, 0, true, ""}),
    [](const ::testing::TestParamInfo<FaceLookupCase>& info) { return std::string(info.param.name); });

TEST(Obj3D, FaceLookupsGiveTheElementsOfTheCorner)
{
    counted<IObj3D> object = NewObject({3, false, 0, 2, 1, 0, 0, 0, 0});
    object->GetFaces()[0] = {{2, 0, 1}, {1, 0, 1}, {0, 0, 0}, 0};
    EXPECT_EQ(object->GetFaceVertex(0, 0), &object->GetVertices()[2]);
    EXPECT_EQ(object->GetFaceTxtrCoord(0, 0), &object->GetTexCoords()[1]);
}

// ---- Lights, material, placement -----------------------------------------------------------

TEST(Obj3D, TheLightsFlagFollowsTheLastSetLight)
{
    counted<IObj3D> object = NewObject({1, false, 0, 0, 0, 0, 0, 0, 0});
    counted<ILight3D> on = NewLight(true), off = NewLight(false);
    object->SetLight(2, off.get());
    EXPECT_FALSE(object->GetLightsEnabled());
    object->SetLight(0, on.get());
    EXPECT_TRUE(object->GetLightsEnabled());
    // Turning an attached light off does not reach the flag.
    on->SetEnabled(false);
    EXPECT_TRUE(object->GetLightsEnabled());
    object->SetLight(0, nullptr);
    EXPECT_FALSE(object->GetLightsEnabled());
    on->SetEnabled(true);
    object->SetLight(3, on.get());
    object->SetLight(2, nullptr);
    EXPECT_TRUE(object->GetLightsEnabled());
    object->SetLight(3, nullptr);
    EXPECT_FALSE(object->GetLightsEnabled());
    // Other slots are ignored.
    object->SetLight(4, on.get());
    object->SetLight(-1, on.get());
    EXPECT_FALSE(object->GetLightsEnabled());
    EXPECT_EQ(object->GetLight(4), nullptr);
    EXPECT_EQ(object->GetLight(-1), nullptr);
    // The slot holds the light itself, with a reference of its own.
    object->SetLight(1, off.get());
    EXPECT_EQ(Adopted(object->GetLight(1)).get(), off.get());
}

TEST(Obj3D, PlacementAndVertexMoves)
{
    counted<IObj3D> object = NewObject({2, false, 0, 0, 0, 0, 0, 0, 0});
    object->GetVertices()[0] = {1, 2, 3};
    object->GetVertices()[1] = {-1, 0, 1};
    const double origin[3] = {1, 1, 1};
    object->SetOrigin(origin);
    object->MoveVertices(3, 1, 0);
    object->ScaleVertices(2, 1, -1);
    EXPECT_EQ(object->GetVertices()[0].x, 6);
    EXPECT_EQ(object->GetVertices()[0].y, 2);
    EXPECT_EQ(object->GetVertices()[0].z, -2);
    EXPECT_EQ(object->GetVertices()[1].x, 2);
    double x, y, z;
    object->GetOrigin(&x, &y, &z);
    EXPECT_EQ(x + y + z, 3);
    const double position[3] = {7, 8, 9};
    object->SetPosition(position);
    double read[3] = {};
    object->GetPosition(read);
    EXPECT_EQ(read[2], 9);
    object->SetRotation(10, 20, 30);
    object->GetRotation(read);
    EXPECT_EQ(read[1], 20);
}

// ---- Texture record -------------------------------------------------------------------------

TEST(TextureInfo, ItsOperationsKeepItsFieldsInStep)
{
    STextureInfo record;
    EXPECT_FALSE(record.IsValid());
    record.SetImage(0, 5, false, kTexturePixelsRGB);
    EXPECT_EQ(record.byteCount, -1);
    record.SetImage(4, 2, false, kTexturePixelsBGR);
    EXPECT_EQ(record.byteCount, 24);
    EXPECT_GE(record.capacity, 24);
    EXPECT_TRUE(record.IsValid());
    record.SetFlip(false, true);
    EXPECT_EQ(record.flipFlags, 2);
    record.flipFlags = 4;
    EXPECT_FALSE(record.IsValid());
    record.SetFileName("");
    EXPECT_EQ(record.fileName, nullptr);
    record.SetMaskFileName("mask.png");
    EXPECT_TRUE(record.IsValid());
    STextureInfo copy;
    copy.CopyFrom(&record);
    EXPECT_STREQ(copy.maskFileName, "mask.png");
    EXPECT_EQ(copy.byteCount, 24);
    EXPECT_EQ(copy.capacity, 24);
    copy.CopyFrom(nullptr);
    EXPECT_EQ(copy.byteCount, 24);
    copy.Clear();
    EXPECT_EQ(copy.pixelOrder, -1);
    EXPECT_EQ(copy.pixels, nullptr);
    EXPECT_EQ(copy.maskFileName, nullptr);
    EXPECT_EQ(ThrownText([&] { copy.SetImage(65536, 65536, true, kTexturePixelsRGB); }),
              "Error while accessing memory.\n");
    EXPECT_EQ(copy.width, -1);
}

TEST(Obj3D, TheTextureIsCopiedInAndGivenOnlyWhenValid)
{
    counted<IObj3D> object = NewObject({1, false, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(object->GetTexture(), nullptr);
    object->SetTexture(nullptr);
    STextureInfo record;
    record.width = 3;
    object->SetTexture(&record);
    EXPECT_EQ(object->GetTexture(), nullptr);
    record.SetFileName("tile.jpg");
    object->SetTexture(&record);
    record.SetFileName("other.jpg");
    ASSERT_NE(object->GetTexture(), nullptr);
    EXPECT_STREQ(object->GetTexture()->fileName, "tile.jpg");
}

// ---- Copies ---------------------------------------------------------------------------------

TEST(Obj3D, CopyFromRefusesOtherCountsAndChangesNothing)
{
    counted<IObj3D> object = Filled();
    counted<IObj3D> other = NewObject({5, true, 2, 3, 4, 2, 1, 2, 2});
    const std::string before = BytesOf(*object);
    EXPECT_EQ(ThrownText([&] { object->CopyFrom(other.get()); }),
              "Objects have incompatible carateristics. The operation can not be done.\n");
    EXPECT_EQ(ThrownText([&] { object->Swap(other.get()); }),
              "Objects have incompatible carateristics. The operation can not be done.\n");
    EXPECT_EQ(ThrownText([&] { object->CopyFrom(NewLight(true).get()); }),
              "Datatypes are not compatible as they have different ClassIDs.\n");
    EXPECT_EQ(ThrownText([&] { object->CopyFrom(nullptr); }), "Invalid type cast.\n");
    EXPECT_EQ(ThrownText([&] { object->Swap(nullptr); }), "Null pointer to datatype.\n");
    EXPECT_EQ(BytesOf(*object), before);
}

TEST(Obj3D, CopyFromMakesLightsAndMaterialOfItsOwn)
{
    counted<IObj3D> source = Filled();
    counted<IObj3D> copy = NewObject(kEveryKind);
    copy->CopyFrom(source.get());
    EXPECT_EQ(BytesOf(*copy), BytesOf(*source));
    EXPECT_TRUE(copy->GetLightsEnabled());
    const counted<ILight3D> mine = Adopted(copy->GetLight(1)), theirs = Adopted(source->GetLight(1));
    EXPECT_NE(mine.get(), theirs.get());
    EXPECT_TRUE(mine->IsEqual(theirs.get()));
    // A source without a texture leaves this one's.
    counted<IObj3D> bare = NewObject(kEveryKind);
    copy->CopyFrom(bare.get());
    ASSERT_NE(copy->GetTexture(), nullptr);
    EXPECT_STREQ(copy->GetTexture()->fileName, "wall.png");
    EXPECT_EQ(copy->GetMaterial(), nullptr);
    EXPECT_EQ(copy->GetLight(3), nullptr);
}

TEST(Obj3D, CopyFromGivesAnObjectAfterDoneTheArraysAgain)
{
    counted<IObj3D> source = Filled();
    counted<IObj3D> copy = NewObject(kEveryKind);
    copy->Done();
    copy->CopyFrom(source.get());
    EXPECT_EQ(BytesOf(*copy), BytesOf(*source));
    EXPECT_EQ(copy->GetVertices()[4].x, 4.5);
    // And an object without arrays takes the other's absence.
    source->Done();
    copy->CopyFrom(source.get());
    EXPECT_THROW(copy->GetVertices(), IException);
}

TEST(Obj3D, SwapExchangesEverythingButTheInitInfos)
{
    counted<IObj3D> a = Filled();
    counted<IObj3D> b = NewObject(kEveryKind);
    b->SetAlpha(1);
    const std::string aBefore = BytesOf(*a), bBefore = BytesOf(*b);
    IDatatypeInitInfo* aInfo = a->GetInitInfo();
    a->Swap(b.get());
    EXPECT_EQ(BytesOf(*a), bBefore);
    EXPECT_EQ(BytesOf(*b), aBefore);
    EXPECT_EQ(a->GetInitInfo(), aInfo);
}

// ---- Binary form ----------------------------------------------------------------------------

TEST(Obj3D, ItsBodyHasTheLengthOfItsParts)
{
    const Obj3DCounts counts{3, false, 1, 3, 2, 0, 0, 0, 0};
    counted<IObj3D> object = NewObject(counts);
    // 84 + 24V + 24N + 16T + 40F + 40, no lights, the material's empty block
    // and no texture.
    EXPECT_EQ(BytesOf(*object).size(), 84u + 24 * 3 + 24 + 16 * 3 + 40 * 2 + 40 + 4);
    counted<IObj3D> colored = NewObject({3, true, 1, 3, 2, 0, 0, 0, 0});
    EXPECT_EQ(BytesOf(*colored).size(), BytesOf(*object).size() + 4 * 3);
    // The material's block of length 0 is its length word alone.
    const std::string bytes = BytesOf(*object);
    EXPECT_EQ(bytes.substr(bytes.size() - 16), Form().Put(std::uint32_t{0}).Put(std::uint32_t{0}).Put(0.0f).Put(
                                                    std::int32_t{0}).bytes());
}

TEST(Obj3D, EveryPartIsWrittenAndReadBackByteForByte)
{
    counted<IObj3D> source = Filled();
    const std::string bytes = BytesOf(*source);
    counted<IObj3D> copy = NewObject(kEveryKind);
    const BlockHolder block(bytes);
    ASSERT_TRUE(copy->Unserialize(block.block));
    EXPECT_EQ(BytesOf(*copy), bytes);
    EXPECT_TRUE(copy->IsEqual(source.get()));
    EXPECT_EQ(copy->GetVertices()[4].y, -4.25);
    EXPECT_EQ(copy->GetVertexColors()[3], PackColor(3, 2, 3, 255));
    EXPECT_EQ(copy->GetLines()[1].arrows, kArrowsAtBothEnds);
    EXPECT_EQ(copy->GetEllipses()[1].angleZ, 0.3f);
    EXPECT_EQ(copy->GetTriangles()[2].color, PackColor(255, 0, 0, 128));
    double x, y, z;
    copy->GetOrigin(&x, &y, &z);
    EXPECT_EQ(x * 100 + y * 10 + z, 123);
    copy->GetRotation(&x, &y, &z);
    EXPECT_EQ(x * 100 + y * 10 + z, 789);
    const STextureInfo* texture = copy->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->fileName, "wall.png");
    EXPECT_STREQ(texture->maskFileName, "wall-mask.png");
    EXPECT_EQ(texture->time, 0x123456789);
    EXPECT_EQ(texture->byteCount, 8);
    EXPECT_EQ(texture->pixels[7], 70);
    EXPECT_EQ(texture->flipFlags, 1);
    EXPECT_TRUE(texture->hasAlpha);
    EXPECT_EQ(texture->pixelOrder, kTexturePixelsBGR);
}

TEST(Obj3D, LightsComeBackInTheFirstSlotsAndAMissingMaterialStaysMissing)
{
    counted<IObj3D> source = Filled();
    source->SetMaterial(nullptr);
    counted<IObj3D> copy = NewObject(kEveryKind);
    copy->SetLight(2, NewLight(false).get());
    const BlockHolder block(BytesOf(*source));
    ASSERT_TRUE(copy->Unserialize(block.block));
    const counted<ILight3D> first = Adopted(copy->GetLight(0)), second = Adopted(copy->GetLight(1));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_TRUE(first->GetEnabled());
    EXPECT_EQ(second->GetType(), kSpotLight);
    EXPECT_EQ(copy->GetLight(2), nullptr);
    EXPECT_EQ(copy->GetLight(3), nullptr);
    EXPECT_EQ(copy->GetMaterial(), nullptr);
    EXPECT_TRUE(copy->GetLightsEnabled());
}

// A part the block leaves out (a material block of length 0, a texture
// flag of 0) keeps what the object had; a part it gives replaces it.
struct KeptPart {
    const char* name;
    bool blockHasMaterial, blockHasTexture;
    float shininess;          // of the material after the read
    const char* textureName;  // of the texture after the read
};
void PrintTo(const KeptPart& c, std::ostream* out) { *out << c.name; }

class Obj3DReadParts : public ::testing::TestWithParam<KeptPart> {};

TEST_P(Obj3DReadParts, AnAbsentPartKeepsTheFormerRecord)
{
    const KeptPart& c = GetParam();
    counted<IObj3D> source = Filled(c.blockHasTexture);
    if (!c.blockHasMaterial)
        source->SetMaterial(nullptr);
    counted<IObj3D> read = NewObject(kEveryKind);
    counted<IMaterial3D> former = New3D<IMaterial3D>(Services(), catalog_3d::kMaterialClassID);
    former->SetShininess(77);
    read->SetMaterial(former.get());
    STextureInfo texture;
    texture.SetFileName("former.png");
    texture.SetImage(1, 1, false, kTexturePixelsBGR);
    read->SetTexture(&texture);
    const BlockHolder block(BytesOf(*source));
    ASSERT_TRUE(read->Unserialize(block.block));
    const counted<IMaterial3D> material = Adopted(read->GetMaterial());
    ASSERT_TRUE(material);
    EXPECT_EQ(material->GetShininess(), c.shininess);
    ASSERT_NE(read->GetTexture(), nullptr);
    EXPECT_STREQ(read->GetTexture()->fileName, c.textureName);
}

INSTANTIATE_TEST_SUITE_P(Obj3D, Obj3DReadParts,
                         ::testing::Values(KeptPart{"Both", true, true, 12, "wall.png"},
                                           KeptPart{"NoMaterial", false, true, 77, "wall.png"},
                                           KeptPart{"NoTexture", true, false, 12, "former.png"},
                                           KeptPart{"Neither", false, false, 77, "former.png"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Obj3D, ABlockOfOtherCountsGivesTheObjectThoseCounts)
{
    counted<IObj3D> source = Filled();
    counted<IObj3D> reshaped = NewObject({1, false, 0, 0, 0, 0, 0, 0, 0});
    const BlockHolder block(BytesOf(*source));
    ASSERT_TRUE(reshaped->Unserialize(block.block));
    EXPECT_TRUE(Obj3DCounts::Of(InitInfoOf(*reshaped)) == kEveryKind);
    EXPECT_EQ(reshaped->GetTriangleCount(), 3);
    EXPECT_EQ(BytesOf(*reshaped), BytesOf(*source));
    // Into an object never initialised as well.
    counted<IObj3D> fresh = Uninitialised();
    ASSERT_TRUE(fresh->Unserialize(block.block));
    EXPECT_EQ(BytesOf(*fresh), BytesOf(*source));
}

TEST(Obj3D, AnObjectNeverInitialisedReadsBackAsOne)
{
    counted<IObj3D> empty = Uninitialised();
    empty->SetAlpha(0.25f);
    const std::string bytes = BytesOf(*empty);
    EXPECT_EQ(bytes.size(), 128u);
    EXPECT_EQ(bytes.substr(0, 40), Form().Counts({}).bytes());
    counted<IObj3D> copy = NewObject({2, false, 0, 0, 0, 0, 0, 0, 0});
    const BlockHolder block(bytes);
    ASSERT_TRUE(copy->Unserialize(block.block));
    EXPECT_EQ(copy->GetVertexCount(), 0);
    EXPECT_EQ(copy->GetAlpha(), 0.25f);
    EXPECT_THROW(copy->GetVertices(), IException);
}

TEST(Obj3D, EveryTruncationAndALongerBlockAreRefused)
{
    const std::string bytes = BytesOf(*Filled());
    counted<IObj3D> object = NewObject({2, true, 0, 0, 1, 0, 0, 0, 0});
    object->SetAlpha(0.75f);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        ExpectRefused(*object, bytes.substr(0, length));
    }
    ExpectRefused(*object, bytes + '\0');
    EXPECT_TRUE(object->Unserialize(nullptr));
}

// The object form with the counts given, its arrays zeros (as many bytes as
// `arrayBytes`), then the parts that follow.
std::string ObjectForm(const Obj3DCounts& counts, std::size_t arrayBytes, const std::string& after)
{
    return Form().Counts(counts).Zeros(arrayBytes).Zeros(72).Bytes(after).bytes();
}

std::string NoPartsAfterPlacement()
{
    return Form().Put(std::uint32_t{0}).Put(std::uint32_t{0}).Put(1.0f).Put(std::int32_t{0}).bytes();
}

std::string LightBlock(std::uint32_t length) { return Form().Put(length).Zeros(length).bytes(); }

std::string TextureRecord(const std::string& name, std::int32_t byteCount, std::int32_t width, std::int32_t height,
                          std::int32_t alpha, std::size_t pixels)
{
    return Form()
        .Put(static_cast<std::uint32_t>(name.size()))
        .Bytes(name)
        .Put(std::uint32_t{0})
        .Put(std::uint32_t{0})
        .Put(std::uint32_t{0})
        .Put(byteCount)
        .Put(width)
        .Put(height)
        .Put(kTexturePixelsRGB)
        .Put(alpha)
        .Put(std::int32_t{0})
        .Zeros(pixels)
        .bytes();
}

std::string WithTexture(const std::string& record)
{
    return Form().Put(std::uint32_t{0}).Put(std::uint32_t{0}).Put(1.0f).Put(std::int32_t{1}).Bytes(record).bytes();
}

class InconsistentBlock : public ::testing::TestWithParam<FormCase> {};

TEST_P(InconsistentBlock, IsRefusedOrReadWhole)
{
    counted<IObj3D> object = NewObject({2, true, 0, 0, 1, 0, 0, 0, 0});
    object->SetAlpha(0.75f);
    ExpectFormCase(*object, GetParam());
}

constexpr Obj3DCounts kTwoVertices{2, false, 0, 0, 0, 0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Obj3D, InconsistentBlock,
    ::testing::Values(
        FormCase{"Consistent", [] { return ObjectForm(kTwoVertices, 48, NoPartsAfterPlacement()); }, true},
        // Counts that claim more elements than the block holds, or fewer.
        FormCase{"MoreVertices",
                         [] { return ObjectForm({3, false, 0, 0, 0, 0, 0, 0, 0}, 48, NoPartsAfterPlacement()); },
                         false},
        FormCase{"FewerVertices",
                         [] { return ObjectForm({1, false, 0, 0, 0, 0, 0, 0, 0}, 48, NoPartsAfterPlacement()); },
                         false},
        FormCase{"HugeFaceCount",
                         [] { return ObjectForm({2, false, 0, 0, 0x7FFFFFFF, 0, 0, 0, 0}, 48, NoPartsAfterPlacement()); },
                         false},
        FormCase{"ColoursWithoutTheirBytes",
                         [] { return ObjectForm({2, true, 0, 0, 0, 0, 0, 0, 0}, 48, NoPartsAfterPlacement()); }, false},
        FormCase{"NegativeCount",
                         [] { return ObjectForm({2, false, -1, 0, 0, 0, 0, 0, 0}, 48, NoPartsAfterPlacement()); },
                         false},
        FormCase{"NoVerticesButFaces",
                         [] { return ObjectForm({0, false, 0, 0, 1, 0, 0, 0, 0}, 40, NoPartsAfterPlacement()); },
                         false},
        FormCase{"InitInfoOfAnotherLength",
                         [] {
                             std::string bytes = ObjectForm(kTwoVertices, 48, NoPartsAfterPlacement());
                             bytes[0] = 35;
                             return bytes;
                         },
                         false},
        // Parts.
        FormCase{"ALightOf108Bytes",
                         [] {
                             return ObjectForm(kTwoVertices, 48,
                                               Form().Put(std::uint32_t{1}).Bytes(LightBlock(108)).Put(std::uint32_t{0})
                                                   .Put(1.0f).Put(std::int32_t{0}).bytes());
                         },
                         false},
        FormCase{"ALightCountPastTheBlock",
                         [] {
                             return ObjectForm(kTwoVertices, 48,
                                               Form().Put(std::uint32_t{0xFFFFFFFF}).Put(std::uint32_t{0}).Put(1.0f)
                                                   .Put(std::int32_t{0}).bytes());
                         },
                         false},
        FormCase{"AMaterialOf67Bytes",
                         [] {
                             return ObjectForm(kTwoVertices, 48,
                                               Form().Put(std::uint32_t{0}).Put(std::uint32_t{67}).Zeros(67).Put(1.0f)
                                                   .Put(std::int32_t{0}).bytes());
                         },
                         false},
        FormCase{"AMaterialLongerThanTheBlock",
                         [] {
                             return ObjectForm(kTwoVertices, 48,
                                               Form().Put(std::uint32_t{0}).Put(std::uint32_t{68}).Zeros(8).bytes());
                         },
                         false},
        FormCase{"ATextureFlagOf2",
                         [] {
                             return ObjectForm(kTwoVertices, 48,
                                               Form().Put(std::uint32_t{0}).Put(std::uint32_t{0}).Put(1.0f)
                                                   .Put(std::int32_t{2}).bytes());
                         },
                         false},
        FormCase{"ATextureWithItsPixels",
                         [] { return ObjectForm(kTwoVertices, 48, WithTexture(TextureRecord("a", 6, 2, 1, 0, 6))); },
                         true},
        FormCase{"ATextureWithoutPixels",
                         [] { return ObjectForm(kTwoVertices, 48, WithTexture(TextureRecord("a", -1, -1, -1, 0, 0))); },
                         true},
        FormCase{"APixelCountThatIsNotTheImages",
                         [] { return ObjectForm(kTwoVertices, 48, WithTexture(TextureRecord("", 6, 2, 2, 0, 6))); },
                         false},
        FormCase{"AnImageWhoseSizeOverflowsItsPixelCount",
                         [] {
                             return ObjectForm(kTwoVertices, 48,
                                               WithTexture(TextureRecord("", 6, 0x7FFFFFFF, 0x7FFFFFFF, 1, 6)));
                         },
                         false},
        FormCase{"PixelsPastTheBlock",
                         [] { return ObjectForm(kTwoVertices, 48, WithTexture(TextureRecord("", 8, 2, 1, 1, 4))); },
                         false},
        FormCase{"ANameWithAZeroByte",
                         [] {
                             return ObjectForm(kTwoVertices, 48,
                                               WithTexture(TextureRecord(std::string("a\0b", 3), -1, -1, -1, 0, 0)));
                         },
                         false},
        FormCase{"ANameLongerThanTheBlock",
                         [] {
                             std::string record = TextureRecord("abc", -1, -1, -1, 0, 0);
                             record[0] = 'x';
                             return ObjectForm(kTwoVertices, 48, WithTexture(record));
                         },
                         false}),
    FormCaseName);

TEST(Obj3D, MoreThanFourLightBlocksFillTheFourSlots)
{
    Form lights;
    lights.Put(std::uint32_t{6});
    const std::string light = PayloadOf(*NewLight(true)).bytes;
    for (int i = 0; i < 6; ++i)
        lights.Put(std::uint32_t{109}).Bytes(light);
    const std::string bytes =
        ObjectForm(kTwoVertices, 48, lights.Put(std::uint32_t{0}).Put(1.0f).Put(std::int32_t{0}).bytes());
    counted<IObj3D> object = Uninitialised();
    const BlockHolder block(bytes);
    ASSERT_TRUE(object->Unserialize(block.block));
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Adopted(object->GetLight(i))) << i;
    EXPECT_TRUE(object->GetLightsEnabled());
}

// ---- Text -----------------------------------------------------------------------------------

TEST(Obj3D, ItsTextSummarisesItsCountsAndVertices)
{
    counted<IObj3D> object = NewObject({2, true, 1, 2, 3, 4, 5, 6, 7});
    object->GetVertices()[0] = {1, 2.5, -3};
    EXPECT_EQ(TextOf(*object),
              "2 Vertex with color, 1 normal, 3 faces, 4 lines, 5 spheres, 6 ellipses, 7 triangles, texture "
              "coordinates 2vertex #0 (1.000000,2.500000,-3.000000)\nvertex #1 (0.000000,0.000000,0.000000)\n");
    EXPECT_FALSE(object->UnserializeFromText(TextOf(*object).c_str()));
    EXPECT_EQ(TextOf(*Uninitialised()),
              "0 Vertex without color, 0 normal, 0 faces, 0 lines, 0 spheres, 0 ellipses, 0 triangles, texture "
              "coordinates 0");
}

TEST(Obj3D, ItsTextStopsAt1023Characters)
{
    counted<IObj3D> object = NewObject({1000, false, 0, 0, 0, 0, 0, 0, 0});
    object->GetVertices()[0] = {1e300, -1e300, 1e300};
    const std::string text = TextOf(*object);
    EXPECT_EQ(text.size(), 1023u);
    EXPECT_NE(text.find("coordinates 0vertex #0 (1000000"), std::string::npos);
}

}  // namespace obj_3d_test
