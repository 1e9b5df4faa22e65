#include "catalogs/3d/datatypes/light_3d.h"

#include "catalogs/3d/datatypes/color_fields.h"

namespace Qev {

using datatypes_3d::Deliver;

namespace {
constexpr std::size_t kReservedBytes = 12;
}  // namespace

void Light3DFields::Write(datatypes::PayloadWriter& writer) const
{
    writer.Put(static_cast<std::uint8_t>(enabled ? 1 : 0));
    writer.Put(type);
    writer.Put(ambient);
    writer.Put(diffuse);
    writer.Put(specular);
    writer.Put(position);
    writer.Put(spotDirection);
    writer.Put(spotExponent);
    writer.Put(spotCutoff);
    writer.Put(attenuation);
    writer.Skip(kReservedBytes);
}

void Light3DFields::Read(datatypes::PayloadReader& reader)
{
    std::uint8_t flag = 0;
    reader.Get(flag);
    enabled = flag != 0;
    reader.Get(type);
    reader.Get(ambient);
    reader.Get(diffuse);
    reader.Get(specular);
    reader.Get(position);
    reader.Get(spotDirection);
    reader.Get(spotExponent);
    reader.Get(spotCutoff);
    reader.Get(attenuation);
}

std::string Light3DFields::Summary() const { return datatypes_3d::Summary("enabled %d\r\n", enabled ? 1 : 0); }

void CLight3DImpl::SetPosition(float x, float y, float z)
{
    m_fields.position[0] = x;
    m_fields.position[1] = y;
    m_fields.position[2] = z;
}

void CLight3DImpl::GetPosition(float* x, float* y, float* z) const { Deliver(m_fields.position, {x, y, z}); }

void CLight3DImpl::SetSpot(float x, float y, float z, float exponent, float cutoff)
{
    m_fields.spotDirection[0] = x;
    m_fields.spotDirection[1] = y;
    m_fields.spotDirection[2] = z;
    m_fields.spotExponent = exponent;
    m_fields.spotCutoff = cutoff;
}

void CLight3DImpl::GetSpot(float* x, float* y, float* z, float* exponent, float* cutoff) const
{
    Deliver(m_fields.spotDirection, {x, y, z});
    Deliver(exponent, m_fields.spotExponent);
    Deliver(cutoff, m_fields.spotCutoff);
}

void CLight3DImpl::SetAttenuation(float constant, float linear, float quadratic)
{
    m_fields.attenuation[0] = constant;
    m_fields.attenuation[1] = linear;
    m_fields.attenuation[2] = quadratic;
}

void CLight3DImpl::GetAttenuation(float* constant, float* linear, float* quadratic) const
{
    Deliver(m_fields.attenuation, {constant, linear, quadratic});
}

}  // namespace Qev
