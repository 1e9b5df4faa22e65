#pragma once
// ("3D", "3D_space"): a whole scene (ISpace3D), without init info.
//
// A new space has the background colour 0xFFFFFFFF (opaque white), no
// objects, no lights, no background record, axis scale (1, 1, 1), no flips
// and the background unlit. Init refuses a space that holds objects or a
// background record, or whose background colour read as a signed 32-bit
// number is 0 or more ("3D object has been already initialized.\n"). Done
// removes the objects, the lights and the background record; colour, scale,
// flips and flags stay.
//
// Binary form (little-endian): the background colour, the object count m,
// then per object its init info's block and its own block (length and body
// each), the light count and the occupied slots' light blocks, a background
// flag (int32 1 when a texture record follows, else 0) and the record
// (texture_info.h), the axis scale (three floats), the three flips and the
// background light (one byte each, 0 or 1) and four zero bytes. Reading takes
// the whole value from the block: its objects and lights, made anew through
// the kernel services, replace the space's, and a block without a background
// record leaves none. A block that is short or longer than its parts, or
// whose parts refuse their blocks (an object's block must be of its init
// info's counts), is refused and the space keeps its value. No text form.
#include <cstdint>
#include <vector>

#include "catalogs/3d/datatypes/datatype_3d_base.h"
#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "catalogs/3d/datatypes/light_slots.h"
#include "catalogs/3d/datatypes/texture_info.h"
#include "kernel/patch/counted.h"

namespace Qev {

inline constexpr PackedColor kDefaultBackgroundColor = 0xFFFFFFFF;

class CSpace3DImpl final : public CDatatypeImpl<ISpace3D> {
public:
    using CDatatypeImpl::CDatatypeImpl;

    // ---- IDatatype, ISerialize
    void Init(IDatatypeInitInfo* initInfo) override;
    void Done() override;
    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override { return nullptr; }
    bool UnserializeFromText(const char*) override { return false; }
    // The other's objects and lights are copied as new datatypes; without a
    // background record it leaves this space's.
    void CopyFrom(ISerialize* other) override;
    void Swap(IDatatype* other) override;

    // ---- ISpace3D
    void Clear() override;
    PackedColor GetBackgroundColor() const override { return m_backgroundColor; }
    const char* GetBackgroundFileName() const override;
    std::int32_t GetObjectCount() const override { return static_cast<std::int32_t>(m_objects.size()); }
    IObj3D* GetObject(std::int32_t index) override;
    void SetBackgroundColor(PackedColor color) override { m_backgroundColor = color; }
    void AddObject(IObj3D* object) override;
    bool GetLightsEnabled() const override { return m_lightsEnabled; }
    void SetLight(std::int32_t index, ILight3D* light) override { m_lights.Set(index, light, m_lightsEnabled); }
    ILight3D* GetLight(std::int32_t index) override { return m_lights.NewReference(index); }
    void Accept(CSpaceVisitorAbs* visitor) override;
    void SetBackground(const STextureInfo* background) override { m_background.Set(background); }
    STextureInfo* GetBackground() override { return m_background.Valid(); }
    const STextureInfo* GetBackground() const override { return m_background.Valid(); }
    void SetAxisScale(float x, float y, float z) override;
    void SetAxisScale(const float* scale) override;
    void GetAxisScale(float* x, float* y, float* z) const override;
    const float* GetAxisScale() const override { return m_axisScale; }
    void SetAxisFlip(bool x, bool y, bool z) override;
    void SetAxisFlip(const bool* flip) override;
    void GetAxisFlip(bool* x, bool* y, bool* z) const override;
    const bool* GetAxisFlip() const override { return m_axisFlip; }
    void SetBackgroundLight(bool lit) override { m_backgroundLight = lit; }
    bool GetBackgroundLight() const override { return m_backgroundLight; }

private:
    using Objects = std::vector<counted<IObj3D>>;
    // Copies of the objects made through the kernel services.
    Objects Copies(const Objects& objects);
    bool ReadObjects(datatypes::PayloadReader& reader, Objects& objects);

    PackedColor m_backgroundColor = kDefaultBackgroundColor;
    Objects m_objects;
    bool m_lightsEnabled = false;
    datatypes_3d::LightSlots m_lights;
    TextureSlot m_background;
    float m_axisScale[3] = {1, 1, 1};
    bool m_axisFlip[3] = {false, false, false};
    bool m_backgroundLight = false;
};

}  // namespace Qev
