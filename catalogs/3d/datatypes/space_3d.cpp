#include "catalogs/3d/datatypes/space_3d.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "catalogs/3d/datatypes/color_fields.h"
#include "kernel/datatypes/nested_blocks.h"
#include "catalogs/3d/datatypes/obj_3d.h"
#include "kernel/objects/datatype_helpers.h"

namespace Qev {

using datatypes_3d::Deliver;
using datatypes::OwnedBlock;
using datatypes::PartBlock;
using datatypes::TakePart;

namespace {

constexpr const char* kSpaceAlreadyInitialized = "3D object has been already initialized.\n";
constexpr std::size_t kReservedBytes = 4;
// The colour, the object count, the axes, the background light and the
// reserved bytes: the body beside the objects, the lights (with their count)
// and the background record (with its flag).
constexpr std::uint64_t kFixedFormBytes = 4 + 4 + 3 * sizeof(float) + 3 + 1 + kReservedBytes;

void WriteFlag(datatypes::PayloadWriter& writer, bool flag) { writer.Put(static_cast<std::uint8_t>(flag ? 1 : 0)); }

bool ReadFlag(datatypes::PayloadReader& reader, bool& flag)
{
    std::uint8_t byte = 0;
    if (!reader.Get(byte))
        return false;
    flag = byte != 0;
    return true;
}

}  // namespace

void CSpace3DImpl::Init(IDatatypeInitInfo*)
{
    if (!m_objects.empty() || m_background || static_cast<std::int32_t>(m_backgroundColor) >= 0)
        throw CLogicExceptionImpl(kSpaceAlreadyInitialized);
}

void CSpace3DImpl::Done()
{
    m_objects.clear();
    m_lights.Clear();
    m_background.Reset();
}

void CSpace3DImpl::Clear()
{
    m_objects.clear();
    m_lights.Clear();
    m_lightsEnabled = false;
    m_backgroundLight = false;
    SetAxisScale(1, 1, 1);
    SetAxisFlip(false, false, false);
}

const char* CSpace3DImpl::GetBackgroundFileName() const
{
    const STextureInfo* record = m_background.Record();
    return record ? record->fileName : nullptr;
}

IObj3D* CSpace3DImpl::GetObject(std::int32_t index)
{
    if (index < 0 || index >= GetObjectCount())
        return nullptr;
    IObj3D* object = m_objects[static_cast<std::size_t>(index)].get();
    object->AddRef();
    return object;
}

CSpace3DImpl::Objects CSpace3DImpl::Copies(const Objects& objects)
{
    Objects copies;
    copies.reserve(objects.size());
    for (const counted<IObj3D>& object : objects)
        copies.emplace_back(detail::ViewCreated<IObj3D>(CloneDatatype(this->GetKernelServices(), object.get())));
    return copies;
}

void CSpace3DImpl::AddObject(IObj3D* object)
{
    if (!object)
        return;
    counted<IObj3D> copy(detail::ViewCreated<IObj3D>(CloneDatatype(this->GetKernelServices(), object)));
    m_objects.push_back(std::move(copy));
}

void CSpace3DImpl::Accept(CSpaceVisitorAbs* visitor)
{
    if (!visitor)
        return;
    visitor->VisitSpace(this);
    // The objects as they were when the walk began: a visitor may change the
    // space.
    const Objects objects = m_objects;
    for (const counted<IObj3D>& object : objects)
        visitor->VisitObject(object.get());
}

void CSpace3DImpl::SetAxisScale(float x, float y, float z)
{
    m_axisScale[0] = x;
    m_axisScale[1] = y;
    m_axisScale[2] = z;
}

void CSpace3DImpl::SetAxisScale(const float* scale)
{
    if (scale)
        SetAxisScale(scale[0], scale[1], scale[2]);
}

void CSpace3DImpl::GetAxisScale(float* x, float* y, float* z) const { Deliver(m_axisScale, {x, y, z}); }

void CSpace3DImpl::SetAxisFlip(bool x, bool y, bool z)
{
    m_axisFlip[0] = x;
    m_axisFlip[1] = y;
    m_axisFlip[2] = z;
}

void CSpace3DImpl::SetAxisFlip(const bool* flip)
{
    if (flip)
        SetAxisFlip(flip[0], flip[1], flip[2]);
}

void CSpace3DImpl::GetAxisFlip(bool* x, bool* y, bool* z) const { Deliver(m_axisFlip, {x, y, z}); }

// ---- Copies --------------------------------------------------------------------------------

void CSpace3DImpl::CopyFrom(ISerialize* other)
{
    CSpace3DImpl& that = datatypes_3d::CopyPartner(*this, other);
    if (&that == this)
        return;
    // Everything made first: a copy that fails leaves this space as it was.
    Objects objects = Copies(that.m_objects);
    datatypes_3d::LightSlots lights = that.m_lights.Clones(this->GetKernelServices());
    TextureSlot background;
    background.Set(that.m_background.Record());

    m_backgroundColor = that.m_backgroundColor;
    m_objects.swap(objects);
    m_lightsEnabled = that.m_lightsEnabled;
    m_lights.Swap(lights);
    if (background)
        m_background.Swap(background);
    SetAxisScale(that.m_axisScale);
    SetAxisFlip(that.m_axisFlip);
    m_backgroundLight = that.m_backgroundLight;
}

void CSpace3DImpl::Swap(IDatatype* other)
{
    CSpace3DImpl& that = datatypes_3d::SwapPartner(*this, other);
    using std::swap;
    swap(m_backgroundColor, that.m_backgroundColor);
    m_objects.swap(that.m_objects);
    swap(m_lightsEnabled, that.m_lightsEnabled);
    m_lights.Swap(that.m_lights);
    m_background.Swap(that.m_background);
    swap(m_axisScale, that.m_axisScale);
    swap(m_axisFlip, that.m_axisFlip);
    swap(m_backgroundLight, that.m_backgroundLight);
}

// ---- Binary form ---------------------------------------------------------------------------

namespace {

// One object of the space's form: its init info's block, then its own form,
// written in place for an object of this module, else its block.
struct ObjectPart {
    explicit ObjectPart(IObj3D& object)
        : info(object.GetInitInfo()), own(dynamic_cast<const CObj3DImpl*>(&object))
    {
        if (own)
            form = own->PrepareForm();
        else
            block = PartBlock(&object);
    }
    bool Made() const { return info.Made() && (own ? form.made : block.Made()); }
    std::uint64_t FormSize() const { return info.FormSize() + 4 + (own ? form.size : block.BodySize()); }
    void Write(datatypes::PayloadWriter& writer) const
    {
        info.Write(writer);
        if (!own) {
            block.Write(writer);
            return;
        }
        writer.Put(static_cast<std::uint32_t>(form.size));
        own->WriteForm(writer, form);
    }

