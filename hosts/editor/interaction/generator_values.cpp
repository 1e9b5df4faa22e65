#include "hosts/editor/interaction/generator_values.h"

#include <cmath>
#include <cstdio>

namespace qev::editor {

std::string ConstantValueText(int kind, std::optional<double> value)
{
    if (kind != kIntConstant && kind != kDoubleConstant) return "UNK.";
    if (!value) return "ERR.";
    const double v = *value;
    if (kind == kIntConstant) {
        if (!std::isfinite(v)) return "ERR.";
        return std::to_string(static_cast<long long>(v));
    }
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-infinity" : "infinity";
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", 17, v);
    return text;
}

}  // namespace qev::editor
