#pragma once
// The bounds that number parameters declare (qev/IParameterBounds.h), as the
// block base and the patch reader apply them to a value that reaches a
// parameter: the number kept for the number given, and the reason a warning
// gives when they differ.
#include <optional>
#include <string>

#include "qev/IParameterBounds.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class IBlockSignature;

// The bound the signature holds for the parameter, if it declares one.
std::optional<ParameterBound> DeclaredBoundOf(const IBlockSignature* signature, const char* parameterID);

// The number of an int, double or time value (a time in 100-ns ticks); in
// the header, so that the walks of the parameters read values alike.
inline std::optional<double> NumberOf(IDatatype* value)
{
    if (auto* whole = dynamic_cast<IInt*>(value))
        return whole->GetValue();
    if (auto* real = dynamic_cast<IDouble*>(value))
        return real->GetValue();
    if (auto* time = dynamic_cast<ITime*>(value))
        return static_cast<double>(time->GetValue());
    return std::nullopt;
}
// Writes the number into an int, double or time value.
void SetNumber(IDatatype* value, double number);

// The number that the bound keeps in place of the one given; none when the
// given one is kept as it is (or is not a number).
std::optional<double> ReplacedByBound(const ParameterBound& bound, double given);

// Why a number is not kept: "0 or less means no limit, and the queue it
// sizes is bounded" or "past the largest value, 4096, of the queue it sizes".
std::string BoundReason(const ParameterBound& bound, double given);

// A number as a parameter's text shows it: an integer without a point.
std::string BoundNumberText(double number);

}  // namespace Qev
