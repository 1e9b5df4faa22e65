// The arithmetic of each sample format on its stored samples, and the mixes.
// Every format has a row of rules below; the 16s row is the model that the
// others follow with their own ends and units.
#include "catalogs/pcm_audio_buffer/datatypes/pcm_arithmetic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "kernel/objects/exception_impl.h"
#include "qev/IAudioBuffer.h"
#include "sdk/ipp_exception.h"

namespace Qev::PCMAudioBuffer {

namespace {

using Index = std::int64_t;
// Wide enough for the exact products and quotients of 32-bit samples.
using Real = long double;

constexpr Real kInt32Min = -2147483648.0L;
constexpr Real kInt32Max = 2147483647.0L;
constexpr Real k24Min = -8388608.0L;
constexpr Real k24Max = 8388607.0L;

// Rounded half away from zero and saturated; NaN stores as 0.
inline Real SatRound(Real v, Real lo, Real hi)
{
    if (v != v)
        return 0;
    v = std::round(v);
    return v < lo ? lo : (v > hi ? hi : v);
}

// Stored samples of a format, read and written as Reals (writes round and
// saturate to the stored range).
struct S8u {
    static constexpr Real kLo = 0, kHi = 255;
    static Real Load(const std::uint8_t* p, Index i) { return p[i]; }
    static void Store(std::uint8_t* p, Index i, Real v) { p[i] = static_cast<std::uint8_t>(SatRound(v, kLo, kHi)); }
};
// 16s, and the 32-bit containers of 24s and 32s.
template <class V>
struct SInt {
    static constexpr Real kLo = std::numeric_limits<V>::min(), kHi = std::numeric_limits<V>::max();
    static Real Load(const std::uint8_t* p, Index i)
    {
        V v;
        std::memcpy(&v, p + i * Index{sizeof(V)}, sizeof(V));
        return v;
    }
    static void Store(std::uint8_t* p, Index i, Real v)
    {
        const auto s = static_cast<V>(SatRound(v, kLo, kHi));
        std::memcpy(p + i * Index{sizeof(V)}, &s, sizeof(V));
    }
};
using S16s = SInt<std::int16_t>;
using S32s = SInt<std::int32_t>;
// Three bytes, low byte first, sign-extended on reading.
struct S24ps {
    static constexpr Real kLo = k24Min, kHi = k24Max;
    static Real Load(const std::uint8_t* p, Index i)
    {
        const std::uint8_t* b = p + i * 3;
        const std::uint32_t u = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16;
        return static_cast<std::int32_t>(u << 8) >> 8;
    }
    static void Store(std::uint8_t* p, Index i, Real v)
    {
        const auto s = static_cast<std::uint32_t>(static_cast<std::int32_t>(SatRound(v, kLo, kHi)));
        std::uint8_t* b = p + i * 3;
        b[0] = static_cast<std::uint8_t>(s);
        b[1] = static_cast<std::uint8_t>(s >> 8);
        b[2] = static_cast<std::uint8_t>(s >> 16);
    }
};
struct S32f {
    static Real Load(const std::uint8_t* p, Index i)
    {
        float v;
        std::memcpy(&v, p + i * 4, 4);
        return v;
    }
    static void Store(std::uint8_t* p, Index i, Real v)
    {
        const auto s = static_cast<float>(v);
        std::memcpy(p + i * 4, &s, 4);
    }
};

inline Real Pow2(int e) { return std::ldexp(Real{1}, e); }
inline Real Trunc(Real v) { return std::trunc(v); }
inline double Clamp1(double x) { return std::clamp(x, -1.0, 1.0); }
// The 16s, 24-bit and 32-bit levels of a normalised value.
inline Real W16(double x) { return Trunc((Real{x} + 1) * 0.5L * 65535 - 32768); }
inline Real W24(double x) { return Trunc((Real{x} + 1) * 0.5L * 16777215 - 8388608); }
inline Real W32(double x) { return Trunc((Real{x} + 1) * 0.5L * 4294967295.0L - 2147483648.0L); }

[[noreturn]] void DivisionByZero() { throw CLogicExceptionImpl("%s", kDivisionByZero); }

// A float quotient that notes a zero divisor.
inline float Quotient(float a, float b, bool& zero)
{
    zero |= b == 0.0f;
    return a / b;
}

// The operations every row is written with, over the samples of one format.
template <class S>
class Lane {
public:
    Lane(void* samples, Index count) : m_p(static_cast<std::uint8_t*>(samples)), m_n(count) {}

