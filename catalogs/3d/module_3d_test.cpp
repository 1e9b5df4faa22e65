// The module Qev3D in the kernel library: its datatypes made by the kernel
// by (catalog, class), the object's init info with them, the object's lights
// and material made anew through the kernel when it reads its binary form,
// and a space that copies its objects and reads its form through the kernel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "catalogs/3d/testing/references.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/serialize_impl.h"
#include "qev/IException.h"
#include "qev/IKernelServices.h"
#include "qev/IObjectClass.h"
#include "sdk/testing/catalog_kernel.h"

namespace module_3d_test {

using namespace Qev;
using namespace Qev::testing;

template <class I>
Held<I> Made(const char* classID)
{
    return Held<I>(dynamic_cast<I*>(Services().CreateDatatype("3D", classID)));
}

std::string BytesOf(ISerialize& value)
{
    SERIALIZATION_BUFFER* block = value.Serialize();
    std::string bytes(reinterpret_cast<const char*>(SerializationBufferData(block)), block->size);
    value.FreeSerializeBuffer(block);
    return bytes;
}

TEST(Module3D, TheKernelMakesItsDatatypesAndTheObjectsInitInfo)
{
    Held<ILight3D> light = Made<ILight3D>("3D_light");
    Held<IMaterial3D> material = Made<IMaterial3D>("3D_material");
    Held<IObj3D> object = Made<IObj3D>("3D_object");
    ASSERT_TRUE(light.get());
    ASSERT_TRUE(material.get());
    ASSERT_TRUE(object.get());
    EXPECT_EQ(light->GetInitInfo(), nullptr);
    EXPECT_EQ(material->GetInitInfo(), nullptr);
    EXPECT_STREQ(object->GetClass()->GetID(), "3D_object");
    // The object's own init info is of its class.
    auto* own = dynamic_cast<IObj3DInitInfo*>(object->GetInitInfo());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetVertexCount(), 0);
    Held<IObj3DInitInfo> info(dynamic_cast<IObj3DInitInfo*>(Services().CreateDatatypeInitInfo("3D", "3D_object")));
    ASSERT_TRUE(info.get());
    info->SetVertexCount(3);
    info->SetTriangleCount(1);
    object->Init(info.get());
    object->MakeTriangle(0, 0, 0, 1, 0, 0, 0, 1, 0, 0xFF0000FF);
    EXPECT_EQ(object->GetTriangles()[0].vertex[1], 1);
}

TEST(Module3D, AnObjectReadThroughTheKernelMakesItsLightsAndMaterialThere)
{
    Held<IObj3DInitInfo> info(dynamic_cast<IObj3DInitInfo*>(Services().CreateDatatypeInitInfo("3D", "3D_object")));
    info->SetVertexCount(2);
    info->SetLineCount(1);
    Held<IObj3D> source = Made<IObj3D>("3D_object");
    source->Init(info.get());
    source->MakeLine(0, 0, 0, 1, 1, 1, 2, 0xFFFFFFFF, 3);
    Held<ILight3D> light = Made<ILight3D>("3D_light");
    light->SetEnabled(true);
    source->SetLight(2, light.get());
    Held<IMaterial3D> material = Made<IMaterial3D>("3D_material");
    material->SetShininess(5);
    source->SetMaterial(material.get());

    Held<IObj3D> copy = Made<IObj3D>("3D_object");
    SERIALIZATION_BUFFER* block = source->Serialize();
    ASSERT_TRUE(copy->Unserialize(block));
    source->FreeSerializeBuffer(block);
    EXPECT_EQ(BytesOf(*copy.get()), BytesOf(*source.get()));
    const counted<ILight3D> read = Adopted(copy->GetLight(0));
    ASSERT_TRUE(read.get());
    EXPECT_NE(read.get(), light.get());
    EXPECT_STREQ(read->GetClass()->GetID(), "3D_light");
    EXPECT_TRUE(copy->GetLightsEnabled());
    EXPECT_EQ(Adopted(copy->GetMaterial())->GetShininess(), 5);

    // A copy made through the kernel by the object's class and init info.
    const Held<IDatatype> clone(CloneDatatype(&Services(), source.get()));
    EXPECT_TRUE(clone->IsEqual(source.get()));
    EXPECT_NE(Adopted(dynamic_cast<IObj3D&>(*clone.get()).GetLight(2)).get(), light.get());
}

TEST(Module3D, ASpaceCopiesItsObjectsAndReadsItsFormThroughTheKernel)
{
    Held<ISpace3D> space = Made<ISpace3D>("3D_space");
    ASSERT_TRUE(space.get());
    EXPECT_EQ(space->GetInitInfo(), nullptr);
    space->Init(nullptr);
    Held<IObj3DInitInfo> info(dynamic_cast<IObj3DInitInfo*>(Services().CreateDatatypeInitInfo("3D", "3D_object")));
    info->SetVertexCount(1);
    info->SetSphereCount(1);
    Held<IObj3D> ball = Made<IObj3D>("3D_object");
    ball->Init(info.get());
    ball->MakeSpherePrimitive(0, 0, -2, 0.5f, 0xFF00FF00);
    space->AddObject(ball.get());
    space->AddObject(ball.get());
    Held<ILight3D> light = Made<ILight3D>("3D_light");
    light->SetEnabled(true);
    space->SetLight(1, light.get());
    const counted<IObj3D> copy = Adopted(space->GetObject(1));
    EXPECT_NE(copy.get(), ball.get());
    EXPECT_STREQ(copy->GetClass()->GetID(), "3D_object");
    EXPECT_EQ(copy->GetSpheres()[0].radius, 0.5f);

    Held<ISpace3D> read = Made<ISpace3D>("3D_space");
    SERIALIZATION_BUFFER* block = space->Serialize();
    ASSERT_TRUE(read->Unserialize(block));
    space->FreeSerializeBuffer(block);
    EXPECT_EQ(read->GetObjectCount(), 2);
    EXPECT_TRUE(read->GetLightsEnabled());
    EXPECT_STREQ(Adopted(read->GetLight(0))->GetClass()->GetID(), "3D_light");
    EXPECT_EQ(BytesOf(*read.get()), BytesOf(*space.get()));
    const Held<IDatatype> clone(CloneDatatype(&Services(), space.get()));
    EXPECT_TRUE(clone->IsEqual(space.get()));
}

}  // namespace module_3d_test
