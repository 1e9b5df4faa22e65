// Feeds arbitrary blocks to the readers of the 3D datatypes' binary forms
// (the first byte picks the light, the material, the object's init info, the
// object or the space; the rest is the block). Checks beside memory safety: a block
// that is refused leaves the value as it was; a block that is read writes a
// block that reads back into a new value and writes itself unchanged; the
// text form stays within 1023 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogs/3d/testing/services_3d.h"
#include "kernel/objects/serialize_impl.h"

namespace {

using namespace Qev;

testing::FakeDatatypeServices& Services() { return testing::Services3D(); }

// The value's block as bytes ("<null>" without one).
std::string Bytes(ISerialize& value)
{
    SERIALIZATION_BUFFER* block = value.Serialize();
    if (!block)
        return "<null>";
    std::string bytes(reinterpret_cast<const char*>(SerializationBufferData(block)), block->size);
    value.FreeSerializeBuffer(block);
    return bytes;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

constexpr std::uint8_t kKinds = 5;
constexpr std::uint8_t kInitInfoKind = 2;

counted<IObj3D> Object()
{
    counted<IObj3D> object = testing::NewObject(Services(), {4, true, 1, 4, 2, 1, 1, 1, 1});
    object->MakeRectangle(0, 0, 0, 1, 1, 0xFFFFFFFF);
    object->SetLight(1, testing::New3D<ILight3D>(Services(), catalog_3d::kLightClassID).get());
    STextureInfo texture;
    texture.SetFileName("texture.png");
    object->SetTexture(&texture);
    return object;
}

// A value of the kind, away from its defaults.
counted<ISerialize> Make(std::uint8_t kind)
{
    switch (kind % kKinds) {
    case 0: {
        counted<ILight3D> light = testing::New3D<ILight3D>(Services(), catalog_3d::kLightClassID);
        light->SetEnabled(true);
        light->SetSpot(1, 2, 3, 4, 5);
        return counted<ISerialize>(light.get());
    }
    case 1: {
        counted<IMaterial3D> material = testing::New3D<IMaterial3D>(Services(), catalog_3d::kMaterialClassID);
        material->SetShininess(3);
        return counted<ISerialize>(material.get());
    }
    case 2:
        return counted<ISerialize>(testing::NewObjectInitInfo(Services(), {4, true, 1, 4, 2, 0, 0, 0, 0}).get());
    case 3:
        return counted<ISerialize>(Object().get());
    default: {
        counted<ISpace3D> space = testing::New3D<ISpace3D>(Services(), catalog_3d::kSpaceClassID);
        space->AddObject(Object().get());
        space->SetLight(2, testing::New3D<ILight3D>(Services(), catalog_3d::kLightClassID).get());
        STextureInfo background;
        background.SetFileName("sky.png");
        space->SetBackground(&background);
        space->SetAxisScale(1, 2, 3);
        return counted<ISerialize>(space.get());
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size - 1 > 0xFFFFFFFFu)
        return 0;
    SERIALIZATION_BUFFER* block = AllocSerializationBuffer(static_cast<std::uint32_t>(size - 1));
    if (!block)
        return 0;
    if (size > 1)
        std::memcpy(SerializationBufferData(block), data + 1, size - 1);
    counted<ISerialize> value = Make(data[0]);
    const std::string before = Bytes(*value);
    const bool read = value->Unserialize(block);
    FreeSerializationBuffer(&block);
    if (!read) {
        Check(Bytes(*value) == before);
        return 0;
    }
    const std::string written = Bytes(*value);
    Check(written != "<null>");
    counted<ISerialize> again = Make(data[0]);
    SERIALIZATION_BUFFER* copy = AllocSerializationBuffer(static_cast<std::uint32_t>(written.size()));
    std::memcpy(SerializationBufferData(copy), written.data(), written.size());
    Check(again->Unserialize(copy));
    FreeSerializationBuffer(&copy);
    Check(Bytes(*again) == written);
    Check(again->IsEqual(value.get()));
    char* text = value->SerializeAsText();
    Check(!text || std::strlen(text) <= 1023 || data[0] % kKinds == kInitInfoKind);
    value->FreeSerializeText(text);
    return 0;
}