    // Each sample replaced by fn(sample); whether any changed.
    template <class Fn>
    bool Map(Fn fn) const
    {
        bool changed = false;
        for (Index i = 0; i < m_n; ++i) {
            const Real t = S::Load(m_p, i);
            S::Store(m_p, i, fn(t));
            changed |= S::Load(m_p, i) != t;
        }
        return changed;
    }
    template <class Fn>
    void Each(Fn fn) const
    {
        Map(fn);
    }
    template <class Fn>
    bool Map2(const void* operand, Fn fn) const
    {
        const auto* q = static_cast<const std::uint8_t*>(operand);
        bool changed = false;
        for (Index i = 0; i < m_n; ++i) {
            const Real t = S::Load(m_p, i);
            S::Store(m_p, i, fn(t, S::Load(q, i)));
            changed |= S::Load(m_p, i) != t;
        }
        return changed;
    }
    void Set(Real v) const { Map([v](Real) { return v; }); }
    void Add(Real v) const { Map([v](Real t) { return t + v; }); }
    void Sub(Real v) const { Map([v](Real t) { return t - v; }); }
    void Negate() const { Map([](Real t) { return -t; }); }
    void AtLeast(Real level) const { Map([level](Real t) { return t < level ? level : t; }); }
    void AtMost(Real level) const { Map([level](Real t) { return t > level ? level : t; }); }
    // fn on floats, the result x 2^-sf; a zero divisor met on the way
    // (fn sets the flag) raises the primitives' status after the pass.
    template <class Fn>
    void FloatPass(int sf, Fn fn) const
    {
        bool zero = false;
        const Real scale = Pow2(-sf);
        Map([&](Real t) { return Real{fn(static_cast<float>(t), zero)} * scale; });
        if (zero)
            throw CIppExceptionImpl(prim::Status::DivByZero);
    }
    // The signed formats' rules of a multiplication by a normalised value and
    // of the divisions: nothing by one, silence by zero (a division by zero
    // is refused), otherwise a float pass by the divisor k.
    void MultiplyRule(double x) const
    {
        if (x == 1)
            return;
        if (x == 0)
            return Set(0);
        const auto k = static_cast<float>(x);
        FloatPass(0, [&](float t, bool&) { return t * k; });
    }
    void DivideRule(bool byOne, bool byZero, double divisor) const
    {
        if (byOne)
            return;
        if (byZero)
            DivisionByZero();
        const auto k = static_cast<float>(divisor);
        FloatPass(0, [&](float t, bool& z) { return Quotient(t, k, z); });
    }
    // The int addition (or subtraction) of 16s, 24s and 24ps: nothing for 0,
    // the far ends from +-limit on, two steps of a / 2 and a - a / 2 outside
    // splitLo..splitHi, else one step; each step adds its amount x unit.
    void AddIntRule(bool add, std::int32_t a, std::int32_t limit, Real top, Real bottom, Real unit, Real splitLo,
                    Real splitHi) const
    {
        if (a == 0)
            return;
        if (a >= limit)
            return Set(add ? top : bottom);
        if (a < -(limit + 1))
            return Set(add ? bottom : top);
        const auto step = [&](Real k) { add ? Add(k * unit) : Sub(k * unit); };
        if (a < splitLo || a > splitHi) {
            step(a / 2);
            step(a - a / 2);
        } else {
            step(a);
        }
    }
    // Every sample must differ from `zero` before any is touched.
    void RefuseAny(Real zero) const
    {
        for (Index i = 0; i < m_n; ++i)
            if (S::Load(m_p, i) == zero)
                DivisionByZero();
    }

private:
    std::uint8_t* m_p;
    Index m_n;
};

// ---- Buffer operations ------------------------------------------------------------

// The seven operations of one format: Max and Min on the stored values, the
// others by the format's `result` (op, t, o, zero divisor noted).
template <class S, class Result>
bool BufferOpOf(BufferOp op, const void* operand, void* samples, Index count, Result result)
{
    const Lane<S> lane(samples, count);
    bool zero = false;
    bool changed = false;
    switch (op) {
    case BufferOp::Max: changed = lane.Map2(operand, [](Real t, Real o) { return std::max(t, o); }); break;
    case BufferOp::Min: changed = lane.Map2(operand, [](Real t, Real o) { return std::min(t, o); }); break;
    default: lane.Map2(operand, [&](Real t, Real o) { return result(op, t, o, zero); }); break;
    }
    if (zero)
        throw CIppExceptionImpl(prim::Status::DivByZero);
    return changed;
}

// The signed integer formats: saturating sums and differences, products and
// quotients scaled by 2^bits (16s 15, 24s and 32s 31 on the containers, 24ps
// 23 on the values).
template <class S>
bool SignedBufferOp(BufferOp op, const void* operand, void* samples, Index count, int bits)
{
    const Real unit = Pow2(bits);
    return BufferOpOf<S>(op, operand, samples, count, [unit](BufferOp op, Real t, Real o, bool& zero) -> Real {
        switch (op) {
        case BufferOp::Add: return t + o;
        case BufferOp::Subtract: return t - o;
        case BufferOp::SubtractAbsolute: return std::fabs(SatRound(t - o, S::kLo, S::kHi));
        case BufferOp::Multiply: return t * o / unit;
        default:
            zero |= o == 0;
            return o == 0 ? (t == 0 ? Real{0} : t * std::numeric_limits<Real>::infinity()) : t * unit / o;
        }
    });
}

bool BufferOp8u(BufferOp op, const void* operand, void* samples, Index count)
{
    return BufferOpOf<S8u>(op, operand, samples, count, [](BufferOp op, Real t, Real o, bool& zero) -> Real {
        switch (op) {
        case BufferOp::Add: return t + o - 128;
        case BufferOp::Subtract: return static_cast<float>(t) - static_cast<float>(o) + 128.0f;
        case BufferOp::SubtractAbsolute: return std::fabs(t - o) + 128;
        case BufferOp::Multiply: return (t - 128) * (o - 128) / 128 + 128;
        default: return Quotient(static_cast<float>(t - 128), static_cast<float>(o - 128), zero) * 128.0f + 128.0f;
        }
    });
}

bool BufferOp32f(BufferOp op, const void* operand, void* samples, Index count)
{
    return BufferOpOf<S32f>(op, operand, samples, count, [](BufferOp op, Real t, Real o, bool& zero) -> Real {
        const auto a = static_cast<float>(t), b = static_cast<float>(o);
        switch (op) {
        case BufferOp::Add: return a + b;
        case BufferOp::Subtract: return a - b;
        case BufferOp::SubtractAbsolute: return std::fabs(a - b);
        case BufferOp::Multiply: return a * b;
        default: return Quotient(a, b, zero);
        }
    });
}

// ---- 16s --------------------------------------------------------------------------------

void IntOp16s(ScalarOp op, std::int32_t a, void* samples, Index n)
{
    const Lane<S16s> lane(samples, n);
    const Real v = a;
    switch (op) {
    case ScalarOp::Add:
    case ScalarOp::Subtract:
        return lane.AddIntRule(op == ScalarOp::Add, a, 65534, 32767, -32768, 1, -32768, 32767);
    case ScalarOp::SubtractInverse:
        if (a == 0)
            return lane.Negate();
        if (a >= 65534)
            return lane.Set(32767);
        if (a < -65535)
            return lane.Set(-32768);
        return lane.FloatPass(0, [&](float t, bool&) { return static_cast<float>(a) - t; });
    case ScalarOp::Multiply:
        if (a == 1)
            return;
        if (a == 0)
            return lane.Set(0);
        return lane.FloatPass(15, [&](float t, bool&) { return t * static_cast<float>(a); });
    case ScalarOp::Divide: return lane.DivideRule(a == 1, a == 0, a / 32767.0);
    case ScalarOp::DivideInverse: {
        const auto k = static_cast<float>(a * 32767.0);
        return lane.FloatPass(0, [&](float t, bool& z) { return Quotient(k, t, z); });
    }
    case ScalarOp::Max: return lane.AtLeast(std::clamp(v, S16s::kLo, S16s::kHi));
    case ScalarOp::Min: return lane.AtMost(std::clamp(v, S16s::kLo, S16s::kHi));
    case ScalarOp::Set: return lane.Set(std::clamp(v, S16s::kLo, S16s::kHi));
    }
}

// The double rules of 16s, 24s and 32s: one form with each format's ends,
// levels and scales.
struct SignedDoubleRules {
    Real top, bottom;
    Real (*step)(double);     // the amount an addition of x adds, |x| <= 1
    Real (*inverse)(double);  // the constant an inverse subtraction takes
    Real (*level)(double);    // the level of Max, Min and Set, x in -1..1
    int inverseScale;         // the scale of the inverse division's float pass
};

template <class S>
void SignedDoubleOp(const SignedDoubleRules& rules, ScalarOp op, double x, void* samples, Index n)
{
    const Lane<S> lane(samples, n);
    switch (op) {
    case ScalarOp::Add:
    case ScalarOp::Subtract: {
        const bool add = op == ScalarOp::Add;
        if (x == 0)
            return;
        if (x >= 2)
            return lane.Set(add ? rules.top : rules.bottom);
        if (x <= -2)
            return lane.Set(add ? rules.bottom : rules.top);
        const auto step = [&](Real k) { add ? lane.Add(k) : lane.Sub(k); };
        if (x > 1) {
            step(rules.top);
            step(rules.step(x - 1));
        } else if (x < -1) {
            step(rules.bottom);
            step(rules.step(x + 1));
        } else {
            step(rules.step(x));
        }
        return;
    }
    case ScalarOp::SubtractInverse: {
        if (x == 0)
            return lane.Negate();
        if (x >= 2)
            return lane.Set(rules.top);
        if (x <= -2)
            return lane.Set(rules.bottom);
        const auto k = static_cast<float>(rules.inverse(x));
        return lane.FloatPass(0, [&](float t, bool&) { return k - t; });
    }
    case ScalarOp::Multiply: return lane.MultiplyRule(x);
    case ScalarOp::Divide: return lane.DivideRule(x == 1, x == 0, x);
    case ScalarOp::DivideInverse: {
        const auto k = static_cast<float>(x);
        return lane.FloatPass(rules.inverseScale, [&](float t, bool& z) { return Quotient(k, t, z); });
    }
    case ScalarOp::Max: return lane.AtLeast(rules.level(Clamp1(x)));
    case ScalarOp::Min: return lane.AtMost(rules.level(Clamp1(x)));
    case ScalarOp::Set: return lane.Set(rules.level(Clamp1(x)));
    }
}

const SignedDoubleRules k16sRules = {
    32767, -32768, [](double x) { return Trunc(Real{x} * 32767); }, &W16, &W16, -30};
const SignedDoubleRules k24sRules = {
    kInt32Max, kInt32Min, &W32, [](double x) { return Trunc(Real{x} * kInt32Max); }, &W32, -62};
const SignedDoubleRules k32sRules = {
    kInt32Max, kInt32Min, &W32, [](double x) { return W32(std::clamp(x, -2.0, 2.0)); }, &W32, -62};

// ---- 8u (int values in centred units) -----------------------------------------------

// An 8u addition of k (a subtraction is one of -k): nothing for 0, 255 from
// `far` on, 0 from -far down, else the saturating addition of amount(k).
template <class Amount>
void Add8u(const Lane<S8u>& lane, Real k, Real far, Amount amount)
{
    if (k == 0)
        return;
    if (k >= far)
        return lane.Set(255);
    if (k <= -far)
        return lane.Set(0);
    lane.Add(amount(k));
}

void IntOp8u(ScalarOp op, std::int32_t a, void* samples, Index n)
{
    const Lane<S8u> lane(samples, n);
    const Real v = a;
    switch (op) {
    case ScalarOp::Add:
    case ScalarOp::Subtract: return Add8u(lane, op == ScalarOp::Add ? v : -v, 256, [](Real k) { return k; });
    case ScalarOp::SubtractInverse:
        if (a >= 256)
            return lane.Set(255);
        if (a <= -256)
            return lane.Set(0);
        return lane.FloatPass(0, [&](float t, bool&) { return static_cast<float>(a + 256) - t; });
    case ScalarOp::Multiply:
        if (a == 1)
            return;
        return lane.FloatPass(0, [&](float t, bool&) { return (t - 128.0f) * static_cast<float>(a) / 128.0f + 128.0f; });
    case ScalarOp::Divide: {
        if (a == 0)
            DivisionByZero();
        if (a == 1)
            return;
        const float k = static_cast<float>(a) / 128.0f;
        return lane.FloatPass(0, [&](float t, bool& z) { return Quotient(t - 128.0f, k, z) + 128.0f; });
    }
    case ScalarOp::DivideInverse:
        lane.RefuseAny(128);
        lane.Map([&](Real t) {
            const std::int64_t c = static_cast<std::int64_t>(t) - 128;
            return Real(std::int64_t{a} * 128 / c + 128);
        });
        return;
    case ScalarOp::Max: return lane.AtLeast(std::clamp(v + 128, S8u::kLo, S8u::kHi));
    case ScalarOp::Min: return lane.AtMost(std::clamp(v + 128, S8u::kLo, S8u::kHi));
    case ScalarOp::Set: return lane.Set(std::clamp(v + 128, S8u::kLo, S8u::kHi));
    }
}

void DoubleOp8u(ScalarOp op, double x, void* samples, Index n)
{
    const Lane<S8u> lane(samples, n);
    const auto level = [](double y) { return Trunc((Real{Clamp1(y)} + 1) * 0.5L * 255); };
    switch (op) {
    case ScalarOp::Add:
    case ScalarOp::Subtract:
        // Halves of the range, truncated toward zero.
        return Add8u(lane, op == ScalarOp::Add ? x : -x, 2, [](Real k) { return Trunc(k * 0.5L * 255); });
    case ScalarOp::SubtractInverse: {
        if (x == 0)
            return lane.Each([](Real t) { return 255 - t; });
        if (x >= 2)
            return lane.Set(255);
        if (x <= -2)
            return lane.Set(0);
        const auto k = static_cast<float>(2 * Trunc((Real{std::clamp(x, -2.0, 2.0)} + 2) * 0.25L * 255));
        return lane.FloatPass(0, [&](float t, bool&) { return k - t; });
    }
    case ScalarOp::Multiply: {
        if (x == 1)
            return;
        const auto k = static_cast<float>(x);
        return lane.FloatPass(0, [&](float t, bool&) { return (t - 128.0f) * k + 128.0f; });
    }
    case ScalarOp::Divide: {
        if (x == 0)
            DivisionByZero();
        if (x == 1)
            return;
        const auto k = static_cast<float>(x);
        return lane.FloatPass(0, [&](float t, bool& z) { return Quotient(t - 128.0f, k, z) + 128.0f; });
    }
    case ScalarOp::DivideInverse: {
        const auto k = static_cast<float>(x * 16384.0);
        return lane.FloatPass(0, [&](float t, bool& z) { return 128.0f + Quotient(k, t - 128.0f, z); });
    }
    case ScalarOp::Max: return lane.AtLeast(level(x));
    case ScalarOp::Min: return lane.AtMost(level(x));
    case ScalarOp::Set: return lane.Set(level(x));
    }
}

// ---- 24s (the container holds the 24-bit value x 256) and 32s -----------------------

void IntOp24s(ScalarOp op, std::int32_t a, void* samples, Index n)
{
    const Lane<S32s> lane(samples, n);
    const Real v = a;
    switch (op) {
    case ScalarOp::Add:
    case ScalarOp::Subtract:
        return lane.AddIntRule(op == ScalarOp::Add, a, 16777214, kInt32Max, kInt32Min, 256, k24Min, k24Max);
    case ScalarOp::SubtractInverse: {
        if (a == 0)
            return lane.Negate();
        if (a >= 16777214)
            return lane.Set(kInt32Max);
        if (a < -16777215)
            return lane.Set(kInt32Min);
        const auto k = static_cast<float>(v * 256);
        return lane.FloatPass(0, [&](float t, bool&) { return k - t; });
    }
    case ScalarOp::Multiply:
        if (a == 1)
            return;
        if (a == 0)
            return lane.Set(0);
        return lane.FloatPass(23, [&](float t, bool&) { return t * static_cast<float>(a); });
    case ScalarOp::Divide: return lane.DivideRule(a == 1, a == 0, a / 8388607.0);
    case ScalarOp::DivideInverse: {
        const auto k = static_cast<float>(v * 256 * Pow2(31));
        return lane.FloatPass(0, [&](float t, bool& z) { return Quotient(k, t, z); });
    }
    case ScalarOp::Max:
        if (a > 8388606)
            return lane.Set(kInt32Max);
        if (a >= -8388607)
            lane.AtLeast(v * 256);
        return;
    case ScalarOp::Min:
        if (a >= 8388607)
            return;
        if (a < -8388607)
            return lane.Set(kInt32Min);
        return lane.AtMost(v * 256);
    case ScalarOp::Set: return lane.Set(std::clamp(v, k24Min, k24Max) * 256);
    }
}

void IntOp32s(ScalarOp op, std::int32_t a, void* samples, Index n)
{
    const Lane<S32s> lane(samples, n);
    const Real v = a;
    switch (op) {
    case ScalarOp::Add:
        if (a != 0)
            lane.Add(v);
        return;
    case ScalarOp::Subtract:
        if (a != 0)
            lane.Sub(v);
        return;
    case ScalarOp::SubtractInverse:
        if (a == 0)
            return lane.Negate();
        return lane.Each([v](Real t) { return v - t; });
    case ScalarOp::Multiply:
        if (a == 1)
            return;
        if (a == 0)
            return lane.Set(0);
        return lane.Each([v](Real t) { return t * v / Pow2(31); });
    case ScalarOp::Divide: return lane.DivideRule(a == 1, a == 0, static_cast<double>(v * Pow2(-31)));
    case ScalarOp::DivideInverse: {
        const auto k = static_cast<float>(v * Pow2(31));
        return lane.FloatPass(0, [&](float t, bool& z) { return Quotient(k, t, z); });
    }
    case ScalarOp::Max: return lane.AtLeast(v);
    case ScalarOp::Min: return lane.AtMost(v);
    case ScalarOp::Set: return lane.Set(v);
    }
}

// ---- 24ps (sign-extended 24-bit values) ---------------------------------------------

void IntOp24ps(ScalarOp op, std::int32_t a, void* samples, Index n)
{
    const Lane<S24ps> lane(samples, n);
    const Real v = a;
    switch (op) {
    case ScalarOp::Add:
    case ScalarOp::Subtract:
        return lane.AddIntRule(op == ScalarOp::Add, a, 16777214, k24Max, k24Min, 1, kInt32Min, kInt32Max);
    case ScalarOp::SubtractInverse:
        if (a == 0)
            return lane.Negate();
        if (a >= 16777214)
            return lane.Set(k24Max);
        if (a < -16777215)
            return lane.Set(k24Min);
        return lane.Each([v](Real t) { return v - t; });
    case ScalarOp::Multiply:
        if (a == 1)
            return;
        if (a == 0)
            return lane.Set(0);
        return lane.Each([v](Real t) { return t * v / Pow2(23); });
    case ScalarOp::Divide: return lane.DivideRule(a == 1, a == 0, a / 8388607.0);
    case ScalarOp::DivideInverse:
        lane.RefuseAny(0);
        lane.Map([&](Real t) { return Real(std::int64_t{a} * 8388608 / static_cast<std::int64_t>(t)); });
        return;
    case ScalarOp::Max:
        if (a >= 8388607)
            return lane.Set(k24Max);
        if (a >= -8388607)
            lane.AtLeast(v);
        return;
    case ScalarOp::Min:
        if (a > 8388606)
            return;
        if (a < -8388607)
            return lane.Set(k24Min);
        return lane.AtMost(v);
    case ScalarOp::Set: return lane.Set(std::clamp(v, k24Min, k24Max));
    }
}

void DoubleOp24ps(ScalarOp op, double x, void* samples, Index n)
{
    const Lane<S24ps> lane(samples, n);
    switch (op) {
    case ScalarOp::Add:
    case ScalarOp::Subtract: {
        const bool add = op == ScalarOp::Add;
        if (x == 0)
            return;
        if (x >= 2)
            return lane.Set(add ? k24Max : k24Min);
        if (x <= -2)
            return lane.Set(add ? k24Min : k24Max);
        return add ? lane.Add(W24(x)) : lane.Sub(W24(x));
    }
    case ScalarOp::SubtractInverse: {
        if (x == 0)
            return lane.Negate();
        if (x >= 2)
            return lane.Set(k24Max);
        if (x <= -2)
            return lane.Set(k24Min);
        const Real k = W24(x);
        return lane.Each([k](Real t) { return k - t; });
    }
    case ScalarOp::Multiply: return lane.MultiplyRule(x);
    case ScalarOp::Divide: return lane.DivideRule(x == 1, x == 0, x);
    case ScalarOp::DivideInverse: {
        // x over the sample's normalised value (t / 2^23), in 24-bit units.
        const auto k = static_cast<float>(x);
        return lane.FloatPass(-46, [&](float t, bool& z) { return Quotient(k, t, z); });
    }
    case ScalarOp::Max:
        if (x >= 1)
            return lane.Set(k24Max);
        if (x > -1)
            lane.AtLeast(W24(x));
        return;
    case ScalarOp::Min:
        if (x <= -1)
            return lane.Set(k24Min);
        if (x < 1)
            lane.AtMost(W24(x));
        return;
    case ScalarOp::Set: return lane.Set(W24(Clamp1(x)));
    }
}

// ---- 32f ----------------------------------------------------------------------------------

void FloatOp32f(ScalarOp op, float k, void* samples, Index n)
{
    const Lane<S32f> lane(samples, n);
    const auto f = [](Real v) { return static_cast<float>(v); };
    switch (op) {
    case ScalarOp::Add: return static_cast<void>(lane.Map([&](Real t) { return Real{f(t) + k}; }));
    case ScalarOp::Subtract: return static_cast<void>(lane.Map([&](Real t) { return Real{f(t) - k}; }));
    case ScalarOp::SubtractInverse: return static_cast<void>(lane.Map([&](Real t) { return Real{k - f(t)}; }));
    case ScalarOp::Multiply: return static_cast<void>(lane.Map([&](Real t) { return Real{f(t) * k}; }));
    case ScalarOp::Divide:
        // The primitives refuse a zero constant before writing.
        if (k == 0.0f)
            throw CIppExceptionImpl(prim::Status::DivByZeroErr);
        return static_cast<void>(lane.Map([&](Real t) { return Real{f(t) / k}; }));
    case ScalarOp::DivideInverse: return lane.FloatPass(0, [&](float t, bool& z) { return Quotient(k, t, z); });
    case ScalarOp::Max: return lane.AtLeast(k);
    case ScalarOp::Min: return lane.AtMost(k);
    case ScalarOp::Set: return lane.Set(k);
    }
}

void CheckCall(std::int32_t format, const void* samples, Index count)
{
    switch (format) {
    case PCM_FORMAT_8U:
    case PCM_FORMAT_16S:
    case PCM_FORMAT_24S:
    case PCM_FORMAT_24PS:
    case PCM_FORMAT_32S:
    case PCM_FORMAT_32F: break;
    default: throw CLogicExceptionImpl("Unimplemented");
    }
    if (count > 0 && !samples)
        throw CLogicExceptionImpl("Null pointer to PCM samples.\n");
}

// ---- Mixes ------------------------------------------------------------------------------

// Mix stores: clamp, then truncation toward zero (8u centred), a float for 32f.
// An integer format stores a NaN sum (a NaN gain) as silence, as its writer
// stores a NaN sample.
inline double Silent(double s) { return s == s ? s : 0.0; }
struct M8u {
    using T = std::uint8_t;
    static double Load(const T* p, Index i) { return p[i] - 128.0; }
    static void Store(T* p, Index i, double s)
    {
        p[i] = static_cast<T>(std::max(0.0, std::min(Silent(s) + 128.0, 255.0)));
    }
};
template <class V, long long kLo, long long kHi>
struct MInt {
    using T = V;
    static double Load(const T* p, Index i) { return p[i]; }
    static void Store(T* p, Index i, double s)
    {
        p[i] = static_cast<T>(std::max(static_cast<double>(kLo), std::min(Silent(s), static_cast<double>(kHi))));
    }
};
using M16s = MInt<std::int16_t, -32768, 32767>;
using M32s = MInt<std::int32_t, -2147483648LL, 2147483647LL>;
struct M32f {
    using T = float;
    static constexpr double kMax = 3.4028234663852886e38;
    static double Load(const T* p, Index i) { return p[i]; }
    // A NaN stays NaN, as the float writer keeps it.
    static void Store(T* p, Index i, double s) { p[i] = static_cast<float>(s < -kMax ? -kMax : (s > kMax ? kMax : s)); }
};
struct M24ps {
    using T = std::uint8_t;
    static double Load(const T* p, Index i) { return S24ps::Load(p, i); }
    static void Store(T* p, Index i, double s)
    {
        const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::max(-8388608.0, std::min(s, 8388607.0))));
        T* b = p + i * 3;
        b[0] = static_cast<T>(v);
        b[1] = static_cast<T>(v >> 8);
        b[2] = static_cast<T>(v >> 16);
    }
};

