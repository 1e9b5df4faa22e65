#pragma once
// ("3D", "3D_material"): how the faces of one object answer the light
// (IMaterial3D).
//
// A new material reflects ambient light (1, 1, 1, 1), diffuse and specular
// (0, 0, 0, 1), with shininess 32, and emits (0, 0, 0, 1).
//
// Binary form: a body of 68 bytes, little-endian, IEEE floats: shininess at
// 0, then ambient at 4, diffuse at 20, specular at 36 and emissive at 52 (r,
// g, b, a each). Another length is refused. Text form: "shininess %f\r\n",
// for display only.
#include <cstdint>
#include <string>

#include "catalogs/3d/datatypes/color_fields.h"
#include "catalogs/3d/datatypes/datatype_3d_base.h"
#include "catalogs/3d/datatypes/interfaces_3d.h"

namespace Qev {

inline constexpr float kDefaultShininess = 32;

struct Material3DFields {
    static constexpr std::uint32_t kBodySize = 68;

    Color4f ambient = kDefaultAmbient;
    Color4f diffuse = kDefaultDiffuse;
    Color4f specular = kDefaultSpecular;
    float shininess = kDefaultShininess;
    Color4f emissive = kDefaultEmissive;

    void Write(datatypes::PayloadWriter& writer) const;
    void Read(datatypes::PayloadReader& reader);
    std::string Summary() const;
};

class CMaterial3DImpl final
    : public datatypes_3d::CFixedValue3DImpl<CMaterial3DImpl, IMaterial3D, Material3DFields> {
public:
    using CFixedValue3DImpl::CFixedValue3DImpl;

    void SetAmbient(float r, float g, float b, float a) override { m_fields.ambient = {r, g, b, a}; }
    void GetAmbient(float* r, float* g, float* b, float* a) const override
    {
        datatypes_3d::Deliver(m_fields.ambient, r, g, b, a);
    }
    void SetDiffuse(float r, float g, float b, float a) override { m_fields.diffuse = {r, g, b, a}; }
    void GetDiffuse(float* r, float* g, float* b, float* a) const override
    {
        datatypes_3d::Deliver(m_fields.diffuse, r, g, b, a);
    }
    void SetSpecular(float r, float g, float b, float a) override { m_fields.specular = {r, g, b, a}; }
    void GetSpecular(float* r, float* g, float* b, float* a) const override
    {
        datatypes_3d::Deliver(m_fields.specular, r, g, b, a);
    }
    void SetShininess(float shininess) override { m_fields.shininess = shininess; }
    float GetShininess() const override { return m_fields.shininess; }
    void SetEmissive(float r, float g, float b, float a) override { m_fields.emissive = {r, g, b, a}; }
    void GetEmissive(float* r, float* g, float* b, float* a) const override
    {
        datatypes_3d::Deliver(m_fields.emissive, r, g, b, a);
    }
};

}  // namespace Qev
