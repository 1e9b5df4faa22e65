#pragma once
// ("3D", "3D_light"): one light source of a scene (ILight3D).
//
// A new light is disabled and directional, ambient (1, 1, 1, 1), diffuse and
// specular (0, 0, 0, 1), at (1, 1, 1), spot direction (0, 0, 0), exponent 0,
// cutoff 180, attenuation (1, 0, 0) (constant only).
//
// Binary form: a body of 109 bytes, little-endian, IEEE floats: enabled (one
// byte, 0 or 1) at 0, type (int32) at 1, ambient at 5, diffuse at 21,
// specular at 37 (r, g, b, a each), position at 53, spot direction at 65,
// spot exponent at 77, spot cutoff at 81, attenuation (constant, linear,
// quadratic) at 85, twelve reserved zero bytes at 97. Another length is
// refused. Text form: "enabled %d\r\n", for display only.
#include <cstdint>
#include <string>

#include "catalogs/3d/datatypes/color_fields.h"
#include "catalogs/3d/datatypes/datatype_3d_base.h"
#include "catalogs/3d/datatypes/interfaces_3d.h"

namespace Qev {

inline constexpr float kDefaultLightPosition = 1;
inline constexpr float kDefaultSpotCutoff = 180;
inline constexpr float kDefaultConstantAttenuation = 1;

struct Light3DFields {
    static constexpr std::uint32_t kBodySize = 109;

    bool enabled = false;
    Color4f ambient = kDefaultAmbient;
    Color4f diffuse = kDefaultDiffuse;
    Color4f specular = kDefaultSpecular;
    std::int32_t type = kDirectionalLight;
    float position[3] = {kDefaultLightPosition, kDefaultLightPosition, kDefaultLightPosition};
    float spotDirection[3] = {0, 0, 0};
    float spotExponent = 0;
    float spotCutoff = kDefaultSpotCutoff;
    float attenuation[3] = {kDefaultConstantAttenuation, 0, 0};

    void Write(datatypes::PayloadWriter& writer) const;
    void Read(datatypes::PayloadReader& reader);
    std::string Summary() const;
};

class CLight3DImpl final : public datatypes_3d::CFixedValue3DImpl<CLight3DImpl, ILight3D, Light3DFields> {
public:
    using CFixedValue3DImpl::CFixedValue3DImpl;

    bool GetEnabled() const override { return m_fields.enabled; }
    void SetEnabled(bool enabled) override { m_fields.enabled = enabled; }
    void SetAmbient(Color4f color) override { m_fields.ambient = color; }
    void SetAmbient(float r, float g, float b, float a) override { m_fields.ambient = {r, g, b, a}; }
    Color4f GetAmbient() const override { return m_fields.ambient; }
    void GetAmbient(float* r, float* g, float* b, float* a) const override
    {
        datatypes_3d::Deliver(m_fields.ambient, r, g, b, a);
    }
    void SetDiffuse(Color4f color) override { m_fields.diffuse = color; }
    void SetDiffuse(float r, float g, float b, float a) override { m_fields.diffuse = {r, g, b, a}; }
    Color4f GetDiffuse() const override { return m_fields.diffuse; }
    void GetDiffuse(float* r, float* g, float* b, float* a) const override
    {
        datatypes_3d::Deliver(m_fields.diffuse, r, g, b, a);
    }
    void SetSpecular(Color4f color) override { m_fields.specular = color; }
    void SetSpecular(float r, float g, float b, float a) override { m_fields.specular = {r, g, b, a}; }
    Color4f GetSpecular() const override { return m_fields.specular; }
    void GetSpecular(float* r, float* g, float* b, float* a) const override
    {
        datatypes_3d::Deliver(m_fields.specular, r, g, b, a);
    }
    void SetType(std::int32_t type) override { m_fields.type = type; }
    std::int32_t GetType() const override { return m_fields.type; }
    void SetPosition(float x, float y, float z) override;
    void GetPosition(float* x, float* y, float* z) const override;
    void SetSpot(float x, float y, float z, float exponent, float cutoff) override;
    void GetSpot(float* x, float* y, float* z, float* exponent, float* cutoff) const override;
    void SetAttenuation(float constant, float linear, float quadratic) override;
    void GetAttenuation(float* constant, float* linear, float* quadratic) const override;
};

}  // namespace Qev