// Frames `first` to `end` - 1 through fixed gains; R and C fixed at compile
// time for the usual small matrices (0: taken at run time).
template <class M, int R, int C>
void MixRange(const typename M::T* s, std::int32_t rows, typename M::T* d, std::int32_t columns, Index first,
              Index end, const double* g)
{
    const Index r = R ? R : rows;
    const Index c = C ? C : columns;
    for (Index f = first; f < end; ++f) {
        for (Index k = 0; k < c; ++k) {
            double sum = 0.0;
            for (Index j = 0; j < r; ++j)
                sum += M::Load(s, f * r + j) * g[j * c + k];
            M::Store(d, f * c + k, sum);
        }
    }
}

// The matrix shapes of the usual small matrices fixed at compile time, the
// others taken at run time (0).
template <template <int, int> class Kernel, class... Args>
void ByShape(std::int32_t rows, std::int32_t columns, Args&&... args)
{
    switch (rows <= 2 && columns <= 2 ? rows * 8 + columns : 0) {
    case 9: return Kernel<1, 1>::Run(std::forward<Args>(args)...);
    case 10: return Kernel<1, 2>::Run(std::forward<Args>(args)...);
    case 17: return Kernel<2, 1>::Run(std::forward<Args>(args)...);
    case 18: return Kernel<2, 2>::Run(std::forward<Args>(args)...);
    default: return Kernel<0, 0>::Run(std::forward<Args>(args)...);
    }
}

