#include "catalogs/3d/datatypes/obj_3d.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "catalogs/3d/datatypes/color_fields.h"
#include "catalogs/3d/datatypes/messages_3d.h"
#include "kernel/datatypes/nested_blocks.h"
#include "kernel/objects/datatype_helpers.h"

namespace Qev {

using datatypes_3d::Deliver;
using datatypes::PartBlock;

namespace {

constexpr std::uint32_t kTextLimit = 1023;
// The init info's block, the placement and alpha: the body's bytes beside
// the arrays, the lights, the material and the texture record.
constexpr std::uint64_t kFixedFormBytes = 4 + Obj3DCounts::kBodySize + 3 * sizeof(SObjVector) + 4;

template <class T>
std::uint64_t ArrayBytes(std::int32_t count)
{
    return count > 0 ? std::uint64_t{static_cast<std::uint32_t>(count)} * sizeof(T) : 0;
}

template <class T>
void AllocateArray(std::vector<T>& array, std::int32_t count)
{
    if (count <= 0)
        return;
    if (ArrayBytes<T>(count) > std::numeric_limits<std::uint32_t>::max())
        throw CMemoryExceptionImpl(messages_3d::kObjectMemory);
    try {
        array.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        throw CMemoryExceptionImpl(messages_3d::kObjectMemory);
    } catch (const std::length_error&) {
        throw CMemoryExceptionImpl(messages_3d::kObjectMemory);
    }
}

template <class T>
void WriteArray(datatypes::PayloadWriter& writer, const std::vector<T>& array)
{
    writer.PutBytes(array.data(), array.size() * sizeof(T));
}

template <class T>
void ReadArray(datatypes::PayloadReader& reader, std::vector<T>& array)
{
    reader.GetBytes(array.data(), array.size() * sizeof(T));
}

template <class T>
void CopyArray(std::vector<T>& target, const std::vector<T>& source)
{
    std::copy(source.begin(), source.end(), target.begin());
}

std::int32_t Size(std::size_t size) { return static_cast<std::int32_t>(size); }

void WritePoint(datatypes::PayloadWriter& writer, const SObjVector& point) { writer.Put(point); }

void DeliverPoint(const SObjVector& point, double* x, double* y, double* z)
{
    Deliver(x, point.x);
    Deliver(y, point.y);
    Deliver(z, point.z);
}

void DeliverPoint(const SObjVector& point, double* target)
{
    if (target)
        DeliverPoint(point, target, target + 1, target + 2);
}

SObjVector PointAt(const double* point, const SObjVector& otherwise)
{
    return point ? SObjVector{point[0], point[1], point[2]} : otherwise;
}

}  // namespace

// ---- Arrays ------------------------------------------------------------------------------

Obj3DArrays Obj3DArrays::Allocate(const Obj3DCounts& counts)
{
    Obj3DArrays arrays;
    AllocateArray(arrays.vertices, counts.vertices);
    if (counts.colors)
        AllocateArray(arrays.colors, counts.vertices);
    AllocateArray(arrays.normals, counts.normals);
    AllocateArray(arrays.texCoords, counts.texCoords);
    AllocateArray(arrays.faces, counts.faces);
    AllocateArray(arrays.lines, counts.lines);
    AllocateArray(arrays.spheres, counts.spheres);
    AllocateArray(arrays.ellipses, counts.ellipses);
    AllocateArray(arrays.triangles, counts.triangles);
    return arrays;
}

Obj3DCounts Obj3DArrays::Counts() const
{
    Obj3DCounts counts;
    if (!Present())
        return counts;
    counts.vertices = Size(vertices.size());
    counts.colors = !colors.empty();
    counts.normals = Size(normals.size());
    counts.texCoords = Size(texCoords.size());
    counts.faces = Size(faces.size());
    counts.lines = Size(lines.size());
    counts.spheres = Size(spheres.size());
    counts.ellipses = Size(ellipses.size());
    counts.triangles = Size(triangles.size());
    return counts;
}

std::uint64_t Obj3DArrays::FormSize(const Obj3DCounts& counts)
{
    return ArrayBytes<SObjVector>(counts.vertices) + (counts.colors ? ArrayBytes<PackedColor>(counts.vertices) : 0) +
           ArrayBytes<SObjVector>(counts.normals) + ArrayBytes<SObjTexCoord>(counts.texCoords) +
           ArrayBytes<SObjFace>(counts.faces) + ArrayBytes<SObjLine>(counts.lines) +
           ArrayBytes<SObjSphere>(counts.spheres) + ArrayBytes<SObjEllipse>(counts.ellipses) +
           ArrayBytes<SObjTriangle>(counts.triangles);
}

void Obj3DArrays::Write(datatypes::PayloadWriter& writer) const
{
    WriteArray(writer, vertices);
    WriteArray(writer, colors);
    WriteArray(writer, normals);
    WriteArray(writer, texCoords);
    WriteArray(writer, faces);
    WriteArray(writer, lines);
    WriteArray(writer, spheres);
    WriteArray(writer, ellipses);
    WriteArray(writer, triangles);
}

void Obj3DArrays::CopyElements(const Obj3DArrays& other)
{
    CopyArray(vertices, other.vertices);
    CopyArray(colors, other.colors);
    CopyArray(normals, other.normals);
    CopyArray(texCoords, other.texCoords);
    CopyArray(faces, other.faces);
    CopyArray(lines, other.lines);
    CopyArray(spheres, other.spheres);
    CopyArray(ellipses, other.ellipses);
    CopyArray(triangles, other.triangles);
}

void Obj3DArrays::Read(datatypes::PayloadReader& reader)
{
    ReadArray(reader, vertices);
    ReadArray(reader, colors);
    ReadArray(reader, normals);
    ReadArray(reader, texCoords);
    ReadArray(reader, faces);
    ReadArray(reader, lines);
    ReadArray(reader, spheres);
    ReadArray(reader, ellipses);
    ReadArray(reader, triangles);
}

// ---- Life ----------------------------------------------------------------------------------

CObj3DImpl::CObj3DImpl(const OBJECT_CREATIONCTX* context)
    : CDatatypeImpl<IObj3D>(context),
      m_initInfo(CDatatypeInitInfoFactory<CObj3DInitInfoImpl>::Create(
          this->GetKernelServices(), catalog_3d::kCatalogID, catalog_3d::kObjectClassID))
{
    if (!m_initInfo)
        throw CCastExceptionImpl();
}

void CObj3DImpl::Init(IDatatypeInitInfo* initInfo)
{
    if (m_arrays.Present() || m_texture)
        throw CLogicExceptionImpl(messages_3d::kObjectAlreadyInitialized);
    const Obj3DCounts counts = Obj3DCounts::Of(*CheckCastResult(dynamic_cast<IObj3DInitInfo*>(initInfo)));
    if (counts.vertices <= 0)
        throw CLogicExceptionImpl(messages_3d::kNoVertices);
    Obj3DArrays arrays = Obj3DArrays::Allocate(counts);
    m_initInfo->SetCounts(counts);
    m_arrays = std::move(arrays);
}

void CObj3DImpl::Done()
{
    m_arrays = Obj3DArrays();
    m_lights.Clear();
    m_texture.Reset();
}

// ---- Copies --------------------------------------------------------------------------------

void CObj3DImpl::CheckCompatible(const CObj3DImpl& other) const
{
    if (!(other.m_initInfo->Counts() == m_initInfo->Counts()))
        throw CLogicExceptionImpl(messages_3d::kIncompatibleObjects);
}

void CObj3DImpl::CopyFrom(ISerialize* other)
{
    CObj3DImpl& that = datatypes_3d::CopyPartner(*this, other);
    if (&that == this)
        return;
    CheckCompatible(that);
    // Everything made first: a copy that fails leaves this object as it was.
    // Arrays of the other's counts take its elements in place.
    const bool sameShape = m_arrays.Counts() == that.m_arrays.Counts();
    Obj3DArrays arrays;
    try {
        if (!sameShape)
            arrays = that.m_arrays;
    } catch (const std::bad_alloc&) {
        throw CMemoryExceptionImpl(messages_3d::kObjectMemory);
    }
    datatypes_3d::LightSlots lights = that.m_lights.Clones(this->GetKernelServices());
    counted<IMaterial3D> material;
    if (that.m_material)
        material.reset(
            detail::ViewCreated<IMaterial3D>(CloneDatatype(this->GetKernelServices(), that.m_material.get())));
    TextureSlot texture;
    texture.Set(that.m_texture.Record());

    if (sameShape)
        m_arrays.CopyElements(that.m_arrays);
    else
        m_arrays = std::move(arrays);
    m_origin = that.m_origin;
    m_position = that.m_position;
    m_rotation = that.m_rotation;
    m_lightsEnabled = that.m_lightsEnabled;
    m_lights.Swap(lights);
    m_material = std::move(material);
    m_alpha = that.m_alpha;
    if (texture)
        m_texture.Swap(texture);
}

void CObj3DImpl::Swap(IDatatype* other)
{
    CObj3DImpl& that = datatypes_3d::SwapPartner(*this, other);
    CheckCompatible(that);
    using std::swap;
    swap(m_arrays, that.m_arrays);
    swap(m_origin, that.m_origin);
    swap(m_position, that.m_position);
    swap(m_rotation, that.m_rotation);
    swap(m_lightsEnabled, that.m_lightsEnabled);
    m_lights.Swap(that.m_lights);
    swap(m_material, that.m_material);
    swap(m_alpha, that.m_alpha);
    m_texture.Swap(that.m_texture);
}

// ---- Binary form ---------------------------------------------------------------------------

Obj3DForm CObj3DImpl::PrepareForm() const
{
    Obj3DForm form;
    form.lights = m_lights.Blocks();
    form.material = PartBlock(m_material.get());
    for (const PartBlock& light : form.lights)
        if (!light.Made())
            return form;
    if (m_material && !form.material.Made())
        return form;
    form.size = kFixedFormBytes + Obj3DArrays::FormSize(m_arrays.Counts()) +
                datatypes_3d::LightSlots::FormSize(form.lights) + form.material.FormSize() +
                texture_form::OptionalSize(m_texture.Record());
    form.made = true;
    return form;
}

void CObj3DImpl::WriteForm(datatypes::PayloadWriter& writer, const Obj3DForm& form) const
{
    writer.Put(Obj3DCounts::kBodySize);
    m_arrays.Counts().Write(writer);
    m_arrays.Write(writer);
    WritePoint(writer, m_origin);
    WritePoint(writer, m_position);
    WritePoint(writer, m_rotation);
    datatypes_3d::LightSlots::Write(writer, form.lights);
    form.material.Write(writer);
    writer.Put(m_alpha);
    texture_form::WriteOptional(writer, m_texture.Record());
}

SERIALIZATION_BUFFER* CObj3DImpl::Serialize()
{
    const Obj3DForm form = PrepareForm();
    if (!form.made || form.size > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(static_cast<std::uint32_t>(form.size));
    if (!buffer)
        return nullptr;
    datatypes::PayloadWriter writer(buffer);
    WriteForm(writer, form);
    return buffer;
}

bool CObj3DImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (!buffer)
        return true;
    datatypes::PayloadReader reader(buffer);
    return ReadForm(reader);
}

bool CObj3DImpl::ReadForm(datatypes::PayloadReader& reader)
{
    try {
        std::uint32_t infoSize = 0;
        if (!reader.Get(infoSize) || infoSize != Obj3DCounts::kBodySize || reader.Left() < infoSize)
            return false;
        const Obj3DCounts counts = Obj3DCounts::Read(reader);
        if (!counts.IsValid() && !counts.IsEmpty())
            return false;
        // The arrays are read last, once the rest of the block has been read.
        const std::uint64_t arrayBytes = Obj3DArrays::FormSize(counts);
        if (arrayBytes > reader.Left())
            return false;
        datatypes::PayloadReader arrayReader(reader.Take(static_cast<std::size_t>(arrayBytes)),
                                             static_cast<std::size_t>(arrayBytes));
        SObjVector origin{}, position{}, rotation{};
        if (!reader.Get(origin) || !reader.Get(position) || !reader.Get(rotation))
            return false;
        datatypes_3d::LightSlots lights;
        if (!datatypes_3d::LightSlots::Read(reader, this->GetKernelServices(), lights))
            return false;
        const datatypes::OwnedBlock materialBlock = datatypes::TakePart(reader);
        if (!materialBlock)
            return false;
        counted<IMaterial3D> material;
        if (materialBlock->size > 0) {
            material.reset(CDatatypeFactory<IMaterial3D>::Create(this->GetKernelServices(), catalog_3d::kCatalogID,
                                                                 catalog_3d::kMaterialClassID));
            if (!material || !material->Unserialize(materialBlock.get()))
                return false;
        }
        float alpha = 0;
        TextureSlot texture;
        if (!reader.Get(alpha) || !texture_form::ReadOptional(reader, texture) || reader.Left() != 0)
            return false;
        // Into the arrays the object has when they have the block's counts
        // (a value that changes from frame to frame keeps its shape), else
        // into new ones.
        if (m_arrays.Counts() == counts) {
            m_arrays.Read(arrayReader);
        } else {
            Obj3DArrays arrays = Obj3DArrays::Allocate(counts);
            arrays.Read(arrayReader);
            m_arrays = std::move(arrays);
        }

        m_initInfo->SetCounts(counts);
        m_origin = origin;
        m_position = position;
        m_rotation = rotation;
        m_lights.Swap(lights);
        m_lightsEnabled = m_lights.AnyEnabled();
        // A material block of length 0 and a texture flag of 0 keep the
        // records the object had.
        if (material)
            m_material = std::move(material);
        m_alpha = alpha;
        if (texture)
            m_texture.Swap(texture);
        return true;
    } catch (const IException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

char* CObj3DImpl::SerializeAsText()
{
    std::string text = datatypes_3d::Summary(
        "%d Vertex %s color, %d normal, %d faces, %d lines, %d spheres, %d ellipses, %d triangles, texture "
        "coordinates %d",
        GetVertexCount(), HasVertexColors() ? "with" : "without", GetNormalCount(), GetFaceCount(), GetLineCount(),
        GetSphereCount(), GetEllipseCount(), GetTriangleCount(), GetTexCoordCount());
    for (std::size_t i = 0; i < m_arrays.vertices.size() && text.size() < kTextLimit; ++i) {
        const SObjVector& vertex = m_arrays.vertices[i];
        text += datatypes_3d::Summary("vertex #%d (%f,%f,%f)\n", static_cast<int>(i), vertex.x, vertex.y, vertex.z);
    }
    if (text.size() > kTextLimit)
        text.resize(kTextLimit);
    return datatypes::DuplicateText(text);
}

// ---- Elements ------------------------------------------------------------------------------

template <class T>
std::int32_t CObj3DImpl::CountOf(const std::vector<T>& array, std::int32_t Obj3DCounts::*field) const
{
    return m_arrays.Present() ? Size(array.size()) : m_initInfo->Counts().*field;
}

std::int32_t CObj3DImpl::GetVertexCount() const { return CountOf(m_arrays.vertices, &Obj3DCounts::vertices); }

SObjVector* CObj3DImpl::GetVertices()
{
    if (!m_arrays.Present())
        throw CLogicExceptionImpl(messages_3d::kNoVertexList);
    return m_arrays.vertices.data();
}

bool CObj3DImpl::HasVertexColors() const
{
    return m_arrays.Present() ? !m_arrays.colors.empty() : m_initInfo->Counts().colors;
}

std::int32_t CObj3DImpl::GetNormalCount() const { return CountOf(m_arrays.normals, &Obj3DCounts::normals); }
std::int32_t CObj3DImpl::GetTexCoordCount() const { return CountOf(m_arrays.texCoords, &Obj3DCounts::texCoords); }
std::int32_t CObj3DImpl::GetFaceCount() const { return CountOf(m_arrays.faces, &Obj3DCounts::faces); }
std::int32_t CObj3DImpl::GetLineCount() const { return CountOf(m_arrays.lines, &Obj3DCounts::lines); }
std::int32_t CObj3DImpl::GetSphereCount() const { return CountOf(m_arrays.spheres, &Obj3DCounts::spheres); }
std::int32_t CObj3DImpl::GetEllipseCount() const { return CountOf(m_arrays.ellipses, &Obj3DCounts::ellipses); }
std::int32_t CObj3DImpl::GetTriangleCount() const { return CountOf(m_arrays.triangles, &Obj3DCounts::triangles); }

std::int32_t CObj3DImpl::GetLineArrowMode() const
{
    return m_arrays.lines.empty() ? kNoArrow : m_arrays.lines.front().arrows;
}

SObjVector* CObj3DImpl::GetFaceVertex(std::int32_t face, std::int32_t corner)
{
    if (face < 0 || face >= Size(m_arrays.faces.size()) || corner < 0 || corner > 2)
        throw CLogicExceptionImpl(messages_3d::kFaceVertexArguments);
    const std::int32_t index = m_arrays.faces[static_cast<std::size_t>(face)].vertex[corner];
    if (index < 0 || index >= Size(m_arrays.vertices.size()))
        throw CLogicExceptionImpl(messages_3d::kFaceVertexIndex);
    return &m_arrays.vertices[static_cast<std::size_t>(index)];
}

SObjTexCoord* CObj3DImpl::GetFaceTxtrCoord(std::int32_t face, std::int32_t corner)
{
    if (face < 0 || face >= Size(m_arrays.faces.size()) || corner < 0 || corner > 2)
        throw CLogicExceptionImpl(messages_3d::kFaceTexCoordArguments);
    const std::int32_t index = m_arrays.faces[static_cast<std::size_t>(face)].texCoord[corner];
    if (index < 0 || index >= Size(m_arrays.texCoords.size()))
        throw CLogicExceptionImpl(messages_3d::kFaceTexCoordIndex);
    return &m_arrays.texCoords[static_cast<std::size_t>(index)];
}

// ---- Placement -----------------------------------------------------------------------------

void CObj3DImpl::GetOrigin(double* x, double* y, double* z) const { DeliverPoint(m_origin, x, y, z); }
void CObj3DImpl::SetOrigin(const double* point) { m_origin = PointAt(point, m_origin); }
void CObj3DImpl::GetPosition(double* x, double* y, double* z) const { DeliverPoint(m_position, x, y, z); }
void CObj3DImpl::GetPosition(double* point) const { DeliverPoint(m_position, point); }
void CObj3DImpl::SetPosition(const double* point) { m_position = PointAt(point, m_position); }
void CObj3DImpl::GetRotation(double* x, double* y, double* z) const { DeliverPoint(m_rotation, x, y, z); }
void CObj3DImpl::GetRotation(double* point) const { DeliverPoint(m_rotation, point); }
void CObj3DImpl::SetRotation(const double* point) { m_rotation = PointAt(point, m_rotation); }

void CObj3DImpl::ScaleVertices(double sx, double sy, double sz)
{
    for (SObjVector& vertex : m_arrays.vertices) {
        vertex.x *= sx;
        vertex.y *= sy;
        vertex.z *= sz;
    }
}

void CObj3DImpl::MoveVertices(double x, double y, double z)
{
    const SObjVector step{x - m_origin.x, y - m_origin.y, z - m_origin.z};
    for (SObjVector& vertex : m_arrays.vertices) {
        vertex.x += step.x;
        vertex.y += step.y;
        vertex.z += step.z;
    }
}

IMaterial3D* CObj3DImpl::GetMaterial()
{
    IMaterial3D* material = m_material.get();
    if (material)
        material->AddRef();
    return material;
}

}  // namespace Qev
