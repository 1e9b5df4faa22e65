#pragma once
// ("3D", "3D_object"): one drawable thing of a scene (IObj3D), shaped by its
// init info (CObj3DInitInfoImpl, which it keeps as its own).
//
// A new object has no arrays, no texture, no lights, no material, alpha 0,
// origin, position and rotation (0, 0, 0). Init allocates the arrays of its
// init info's counts (vertices always, colours with the flag, the others when
// their count is above 0) and refuses a second Init before Done ("3D object
// has been already initialized.") and a vertex count below 1. Done frees the
// arrays, the lights and the texture record; material, alpha, placement, the
// lights-enabled flag and the init info's counts stay.
//
// Binary form (little-endian, IEEE numbers): the init info's block (length 36
// and body), then the vertices (24 bytes each), the colours (4 each, with the
// flag), normals (24), texture coordinates (16), faces (40), lines (20),
// spheres (12), ellipsoids (32), triangles (16), origin, position and
// rotation (24 bytes each), the light count and the occupied slots' light
// blocks (length and body), the material's block (length 0 without one),
// alpha (float), a texture flag (int32 1 when a record follows, else 0) and
// the texture record (texture_info.h). The init info's counts are those of
// the arrays: an object never initialised, or after Done, writes nine zeros.
// Reading takes the whole value from the block: the arrays get the block's
// counts, the lights and the material are made anew through the kernel
// services, and a block without a material or a texture leaves none. A block
// that is short, longer than its parts, or whose counts do not match its
// length, is refused and the object keeps its value.
//
// Text form: "%d Vertex %s color, %d normal, %d faces, %d lines, %d spheres,
// %d ellipses, %d triangles, texture coordinates %d", then "vertex #%d
// (%f,%f,%f)\n" for each vertex, cut at 1023 characters; for display only.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/3d/datatypes/datatype_3d_base.h"
#include "catalogs/3d/datatypes/interfaces_3d.h"
#include "catalogs/3d/datatypes/light_slots.h"
#include "catalogs/3d/datatypes/obj_3d_init_info.h"
#include "catalogs/3d/datatypes/texture_info.h"
#include "kernel/patch/counted.h"

namespace Qev {

// The element arrays of an object: all empty before Init.
struct Obj3DArrays {
    std::vector<SObjVector> vertices;
    std::vector<PackedColor> colors;
    std::vector<SObjVector> normals;
    std::vector<SObjTexCoord> texCoords;
    std::vector<SObjFace> faces;
    std::vector<SObjLine> lines;
    std::vector<SObjSphere> spheres;
    std::vector<SObjEllipse> ellipses;
    std::vector<SObjTriangle> triangles;

    // Arrays of the counts (a count below 1 gives none); the memory
    // exception "Error when allocate memory for the Obj3D datatype" when one
    // does not fit in memory or its byte size in 32 bits.
    static Obj3DArrays Allocate(const Obj3DCounts& counts);
    bool Present() const { return !vertices.empty(); }
    // All zero without arrays.
    Obj3DCounts Counts() const;
    // The bytes of the arrays of those counts in the binary form.
    static std::uint64_t FormSize(const Obj3DCounts& counts);
    void Write(datatypes::PayloadWriter& writer) const;
    // Fills the arrays from the form (which holds FormSize of their counts).
    void Read(datatypes::PayloadReader& reader);
    // The elements of arrays of the same counts.
    void CopyElements(const Obj3DArrays& other);
};

// The object's binary form made ready to be written: its parts' blocks and
// its length (made false when a part gave no block).
struct Obj3DForm {
    std::vector<datatypes::PartBlock> lights;
    datatypes::PartBlock material;
    std::uint64_t size = 0;
    bool made = false;
};

class CObj3DImpl final : public CDatatypeImpl<IObj3D> {
public:
    explicit CObj3DImpl(const OBJECT_CREATIONCTX* context);

    // ---- IDatatype, ISerialize
    void Init(IDatatypeInitInfo* initInfo) override;
    void Done() override;
    IDatatypeInitInfo* GetInitInfo() override { return m_initInfo.get(); }
    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char*) override { return false; }
    // The other's init info must equal this one's ("Objects have incompatible
    // carateristics. The operation can not be done.\n"); its lights and
    // material are copied as new datatypes; without a texture record it
    // leaves this object's.
    void CopyFrom(ISerialize* other) override;
    void Swap(IDatatype* other) override;

