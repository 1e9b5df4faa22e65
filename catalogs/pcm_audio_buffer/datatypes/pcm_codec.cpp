// The six codecs: the sample readers and writers of each format, the generic
// conversion of every pair through the normalised double (one loop per pair,
// so that both stay inline), the copy of equal formats and the two shifts.
#include "catalogs/pcm_audio_buffer/datatypes/pcm_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "sdk/ipp_exception.h"
#include "common/primitives/arith.h"
#include "common/primitives/signal.h"
#include "kernel/objects/exception_impl.h"

namespace Qev::PCMAudioBuffer {

namespace {

using Index = std::int64_t;

template <class T>
T Load(const std::uint8_t* p, Index i)
{
    T value;
    std::memcpy(&value, p + i * static_cast<Index>(sizeof(T)), sizeof(T));
    return value;
}
template <class T>
void Store(std::uint8_t* p, Index i, T value)
{
    std::memcpy(p + i * static_cast<Index>(sizeof(T)), &value, sizeof(T));
}

// trunc(v), saturated to lo..hi.
inline double TruncSaturated(double v, double lo, double hi)
{
    v = std::trunc(v);
    return v < lo ? lo : (v > hi ? hi : v);
}
inline double NotNaN(double x) { return x == x ? x : 0.0; }

constexpr double k2Over255 = 2.0 / 255.0;
constexpr double k2Over65535 = 2.0 / 65535.0;
constexpr double k2Over4294967295 = 2.0 / 4294967295.0;
constexpr double k2PowMinus31 = 1.0 / 2147483648.0;
constexpr double kInt32Min = -2147483648.0;
constexpr double kInt32Max = 2147483647.0;

struct F8u {
    static constexpr std::int32_t kCode = 0;
    static constexpr int kBytes = 1;
    static double Read(const std::uint8_t* p, Index i) { return p[i] * k2Over255 - 1.0; }
    static void Write(std::uint8_t* p, Index i, double x)
    {
        x = std::clamp(NotNaN(x), -1.0, 1.0);
        p[i] = static_cast<std::uint8_t>(std::trunc((x + 1.0) * 0.5 * 255.0 - 0.0));
    }
};
struct F16s {
    static constexpr std::int32_t kCode = 3;
    static constexpr int kBytes = 2;
    static double Read(const std::uint8_t* p, Index i) { return (Load<std::int16_t>(p, i) + 32768) * k2Over65535 - 1.0; }
    static void Write(std::uint8_t* p, Index i, double x)
    {
        const double v = NotNaN(x) * 32767.0 - 32768.0 + 32768.0;
        Store(p, i, static_cast<std::int16_t>(TruncSaturated(v, -32768.0, 32767.0)));
    }
};
inline double ReadFullScale32(std::int32_t v) { return (v + 2147483648.0) * k2Over4294967295 - 1.0; }
inline std::int32_t WriteFullScale32(double x)
{
    const double v = (NotNaN(x) + 1.0) * 0.5 * 4294967295.0 - 2147483648.0;
    return static_cast<std::int32_t>(TruncSaturated(v, kInt32Min, kInt32Max));
}
struct F24s {
    static constexpr std::int32_t kCode = 5;
    static constexpr int kBytes = 4;
    static double Read(const std::uint8_t* p, Index i) { return ReadFullScale32(Load<std::int32_t>(p, i)); }
    static void Write(std::uint8_t* p, Index i, double x) { Store(p, i, WriteFullScale32(x)); }
};
struct F24ps {
    static constexpr std::int32_t kCode = 7;
    static constexpr int kBytes = 3;
    static std::int32_t Value(const std::uint8_t* p, Index i)
    {
        const std::uint8_t* b = p + i * 3;
        const std::uint32_t u = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16;
        return static_cast<std::int32_t>(u << 8) >> 8;  // sign from bit 23
    }
    static double Read(const std::uint8_t* p, Index i) { return ReadFullScale32(Value(p, i) * 256); }
    static void Write(std::uint8_t* p, Index i, double x)
    {
        const double v = (NotNaN(x) + 1.0) * 0.5 * 16777215.0 - 8388608.0;
        const auto s = static_cast<std::uint32_t>(static_cast<std::int32_t>(TruncSaturated(v, -8388608.0, 8388607.0)));
        std::uint8_t* b = p + i * 3;
        b[0] = static_cast<std::uint8_t>(s);
        b[1] = static_cast<std::uint8_t>(s >> 8);
        b[2] = static_cast<std::uint8_t>(s >> 16);
    }
};
struct F32s {
    static constexpr std::int32_t kCode = 9;
    static constexpr int kBytes = 4;
    static double Read(const std::uint8_t* p, Index i)
    {
        return (Load<std::int32_t>(p, i) + 2147483648.0) * k2PowMinus31 - 1.0;
    }
    static void Write(std::uint8_t* p, Index i, double x) { Store(p, i, WriteFullScale32(x)); }
};
struct F32f {
    static constexpr std::int32_t kCode = 10;
    static constexpr int kBytes = 4;
    static double Read(const std::uint8_t* p, Index i) { return Load<float>(p, i); }
    static void Write(std::uint8_t* p, Index i, double x) { Store(p, i, static_cast<float>(x)); }
};

// Frames of S channels to frames of D channels: map(f) for the shared
// channels, fill(destination, index) for the destination's others.
template <class Map, class Fill>
void MatchChannels(Index frames, Index s, Index d, Map&& map, Fill&& fill)
{
    if (s == d) {
        for (Index i = 0; i < frames * d; ++i)
            map(i, i);
        return;
    }
    const Index n = std::max<Index>(0, std::min(s, d));
    for (Index f = 0; f < frames; ++f) {
        for (Index c = 0; c < n; ++c)
            map(f * s + c, f * d + c);
        for (Index c = n; c < d; ++c)
            fill(f * d + c);
    }
}

template <class A, class B>
void Generic(const std::uint8_t* source, Index s, Index frames, std::uint8_t* destination, Index d)
{
    MatchChannels(
        frames, s, d, [&](Index from, Index to) { B::Write(destination, to, A::Read(source, from)); },
        [&](Index to) { B::Write(destination, to, 0.0); });
}

using GenericFn = void (*)(const std::uint8_t*, Index, Index, std::uint8_t*, Index);

template <class A>
constexpr GenericFn GenericTo(std::int32_t b)
{
    switch (b) {
    case 0: return &Generic<A, F8u>;
    case 3: return &Generic<A, F16s>;
    case 5: return &Generic<A, F24s>;
    case 7: return &Generic<A, F24ps>;
    case 9: return &Generic<A, F32s>;
    case 10: return &Generic<A, F32f>;
    default: return nullptr;
    }
}

GenericFn GenericFor(std::int32_t a, std::int32_t b)
{
    switch (a) {
    case 0: return GenericTo<F8u>(b);
    case 3: return GenericTo<F16s>(b);
    case 5: return GenericTo<F24s>(b);
    case 7: return GenericTo<F24ps>(b);
    case 9: return GenericTo<F32s>(b);
    case 10: return GenericTo<F32f>(b);
    default: return nullptr;
    }
}

bool IsDeclaredFormat(std::int32_t format) { return format >= 0 && format <= 10; }

int BytesOf(std::int32_t format)
{
    switch (format) {
    case F8u::kCode: return F8u::kBytes;
    case F16s::kCode: return F16s::kBytes;
    case F24s::kCode: return F24s::kBytes;
    case F24ps::kCode: return F24ps::kBytes;
    case F32s::kCode: return F32s::kBytes;
    case F32f::kCode: return F32f::kBytes;
    default: return 4;
    }
}

// The write of 0.0 in a format, for the channels a copy does not reach.
void WriteSilence(std::int32_t format, std::uint8_t* p, Index i)
{
    switch (format) {
    case 0: F8u::Write(p, i, 0.0); break;
    case 3: F16s::Write(p, i, 0.0); break;
    case 5: F24s::Write(p, i, 0.0); break;
    case 7: F24ps::Write(p, i, 0.0); break;
    case 9: F32s::Write(p, i, 0.0); break;
    default: F32f::Write(p, i, 0.0); break;
    }
}

void Copy(std::int32_t format, const std::uint8_t* source, Index s, Index frames, std::uint8_t* destination, Index d)
{
    const Index bytes = BytesOf(format);
    if (s == d) {
        std::memmove(destination, source, static_cast<std::size_t>(frames * d * bytes));
        return;
    }
    MatchChannels(
        frames, s, d,
        [&](Index from, Index to) {
            std::memcpy(destination + to * bytes, source + from * bytes, static_cast<std::size_t>(bytes));
        },
        [&](Index to) { WriteSilence(format, destination, to); });
}

int VectorLength(Index count)
{
    if (count > std::numeric_limits<int>::max())
        throw CIppExceptionImpl(prim::Status::SizeErr);
    return static_cast<int>(count);
}

// Stored values widened to 32 bits and shifted left: 16s by 16, 24ps by 8.
template <class A>
void Shift(const std::uint8_t* source, Index s, Index frames, std::uint8_t* destination, Index d, int shift)
{
    if (s == d) {
        const int count = VectorLength(frames * d);
        auto* wide = reinterpret_cast<prim::s32*>(destination);
        if constexpr (A::kCode == F16s::kCode)
            CheckIppStatus(prim::vconvert<prim::s16, prim::s32>(reinterpret_cast<const prim::s16*>(source), wide, count));
        else
            CheckIppStatus(prim::vconvert_24s_to_32s(source, wide, count));
        CheckIppStatus(prim::vlshift_c<prim::s32>(wide, shift, wide, count));
        return;
    }
    MatchChannels(
        frames, s, d,
        [&](Index from, Index to) {
            std::int32_t v;
            if constexpr (A::kCode == F16s::kCode)
                v = Load<std::int16_t>(source, from);
            else
                v = F24ps::Value(source, from);
            Store(destination, to, static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << shift));
        },
        [&](Index to) { Store<std::int32_t>(destination, to, 0); });
}

template <class F>
class LLPFOf final : public LLPF {
public:
    std::int32_t GetFormat() const override { return F::kCode; }
    void WriteSample(void* samples, std::int32_t frame, std::int32_t channel, double x,
                     std::int32_t channels) const override
    {
        F::Write(static_cast<std::uint8_t*>(samples), Index{frame} * channels + channel, x);
    }
    double ReadSample(const void* samples, std::int32_t frame, std::int32_t channel,
                      std::int32_t channels) const override
    {
        return F::Read(static_cast<const std::uint8_t*>(samples), Index{frame} * channels + channel);
    }
};

void CheckPair(std::int32_t a, std::int32_t b)
{
    for (std::int32_t f : {a, b}) {
        if (IsSupportedFormat(f))
            continue;
        throw CLogicExceptionImpl("%s", IsDeclaredFormat(f) ? kUnimplemented : kFormatNotSupported);
    }
}

void CheckPointers(const void* source, const void* destination)
{
    if (!source || !destination)
        throw CLogicExceptionImpl("Null pointer to PCM samples.\n");
}

}  // namespace

