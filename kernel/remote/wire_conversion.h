#pragma once
// The scalar conversions between wire values and kernel values: kernel times
// (100-nanosecond ticks) and wire durations (microseconds), and a parameter
// value written to an integer, real, boolean, text or time parameter.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "qev/remote/WireValues.h"
#include "qev/types.h"

namespace Qev::remote {

// Ticks divided by 10 toward zero, as microseconds.
time_duration Microseconds(TIME ticks);
// Microseconds times 10.
TIME Ticks(const time_duration& duration);

// A wire value that the parameter's type cannot hold as it is: what the type
// takes ("it takes an integer, such as 42 or -7").
class ValueRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// By the alternative the value holds. A trigger gives 0 (false, ""). An
// integer takes a boolean (0 or 1), an integer, a real that is a whole number
// within the 32 bits, or such a text; a real takes a boolean, a number or a
// number's text (parsed whole); a boolean takes true or false, 0 or 1, as
// values or texts ("TRUE" too); a time takes a number of seconds, a duration,
// or a text of either (get's own form "250000 us" included). Anything else is
// refused with ValueRefused, never truncated or taken as 0: 2.5 or 2^40 for an
// integer, "yes" for a boolean.
std::int32_t ToInt(const parameter_value& value);
double ToDouble(const parameter_value& value);
bool ToBool(const parameter_value& value);
std::string ToText(const parameter_value& value);
time_duration ToTime(const parameter_value& value);

}  // namespace Qev::remote