    // ---- IObj3D
    std::int32_t GetVertexCount() const override;
    SObjVector* GetVertices() override;
    bool HasVertexColors() const override;
    PackedColor* GetVertexColors() override { return Data(m_arrays.colors); }
    std::int32_t GetNormalCount() const override;
    SObjVector* GetNormals() override { return Data(m_arrays.normals); }
    std::int32_t GetTexCoordCount() const override;
    SObjTexCoord* GetTexCoords() override { return Data(m_arrays.texCoords); }
    std::int32_t GetFaceCount() const override;
    SObjFace* GetFaces() override { return Data(m_arrays.faces); }
    std::int32_t GetLineCount() const override;
    SObjLine* GetLines() override { return Data(m_arrays.lines); }
    std::int32_t GetLineArrowMode() const override;
    std::int32_t GetSphereCount() const override;
    SObjSphere* GetSpheres() override { return Data(m_arrays.spheres); }
    std::int32_t GetEllipseCount() const override;
    SObjEllipse* GetEllipses() override { return Data(m_arrays.ellipses); }
    std::int32_t GetTriangleCount() const override;
    SObjTriangle* GetTriangles() override { return Data(m_arrays.triangles); }
    SObjVector* GetFaceVertex(std::int32_t face, std::int32_t corner) override;
    SObjTexCoord* GetFaceTxtrCoord(std::int32_t face, std::int32_t corner) override;

    void GetOrigin(double* x, double* y, double* z) const override;
    void SetOrigin(double x, double y, double z) override { m_origin = {x, y, z}; }
    void SetOrigin(const double* point) override;
    void GetPosition(double* x, double* y, double* z) const override;
    void GetPosition(double* point) const override;
    void SetPosition(double x, double y, double z) override { m_position = {x, y, z}; }
    void SetPosition(const double* point) override;
    void GetRotation(double* x, double* y, double* z) const override;
    void GetRotation(double* point) const override;
    void SetRotation(double x, double y, double z) override { m_rotation = {x, y, z}; }
    void SetRotation(const double* point) override;
    void ScaleVertices(double sx, double sy, double sz) override;
    void MoveVertices(double x, double y, double z) override;

    bool GetLightsEnabled() const override { return m_lightsEnabled; }
    void SetLight(std::int32_t index, ILight3D* light) override { m_lights.Set(index, light, m_lightsEnabled); }
    ILight3D* GetLight(std::int32_t index) override { return m_lights.NewReference(index); }
    void SetMaterial(IMaterial3D* material) override { m_material.reset(material); }
    IMaterial3D* GetMaterial() override;
    void SetAlpha(float alpha) override { m_alpha = alpha; }
    float GetAlpha() const override { return m_alpha; }
    void SetTexture(const STextureInfo* texture) override { m_texture.Set(texture); }
    STextureInfo* GetTexture() override { return m_texture.Valid(); }
    const STextureInfo* GetTexture() const override { return m_texture.Valid(); }

    void MakeRectangle(float x0, float y0, float z, float width, float height, PackedColor color) override;
    void MakeSphere(std::int32_t depth, float radius, PackedColor color) override;
    void MakeSpherePrimitive(float x, float y, float z, float radius, PackedColor color) override;
    void SubdivideTriangle(IObj3D* target, std::int32_t* counter, const float* a, const float* b, const float* c,
                           std::int32_t depth, float radius, PackedColor color) override;
    void MakeTriangle(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3,
                      PackedColor color) override;
    void MakeEllipse(float cx, float cy, float cz, float rx, float ry, float rz, PackedColor color, float ax,
                     float ay, float az) override;
    void MakeLine(float x1, float y1, float z1, float x2, float y2, float z2, float width, PackedColor color,
                  std::int32_t arrows) override;
    void SetPolylinePoint(std::int32_t index, float x, float y, float z, float width, PackedColor color,
                          std::int32_t arrows) override;
    void MakeBox(IGeometricRectangle3DDouble* box, PackedColor color) override;

    const Obj3DArrays& Arrays() const { return m_arrays; }

    // The binary form in steps, for a space that writes its objects into its
    // own form and reads them from it.
    Obj3DForm PrepareForm() const;
    void WriteForm(datatypes::PayloadWriter& writer, const Obj3DForm& form) const;
    // Reads a form that is the whole of the reader's bytes.
    bool ReadForm(datatypes::PayloadReader& reader);

private:
    template <class T>
    static T* Data(std::vector<T>& array)
    {
        return array.empty() ? nullptr : array.data();
    }
    // The count of an array: its size once Init allocated the arrays, the
    // init info's count before.
    template <class T>
    std::int32_t CountOf(const std::vector<T>& array, std::int32_t Obj3DCounts::*field) const;
    void CheckCompatible(const CObj3DImpl& other) const;

    counted<CObj3DInitInfoImpl> m_initInfo;
    Obj3DArrays m_arrays;
    SObjVector m_origin{0, 0, 0};
    SObjVector m_position{0, 0, 0};
    SObjVector m_rotation{0, 0, 0};
    bool m_lightsEnabled = false;
    datatypes_3d::LightSlots m_lights;
    counted<IMaterial3D> m_material;
    float m_alpha = 0;
    TextureSlot m_texture;
};

}  // namespace Qev
