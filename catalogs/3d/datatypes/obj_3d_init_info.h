#pragma once
// The init info of ("3D", "3D_object") (IObj3DInitInfo): the number of
// elements of every kind an object has room for.
//
// Binary form: a body of 36 bytes, nine int32 little-endian: vertex count,
// has vertex colours (0 or 1; any other word reads as 1), normal,
// texture-coordinate, face, line, sphere, ellipse and triangle counts.
// Reading refuses another length and counts that are not valid, and leaves
// the init info as it was. Text form: "0x" and two lower-case hexadecimal
// digits per byte of the body.
#include <cstdint>

#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "kernel/datatypes/binary_form.h"
#include "kernel/objects/init_info_impl.h"

namespace Qev {

struct Obj3DCounts {
    static constexpr std::uint32_t kBodySize = 36;

    std::int32_t vertices = 0;
    bool colors = false;
    std::int32_t normals = 0;
    std::int32_t texCoords = 0;
    std::int32_t faces = 0;
    std::int32_t lines = 0;
    std::int32_t spheres = 0;
    std::int32_t ellipses = 0;
    std::int32_t triangles = 0;

    bool operator==(const Obj3DCounts&) const = default;
    // At least one vertex, no count negative.
    bool IsValid() const;
    // The counts of an object that was never initialised: all zero.
    bool IsEmpty() const { return *this == Obj3DCounts{}; }

    void Write(datatypes::PayloadWriter& writer) const;
    // The nine fields of a body of kBodySize bytes.
    static Obj3DCounts Read(datatypes::PayloadReader& reader);
    static Obj3DCounts Of(const IObj3DInitInfo& info);
};

class CObj3DInitInfoImpl final : public CDatatypeInitInfoImpl<IObj3DInitInfo> {
public:
    using CDatatypeInitInfoImpl::CDatatypeInitInfoImpl;

    std::int32_t GetVertexCount() const override { return m_counts.vertices; }
    void SetVertexCount(std::int32_t count) override { m_counts.vertices = count; }
    bool HasVertexColors() const override { return m_counts.colors; }
    void SetHasVertexColors(bool colors) override { m_counts.colors = colors; }
    std::int32_t GetNormalCount() const override { return m_counts.normals; }
    void SetNormalCount(std::int32_t count) override { m_counts.normals = count; }
    std::int32_t GetTexCoordCount() const override { return m_counts.texCoords; }
    void SetTexCoordCount(std::int32_t count) override { m_counts.texCoords = count; }
    std::int32_t GetFaceCount() const override { return m_counts.faces; }
    void SetFaceCount(std::int32_t count) override { m_counts.faces = count; }
    std::int32_t GetLineCount() const override { return m_counts.lines; }
    void SetLineCount(std::int32_t count) override { m_counts.lines = count; }
    std::int32_t GetSphereCount() const override { return m_counts.spheres; }
    void SetSphereCount(std::int32_t count) override { m_counts.spheres = count; }
    std::int32_t GetEllipseCount() const override { return m_counts.ellipses; }
    void SetEllipseCount(std::int32_t count) override { m_counts.ellipses = count; }
    std::int32_t GetTriangleCount() const override { return m_counts.triangles; }
    void SetTriangleCount(std::int32_t count) override { m_counts.triangles = count; }
    bool IsValid() const override { return m_counts.IsValid(); }

    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    // The other must be an init info of this class (else the cast exception).
    void CopyFrom(ISerialize* other) override;
    bool IsEqual(ISerialize* other) override;

    const Obj3DCounts& Counts() const { return m_counts; }
    void SetCounts(const Obj3DCounts& counts) { m_counts = counts; }

private:
    Obj3DCounts m_counts;
};

}  // namespace Qev