template <class M>
struct FixedMix {
    template <int R, int C>
    struct Kernel {
        static void Run(const void* source, std::int32_t rows, void* destination, std::int32_t columns, Index first,
                        Index end, const double* g)
        {
            MixRange<M, R, C>(static_cast<const typename M::T*>(source), rows,
                              static_cast<typename M::T*>(destination), columns, first, end, g);
        }
    };
};

template <class M>
void MixFrames(const void* source, std::int32_t rows, void* destination, std::int32_t columns, Index first,
               Index end, const double* g)
{
    ByShape<FixedMix<M>::template Kernel>(rows, columns, source, rows, destination, columns, first, end, g);
}

// Moves each current gain one frame toward its target; whether any still
// moves (a cell stops where neither is below the other).
inline bool RampOnce(const double* target, double* current, Index cells, double up, double down)
{
    bool moving = false;
    for (Index i = 0; i < cells; ++i) {
        double& g = current[i];
        const double t = target[i];
        if (g < t)
            g = t <= g + up ? t : g + up;
        else if (g > t)
            g = t >= g - down ? t : g - down;
        moving |= g < t || g > t;
    }
    return moving;
}

// While any gain moves, each frame first moves the gains one step and then
// is mixed through them; once every gain has stopped the rest is a plain mix.
template <class M>
struct RampedMix {
    template <int R, int C>
    struct Kernel {
        static void Run(const void* source, std::int32_t rows, void* destination, std::int32_t columns, Index frames,
                        const double* target, double* current, double up, double down)
        {
            const auto* s = static_cast<const typename M::T*>(source);
            auto* d = static_cast<typename M::T*>(destination);
            const Index r = R ? R : rows;
            const Index c = C ? C : columns;
            Index f = 0;
            bool moving = true;
            for (; f < frames && moving; ++f) {
                moving = RampOnce(target, current, r * c, up, down);
                for (Index k = 0; k < c; ++k) {
                    double sum = 0.0;
                    for (Index j = 0; j < r; ++j)
                        sum += M::Load(s, f * r + j) * current[j * c + k];
                    M::Store(d, f * c + k, sum);
                }
            }
            if (f < frames)
                MixRange<M, R, C>(s, rows, d, columns, f, frames, current);
        }
    };
};

