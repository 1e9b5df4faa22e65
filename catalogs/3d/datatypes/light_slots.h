#pragma once
// The four light slots of a 3D object and of a 3D space, and their part of
// the binary forms: the number n of occupied slots, then each occupied
// slot's light block in slot order.
#include <array>
#include <cstdint>
#include <vector>

#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "kernel/datatypes/nested_blocks.h"
#include "kernel/datatypes/binary_form.h"
#include "kernel/patch/counted.h"
#include "qev/IKernelServices.h"

namespace Qev::datatypes_3d {

class LightSlots {
public:
    static constexpr std::int32_t kCount = 4;

    // Slot index (0 to 3) takes the light (null empties it) and lets the
    // former one go; the flag then tells whether the new light is on, or else
    // whether any slot holds a light that is. Other indices change nothing.
    void Set(std::int32_t index, ILight3D* light, bool& lightsEnabled);
    // The light of a slot (null for an empty slot or another index).
    ILight3D* At(std::int32_t index) const;
    // The same with a reference for the caller.
    ILight3D* NewReference(std::int32_t index) const;
    bool AnyEnabled() const;
    void Clear();
    void Swap(LightSlots& other) noexcept { m_slots.swap(other.m_slots); }

    // Copies of the lights, slot for slot, made through the services with
    // their values and times.
    LightSlots Clones(IKernelServices* services) const;

    // The blocks of the occupied slots, in slot order; Made() false for a
    // light that gave none.
    std::vector<datatypes::PartBlock> Blocks() const;
    static std::uint64_t FormSize(const std::vector<datatypes::PartBlock>& blocks);
    static void Write(datatypes::PayloadWriter& writer, const std::vector<datatypes::PartBlock>& blocks);
    // The count and the blocks: each light made through the services and read
    // into slots from 0, a block of length 0 leaving its slot empty, those
    // past the fourth passed over. False when the form ends early or a light
    // refuses its block.
    static bool Read(datatypes::PayloadReader& reader, IKernelServices* services, LightSlots& slots);

private:
    std::array<counted<ILight3D>, kCount> m_slots;
};

}  // namespace Qev::datatypes_3d
