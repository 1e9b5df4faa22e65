#pragma once
// The faces of the datatypes of catalog "3D", through which the catalog's
// generator, composition and drawing blocks build and read a scene:
//   ("3D", "3D_light")     ILight3D     one light source
//   ("3D", "3D_material")  IMaterial3D  how a surface answers the light
//   ("3D", "3D_object")    IObj3D       a mesh or a set of primitives, shaped
//                                       by its init info IObj3DInitInfo
//   ("3D", "3D_space")     ISpace3D     a scene: objects, lights, background
//                                       and axes, walked by a CSpaceVisitorAbs
// Lights and materials are plain values without an init info. The records
// the objects hold (faces, lines, spheres, ellipsoids, triangles, texture) are
// in records_3d.h. Operations keep this order: the module's code calls them
// by position. Getters that take pointers write each value whose pointer is
// not null; operations that return an object give a new reference, which the
// caller releases.
#include <cstdint>

#include "catalogs/3d/datatypes/records_3d.h"
#include "qev/IDatatype.h"
#include "qev/IGeometric3D.h"

namespace Qev {

namespace catalog_3d {
inline constexpr const char* kCatalogID = "3D";
inline constexpr const char* kLightClassID = "3D_light";
inline constexpr const char* kMaterialClassID = "3D_material";
inline constexpr const char* kObjectClassID = "3D_object";
inline constexpr const char* kSpaceClassID = "3D_space";
}  // namespace catalog_3d

// Light types.
inline constexpr std::int32_t kDirectionalLight = 0;
inline constexpr std::int32_t kPositionalLight = 1;
inline constexpr std::int32_t kSpotLight = 2;

// A light of the fixed-function lighting model. The position is, for a
// directional light, the direction the light comes from; the spot fields
// matter for a spotlight only, the attenuation for positional lights and
// spotlights. Setters store what they are given.
class QEV_EXPORT ILight3D : public IDatatype {
public:
    virtual bool GetEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetAmbient(Color4f color) = 0;
    virtual void SetAmbient(float r, float g, float b, float a) = 0;
    virtual Color4f GetAmbient() const = 0;
    virtual void GetAmbient(float* r, float* g, float* b, float* a) const = 0;
    virtual void SetDiffuse(Color4f color) = 0;
    virtual void SetDiffuse(float r, float g, float b, float a) = 0;
    virtual Color4f GetDiffuse() const = 0;
    virtual void GetDiffuse(float* r, float* g, float* b, float* a) const = 0;
    virtual void SetSpecular(Color4f color) = 0;
    virtual void SetSpecular(float r, float g, float b, float a) = 0;
    virtual Color4f GetSpecular() const = 0;
    virtual void GetSpecular(float* r, float* g, float* b, float* a) const = 0;
    // kDirectionalLight, kPositionalLight or kSpotLight.
    virtual void SetType(std::int32_t type) = 0;
    virtual std::int32_t GetType() const = 0;
    virtual void SetPosition(float x, float y, float z) = 0;
    virtual void GetPosition(float* x, float* y, float* z) const = 0;
    // The axis direction, the concentration and the cone's half-angle in
    // degrees (180: no cone).
    virtual void SetSpot(float x, float y, float z, float exponent, float cutoff) = 0;
    virtual void GetSpot(float* x, float* y, float* z, float* exponent, float* cutoff) const = 0;
    virtual void SetAttenuation(float constant, float linear, float quadratic) = 0;
    virtual void GetAttenuation(float* constant, float* linear, float* quadratic) const = 0;

protected:
    ~ILight3D() = default;
};

class QEV_EXPORT IMaterial3D : public IDatatype {
public:
    virtual void SetAmbient(float r, float g, float b, float a) = 0;
    virtual void GetAmbient(float* r, float* g, float* b, float* a) const = 0;
    virtual void SetDiffuse(float r, float g, float b, float a) = 0;
    virtual void GetDiffuse(float* r, float* g, float* b, float* a) const = 0;
    virtual void SetSpecular(float r, float g, float b, float a) = 0;
    virtual void GetSpecular(float* r, float* g, float* b, float* a) const = 0;
    // The specular exponent.
    virtual void SetShininess(float shininess) = 0;
    virtual float GetShininess() const = 0;
    virtual void SetEmissive(float r, float g, float b, float a) = 0;
    virtual void GetEmissive(float* r, float* g, float* b, float* a) const = 0;

protected:
    ~IMaterial3D() = default;
};

// How many elements of each kind an object has room for. Valid when the
// vertex count is at least 1 and no count is negative; setters store what
// they are given.
class QEV_EXPORT IObj3DInitInfo : public IDatatypeInitInfo {
public:
    virtual std::int32_t GetVertexCount() const = 0;
    virtual void SetVertexCount(std::int32_t count) = 0;
    // One packed colour per vertex.
    virtual bool HasVertexColors() const = 0;
    virtual void SetHasVertexColors(bool colors) = 0;
    virtual std::int32_t GetNormalCount() const = 0;
    virtual void SetNormalCount(std::int32_t count) = 0;
    virtual std::int32_t GetTexCoordCount() const = 0;
    virtual void SetTexCoordCount(std::int32_t count) = 0;
    virtual std::int32_t GetFaceCount() const = 0;
    virtual void SetFaceCount(std::int32_t count) = 0;
    virtual std::int32_t GetLineCount() const = 0;
    virtual void SetLineCount(std::int32_t count) = 0;
    virtual std::int32_t GetSphereCount() const = 0;
    virtual void SetSphereCount(std::int32_t count) = 0;
    virtual std::int32_t GetEllipseCount() const = 0;
    virtual void SetEllipseCount(std::int32_t count) = 0;
    virtual std::int32_t GetTriangleCount() const = 0;
    virtual void SetTriangleCount(std::int32_t count) = 0;
    virtual bool IsValid() const = 0;

protected:
    ~IObj3DInitInfo() = default;
};

// One drawable thing of a scene. Init allocates its arrays once, with the
// counts of its init info; they are written through the addresses the
// getters give, or by the builders (Make...), which never change a count and
// do nothing when the object lacks the elements they write. The counts are
// those of the arrays Init allocated (those of the init info before Init and
// after Done). Array getters give null for an array the object does not have.
// Coordinates that arrive as floats are stored as doubles.
class QEV_EXPORT IObj3D : public IDatatype {
public:
    virtual std::int32_t GetVertexCount() const = 0;
    // The logic exception "Null pointer to a vertex list.\n" before Init.
    virtual SObjVector* GetVertices() = 0;
    virtual bool HasVertexColors() const = 0;
    virtual PackedColor* GetVertexColors() = 0;
    virtual std::int32_t GetNormalCount() const = 0;
    virtual SObjVector* GetNormals() = 0;
    virtual std::int32_t GetTexCoordCount() const = 0;
    virtual SObjTexCoord* GetTexCoords() = 0;
    virtual std::int32_t GetFaceCount() const = 0;
    virtual SObjFace* GetFaces() = 0;
    virtual std::int32_t GetLineCount() const = 0;
    virtual SObjLine* GetLines() = 0;
    // The arrow mode of the first line (every line is drawn with the width,
    // colour and arrows of the first); 0 without lines.
    virtual std::int32_t GetLineArrowMode() const = 0;
    virtual std::int32_t GetSphereCount() const = 0;
    virtual SObjSphere* GetSpheres() = 0;
    virtual std::int32_t GetEllipseCount() const = 0;
    virtual SObjEllipse* GetEllipses() = 0;
    virtual std::int32_t GetTriangleCount() const = 0;
    virtual SObjTriangle* GetTriangles() = 0;
    // The vertex, or texture coordinate, of a corner (0 to 2) of a face;
    // logic exceptions for a face or corner out of range and for an index in
    // the face that names no element.
    virtual SObjVector* GetFaceVertex(std::int32_t face, std::int32_t corner) = 0;
    virtual SObjTexCoord* GetFaceTxtrCoord(std::int32_t face, std::int32_t corner) = 0;

