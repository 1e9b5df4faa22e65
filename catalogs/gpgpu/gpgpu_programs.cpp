#include "catalogs/gpgpu/gpgpu_programs.h"

namespace Qev::gpgpu {

namespace {

#define QEV_GLSL_HEAD "#version 120\n#extension GL_ARB_texture_rectangle : require\n"
#define QEV_GLSL_TWO_INPUTS \
    QEV_GLSL_HEAD "uniform sampler2DRect input1;\nuniform sampler2DRect input2;\n"
// The two inputs at the pixel's coordinate, a and b, then the expression.
#define QEV_GLSL_BINARY(entry, expression)                                                      \
    QEV_GLSL_TWO_INPUTS "vec4 " entry "()\n{\n"                                                 \
                        "    vec4 a = texture2DRect(input1, gl_TexCoord[0].st);\n"             \
                        "    vec4 b = texture2DRect(input2, gl_TexCoord[0].st);\n"             \
                        "    return " expression ";\n}\n"

const std::vector<const char*> kTwoInputs = {"input1", "input2"};

}  // namespace

const std::array<ProgramText, kProgramCount>& ProgramTable()
{
    static const std::array<ProgramText, kProgramCount> table = {{
        {"copy",
         QEV_GLSL_HEAD "uniform sampler2DRect src;\n"
                       "vec4 copy()\n{\n    return texture2DRect(src, gl_TexCoord[0].st);\n}\n",
         {"src"}},
        {"add", QEV_GLSL_BINARY("add", "a + b"), kTwoInputs},
        // The difference of the colours; the picture keeps its alpha (two
        // opaque pictures made a transparent one).
        {"sub", QEV_GLSL_BINARY("sub", "vec4(a.rgb - b.rgb, a.a)"), kTwoInputs},
        {"abs_sub", QEV_GLSL_BINARY("abs_sub", "abs(a - b)"), kTwoInputs},
        {"mul", QEV_GLSL_BINARY("mul", "sqrt(a * b)"), kTwoInputs},
        {"div", QEV_GLSL_BINARY("div", "a / b"), kTwoInputs},
        {"qev_max", QEV_GLSL_BINARY("qev_max", "max(a, b)"), kTwoInputs},
        {"qev_min", QEV_GLSL_BINARY("qev_min", "min(a, b)"), kTwoInputs},
        {"qev_BGRGray",
         QEV_GLSL_HEAD "uniform sampler2DRect src;\n"
                       "vec4 qev_BGRGray()\n{\n"
                       "    vec4 c = texture2DRect(src, gl_TexCoord[0].st);\n"
                       "    float g = 0.212671 * c.r + 0.715160 * c.g + 0.072169 * c.b;\n"
                       "    return vec4(g, g, g, 1.0);\n}\n",
         {"src"}},
        {"LTGT_threashold",
         QEV_GLSL_HEAD "uniform float min_t;\nuniform float max_t;\nuniform float min_val;\nuniform float max_val;\n"
                       "uniform sampler2DRect input1;\n"
                       "vec4 LTGT_threashold()\n{\n"
                       "    vec4 c = texture2DRect(input1, gl_TexCoord[0].st);\n"
                       "    for (int i = 0; i < 3; ++i) {\n"
                       "        if (c[i] <= min_t)\n            c[i] = min_val;\n"
                       "        if (c[i] > max_t)\n            c[i] = max_val;\n"
                       "    }\n"
                       "    return c;\n}\n",
         {"min_t", "max_t", "min_val", "max_val", "input1"}},
        {"LT_threashold",
         QEV_GLSL_HEAD "uniform float threshold;\nuniform float value;\nuniform sampler2DRect input1;\n"
                       "vec4 LT_threashold()\n{\n"
                       "    vec4 c = texture2DRect(input1, gl_TexCoord[0].st);\n"
                       "    for (int i = 0; i < 3; ++i)\n        if (c[i] <= threshold)\n            c[i] = value;\n"
                       "    return c;\n}\n",
         {"threshold", "value", "input1"}},
        {"GT_threashold",
         QEV_GLSL_HEAD "uniform sampler2DRect input1;\nuniform float threshold;\nuniform float value;\n"
                       "vec4 GT_threashold()\n{\n"
                       "    vec4 c = texture2DRect(input1, gl_TexCoord[0].st);\n"
                       "    for (int i = 0; i < 3; ++i)\n        if (c[i] > threshold)\n            c[i] = value;\n"
                       "    return c;\n}\n",
         {"input1", "threshold", "value"}},
        {"baricenter_area",
         QEV_GLSL_HEAD "uniform sampler2DRect texture;\nuniform bool weight;\n"
                       "vec4 baricenter_area()\n{\n"
                       "    vec2 q1 = (gl_FragCoord.xy - 0.5) * 2.0 + 0.5;\n"
                       "    vec2 q2 = q1 + vec2(1.0, 0.0);\n"
                       "    vec2 q3 = q1 + vec2(1.0, 1.0);\n"
                       "    vec2 q4 = q1 + vec2(0.0, 1.0);\n"
                       "    vec4 v1 = texture2DRect(texture, q1);\n"
                       "    vec4 v2 = texture2DRect(texture, q2);\n"
                       "    vec4 v3 = texture2DRect(texture, q3);\n"
                       "    vec4 v4 = texture2DRect(texture, q4);\n"
                       "    if (!weight)\n        return v1 + v2 + v3 + v4;\n"
                       "    vec2 p = v1.r * q1 + v2.r * q2 + v3.r * q3 + v4.r * q4;\n"
                       "    return vec4(p, v1.r + v2.r + v3.r + v4.r, 0.0);\n}\n",
         {"texture", "weight"}},
    }};
    return table;
}

}  // namespace Qev::gpgpu