    PartBlock info;
    const CObj3DImpl* own;
    Obj3DForm form;
    PartBlock block;
};

}  // namespace

SERIALIZATION_BUFFER* CSpace3DImpl::Serialize()
{
    std::vector<ObjectPart> objects;
    objects.reserve(m_objects.size());
    std::uint64_t size = kFixedFormBytes;
    for (const counted<IObj3D>& object : m_objects) {
        objects.emplace_back(*object);
        if (!objects.back().Made() || objects.back().form.size > std::numeric_limits<std::uint32_t>::max())
            return nullptr;
        size += objects.back().FormSize();
    }
    const std::vector<PartBlock> lights = m_lights.Blocks();
    if (!std::all_of(lights.begin(), lights.end(), [](const PartBlock& part) { return part.Made(); }))
        return nullptr;
    size += datatypes_3d::LightSlots::FormSize(lights);
    const STextureInfo* background = m_background.Record();
    size += texture_form::OptionalSize(background);
    if (size > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(static_cast<std::uint32_t>(size));
    if (!buffer)
        return nullptr;
    datatypes::PayloadWriter writer(buffer);
    writer.Put(m_backgroundColor);
    writer.Put(static_cast<std::uint32_t>(m_objects.size()));
    for (const ObjectPart& part : objects)
        part.Write(writer);
    datatypes_3d::LightSlots::Write(writer, lights);
    texture_form::WriteOptional(writer, background);
    writer.Put(m_axisScale);
    for (const bool flip : m_axisFlip)
        WriteFlag(writer, flip);
    WriteFlag(writer, m_backgroundLight);
    writer.Skip(kReservedBytes);
    return buffer;
}

namespace {
// An object of this module reads its form where it lies; another one a copy
// of it as a block.
bool ReadObject(IObj3D& object, datatypes::PayloadReader& form)
{
    if (auto* own = dynamic_cast<CObj3DImpl*>(&object))
        return own->ReadForm(form);
    datatypes::OwnedBlock block(AllocSerializationBuffer(static_cast<std::uint32_t>(form.Left())));
    if (!block)
        throw CMemoryExceptionImpl();
    form.GetBytes(SerializationBufferData(block.get()), form.Left());
    return object.Unserialize(block.get());
}
}  // namespace

bool CSpace3DImpl::ReadObjects(datatypes::PayloadReader& reader, Objects& objects)
{
    std::uint32_t count = 0;
    if (!reader.Get(count))
        return false;
    IKernelServices* services = this->GetKernelServices();
    for (std::uint32_t i = 0; i < count; ++i) {
        const OwnedBlock infoBlock = TakePart(reader);
        if (!infoBlock)
            return false;
        counted<IObj3DInitInfo> info(CDatatypeInitInfoFactory<IObj3DInitInfo>::Create(
            services, catalog_3d::kCatalogID, catalog_3d::kObjectClassID));
        if (!info || !info->Unserialize(infoBlock.get()))
            return false;
        std::uint32_t objectSize = 0;
        if (!reader.Get(objectSize) || objectSize > reader.Left())
            return false;
        // No room is made for more elements than the object's block holds.
        if (Obj3DArrays::FormSize(Obj3DCounts::Of(*info)) > objectSize)
            return false;
        datatypes::PayloadReader objectReader(reader.Take(objectSize), objectSize);
        counted<IObj3D> object(detail::ViewCreated<IObj3D>(
            CreateInitialisedDatatype(services, catalog_3d::kCatalogID, catalog_3d::kObjectClassID, info.get())));
        if (!object || !ReadObject(*object, objectReader))
            return false;
        // The object's block must keep the shape its init info gave it.
        if (!info->IsEqual(object->GetInitInfo()))
            return false;
        objects.push_back(std::move(object));
    }
    return true;
}

bool CSpace3DImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (!buffer)
        return true;
    try {
        datatypes::PayloadReader reader(buffer);
        PackedColor color = 0;
        Objects objects;
        datatypes_3d::LightSlots lights;
        if (!reader.Get(color) || !ReadObjects(reader, objects) ||
            !datatypes_3d::LightSlots::Read(reader, this->GetKernelServices(), lights))
            return false;
        TextureSlot background;
        if (!texture_form::ReadOptional(reader, background))
            return false;
        float scale[3];
        bool flips[3], backgroundLight = false;
        if (!reader.Get(scale) || !ReadFlag(reader, flips[0]) || !ReadFlag(reader, flips[1]) ||
            !ReadFlag(reader, flips[2]) || !ReadFlag(reader, backgroundLight) || !reader.Take(kReservedBytes) ||
            reader.Left() != 0)
            return false;

        m_backgroundColor = color;
        m_objects.swap(objects);
        m_lights.Swap(lights);
        m_lightsEnabled = m_lights.AnyEnabled();
        // A background flag of 0 keeps the record the space had.
        if (background)
            m_background.Swap(background);
        SetAxisScale(scale);
        SetAxisFlip(flips);
        m_backgroundLight = backgroundLight;
        return true;
    } catch (const IException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace Qev