template <class M>
void MixRampedFrames(const void* source, std::int32_t rows, void* destination, std::int32_t columns, Index frames,
                     const double* target, double* current, double up, double down)
{
    ByShape<RampedMix<M>::template Kernel>(rows, columns, source, rows, destination, columns, frames, target, current,
                                           up, down);
}

}  // namespace

bool ApplyBufferOp(std::int32_t format, BufferOp op, const void* operand, void* samples, std::int64_t count)
{
    CheckCall(format, samples, count);
    if (count <= 0)
        return false;
    if (!operand)
        throw CLogicExceptionImpl("Null pointer to PCM samples.\n");
    switch (format) {
    case PCM_FORMAT_8U: return BufferOp8u(op, operand, samples, count);
    case PCM_FORMAT_16S: return SignedBufferOp<S16s>(op, operand, samples, count, 15);
    case PCM_FORMAT_24S:
    case PCM_FORMAT_32S: return SignedBufferOp<S32s>(op, operand, samples, count, 31);
    case PCM_FORMAT_24PS: return SignedBufferOp<S24ps>(op, operand, samples, count, 23);
    default: return BufferOp32f(op, operand, samples, count);
    }
}

void ApplyIntOp(std::int32_t format, ScalarOp op, std::int32_t value, void* samples, std::int64_t count)
{
    CheckCall(format, samples, count);
    switch (format) {
    case PCM_FORMAT_8U: return IntOp8u(op, value, samples, count);
    case PCM_FORMAT_16S: return IntOp16s(op, value, samples, count);
    case PCM_FORMAT_24S: return IntOp24s(op, value, samples, count);
    case PCM_FORMAT_24PS: return IntOp24ps(op, value, samples, count);
    case PCM_FORMAT_32S: return IntOp32s(op, value, samples, count);
    default: return FloatOp32f(op, static_cast<float>(value), samples, count);
    }
}

