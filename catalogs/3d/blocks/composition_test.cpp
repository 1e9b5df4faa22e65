// The composition blocks in the kernel library: which light slots the linked
// light inputs fill in an object and in a space, exact copies with the
// adding switched off, the material of an unlinked input, and the object
// inputs that the entry count declares, appended afresh at each activation.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/serialize_impl.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace composition_test {

using namespace Qev;
using namespace Qev::testing;

std::string BytesOf(IDatatype* value)
{
    auto* form = dynamic_cast<ISerialize*>(value);
    SERIALIZATION_BUFFER* block = form->Serialize();
    std::string bytes(reinterpret_cast<const char*>(SerializationBufferData(block)), block->size);
    form->FreeSerializeBuffer(block);
    return bytes;
}

// An object of one vertex and one sphere on the input.
IObj3D& FeedObject(DrivenBlock& block, const char* id, float x)
{
    auto& object = dynamic_cast<IObj3D&>(*block.Feed(id, "3D_object", "3D"));
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("3D", "3D_object"));
    auto& counts = dynamic_cast<IObj3DInitInfo&>(*info.get());
    counts.SetVertexCount(1);
    counts.SetSphereCount(1);
    object.Init(info.get());
    object.MakeSpherePrimitive(x, 0, 0, 0.5f, PackColor(255, 0, 0, 255));
    object.SetAlpha(1);
    return object;
}

// A light on the input, on, of the diffuse red given.
void FeedLight(DrivenBlock& block, const char* id, float red)
{
    auto& light = dynamic_cast<ILight3D&>(*block.Feed(id, "3D_light", "3D"));
    light.SetEnabled(true);
    light.SetDiffuse(red, 0, 0, 1);
}

// What a getter that gives a new reference gave, held (the getter's
// reference released).
template <class T>
Held<T> Taken(T* object)
{
    Held<T> held(object);
    if (object)
        object->Release();
    return held;
}

float Red(ILight3D* light)
{
    const Held<ILight3D> held = Taken(light);
    return light ? light->GetDiffuse().r : -1;
}

struct SlotCase {
    const char* name;
    std::vector<int> linked;  // light inputs with a light (input k: red 0.1 (k + 1))
    bool enabled;
    std::vector<float> slots;  // the output's diffuse red per slot, -1 for none
};

const SlotCase kSlotCases[] = {
    {"OnlyTwo", {2}, true, {0.9f, -1, 0.3f, -1}},
    {"All", {0, 1, 2, 3}, true, {0.1f, 0.2f, 0.3f, 0.4f}},
    {"NoneLinked", {}, true, {0.9f, -1, -1, -1}},
    {"Disabled", {0, 1, 2, 3}, false, {0.9f, -1, -1, -1}},
    {"ZeroAndThree", {0, 3}, true, {0.1f, -1, -1, 0.4f}},
};

class LightSlots : public ::testing::TestWithParam<SlotCase> {};

