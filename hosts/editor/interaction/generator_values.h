#pragma once
// The text a constant generator's view shows of its value.
#include <optional>
#include <string>

namespace qev::editor {

inline constexpr int kIntConstant = 0;
inline constexpr int kDoubleConstant = 1;

// An int constant in decimal; a double one with 17 significant digits, "nan"
// and "infinity" (with "-" when negative) where it is not finite; "UNK." for
// another kind, "ERR." when the value could not be read (nothing).
std::string ConstantValueText(int kind, std::optional<double> value);

}  // namespace qev::editor
