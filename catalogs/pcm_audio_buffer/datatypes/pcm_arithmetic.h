#pragma once
// Arithmetic and mixing of PCM samples, done on the stored samples of a
// format without going through normalised doubles.
//
// Units: a double argument is normalised (1.0 full scale); an int argument
// is in the format's own units: 8u centred (byte - 128), 16s, 24s and 24ps
// 24-bit units (the 24s container holds them x 256), 32s 32-bit units, 32f
// the float itself. Results stay in the stored range: 8u 0..255, 16s
// -32768..32767, 24s and 32s the int32 range (24s on the container), 24ps
// -8388608..8388607; 32f is not limited.
//
// A "float pass" takes the samples as floats, applies one float operation
// and stores the result scaled by 2^-sf, rounded half away from zero and
// saturated. Each format has its own rules for the extreme operands (see
// pcm_arithmetic.cpp); the two-step additions of 16s and 24s saturate after
// each step. "Division by zero" is raised for a zero scalar divisor (and,
// before any sample is touched, for an 8u or 24ps inverse division meeting a
// silent sample); a zero divisor met in a float pass or a buffer division
// finishes the pass and then raises the primitives' division-by-zero status.
#include <cstdint>

namespace Qev::PCMAudioBuffer {

inline constexpr const char* kDivisionByZero = "Division by zero";

enum class BufferOp { Add, Subtract, SubtractAbsolute, Multiply, Divide, Max, Min };
enum class ScalarOp { Add, Subtract, SubtractInverse, Multiply, Divide, DivideInverse, Max, Min, Set };

// samples op= operand over `count` samples of `format`; for Max and Min,
// whether any sample changed (false for the others).
bool ApplyBufferOp(std::int32_t format, BufferOp op, const void* operand, void* samples, std::int64_t count);
void ApplyIntOp(std::int32_t format, ScalarOp op, std::int32_t value, void* samples, std::int64_t count);
void ApplyDoubleOp(std::int32_t format, ScalarOp op, double value, void* samples, std::int64_t count);

// destination frame f, channel k = sum over source channels j of
// stored(source[f][j]) x gains[j x columns + k] in doubles, clamped to the
// format's range and truncated toward zero (8u centred around 128; 32f
// clamped to the float range and rounded to the nearest float). An integer
// format stores a NaN sum as silence.
void Mix(std::int32_t format, const void* source, std::int32_t rows, void* destination, std::int32_t columns,
         std::int64_t frames, const double* gains);
// The same where each current gain first moves toward its target by at most
// maxIncrease up or maxDecrease down per frame; `current` holds the reached
// gains afterwards.
void MixRamped(std::int32_t format, const void* source, std::int32_t rows, void* destination, std::int32_t columns,
               std::int64_t frames, const double* target, double* current, double maxIncrease, double maxDecrease);

}  // namespace Qev::PCMAudioBuffer
