#pragma once
// The thirteen fragment programs of the GPU image operations, in GLSL, by
// their index (the operation of the image that runs them), with their entry
// names and the names of their uniforms. Every sampler is a rectangle sampler
// addressed in pixels; every program but "baricenter_area" reads at the first
// texture coordinate of the quad, "baricenter_area" at the window position of
// the pixel it writes.
//
//   0  "copy"             src                    src(t)
//   1  "add"              input1, input2         a + b (a = input1(t), b = input2(t), four components)
//   2  "sub"              input1, input2         a - b
//   3  "abs_sub"          input1, input2         |a - b|
//   4  "mul"              input1, input2         sqrt(a * b) per component (the geometric mean)
//   5  "div"              input1, input2         a / b
//   6  "qev_max"          input1, input2         max(a, b)
//   7  "qev_min"          input1, input2         min(a, b)
//   8  "qev_BGRGray"      src                    g = 0.212671 c0 + 0.715160 c1 + 0.072169 c2: (g, g, g, 1);
//                         the textures hold red first whatever the image's colour model
//   9  "LTGT_threashold"  min_t, max_t, min_val, max_val, input1
//                         each of the first three components <= min_t becomes min_val, then each > max_t
//                         becomes max_val; the fourth is kept
//  10  "LT_threashold"    threshold, value, input1   first three components <= threshold become value
//  11  "GT_threashold"    input1, threshold, value   first three components > threshold become value
//  12  "baricenter_area"  texture, weight        one step of the 2 x 2 reduction: q = (p - 0.5) x 2 + 0.5
//                         for the output position p, inputs v1..v4 at q, q + (1, 0), q + (1, 1), q + (0, 1);
//                         weight: (sum v.r q.x, sum v.r q.y, sum v.r, 0), else v1 + v2 + v3 + v4
#include <array>
#include <cstddef>
#include <vector>

namespace Qev::gpgpu {

enum eOPERATIONS {
    OP_COPY,
    OP_ADD,
    OP_SUB,
    OP_ABS_SUB,
    OP_MUL,
    OP_DIV,
    OP_MAX,
    OP_MIN,
    OP_BGR_GRAY,
    OP_LTGT_THRESHOLD,
    OP_LT_THRESHOLD,
    OP_GT_THRESHOLD,
    OP_BARICENTER_AREA,
};
constexpr std::size_t kProgramCount = 13;

struct ProgramText {
    const char* entry;
    const char* source;  // defines vec4 <entry>()
    std::vector<const char*> uniforms;
};

// In the order of eOPERATIONS.
const std::array<ProgramText, kProgramCount>& ProgramTable();

}  // namespace Qev::gpgpu
