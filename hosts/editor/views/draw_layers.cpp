#include "hosts/editor/views/draw_layers.h"

namespace qev::editor {

namespace {

int Checked(int orientation)
{
    if (orientation < 1 || orientation > 4)
        throw CTQLogicException("The orientation must be 1, 2, 3 or 4");
    return orientation;
}

}  // namespace

int NextOrientation(int orientation) { return Checked(orientation) % 4 + 1; }

int PreviousOrientation(int orientation) { return (Checked(orientation) + 2) % 4 + 1; }

int OppositeOrientation(int orientation) { return (Checked(orientation) + 1) % 4 + 1; }

bool IsSameOrientationAxis(int a, int b) noexcept
{
    const auto horizontal = [](int o) { return o == 1 || o == 3; };
    return a == b || horizontal(a) == horizontal(b);
}

double ClampToDomain(double value, const CTQDomainT<double>& domain) noexcept
{
    constexpr double kInward = 2.220446049250313e-16;
    using D = CTQDomainT<double>;
    if (domain.lowerType != D::bdNone) {
        const double low = domain.lowerType == D::bdExclusive ? domain.lower + kInward : domain.lower;
        if (value < low || (domain.lowerType == D::bdExclusive && value <= domain.lower))
            value = low;
    }
    if (domain.upperType != D::bdNone) {
        const double high = domain.upperType == D::bdExclusive ? domain.upper - kInward : domain.upper;
        if (value > high || (domain.upperType == D::bdExclusive && value >= domain.upper))
            value = high;
    }
    return value;
}

}  // namespace qev::editor
