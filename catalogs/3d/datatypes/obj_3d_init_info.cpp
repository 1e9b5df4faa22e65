#include "catalogs/3d/datatypes/obj_3d_init_info.h"

namespace Qev {

bool Obj3DCounts::IsValid() const
{
    return vertices >= 1 && normals >= 0 && texCoords >= 0 && faces >= 0 && lines >= 0 && spheres >= 0 &&
           ellipses >= 0 && triangles >= 0;
}

void Obj3DCounts::Write(datatypes::PayloadWriter& writer) const
{
    for (const std::int32_t field : {vertices, std::int32_t{colors ? 1 : 0}, normals, texCoords, faces, lines,
                                     spheres, ellipses, triangles})
        writer.Put(field);
}

Obj3DCounts Obj3DCounts::Read(datatypes::PayloadReader& reader)
{
    Obj3DCounts counts;
    std::int32_t colorWord = 0;
    for (std::int32_t* field : {&counts.vertices, &colorWord, &counts.normals, &counts.texCoords, &counts.faces,
                                &counts.lines, &counts.spheres, &counts.ellipses, &counts.triangles})
        reader.Get(*field);
    counts.colors = colorWord != 0;
    return counts;
}

Obj3DCounts Obj3DCounts::Of(const IObj3DInitInfo& info)
{
    Obj3DCounts counts;
    counts.vertices = info.GetVertexCount();
    counts.colors = info.HasVertexColors();
    counts.normals = info.GetNormalCount();
    counts.texCoords = info.GetTexCoordCount();
    counts.faces = info.GetFaceCount();
    counts.lines = info.GetLineCount();
    counts.spheres = info.GetSphereCount();
    counts.ellipses = info.GetEllipseCount();
    counts.triangles = info.GetTriangleCount();
    return counts;
}

SERIALIZATION_BUFFER* CObj3DInitInfoImpl::Serialize()
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(Obj3DCounts::kBodySize);
    if (buffer) {
        datatypes::PayloadWriter writer(buffer);
        m_counts.Write(writer);
    }
    return buffer;
}

bool CObj3DInitInfoImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (!buffer || buffer->size != Obj3DCounts::kBodySize)
        return false;
    datatypes::PayloadReader reader(buffer);
    const Obj3DCounts counts = Obj3DCounts::Read(reader);
    if (!counts.IsValid())
        return false;
    m_counts = counts;
    return true;
}

void CObj3DInitInfoImpl::CopyFrom(ISerialize* other)
{
    m_counts = CheckCastResult(dynamic_cast<CObj3DInitInfoImpl*>(other))->m_counts;
}

bool CObj3DInitInfoImpl::IsEqual(ISerialize* other)
{
    const auto* that = dynamic_cast<CObj3DInitInfoImpl*>(other);
    return that && that->m_counts == m_counts;
}

}  // namespace Qev
