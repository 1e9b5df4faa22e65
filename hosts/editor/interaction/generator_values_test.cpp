#include "hosts/editor/interaction/generator_values.h"

#include <gtest/gtest.h>

#include <limits>

namespace qev::editor {
namespace generator_values_test {

TEST(ConstantValueText, IntsInDecimalDoublesWithSeventeenDigits)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        int kind;
        std::optional<double> value;
        const char* text;
    } cases[] = {
        {kIntConstant, -12, "-12"},
        {kIntConstant, 2147483647, "2147483647"},
        {kDoubleConstant, 0.1, "0.10000000000000001"},
        {kDoubleConstant, -2.5, "-2.5"},
        {kDoubleConstant, 1e300, "1.0000000000000001e+300"},
        {kDoubleConstant, std::numeric_limits<double>::quiet_NaN(), "nan"},
        {kDoubleConstant, -std::numeric_limits<double>::quiet_NaN(), "-nan"},
        {kDoubleConstant, inf, "infinity"},
        {kDoubleConstant, -inf, "-infinity"},
        {kDoubleConstant, std::nullopt, "ERR."},
        {kIntConstant, std::nullopt, "ERR."},
        {2, 1.0, "UNK."},
    };
    for (const auto& c : cases) EXPECT_EQ(ConstantValueText(c.kind, c.value), c.text) << c.text;
}

}  // namespace generator_values_test
}  // namespace qev::editor