    // Placement: the reference point of the geometry, where the object stands
    // in the space and its rotation about x, y and z in degrees. A point is
    // three doubles x, y, z.
    virtual void GetOrigin(double* x, double* y, double* z) const = 0;
    virtual void SetOrigin(double x, double y, double z) = 0;
    virtual void SetOrigin(const double* point) = 0;
    virtual void GetPosition(double* x, double* y, double* z) const = 0;
    virtual void GetPosition(double* point) const = 0;
    virtual void SetPosition(double x, double y, double z) = 0;
    virtual void SetPosition(const double* point) = 0;
    virtual void GetRotation(double* x, double* y, double* z) const = 0;
    virtual void GetRotation(double* point) const = 0;
    virtual void SetRotation(double x, double y, double z) = 0;
    virtual void SetRotation(const double* point) = 0;
    // Every vertex times (sx, sy, sz); plus (x, y, z) - origin.
    virtual void ScaleVertices(double sx, double sy, double sz) = 0;
    virtual void MoveVertices(double x, double y, double z) = 0;

    // Whether one of the four lights that act on this object alone was on
    // when a light was last set.
    virtual bool GetLightsEnabled() const = 0;
    // Slots 0 to 3 (null empties one); other indices are ignored (null).
    virtual void SetLight(std::int32_t index, ILight3D* light) = 0;
    virtual ILight3D* GetLight(std::int32_t index) = 0;
    virtual void SetMaterial(IMaterial3D* material) = 0;
    virtual IMaterial3D* GetMaterial() = 0;
    // Opacity 0 to 1; an object at 0 is not drawn.
    virtual void SetAlpha(float alpha) = 0;
    virtual float GetAlpha() const = 0;
    // Copies the record into the object's own (a null record changes
    // nothing); the object's record when it is valid, else null.
    virtual void SetTexture(const STextureInfo* texture) = 0;
    virtual STextureInfo* GetTexture() = 0;
    virtual const STextureInfo* GetTexture() const = 0;

