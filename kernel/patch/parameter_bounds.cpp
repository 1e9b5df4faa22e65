#include "kernel/patch/parameter_bounds.h"

#include <cmath>
#include <cstdio>

#include "qev/IBlock.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

std::optional<ParameterBound> DeclaredBoundOf(const IBlockSignature* signature, const char* parameterID)
{
    const auto* bounds = dynamic_cast<const IParameterBounds*>(signature);
    ParameterBound bound;
    if (!bounds || !parameterID || !bounds->GetParameterBound(parameterID, &bound) ||
        bound.quantity == BOUNDED_NOTHING)
        return std::nullopt;
    return bound;
}

void SetNumber(IDatatype* value, double number)
{
    if (auto* whole = dynamic_cast<IInt*>(value))
        whole->SetValue(static_cast<std::int32_t>(number));
    else if (auto* real = dynamic_cast<IDouble*>(value))
        real->SetValue(number);
    else if (auto* time = dynamic_cast<ITime*>(value))
        time->SetValue(static_cast<TIME>(number));
}

std::optional<double> ReplacedByBound(const ParameterBound& bound, double given)
{
    if (bound.quantity == BOUNDED_NOTHING)
        return std::nullopt;
    // Not a number is past every bound.
    const double kept = std::isnan(given) ? bound.largest : bound.Kept(given);
    if (kept == given)
        return std::nullopt;
    return kept;
}

std::string BoundReason(const ParameterBound& bound, double given)
{
    const std::string quantity = BoundedQuantityName(bound.quantity);
    if (bound.IsNoLimit(given))
        return "0 or less means no limit, and the " + quantity + " it sizes is bounded";
    return "past the largest value, " + BoundNumberText(bound.largest) + ", of the " + quantity + " it sizes";
}

std::string BoundNumberText(double number)
{
    if (std::isfinite(number) && std::fabs(number) < 9.0e15 && number == std::trunc(number))
        return std::to_string(static_cast<long long>(number));
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", number);
    return text;
}

}  // namespace Qev