void ApplyDoubleOp(std::int32_t format, ScalarOp op, double value, void* samples, std::int64_t count)
{
    CheckCall(format, samples, count);
    switch (format) {
    case PCM_FORMAT_8U: return DoubleOp8u(op, value, samples, count);
    case PCM_FORMAT_16S: return SignedDoubleOp<S16s>(k16sRules, op, value, samples, count);
    case PCM_FORMAT_24S: return SignedDoubleOp<S32s>(k24sRules, op, value, samples, count);
    case PCM_FORMAT_24PS: return DoubleOp24ps(op, value, samples, count);
    case PCM_FORMAT_32S: return SignedDoubleOp<S32s>(k32sRules, op, value, samples, count);
    default: return FloatOp32f(op, static_cast<float>(value), samples, count);
    }
}

namespace {
template <class Fn>
void ByMixFormat(std::int32_t format, Fn&& fn)
{
    switch (format) {
    case PCM_FORMAT_8U: return fn(M8u{});
    case PCM_FORMAT_16S: return fn(M16s{});
    case PCM_FORMAT_24S:
    case PCM_FORMAT_32S: return fn(M32s{});
    case PCM_FORMAT_24PS: return fn(M24ps{});
    default: return fn(M32f{});
    }
}
void CheckMix(std::int32_t format, const void* source, std::int32_t rows, const void* destination,
              std::int32_t columns, std::int64_t frames, const double* gains)
{
    CheckCall(format, destination, frames);
    if (frames > 0 && (!source || !gains || rows <= 0 || columns <= 0))
        throw CLogicExceptionImpl("Null pointer to PCM samples.\n");
}
}  // namespace

void Mix(std::int32_t format, const void* source, std::int32_t rows, void* destination, std::int32_t columns,
         std::int64_t frames, const double* gains)
{
    CheckMix(format, source, rows, destination, columns, frames, gains);
    if (frames <= 0)
        return;
    ByMixFormat(format, [&](auto m) {
        MixFrames<decltype(m)>(source, rows, destination, columns, 0, frames, gains);
    });
}

void MixRamped(std::int32_t format, const void* source, std::int32_t rows, void* destination, std::int32_t columns,
               std::int64_t frames, const double* target, double* current, double maxIncrease, double maxDecrease)
{
    CheckMix(format, source, rows, destination, columns, frames, target);
    if (frames <= 0)
        return;
    if (!current)
        throw CLogicExceptionImpl("Null pointer to PCM samples.\n");
    ByMixFormat(format, [&](auto m) {
        MixRampedFrames<decltype(m)>(source, rows, destination, columns, frames, target, current, maxIncrease,
                                     maxDecrease);
    });
}

}  // namespace Qev::PCMAudioBuffer
