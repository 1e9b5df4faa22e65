#pragma once
// The scalar conversions between wire values and kernel values: kernel times
// (100-nanosecond ticks) and wire durations (microseconds), and a parameter
// value written to an integer, real, boolean, text or time parameter.
#include <cstdint>
#include <string>

#include "qev/remote/WireValues.h"
#include "qev/types.h"

namespace Qev::remote {

// Ticks divided by 10 toward zero, as microseconds.
time_duration Microseconds(TIME ticks);
// Microseconds times 10.
TIME Ticks(const time_duration& duration);

// By the alternative the value holds: a trigger, a time and geometric values
// give 0 (false, ""); a text is parsed whole (std::bad_cast when it is no
// number); a boolean text is true only for "true" in any case; a double
// truncates toward zero; numbers of seconds become times.
std::int32_t ToInt(const parameter_value& value);
double ToDouble(const parameter_value& value);
bool ToBool(const parameter_value& value);
std::string ToText(const parameter_value& value);
time_duration ToTime(const parameter_value& value);

}  // namespace Qev::remote
