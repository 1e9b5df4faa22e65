#pragma once
// The fixed value a constant menu item stands for, and its one-line text form
// in the project file: the kind number, a blank, then the value.
//
//   kind 0 boolean          "0 1"
//   kind 1 32-bit integer   "1 7"
//   kind 2 double           "2 0.1", six significant digits as printf's %g
//                           gives them ("2 1.23457e+06")
//   kind 3 string           "3 two words": everything after the blank
//   kind 4 integer matrix   "4 2 2 1 2 3 4": rows, columns, then the elements
//   kind 5 double matrix    row by row, each element after a blank
//
// Reading never fails: a text that cannot be read is the boolean false.
#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

namespace Qev::mobile {

template <typename T>
struct ConstantMatrix {
    int rows = 0;
    int columns = 0;
    std::vector<T> elements;  // row-major, rows * columns of them

    bool operator==(const ConstantMatrix&) const = default;
};

using ConstantIntMatrix = ConstantMatrix<std::int32_t>;
using ConstantDoubleMatrix = ConstantMatrix<double>;

// The kind is the alternative's index; a default value is the boolean false.
using ConstantValue =
    std::variant<bool, std::int32_t, double, juce::String, ConstantIntMatrix, ConstantDoubleMatrix>;

// The largest matrix a constant text may ask for. A bigger one reads as a
// failed allocation (the boolean false): a few bytes of text must not make the
// panel zero gigabytes.
inline constexpr std::size_t kMaxConstantMatrixElements = std::size_t{1} << 20;

juce::String constantValueToText(const ConstantValue& value);
ConstantValue constantValueFromText(const juce::String& text);

}  // namespace Qev::mobile
