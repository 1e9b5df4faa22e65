#include "catalogs/base/krlibs/remap_video_effects.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

void CKRRemapVideoEffectBaseImpl::SetSize(int width, int height)
{
    if (width < 1 || height < 1 ||
        2 * static_cast<std::int64_t>(width) * height > std::numeric_limits<std::int32_t>::max())
        throw CKRLogicException("CKRRemapVideoEffectBase::SetSize -- invalid size %d x %d.\n", width, height);
    m_maps.assign(2 * static_cast<std::size_t>(width) * height, 0.0F);
    m_width = width;
    m_height = height;
    m_cx = width / 2;
    m_cy = height / 2;
}

void CKRRemapVideoEffectBaseImpl::Compute()
{
    throw CKRLogicException(
        "CKRRemapVideoEffectBase::Compute -- This method should be overridden by derived classes.\n");
}

void CKRRemapVideoEffectBaseImpl::ToPolar(double x, double y, double* r, double* theta)
{
    *r = std::sqrt(x * x + y * y);
    *theta = std::atan2(y, x);
    if (*theta <= 0)
        *theta += kTwoPi;
}

void CKRRemapVideoEffectBaseImpl::FromPolar(double r, double theta, float* x, float* y)
{
    *x = static_cast<float>(r * std::cos(theta));
    *y = static_cast<float>(r * std::sin(theta));
}

void CKRRemapVideoEffectNeutralImpl::Compute()
{
    float* mx = MapX();
    float* my = MapY();
    for (int i = 0; i < GetHeight(); ++i)
        for (int j = 0; j < GetWidth(); ++j, ++mx, ++my) {
            *mx = static_cast<float>(j);
            *my = static_cast<float>(i);
        }
}

void CKRRemapVideoEffectDiabloImpl::Compute()
{
    const int cx = CentreX();
    const int cy = CentreY();
    // A field one pixel wide or high has no centre distance to scale by.
    const double cx2 = static_cast<double>(cx * cx);
    const double cy2 = static_cast<double>(cy * cy);
    float* mx = MapX();
    float* my = MapY();
    for (int i = 0; i < GetHeight(); ++i)
        for (int j = 0; j < GetWidth(); ++j, ++mx, ++my) {
            const double shift = cx2 > 0 && cy2 > 0 ? 1000.0 * std::abs(cx - j) * (cx - j) / cx2 * (cy - i) *
                                                          (cy - i) / cy2
                                                    : 0.0;
            *mx = static_cast<float>(j + static_cast<float>(shift));
            *my = static_cast<float>(i);
        }
}

void CKRRemapVideoEffectFishEyeImpl::Compute()
{
    const int cx = CentreX();
    const int cy = CentreY();
    float* mx = MapX();
    float* my = MapY();
    for (int i = 0; i < GetHeight(); ++i)
        for (int j = 0; j < GetWidth(); ++j, ++mx, ++my) {
            double r = 0;
            double theta = 0;
            ToPolar(j - cx, i - cy, &r, &theta);
            float x = 0;
            float y = 0;
            FromPolar(r * std::exp((r - cx) / 50.0), theta, &x, &y);
            *mx = static_cast<float>(cx + x);
            *my = static_cast<float>(cy + y);
        }
}

void CKRRemapVideoEffectVortexImpl::Compute()
{
    const int cx = CentreX();
    const int cy = CentreY();
    const double k = cx * cy > 0 ? 5.5 / std::sqrt(static_cast<double>(cx * cy)) : 0.0;
    float* mx = MapX();
    float* my = MapY();
    for (int i = 0; i < GetHeight(); ++i)
        for (int j = 0; j < GetWidth(); ++j, ++mx, ++my) {
            double r = 0;
            double theta = 0;
            ToPolar(j - cx, i - cy, &r, &theta);
            float x = 0;
            float y = 0;
            FromPolar(r, theta + k * r, &x, &y);
            *mx = static_cast<float>(cx + x);
            *my = static_cast<float>(cy + y);
        }
}

}  // namespace KRLibs