    // A flat grid over the rectangle in the plane z: (c + 1)^2 vertices with
    // texture coordinates and colours, one normal (0, 0, 1) and 2c^2 faces of
    // the colour, c from the face count.
    virtual void MakeRectangle(float x0, float y0, float z, float width, float height, PackedColor color) = 0;
    // A sphere about (0, 0, 0) from the icosahedron, each of its triangles
    // divided depth times: 20 x 4^depth faces, three times as many vertices
    // and normals.
    virtual void MakeSphere(std::int32_t depth, float radius, PackedColor color) = 0;
    // Sphere record 0 about vertex 0.
    virtual void MakeSpherePrimitive(float x, float y, float z, float radius, PackedColor color) = 0;
    // One triangle of MakeSphere: a, b and c are points on the unit sphere;
    // the faces go into target (null: this object) from *counter on.
    virtual void SubdivideTriangle(IObj3D* target, std::int32_t* counter, const float* a, const float* b,
                                   const float* c, std::int32_t depth, float radius, PackedColor color) = 0;
    // Triangle record 0 over vertices 0 to 2.
    virtual void MakeTriangle(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                              float z3, PackedColor color) = 0;
    // Ellipsoid record 0 about vertex 0; angles in radians.
    virtual void MakeEllipse(float cx, float cy, float cz, float rx, float ry, float rz, PackedColor color,
                             float ax, float ay, float az) = 0;
    // Line record 0 from vertex 0 to vertex 1.
    virtual void MakeLine(float x1, float y1, float z1, float x2, float y2, float z2, float width, PackedColor color,
                          std::int32_t arrows) = 0;
    // Vertex index of an open polyline of n vertices and n - 1 lines, and for
    // index above 0 the line that ends there.
    virtual void SetPolylinePoint(std::int32_t index, float x, float y, float z, float width, PackedColor color,
                                  std::int32_t arrows) = 0;
    // The box's eight corners, six axis normals and twelve faces.
    virtual void MakeBox(IGeometricRectangle3DDouble* box, PackedColor color) = 0;

protected:
    ~IObj3D() = default;
};

class ISpace3D;

// What walks a space (ISpace3D::Accept): the space first, then each object.
class CSpaceVisitorAbs {
public:
    virtual void VisitObject(IObj3D* object) = 0;
    virtual void VisitSpace(ISpace3D* space) = 0;

protected:
    ~CSpaceVisitorAbs() = default;
};

// A whole scene: an ordered list of objects (each the space's own copy),
// four lights that act on every object, a background colour and image, and
// the scale and mirroring of the axes. A space has no init info.
class QEV_EXPORT ISpace3D : public IDatatype {
public:
    // Removes the objects and the lights; lights and background light off,
    // axis scale (1, 1, 1), no flips. The background colour and image stay.
    virtual void Clear() = 0;
    virtual PackedColor GetBackgroundColor() const = 0;
    // The background image's file name; null without a background record.
    virtual const char* GetBackgroundFileName() const = 0;
    virtual std::int32_t GetObjectCount() const = 0;
    // The object at a position, 0 first; null for another index.
    virtual IObj3D* GetObject(std::int32_t index) = 0;
    virtual void SetBackgroundColor(PackedColor color) = 0;
    // Appends a copy made through the kernel services (class, init info,
    // value and times); a null object changes nothing.
    virtual void AddObject(IObj3D* object) = 0;
    // Whether one of the lights was on when a light was last set.
    virtual bool GetLightsEnabled() const = 0;
    // Slots 0 to 3 (null empties one); other indices are ignored (null).
    virtual void SetLight(std::int32_t index, ILight3D* light) = 0;
    virtual ILight3D* GetLight(std::int32_t index) = 0;
    // VisitSpace with the space, then VisitObject with each object in order.
    virtual void Accept(CSpaceVisitorAbs* visitor) = 0;
    // Copies the record into the space's own (a null record changes
    // nothing); the space's record when it is valid, else null.
    virtual void SetBackground(const STextureInfo* background) = 0;
    virtual STextureInfo* GetBackground() = 0;
    virtual const STextureInfo* GetBackground() const = 0;
    // The scale of the whole scene along x, y and z.
    virtual void SetAxisScale(float x, float y, float z) = 0;
    virtual void SetAxisScale(const float* scale) = 0;
    virtual void GetAxisScale(float* x, float* y, float* z) const = 0;
    virtual const float* GetAxisScale() const = 0;
    // Mirrors the scene along x, y and z.
    virtual void SetAxisFlip(bool x, bool y, bool z) = 0;
    virtual void SetAxisFlip(const bool* flip) = 0;
    virtual void GetAxisFlip(bool* x, bool* y, bool* z) const = 0;
    virtual const bool* GetAxisFlip() const = 0;
    // Whether the lights act on the background image too.
    virtual void SetBackgroundLight(bool lit) = 0;
    virtual bool GetBackgroundLight() const = 0;

protected:
    ~ISpace3D() = default;
};

}  // namespace Qev