// The block of the class made, its input given by `feed` with its own light
// in slot 0 (red 0.9), the case's lights linked; the output's slots.
template <class Target>
void ExpectSlots(const SlotCase& c, const char* classID, const char* outputID,
                 const std::function<Target&(DrivenBlock&)>& feed)
{
    DrivenBlock block(classID, "3D");
    Target& input = feed(block);
    Held<ILight3D> own(dynamic_cast<ILight3D*>(Services().CreateDatatype("3D", "3D_light")));
    own->SetEnabled(true);
    own->SetDiffuse(0.9f, 0, 0, 1);
    input.SetLight(0, own.get());
    for (int k : c.linked)
        FeedLight(block, ("InputLight" + std::to_string(k)).c_str(), 0.1f * float(k + 1));
    ASSERT_TRUE(block.SetBool("ParamEnable", c.enabled));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    auto* output = dynamic_cast<Target*>(block.Output(outputID));
    ASSERT_NE(output, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(Red(output->GetLight(i)), c.slots[std::size_t(i)]) << i;
    if (!c.enabled) {
        EXPECT_EQ(BytesOf(output), BytesOf(&input));
    }
    block.Finish();
}

TEST_P(LightSlots, ObjAddLightFillsTheSlotsOfItsLinkedInputs)
{
    ExpectSlots<IObj3D>(GetParam(), "ObjAddLight", "OutputObj",
                        [](DrivenBlock& block) -> IObj3D& { return FeedObject(block, "InputObj", 0); });
}

TEST_P(LightSlots, SpaceAddLightFillsTheSlotsOfItsLinkedInputs)
{
    ExpectSlots<ISpace3D>(GetParam(), "SpaceAddLight", "OutputSpace", [](DrivenBlock& block) -> ISpace3D& {
        return dynamic_cast<ISpace3D&>(*block.Feed("InputSpace", "3D_space", "3D"));
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, LightSlots, ::testing::ValuesIn(kSlotCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ObjAddMaterial, AnUnlinkedMaterialGivesANewMaterialAndDisabledAnExactCopy)
{
    for (bool enabled : {true, false}) {
        DrivenBlock block("ObjAddMaterial", "3D");
        IObj3D& input = FeedObject(block, "InputObj", 1);
        ASSERT_TRUE(block.SetBool("ParamEnable", enabled));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        auto* output = dynamic_cast<IObj3D*>(block.Output("OutputObj"));
        ASSERT_NE(output, nullptr);
        if (enabled) {
            const Held<IMaterial3D> material = Taken(output->GetMaterial());
            ASSERT_NE(material.get(), nullptr);
            float r, g, b, a;
            material->GetAmbient(&r, &g, &b, &a);
            EXPECT_EQ((std::vector<float>{r, g, b, a}), (std::vector<float>{1, 1, 1, 1}));
        } else {
            EXPECT_EQ(Taken(output->GetMaterial()).get(), nullptr);
            EXPECT_EQ(BytesOf(output), BytesOf(&input));
        }
        block.Finish();
    }
}

TEST(ObjAddMaterial, ALinkedMaterialReachesTheOutput)
{
    DrivenBlock block("ObjAddMaterial", "3D");
    FeedObject(block, "InputObj", 1);
    auto& material = dynamic_cast<IMaterial3D&>(*block.Feed("InputMaterial", "3D_material", "3D"));
    material.SetShininess(77);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    auto* output = dynamic_cast<IObj3D*>(block.Output("OutputObj"));
    const Held<IMaterial3D> held = Taken(output->GetMaterial());
    ASSERT_NE(held.get(), nullptr);
    EXPECT_EQ(held->GetShininess(), 77.0f);
    block.Finish();
}

TEST(SpaceAddObjs, TheEntryCountDeclaresTheObjectInputs)
{
    DrivenBlock block("SpaceAddObjs", "3D");
    EXPECT_EQ(InputIDs(block.Block()), (std::vector<std::string>{"InputSpace", "InputObject0"}));
    const int changes = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("ParamEntries", 3));
    EXPECT_GT(block.signatureChanges, changes);
    EXPECT_EQ(InputIDs(block.Block()),
              (std::vector<std::string>{"InputSpace", "InputObject0", "InputObject1", "InputObject2"}));
    EXPECT_FALSE(block.SetInt("ParamEntries", 101));
    EXPECT_FALSE(block.SetInt("ParamEntries", 0));
    ASSERT_TRUE(block.SetInt("ParamEntries", 1));
    EXPECT_EQ(InputIDs(block.Block()), (std::vector<std::string>{"InputSpace", "InputObject0"}));
}

TEST(SpaceAddObjs, LinkedObjectsAreAppendedToAFreshCopyAtEachActivation)
{
    DrivenBlock block("SpaceAddObjs", "3D");
    ASSERT_TRUE(block.SetInt("ParamEntries", 3));
    auto& input = dynamic_cast<ISpace3D&>(*block.Feed("InputSpace", "3D_space", "3D"));
    input.SetBackgroundColor(PackColor(1, 2, 3, 0));
    FeedObject(block, "InputObject0", 10);
    FeedObject(block, "InputObject2", 30);
    ASSERT_TRUE(block.Start());
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(block.Execute());
        auto* output = dynamic_cast<ISpace3D*>(block.Output("OutputSpace"));
        ASSERT_EQ(output->GetObjectCount(), 2) << round;
        EXPECT_EQ(Taken(output->GetObject(0))->GetVertices()[0].x, 10) << round;
        EXPECT_EQ(Taken(output->GetObject(1))->GetVertices()[0].x, 30) << round;
        EXPECT_EQ(output->GetBackgroundColor(), PackColor(1, 2, 3, 0));
    }
    block.Finish();
    ASSERT_TRUE(block.SetBool("ParamEnable", false));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(BytesOf(block.Output("OutputSpace")), BytesOf(&input));
    block.Finish();
}

}  // namespace composition_test

