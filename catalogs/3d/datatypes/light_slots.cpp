#include "catalogs/3d/datatypes/light_slots.h"

#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/object_impl.h"

namespace Qev::datatypes_3d {

void LightSlots::Set(std::int32_t index, ILight3D* light, bool& lightsEnabled)
{
    if (index < 0 || index >= kCount)
        return;
    m_slots[static_cast<std::size_t>(index)].reset(light);
    lightsEnabled = (light && light->GetEnabled()) || AnyEnabled();
}

ILight3D* LightSlots::At(std::int32_t index) const
{
    return index >= 0 && index < kCount ? m_slots[static_cast<std::size_t>(index)].get() : nullptr;
}

ILight3D* LightSlots::NewReference(std::int32_t index) const
{
    ILight3D* light = At(index);
    if (light)
        light->AddRef();
    return light;
}

bool LightSlots::AnyEnabled() const
{
    for (const counted<ILight3D>& slot : m_slots)
        if (slot && slot->GetEnabled())
            return true;
    return false;
}

void LightSlots::Clear()
{
    for (counted<ILight3D>& slot : m_slots)
        slot.reset();
}

LightSlots LightSlots::Clones(IKernelServices* services) const
{
    LightSlots clones;
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i])
            clones.m_slots[i].reset(detail::ViewCreated<ILight3D>(CloneDatatype(services, m_slots[i].get())));
    return clones;
}

std::vector<datatypes::PartBlock> LightSlots::Blocks() const
{
    std::vector<datatypes::PartBlock> blocks;
    for (const counted<ILight3D>& slot : m_slots)
        if (slot)
            blocks.emplace_back(slot.get());
    return blocks;
}

std::uint64_t LightSlots::FormSize(const std::vector<datatypes::PartBlock>& blocks)
{
    std::uint64_t size = 4;
    for (const datatypes::PartBlock& block : blocks)
        size += block.FormSize();
    return size;
}

void LightSlots::Write(datatypes::PayloadWriter& writer, const std::vector<datatypes::PartBlock>& blocks)
{
    writer.Put(static_cast<std::uint32_t>(blocks.size()));
    for (const datatypes::PartBlock& block : blocks)
        block.Write(writer);
}

bool LightSlots::Read(datatypes::PayloadReader& reader, IKernelServices* services, LightSlots& slots)
{
    std::uint32_t count = 0;
    if (!reader.Get(count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const datatypes::OwnedBlock block = datatypes::TakePart(reader);
        if (!block)
            return false;
        if (i >= static_cast<std::uint32_t>(kCount) || block->size == 0)
            continue;
        counted<ILight3D> light(
            CDatatypeFactory<ILight3D>::Create(services, catalog_3d::kCatalogID, catalog_3d::kLightClassID));
        if (!light || !light->Unserialize(block.get()))
            return false;
        slots.m_slots[i] = std::move(light);
    }
    return true;
}

}  // namespace Qev::datatypes_3d