using LLPF_8_u = LLPFOf<F8u>;
using LLPF_16_s = LLPFOf<F16s>;
using LLPF_24_s = LLPFOf<F24s>;
using LLPF_24_ps = LLPFOf<F24ps>;
using LLPF_32_s = LLPFOf<F32s>;
using LLPF_32_f = LLPFOf<F32f>;

bool IsSupportedFormat(std::int32_t format) { return GenericFor(format, format) != nullptr; }

void ConvertFramesGeneric(std::int32_t sourceFormat, const void* source, std::int32_t sourceChannels,
                          std::int32_t frames, std::int32_t destinationFormat, void* destination,
                          std::int32_t destinationChannels)
{
    CheckPair(sourceFormat, destinationFormat);
    if (frames <= 0 || destinationChannels <= 0)
        return;
    CheckPointers(source, destination);
    GenericFor(sourceFormat, destinationFormat)(static_cast<const std::uint8_t*>(source), sourceChannels, frames,
                                                static_cast<std::uint8_t*>(destination), destinationChannels);
}

void ConvertFrames(std::int32_t sourceFormat, const void* source, std::int32_t sourceChannels, std::int32_t frames,
                   std::int32_t destinationFormat, void* destination, std::int32_t destinationChannels)
{
    CheckPair(sourceFormat, destinationFormat);
    if (frames <= 0 || destinationChannels <= 0)
        return;
    CheckPointers(source, destination);
    const auto* from = static_cast<const std::uint8_t*>(source);
    auto* to = static_cast<std::uint8_t*>(destination);
    if (sourceFormat == destinationFormat)
        Copy(sourceFormat, from, sourceChannels, frames, to, destinationChannels);
    else if (sourceFormat == F16s::kCode && destinationFormat == F32s::kCode)
        Shift<F16s>(from, sourceChannels, frames, to, destinationChannels, 16);
    else if (sourceFormat == F24ps::kCode && destinationFormat == F32s::kCode)
        Shift<F24ps>(from, sourceChannels, frames, to, destinationChannels, 8);
    else
        GenericFor(sourceFormat, destinationFormat)(from, sourceChannels, frames, to, destinationChannels);
}

std::unique_ptr<LLPF> CreateCodec(std::int32_t format)
{
    switch (format) {
    case F8u::kCode: return std::make_unique<LLPF_8_u>();
    case F16s::kCode: return std::make_unique<LLPF_16_s>();
    case F24s::kCode: return std::make_unique<LLPF_24_s>();
    case F24ps::kCode: return std::make_unique<LLPF_24_ps>();
    case F32s::kCode: return std::make_unique<LLPF_32_s>();
    case F32f::kCode: return std::make_unique<LLPF_32_f>();
    default: throw CLogicExceptionImpl("%s", kFormatNotSupported);
    }
}

}  // namespace Qev::PCMAudioBuffer
