#pragma once
// What one block may ask of the machine it runs on: the upper bounds of the
// sizes and counts that its parameters (or a file its parameters name) give,
// one set for every catalog, so that the same kind of count has the same
// limit everywhere and a user meets the same refusal for the same reason.
// A parameter's domain carries its bound, so that a set past it is refused;
// the block checks it again at Init, with an error that names the parameter
// and the limit, since a patch file written before the bound existed stores
// a domain without it.
//
// The limits follow from one machine shared with other programs: a buffer of
// a gigabyte at most, and an activation that stays within milliseconds.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "kernel/objects/exception_impl.h"
#include "kernel/patch/timed_activation.h"

namespace Qev::limits {

// The largest buffer a block makes from its parameters at once: a window of
// samples, a matrix, a mask, a table read from a file. An image's buffer and
// a blob's mask are bounded alike.
inline constexpr std::uint64_t kMaxBufferBytes = std::uint64_t{1} << 30;

// The longest window of past values that a block keeps and goes over at each
// activation (a moving deviation, the candidates of a periodicity search):
// about a million values, a few milliseconds an activation.
inline constexpr std::int32_t kMaxWindowLength = 1 << 20;

// The most points a tracker follows from frame to frame: each is a flow
// over its window at every level of a pyramid, so that a frame of that many
// stays within tens of milliseconds.
inline constexpr std::int32_t kMaxTrackedPoints = 1 << 14;

// The widest side of a square window that a block goes over around each of
// its points (an optical flow's search window): its area is about
// kMaxWindowLength pixels.
inline constexpr std::int32_t kMaxWindowSide = 1 << 10;

// The widest side of a picture that a block makes from its parameters (an
// output image, a canvas): the widest a drawing surface takes. The picture's
// buffer is bounded by kMaxBufferBytes besides.
inline constexpr std::int32_t kMaxImageSide = 32767;

// The most times a block repeats an operation over its input within one
// activation (the iterations of a morphological filter): a thousand passes
// of a 3 x 3 operator over a full-HD frame take about a second.
inline constexpr std::int32_t kMaxRepetitions = 1000;

// The most bins of a histogram: one per value of a 16-bit sample.
inline constexpr std::int32_t kMaxHistogramBins = 1 << 16;

// The most values of one pattern (a feature vector) that a learning block
// takes and compares with each of its nodes at every activation: as many as
// a window of past values.
inline constexpr std::int32_t kMaxPatternLength = kMaxWindowLength;

// The highest order of a polynomial smoothing or differentiating filter: its
// least-squares fit solves a system of that many unknowns at Init, and a
// higher order only fits noise.
inline constexpr std::int32_t kMaxFilterOrder = 1024;

// The most digits after the point that a double's exact decimal form has
// (the smallest subnormal's): a printf precision past it only pads.
inline constexpr std::int32_t kMaxFractionDigits = 1074;

// The most pins, or groups of parameters (a colour, a label and thresholds
// per blob), that a block declares from a count parameter: declaring goes
// over those already there, so the time grows with the square of the count.
// A classifier's classes, each a row of outputs or of tables, are bounded
// alike. It is also the kernel's own bound on operand inputs
// (kMaxOperandInputs), said here without the kernel's block headers, which a
// catalog source does not take in.
inline constexpr std::int32_t kMaxDeclaredPins = 256;

// The most samples of one channel in one buffer that a block makes or asks
// a device for (an audio block's buffer, a capture's block): about 22 s of
// sound at 48 kHz, 8 MB of doubles a channel.
inline constexpr std::int32_t kMaxBufferSamples = 1 << 20;

// The most channels of one audio buffer that a block makes or asks a device
// for: as many as the pins a block declares, one a channel where it splits
// them. Each channel holds a buffer's samples, so that the count times the
// samples must also fit kMaxBufferBytes.
inline constexpr std::int32_t kMaxAudioChannels = kMaxDeclaredPins;

// The longest buffer that a block makes from a duration (an audio buffer, a
// device's ring), in 100-ns ticks: a minute. Its samples are bounded by
// kMaxBufferSamples and kMaxBufferBytes besides, at the rate it is made at.
inline constexpr std::int64_t kMaxBufferDuration = 60 * std::int64_t{10'000'000};

// The longest span of time whose values a block keeps (a graph's time axis,
// and what it keeps beyond it for the autoscale), in 100-ns ticks: an hour,
// 3.6 million values of a clock of 1 kHz.
inline constexpr std::int64_t kMaxHistoryDuration = 3600 * std::int64_t{10'000'000};

// The highest sampling rate that a block asks of a sound device or makes
// audio at: the highest rate of PCM audio that sound hardware offers.
inline constexpr std::int32_t kMaxSamplingRate = 768000;

// The most buffers, frames or images that a block keeps in flight at once:
// the buffers of a device's ring or pool, a queue of frames, the stages of
// a transfer pipeline (a second of sound in blocks of 256 samples at the
// highest rate). Each holds a whole buffer, so that the count times the size
// of one must also fit kMaxBufferBytes.
inline constexpr std::int32_t kMaxQueuedBuffers = 4096;

// The most stages of a transfer pipeline (a block's "pipeline_length"):
// each holds a frame in flight, so a few hide a transfer's latency; 64 are
// two seconds of video at 30 frames a second.
inline constexpr std::int32_t kMaxPipelineStages = 64;

// The shortest period of a block that its clock activates (a generator, a
// clock, a display's refresh), in 100-ns ticks: 1 ms, a thousand activations
// a second. A shorter one would have the block due at every pass of the
// engine, taking a whole core. It is the kernel's own (kMinTimedPeriod of
// kernel/patch/timed_activation.h, whose ClockPeriodAtLeastTheShortest a
// block calls where it applies a period parameter).
inline constexpr std::int64_t kMinClockPeriod = kMinTimedPeriod;

// ---- What a plug-in answers ----------------------------------------------
// A third party's library that a block hosts (a FreeFrame effect, a VST
// instrument) tells the block how many pins, parameters and programs it has,
// texts about itself and the values of its parameters. Each answer has its
// bound here. The plug-in scanner (sdk/plugin_scan.h) checks it, and refuses
// a plug-in past one with the count or the text named; the host block checks
// it again where it takes the answer, since a plug-in may answer otherwise
// outside the scanner, and refuses the block there with the same reason, or,
// for a value, clamps it and says so.

// The most pins of a plug-in on either side (its inputs, outputs, the input
// frames it takes): each is a pin of its block.
inline constexpr std::int32_t kMaxPluginPins = kMaxDeclaredPins;
// The most parameters of a plug-in whose block declares each as a parameter
// of its own, one at a time (a FreeFrame plug-in's).
inline constexpr std::int32_t kMaxPluginParameters = kMaxDeclaredPins;
// The most parameters, and programs, of a plug-in whose block registers them
// in time linear in their number (a VST plug-in's).
inline constexpr std::int32_t kMaxPluginItems = 1 << 14;
// The longest text a plug-in gives about itself (its description, its
// "about" text): shown in a listing and kept in the description caches,
// read at every start. A name or a label is bounded by the buffer of the
// plug-in interface's size that it is copied from.
inline constexpr std::size_t kMaxPluginTextBytes = std::size_t{64} << 10;
// A value a plug-in gives for one of its parameters (at Init, read back at
// Stop, or from its automation) lies in [kPluginValueLowest,
// kPluginValueHighest]; one outside (1e30, -3, NaN) is forced to the nearer
// bound (NaN to the lowest) and said.
inline constexpr double kPluginValueLowest = 0.0;
inline constexpr double kPluginValueHighest = 1.0;

// Whether a plug-in's value lies within its bounds (NaN does not).
constexpr bool PluginValueWithin(double value)
{
    return value >= kPluginValueLowest && value <= kPluginValueHighest;
}
// The value a plug-in's is forced to.
constexpr double ClampedPluginValue(double value)
{
    return value > kPluginValueHighest ? kPluginValueHighest : value >= kPluginValueLowest ? value : kPluginValueLowest;
}

// The odd order a polynomial filter takes for the order asked: an even one
// raised by one, lowered by one at the limit.
constexpr std::int32_t OddFilterOrder(std::int32_t order)
{
    if (order % 2 != 0)
        return order;
    return order < kMaxFilterOrder ? order + 1 : order - 1;
}

// Whether `count` items of `itemBytes` bytes each fit one buffer.
constexpr bool FitsBuffer(std::uint64_t count, std::uint64_t itemBytes, std::uint64_t limit = kMaxBufferBytes)
{
    return itemBytes == 0 || count <= limit / itemBytes;
}

// a * b and a + b, false when the exact result does not fit the type.
template <class T>
constexpr bool CheckedMultiply(T a, T b, T& result)
{
    return !__builtin_mul_overflow(a, b, &result);
}
template <class T>
constexpr bool CheckedAdd(T a, T b, T& result)
{
    return !__builtin_add_overflow(a, b, &result);
}

// A stored count outside [lowest, highest], from a patch file that holds no
// domain for it (one written before the domain had its bound): a logic
// exception that names it, which has the block declared afresh when it is
// thrown from CheckSignature.
inline void CheckStoredCount(const char* what, std::int64_t value, std::int64_t lowest, std::int64_t highest)
{
    if (value < lowest || value > highest)
        throw CLogicExceptionImpl("%s is %lld: it must lie between %lld and %lld.\n", what,
                                  static_cast<long long>(value), static_cast<long long>(lowest),
                                  static_cast<long long>(highest));
}

// The text of a refused count: "<what> is <value>, past the limit of <limit>".
inline std::string PastLimitText(const std::string& what, std::int64_t value, std::int64_t limit)
{
    return what + " is " + std::to_string(value) + ", past the limit of " + std::to_string(limit);
}

// The text of a refused text: "<what> is longer than <limit> bytes".
inline std::string LongerThanText(const std::string& what, std::uint64_t limit)
{
    return what + " is longer than " + std::to_string(limit) + " bytes";
}

}  // namespace Qev::limits
