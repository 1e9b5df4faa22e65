#pragma once
// How the sheet's items read the kernel's parameter and output values: as a
// flag, an integer, a number or a text, whatever alternative arrived. A value
// an item cannot use reads as that item's default (false, 0, 0.0, empty).
//
//              bool            int        double                  string
//   bool       the flag        not 0      not 0.0 (NaN is true)   lower case is "true"
//   int        1 / 0           itself     toward zero (*)         whole text decimal (*)
//   double     1.0 / 0.0       itself     itself                  whole text decimal (*)
//   text       "true"/"false"  decimal    %.17g, inf -inf nan -nan  itself
//   trigger, time, matrices, points, sizes, rectangles: false, 0, 0.0, empty.
//   A memory block (outputs only) reads true when it holds bytes.
//   (*) a text that is not a number, or a double that is NaN, infinite or
//       outside the 32-bit range, gives no integer (the try forms say so).
#include "qev/remote/WireValues.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace Qev::mobile {

bool valueToBool(const Qev::parameter_value& value);
bool valueToBool(const Qev::output_value& value);

std::optional<int> tryValueToInt(const Qev::parameter_value& value);
std::optional<int> tryValueToInt(const Qev::output_value& value);
int valueToInt(const Qev::parameter_value& value);
int valueToInt(const Qev::output_value& value);

std::optional<double> tryValueToDouble(const Qev::parameter_value& value);
std::optional<double> tryValueToDouble(const Qev::output_value& value);
double valueToDouble(const Qev::parameter_value& value);
double valueToDouble(const Qev::output_value& value);

juce::String valueToText(const Qev::parameter_value& value);
juce::String valueToText(const Qev::output_value& value);

// A double in the values' text form: "%.17g", "inf", "-inf", "nan", "-nan".
juce::String doubleToValueText(double value);

}  // namespace Qev::mobile
