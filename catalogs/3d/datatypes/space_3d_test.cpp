// The 3D space of catalog "3D": Init's rule on the background colour, the
// object copies it takes, the walk of a visitor, Clear and Done, copies, and
// its binary form written and read back byte for byte, with the blocks it
// refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/3d/testing/forms_3d.h"
#include "catalogs/3d/testing/references.h"
#include "catalogs/3d/testing/services_3d.h"
#include "kernel/datatypes/test_support.h"

namespace space_3d_test {

using namespace Qev;
using namespace Qev::testing;

FakeDatatypeServices& Services() { return Services3D(); }

counted<ISpace3D> NewSpace() { return New3D<ISpace3D>(Services(), catalog_3d::kSpaceClassID); }
counted<IObj3D> NewObject(const Obj3DCounts& counts) { return Qev::testing::NewObject(Services(), counts); }
counted<ILight3D> NewLight(bool enabled, std::int32_t type = kDirectionalLight)
{
    counted<ILight3D> light = New3D<ILight3D>(Services(), catalog_3d::kLightClassID);
    light->SetEnabled(enabled);
    light->SetType(type);
    return light;
}
std::string BytesOf(ISerialize& value) { return PayloadOf(value).bytes; }

constexpr Obj3DCounts kTriangle{3, false, 0, 0, 0, 0, 0, 0, 1};
constexpr Obj3DCounts kLine{2, true, 0, 0, 0, 1, 0, 0, 0};

counted<IObj3D> Triangle(float x)
{
    counted<IObj3D> object = NewObject(kTriangle);
    object->MakeTriangle(x, 0, 0, x + 1, 0, 0, x, 1, 0, PackColor(255, 0, 0, 255));
    return object;
}

// A record of an image in memory, two by one, with alpha.
void FillImage(STextureInfo& record, std::uint8_t first)
{
    record.SetImage(2, 1, true, kTexturePixelsBGR);
    for (std::int32_t i = 0; i < record.byteCount; ++i)
        record.pixels[i] = static_cast<std::uint8_t>(first + i);
    record.SetTime(42);
}

// Two objects (the second with a texture), lights in slots 0 and 2, scale,
// flips and a lit background.
counted<ISpace3D> Scene(bool withBackground)
{
    counted<ISpace3D> space = NewSpace();
    space->SetBackgroundColor(PackColor(10, 20, 30, 255));
    space->AddObject(Triangle(0).get());
    counted<IObj3D> line = NewObject(kLine);
    line->MakeLine(0, 0, 0, 1, 1, 1, 2, PackColor(0, 0, 255, 255), kArrowAtEnd);
    STextureInfo texture;
    texture.SetFileName("wood.jpg");
    FillImage(texture, 100);
    line->SetTexture(&texture);
    line->SetLight(1, NewLight(true).get());
    space->AddObject(line.get());
    space->SetLight(0, NewLight(true).get());
    space->SetLight(2, NewLight(false, kSpotLight).get());
    space->SetAxisScale(2, 3, 4);
    space->SetAxisFlip(true, false, true);
    space->SetBackgroundLight(true);
    if (withBackground) {
        STextureInfo background;
        background.SetFileName("sky.png");
        background.SetMaskFileName("sky-mask.png");
        FillImage(background, 7);
        background.SetFlip(false, true);
        space->SetBackground(&background);
    }
    return space;
}

template <class T>
T At(const std::string& bytes, std::size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// ---- Init, Clear, Done ----------------------------------------------------------------------

TEST(Space3D, ANewSpaceIsWhiteEmptyAndUnscaled)
{
    counted<ISpace3D> space = NewSpace();
    EXPECT_EQ(space->GetBackgroundColor(), 0xFFFFFFFFu);
    EXPECT_EQ(space->GetObjectCount(), 0);
    EXPECT_EQ(space->GetBackgroundFileName(), nullptr);
    EXPECT_EQ(space->GetBackground(), nullptr);
    EXPECT_EQ(space->GetInitInfo(), nullptr);
    const float* scale = space->GetAxisScale();
    EXPECT_EQ(scale[0] + scale[1] + scale[2], 3);
    const bool* flips = space->GetAxisFlip();
    EXPECT_FALSE(flips[0] || flips[1] || flips[2]);
    EXPECT_FALSE(space->GetBackgroundLight());
    EXPECT_FALSE(space->GetLightsEnabled());
    EXPECT_EQ(TextOf(*space), "<null>");
    EXPECT_FALSE(space->UnserializeFromText(""));
}

// Init succeeds only on a space without objects or background record whose
// colour, read as a signed number, is negative (its alpha byte at 128 or more).
struct InitCase {
    const char* name;
    std::function<void(ISpace3D&)> prepare;
    bool refused;
};
void PrintTo(const InitCase& c, std::ostream* out) { *out << c.name; }

class SpaceInit : public ::testing::TestWithParam<InitCase> {};

TEST_P(SpaceInit, FollowsTheColourAndTheContents)
{
    counted<ISpace3D> space = NewSpace();
    GetParam().prepare(*space);
    const std::string text = ThrownText([&] { space->Init(nullptr); });
    EXPECT_EQ(text, GetParam().refused ? "3D object has been already initialized.\n" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Space3D, SpaceInit,
    ::testing::Values(
        InitCase{"New", [](ISpace3D&) {}, false},
        InitCase{"RedWithoutAlpha", [](ISpace3D& s) { s.SetBackgroundColor(PackColor(255, 0, 0, 0)); }, true},
        InitCase{"OpaqueBlack", [](ISpace3D& s) { s.SetBackgroundColor(PackColor(0, 0, 0, 255)); }, false},
        InitCase{"AlphaBelowHalf", [](ISpace3D& s) { s.SetBackgroundColor(PackColor(9, 9, 9, 127)); }, true},
        InitCase{"AlphaHalf", [](ISpace3D& s) { s.SetBackgroundColor(PackColor(9, 9, 9, 128)); }, false},
        InitCase{"WithAnObject", [](ISpace3D& s) { s.AddObject(Triangle(0).get()); }, true},
        InitCase{"WithABackground",
                 [](ISpace3D& s) {
                     STextureInfo record;
                     record.SetFileName("sky.png");
                     s.SetBackground(&record);
                 },
                 true},
        InitCase{"WithLightsAndAxes",
                 [](ISpace3D& s) {
                     s.SetLight(1, NewLight(true).get());
                     s.SetAxisScale(2, 2, 2);
                 },
                 false}),
    [](const ::testing::TestParamInfo<InitCase>& info) { return std::string(info.param.name); });

TEST(Space3D, ClearKeepsTheColourAndTheBackgroundRecord)
{
    counted<ISpace3D> space = Scene(true);
    space->Clear();
    EXPECT_EQ(space->GetObjectCount(), 0);
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_FALSE(Adopted(space->GetLight(i))) << i;
    EXPECT_FALSE(space->GetLightsEnabled());
    EXPECT_FALSE(space->GetBackgroundLight());
    float x, y, z;
    space->GetAxisScale(&x, &y, &z);
    EXPECT_EQ(x * y * z, 1);
    bool fx, fy, fz;
    space->GetAxisFlip(&fx, &fy, &fz);
    EXPECT_FALSE(fx || fy || fz);
    EXPECT_EQ(space->GetBackgroundColor(), PackColor(10, 20, 30, 255));
    EXPECT_STREQ(space->GetBackgroundFileName(), "sky.png");
    ASSERT_NE(space->GetBackground(), nullptr);
    EXPECT_EQ(space->GetBackground()->pixels[1], 8);
}

TEST(Space3D, DoneDropsObjectsLightsAndRecordAndKeepsTheRest)
{
    counted<ISpace3D> space = Scene(true);
    space->Done();
    EXPECT_EQ(space->GetObjectCount(), 0);
    EXPECT_FALSE(Adopted(space->GetLight(0)));
    EXPECT_EQ(space->GetBackgroundFileName(), nullptr);
    EXPECT_TRUE(space->GetLightsEnabled());
    EXPECT_TRUE(space->GetBackgroundLight());
    EXPECT_EQ(space->GetAxisScale()[2], 4);
    EXPECT_TRUE(space->GetAxisFlip()[2]);
    EXPECT_EQ(space->GetBackgroundColor(), PackColor(10, 20, 30, 255));
}

// ---- Objects, lights, visitor ---------------------------------------------------------------

TEST(Space3D, AddObjectKeepsCopiesOfItsOwn)
{
    counted<ISpace3D> space = NewSpace();
    counted<IObj3D> source = Triangle(0);
    source->SetCreationTime(77);
    space->AddObject(source.get());
    space->AddObject(source.get());
    space->AddObject(nullptr);
    ASSERT_EQ(space->GetObjectCount(), 2);
    const std::string copied = BytesOf(*source);
    source->GetVertices()[0].x = 50;
    source->SetAlpha(1);
    const counted<IObj3D> first = Adopted(space->GetObject(0)), second = Adopted(space->GetObject(1));
    EXPECT_NE(first.get(), source.get());
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(BytesOf(*first), copied);
    EXPECT_EQ(BytesOf(*second), copied);
    EXPECT_EQ(first->GetCreationTime(), 77);
    first->GetVertices()[0].x = -5;
    EXPECT_EQ(second->GetVertices()[0].x, 0);
    EXPECT_EQ(space->GetObject(-1), nullptr);
    EXPECT_EQ(space->GetObject(2), nullptr);
    // An object never initialised cannot be copied: the kernel's refusal
    // reaches the caller, and the space is as it was.
    EXPECT_EQ(ThrownText([&] { space->AddObject(New3D<IObj3D>(Services(), catalog_3d::kObjectClassID).get()); }),
              "Number of vertex of an tridimensional object must be greater than 0.\n");
    EXPECT_EQ(space->GetObjectCount(), 2);
}

TEST(Space3D, TheLightsFlagFollowsTheLastSetLight)
{
    counted<ISpace3D> space = NewSpace();
    counted<ILight3D> on = NewLight(true), off = NewLight(false);
    space->SetLight(3, off.get());
    EXPECT_FALSE(space->GetLightsEnabled());
    space->SetLight(1, on.get());
    EXPECT_TRUE(space->GetLightsEnabled());
    space->SetLight(1, nullptr);
    EXPECT_FALSE(space->GetLightsEnabled());
    space->SetLight(4, on.get());
    space->SetLight(-2, on.get());
    EXPECT_FALSE(space->GetLightsEnabled());
    EXPECT_EQ(space->GetLight(4), nullptr);
    EXPECT_EQ(Adopted(space->GetLight(3)).get(), off.get());
}

// Records the walk: "space" or the first vertex's x of each object.
class RecordingVisitor final : public CSpaceVisitorAbs {
public:
    void VisitObject(IObj3D* object) override
    {
        visits.push_back(std::to_string(static_cast<int>(object->GetVertices()[0].x)));
        if (onObject)
            onObject();
    }
    void VisitSpace(ISpace3D* space) override
    {
        visits.push_back("space");
        seen = space;
    }

    std::vector<std::string> visits;
    ISpace3D* seen = nullptr;
    std::function<void()> onObject;
};

TEST(Space3D, AcceptVisitsTheSpaceThenEachObjectInOrder)
{
    counted<ISpace3D> space = NewSpace();
    for (float x : {3.0f, 1.0f, 2.0f})
        space->AddObject(Triangle(x).get());
    RecordingVisitor visitor;
    space->Accept(&visitor);
    EXPECT_EQ(visitor.visits, (std::vector<std::string>{"space", "3", "1", "2"}));
    EXPECT_EQ(visitor.seen, space.get());
    space->Accept(nullptr);
    // A visitor that changes the space walks the objects the walk began with.
    RecordingVisitor changing;
    changing.onObject = [&] {
        space->AddObject(Triangle(9).get());
        if (space->GetObjectCount() > 5)
            space->Clear();
    };
    space->Accept(&changing);
    EXPECT_EQ(changing.visits, (std::vector<std::string>{"space", "3", "1", "2"}));
}

TEST(Space3D, TheBackgroundIsCopiedInAndGivenOnlyWhenValid)
{
    counted<ISpace3D> space = NewSpace();
    STextureInfo record;
    record.width = 4;
    space->SetBackground(&record);
    EXPECT_EQ(space->GetBackground(), nullptr);
    EXPECT_EQ(space->GetBackgroundFileName(), nullptr);
    record.SetFileName("sky.png");
    space->SetBackground(&record);
    space->SetBackground(nullptr);
    record.SetFileName("other.png");
    EXPECT_STREQ(space->GetBackgroundFileName(), "sky.png");
    ASSERT_NE(space->GetBackground(), nullptr);
    EXPECT_EQ(space->GetBackground()->width, 4);
}

// ---- Copies ---------------------------------------------------------------------------------

TEST(Space3D, CopyFromTakesCopiesOfTheObjectsAndLights)
{
    counted<ISpace3D> source = Scene(true);
    counted<ISpace3D> copy = NewSpace();
    copy->AddObject(Triangle(5).get());
    copy->CopyFrom(source.get());
    EXPECT_EQ(BytesOf(*copy), BytesOf(*source));
    EXPECT_NE(Adopted(copy->GetObject(0)).get(), Adopted(source->GetObject(0)).get());
    EXPECT_NE(Adopted(copy->GetLight(2)).get(), Adopted(source->GetLight(2)).get());
    EXPECT_TRUE(copy->GetLightsEnabled());
    // A source without a background leaves this one's.
    counted<ISpace3D> bare = NewSpace();
    copy->CopyFrom(bare.get());
    EXPECT_EQ(copy->GetObjectCount(), 0);
    EXPECT_STREQ(copy->GetBackgroundFileName(), "sky.png");
    EXPECT_EQ(copy->GetBackgroundColor(), 0xFFFFFFFFu);
}

TEST(Space3D, SwapExchangesEveryField)
{
    counted<ISpace3D> a = Scene(true);
    counted<ISpace3D> b = NewSpace();
    b->AddObject(Triangle(8).get());
    const std::string aBefore = BytesOf(*a), bBefore = BytesOf(*b);
    a->Swap(b.get());
    EXPECT_EQ(BytesOf(*a), bBefore);
    EXPECT_EQ(BytesOf(*b), aBefore);
    EXPECT_TRUE(b->GetLightsEnabled());
    EXPECT_FALSE(a->GetLightsEnabled());
}

TEST(Space3D, PartnersOfAnotherKindAreRefusedBeforeAnythingChanges)
{
    counted<ISpace3D> space = Scene(false);
    const std::string before = BytesOf(*space);
    EXPECT_EQ(ThrownText([&] { space->CopyFrom(nullptr); }), "Invalid type cast.\n");
    EXPECT_EQ(ThrownText([&] { space->Swap(nullptr); }), "Null pointer to datatype.\n");
    EXPECT_EQ(ThrownText([&] { space->CopyFrom(Triangle(0).get()); }),
              "Datatypes are not compatible as they have different ClassIDs.\n");
    EXPECT_EQ(ThrownText([&] { space->Swap(NewLight(true).get()); }),
              "Datatypes are not compatible as they have different ClassIDs.\n");
    EXPECT_EQ(BytesOf(*space), before);
}

// ---- Binary form ----------------------------------------------------------------------------

TEST(Space3D, TwoObjectsAndLightsInSlotsZeroAndTwoMakeItsForm)
{
    counted<ISpace3D> space = Scene(false);
    const std::string bytes = BytesOf(*space);
    const counted<IObj3D> first = Adopted(space->GetObject(0)), second = Adopted(space->GetObject(1));
    const std::string firstInfo = PayloadOf(*first->GetInitInfo()).bytes, firstBlock = BytesOf(*first);
    const std::string secondInfo = PayloadOf(*second->GetInitInfo()).bytes, secondBlock = BytesOf(*second);
    EXPECT_EQ(At<PackedColor>(bytes, 0), PackColor(10, 20, 30, 255));
    EXPECT_EQ(At<std::uint32_t>(bytes, 4), 2u);
    std::size_t at = 8;
    for (const std::string* part : {&firstInfo, &firstBlock, &secondInfo, &secondBlock}) {
        EXPECT_EQ(At<std::uint32_t>(bytes, at), part->size());
        EXPECT_EQ(bytes.substr(at + 4, part->size()), *part);
        at += 4 + part->size();
    }
    EXPECT_EQ(firstInfo.size(), 36u);
    // Two lights, then no background.
    EXPECT_EQ(At<std::uint32_t>(bytes, at), 2u);
    EXPECT_EQ(At<std::uint32_t>(bytes, at + 4), 109u);
    EXPECT_EQ(bytes[at + 8], 1);  // slot 0 is on
    EXPECT_EQ(At<std::uint32_t>(bytes, at + 117), 109u);
    EXPECT_EQ(At<std::int32_t>(bytes, at + 122), kSpotLight);
    at += 4 + 2 * 113;
    EXPECT_EQ(At<std::int32_t>(bytes, at), 0);
    // Scale, flips, background light and four zero bytes end it.
    EXPECT_EQ(bytes.size(), at + 4 + 12 + 3 + 1 + 4);
    EXPECT_EQ(At<float>(bytes, at + 4), 2);
    EXPECT_EQ(At<float>(bytes, at + 12), 4);
    EXPECT_EQ(bytes.substr(at + 16, 4), std::string("\x01\x00\x01\x01", 4));
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0'));
    EXPECT_EQ(bytes.size(), 36 + 2 * (8 + 36) + firstBlock.size() + secondBlock.size() + 2 * 113);

    counted<ISpace3D> read = NewSpace();
    const BlockHolder block(bytes);
    ASSERT_TRUE(read->Unserialize(block.block));
    EXPECT_EQ(read->GetObjectCount(), 2);
    const counted<ILight3D> slot0 = Adopted(read->GetLight(0)), slot1 = Adopted(read->GetLight(1));
    ASSERT_TRUE(slot0);
    ASSERT_TRUE(slot1);
    EXPECT_TRUE(slot0->GetEnabled());
    EXPECT_EQ(slot1->GetType(), kSpotLight);
    EXPECT_FALSE(Adopted(read->GetLight(2)));
    EXPECT_TRUE(read->GetLightsEnabled());
    EXPECT_EQ(read->GetAxisScale()[1], 3);
    EXPECT_TRUE(read->GetAxisFlip()[0]);
    EXPECT_FALSE(read->GetAxisFlip()[1]);
    EXPECT_TRUE(read->GetBackgroundLight());
    EXPECT_EQ(BytesOf(*Adopted(read->GetObject(1))), secondBlock);
    // The lights of slots 0 and 2 now sit in 0 and 1: written again, the
    // form is the same.
    EXPECT_EQ(BytesOf(*read), bytes);
}

TEST(Space3D, ATexturedObjectAndABackgroundComeBackByteForByte)
{
    counted<ISpace3D> space = Scene(true);
    const std::string bytes = BytesOf(*space);
    counted<ISpace3D> read = NewSpace();
    read->AddObject(Triangle(4).get());
    const BlockHolder block(bytes);
    ASSERT_TRUE(read->Unserialize(block.block));
    EXPECT_EQ(BytesOf(*read), bytes);
    EXPECT_TRUE(read->IsEqual(space.get()));
    // Its objects replace the ones it had.
    EXPECT_EQ(read->GetObjectCount(), 2);
    const STextureInfo* background = read->GetBackground();
    ASSERT_NE(background, nullptr);
    EXPECT_STREQ(background->maskFileName, "sky-mask.png");
    EXPECT_EQ(background->pixels[7], 14);
    EXPECT_EQ(background->flipFlags, 2);
    EXPECT_EQ(background->time, 42);
    const STextureInfo* texture = Adopted(read->GetObject(1))->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->fileName, "wood.jpg");
    EXPECT_EQ(texture->pixels[0], 100);
}

// A background flag of 0 keeps the background the space had; flag 1
// replaces it.
TEST(Space3D, ABackgroundFlagOfZeroKeepsTheFormerBackground)
{
    for (const bool withBackground : {false, true}) {
        SCOPED_TRACE(withBackground);
        const counted<ISpace3D> space = Scene(withBackground);
        counted<ISpace3D> read = NewSpace();
        STextureInfo former;
        former.SetFileName("former.png");
        FillImage(former, 1);
        read->SetBackground(&former);
        const BlockHolder block(BytesOf(*space));
        ASSERT_TRUE(read->Unserialize(block.block));
        const STextureInfo* background = read->GetBackground();
        ASSERT_NE(background, nullptr);
        EXPECT_STREQ(background->fileName, withBackground ? "sky.png" : "former.png");
        EXPECT_EQ(read->GetObjectCount(), 2);
    }
}

TEST(Space3D, ASpaceWithoutLightsKeepsItsAxesAndFlags)
{
    counted<ISpace3D> space = NewSpace();
    space->SetAxisScale(0.5f, 1, -1);
    const bool flips[3] = {false, true, false};
    space->SetAxisFlip(flips);
    space->SetBackgroundLight(true);
    const std::string bytes = BytesOf(*space);
    EXPECT_EQ(bytes.size(), 36u);
    counted<ISpace3D> read = Scene(true);
    const BlockHolder block(bytes);
    ASSERT_TRUE(read->Unserialize(block.block));
    EXPECT_EQ(read->GetAxisScale()[0], 0.5f);
    EXPECT_EQ(read->GetAxisScale()[2], -1);
    EXPECT_TRUE(read->GetAxisFlip()[1]);
    EXPECT_TRUE(read->GetBackgroundLight());
    EXPECT_EQ(read->GetObjectCount(), 0);
    EXPECT_FALSE(read->GetLightsEnabled());
    // The block has no background record: the space keeps the one it had.
    EXPECT_STREQ(read->GetBackgroundFileName(), "sky.png");
    const std::string kept = BytesOf(*read);
    EXPECT_TRUE(read->Unserialize(nullptr));
    EXPECT_EQ(BytesOf(*read), kept);
}

TEST(Space3D, EveryTruncationAndALongerBlockAreRefused)
{
    const std::string bytes = BytesOf(*Scene(true));
    counted<ISpace3D> space = NewSpace();
    space->AddObject(Triangle(6).get());
    space->SetLight(3, NewLight(true).get());
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        ExpectRefused(*space, bytes.substr(0, length));
    }
    ExpectRefused(*space, bytes + '\0');
}

std::string InfoOf(const Obj3DCounts& counts)
{
    return PayloadOf(*NewObjectInitInfo(Services(), counts)).bytes;
}

// A space of one object whose init info and own block are given.
std::string OneObject(const std::string& info, const std::string& object)
{
    return Form()
        .Put(kDefaultBackgroundColor)
        .Put(std::uint32_t{1})
        .Part(info)
        .Part(object)
        .Put(std::uint32_t{0})
        .Put(std::int32_t{0})
        .SpaceEnd()
        .bytes();
}

class InconsistentSpace : public ::testing::TestWithParam<FormCase> {};

TEST_P(InconsistentSpace, IsRefusedOrReadWhole)
{
    counted<ISpace3D> space = NewSpace();
    space->AddObject(Triangle(6).get());
    ExpectFormCase(*space, GetParam());
}

std::string TriangleBlock() { return BytesOf(*Triangle(1)); }

INSTANTIATE_TEST_SUITE_P(
    Space3D, InconsistentSpace,
    ::testing::Values(
        FormCase{"OneObject", [] { return OneObject(InfoOf(kTriangle), TriangleBlock()); }, true},
        FormCase{"AnObjectOfOtherCountsThanItsInitInfo",
                         [] { return OneObject(InfoOf(kLine), TriangleBlock()); }, false},
        FormCase{"AnInitInfoOfMoreElementsThanTheObjectsBlockHolds",
                         [] { return OneObject(InfoOf({0x7FFFFFFF, true, 0, 0, 0, 0, 0, 0, 0}), TriangleBlock()); },
                         false},
        FormCase{"AnInitInfoOf35Bytes",
                         [] { return OneObject(InfoOf(kTriangle).substr(0, 35), TriangleBlock()); }, false},
        FormCase{"AnInitInfoWithoutVertices",
                         [] { return OneObject(InfoOf({0, false, 0, 0, 0, 0, 0, 0, 1}), TriangleBlock()); },
                         false},
        FormCase{"AnObjectBlockCutShort",
                         [] {
                             const std::string block = TriangleBlock();
                             return OneObject(InfoOf(kTriangle), block.substr(0, block.size() - 1));
                         },
                         false},
        FormCase{"AnObjectCountPastTheBlock",
                         [] {
                             std::string bytes = OneObject(InfoOf(kTriangle), TriangleBlock());
                             bytes[4] = 2;
                             return bytes;
                         },
                         false},
        FormCase{"AHugeObjectCount",
                         [] {
                             return Form()
                                 .Put(kDefaultBackgroundColor)
                                 .Put(std::uint32_t{0xFFFFFFFF})
                                 .Put(std::uint32_t{0})
                                 .Put(std::int32_t{0})
                                 .SpaceEnd()
                                 .bytes();
                         },
                         false},
        FormCase{"ALightOf110Bytes",
                         [] {
                             return Form()
                                 .Put(kDefaultBackgroundColor)
                                 .Put(std::uint32_t{0})
                                 .Put(std::uint32_t{1})
                                 .Part(std::string(110, '\0'))
                                 .Put(std::int32_t{0})
                                 .SpaceEnd()
                                 .bytes();
                         },
                         false},
        FormCase{"ABackgroundFlagOf2",
                         [] {
                             return Form()
                                 .Put(kDefaultBackgroundColor)
                                 .Put(std::uint32_t{0})
                                 .Put(std::uint32_t{0})
                                 .Put(std::int32_t{2})
                                 .SpaceEnd()
                                 .bytes();
                         },
                         false},
        FormCase{"ABackgroundRecordCutShort",
                         [] {
                             return Form()
                                 .Put(kDefaultBackgroundColor)
                                 .Put(std::uint32_t{0})
                                 .Put(std::uint32_t{0})
                                 .Put(std::int32_t{1})
                                 .Put(std::uint32_t{3})
                                 .Bytes("sky")
                                 .SpaceEnd()
                                 .bytes();
                         },
                         false},
        FormCase{"WithoutTheReservedBytes",
                         [] {
                             const std::string bytes = BytesOf(*NewSpace());
                             return bytes.substr(0, bytes.size() - 4);
                         },
                         false}),
    FormCaseName);

TEST(Space3D, MoreThanFourLightBlocksFillTheFourSlotsAndThePassedOverOnesAreNotWritten)
{
    Form form;
    form.Put(kDefaultBackgroundColor).Put(std::uint32_t{0}).Put(std::uint32_t{6});
    for (int i = 0; i < 6; ++i)
        form.Part(BytesOf(*NewLight(i == 5)));
    counted<ISpace3D> space = NewSpace();
    const BlockHolder block(form.Put(std::int32_t{0}).SpaceEnd().bytes());
    ASSERT_TRUE(space->Unserialize(block.block));
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Adopted(space->GetLight(i))) << i;
    // The only light that was on was the sixth.
    EXPECT_FALSE(space->GetLightsEnabled());
    EXPECT_EQ(At<std::uint32_t>(BytesOf(*space), 8), 4u);
}

}  // namespace space_3d_test
