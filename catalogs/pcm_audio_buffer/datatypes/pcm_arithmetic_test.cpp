// The arithmetic of the PCM buffers on their stored samples: one table of
// scalar rows per format, the rows that follow one rule on all six formats,
// the operations with another buffer, the division refusals, and the mixes.
// Samples are given and read in the format's stored units (8u the byte, 24s
// the container, 24ps the sign-extended value, 32f the float).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogs/pcm_audio_buffer/testing/pcm_fixture.h"
#include "kernel/datatypes/test_support.h"
#include "sdk/ipp_exception.h"

namespace Qev {
namespace pcm_arithmetic_test {

using testing::ThrownText;
using Values = std::vector<double>;
using Operation = std::function<void(CPCMAudioBufferImpl&)>;

constexpr double kM = 2147483647.0;
constexpr double kN = -2147483648.0;

double Load(std::int32_t format, const std::uint8_t* p, std::size_t i)
{
    switch (format) {
    case PCM_FORMAT_8U: return p[i];
    case PCM_FORMAT_16S: {
        std::int16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        return v;
    }
    case PCM_FORMAT_24PS: {
        const std::uint8_t* b = p + 3 * i;
        const std::uint32_t u = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16;
        return static_cast<std::int32_t>(u << 8) >> 8;
    }
    case PCM_FORMAT_32F: {
        float v;
        std::memcpy(&v, p + 4 * i, 4);
        return v;
    }
    default: {
        std::int32_t v;
        std::memcpy(&v, p + 4 * i, 4);
        return v;
    }
    }
}

void Put(std::int32_t format, std::uint8_t* p, std::size_t i, double value)
{
    switch (format) {
    case PCM_FORMAT_8U: p[i] = static_cast<std::uint8_t>(value); break;
    case PCM_FORMAT_16S: {
        const auto v = static_cast<std::int16_t>(value);
        std::memcpy(p + 2 * i, &v, 2);
        break;
    }
    case PCM_FORMAT_24PS: {
        const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
        p[3 * i] = static_cast<std::uint8_t>(v);
        p[3 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        p[3 * i + 2] = static_cast<std::uint8_t>(v >> 16);
        break;
    }
    case PCM_FORMAT_32F: {
        const auto v = static_cast<float>(value);
        std::memcpy(p + 4 * i, &v, 4);
        break;
    }
    default: {
        const auto v = static_cast<std::int32_t>(value);
        std::memcpy(p + 4 * i, &v, 4);
        break;
    }
    }
}

const char* Name(std::int32_t format) { return GetPCMSampleFormatLabel(format); }

class PCMArithmeticTest : public ::testing::Test {
protected:
    // A one-channel buffer holding `values`.
    counted<CPCMAudioBufferImpl> Holding(std::int32_t format, const Values& values, std::uint16_t channels = 1)
    {
        counted<CPCMAudioBufferImpl> buffer =
            m_services.Buffer(format, channels, static_cast<std::int32_t>(values.size() / channels));
        auto* p = static_cast<std::uint8_t*>(buffer->GetBuffer());
        for (std::size_t i = 0; i < values.size(); ++i)
            Put(format, p, i, values[i]);
        return buffer;
    }
    static Values Read(CPCMAudioBufferImpl& buffer)
    {
        const std::int32_t format = dynamic_cast<IPCMAudioBufferInitInfo&>(*buffer.GetInitInfo()).GetSampleFormat();
        const auto* p = static_cast<const std::uint8_t*>(buffer.GetBuffer());
        Values values;
        const auto count =
            static_cast<std::size_t>(buffer.GetNumberOfSamples()) * static_cast<std::size_t>(buffer.Channels());
        for (std::size_t i = 0; i < count; ++i)
            values.push_back(Load(format, p, i));
        return values;
    }

    struct Row {
        std::int32_t format;
        const char* what;
        Values before;
        Operation operation;
        Values after;
    };
    void Check(const std::vector<Row>& rows)
    {
        for (const Row& row : rows) {
            counted<CPCMAudioBufferImpl> buffer = Holding(row.format, row.before);
            const std::string thrown = ThrownText([&] { row.operation(*buffer); });
            EXPECT_EQ(thrown, "") << Name(row.format) << ": " << row.what;
            EXPECT_EQ(Read(*buffer), row.after) << Name(row.format) << ": " << row.what;
        }
    }

    testing::PCMServices m_services;
};

Operation AddInt(std::int32_t a) { return [a](CPCMAudioBufferImpl& b) { b.AddInt(a); }; }
Operation SubtractInt(std::int32_t a) { return [a](CPCMAudioBufferImpl& b) { b.SubtractInt(a); }; }
Operation SubtractInverseInt(std::int32_t a) { return [a](CPCMAudioBufferImpl& b) { b.SubtractInverseInt(a); }; }
Operation MultiplyInt(std::int32_t a) { return [a](CPCMAudioBufferImpl& b) { b.MultiplyInt(a); }; }
Operation DivideInt(std::int32_t a) { return [a](CPCMAudioBufferImpl& b) { b.DivideInt(a); }; }
Operation DivideInverseInt(std::int32_t a) { return [a](CPCMAudioBufferImpl& b) { b.DivideInverseInt(a); }; }
Operation MaxInt(std::int32_t a) { return [a](CPCMAudioBufferImpl& b) { b.MaxInt(a); }; }
Operation MinInt(std::int32_t a) { return [a](CPCMAudioBufferImpl& b) { b.MinInt(a); }; }
Operation SetInt(std::int32_t a) { return [a](CPCMAudioBufferImpl& b) { b.SetInt(a); }; }
Operation AddDouble(double x) { return [x](CPCMAudioBufferImpl& b) { b.AddDouble(x); }; }
Operation SubtractDouble(double x) { return [x](CPCMAudioBufferImpl& b) { b.SubtractDouble(x); }; }
Operation SubtractInverseDouble(double x) { return [x](CPCMAudioBufferImpl& b) { b.SubtractInverseDouble(x); }; }
Operation MultiplyDouble(double x) { return [x](CPCMAudioBufferImpl& b) { b.MultiplyDouble(x); }; }
Operation DivideDouble(double x) { return [x](CPCMAudioBufferImpl& b) { b.DivideDouble(x); }; }
Operation DivideInverseDouble(double x) { return [x](CPCMAudioBufferImpl& b) { b.DivideInverseDouble(x); }; }
Operation MaxDouble(double x) { return [x](CPCMAudioBufferImpl& b) { b.MaxDouble(x); }; }
Operation MinDouble(double x) { return [x](CPCMAudioBufferImpl& b) { b.MinDouble(x); }; }
Operation SetDouble(double x) { return [x](CPCMAudioBufferImpl& b) { b.SetDouble(x); }; }

TEST_F(PCMArithmeticTest, SixteenBitScalarRows)
{
    const std::int32_t F = PCM_FORMAT_16S;
    Check({
        {F, "AddDouble 1.5 saturates in its first step", {0}, AddDouble(1.5), {32767}},
        {F, "AddDouble 0.5 adds trunc(0.5 x 32767)", {1000}, AddDouble(0.5), {17383}},
        {F, "AddDouble -1.5 adds -32768, then trunc(-0.5 x 32767)", {32767, 0}, AddDouble(-1.5), {-16384, -32768}},
        {F, "AddDouble 2 sets the top", {-32768}, AddDouble(2.0), {32767}},
        {F, "AddInt 40000 adds 20000 twice", {0, -20000, -32768}, AddInt(40000), {32767, 20000, 7232}},
        {F, "AddInt 65533 adds 32766, then 32767", {-32768}, AddInt(65533), {32765}},
        {F, "AddInt 65534 sets the top", {-32768}, AddInt(65534), {32767}},
        {F, "AddInt -65536 sets the bottom", {32767}, AddInt(-65536), {-32768}},
        {F, "SubtractInt 65534 sets the bottom", {32767}, SubtractInt(65534), {-32768}},
        {F, "SubtractDouble 1.5 subtracts 32767, then 16383", {0, 32767}, SubtractDouble(1.5), {-32768, -16383}},
        {F, "SubtractInverseInt 0 negates with saturation", {-32768, 5}, SubtractInverseInt(0), {32767, -5}},
        {F, "SubtractInverseInt 100 is 100 - t", {30, -32768}, SubtractInverseInt(100), {70, 32767}},
        {F, "SubtractInverseDouble 0.5 is w16(0.5) - t", {1}, SubtractInverseDouble(0.5), {16382}},
        {F, "MultiplyInt 1 leaves the samples", {1000, -7}, MultiplyInt(1), {1000, -7}},
        {F, "MultiplyInt 2 is t x 2 / 32768", {16384, 24576, 32767, -32768}, MultiplyInt(2), {1, 2, 2, -2}},
        {F, "MultiplyInt 0 silences", {1000, -7}, MultiplyInt(0), {0, 0}},
        {F, "MultiplyDouble 0.5 rounds halves away", {3, -3}, MultiplyDouble(0.5), {2, -2}},
        {F, "DivideInt 32767 divides by 1.0", {1234}, DivideInt(32767), {1234}},
        {F, "DivideDouble 0.5 doubles and saturates", {1000, 20000}, DivideDouble(0.5), {2000, 32767}},
        {F, "DivideInverseInt 1 is 32767 / t", {2, -32767}, DivideInverseInt(1), {16384, -1}},
        {F, "DivideInverseDouble 2^-15 is x / t x 2^30", {1, 2}, DivideInverseDouble(1.0 / 32768.0), {32767, 16384}},
        {F, "MaxInt -5 raises what lies below", {-32768, -5, 7}, MaxInt(-5), {-5, -5, 7}},
        {F, "MinInt 70000 clamps to the top first", {32767, -1}, MinInt(70000), {32767, -1}},
        {F, "MaxDouble 0.0 is level 0", {-5, 5}, MaxDouble(0.0), {0, 5}},
        {F, "MinDouble -1.0 is level -32768", {-5, 5}, MinDouble(-1.0), {-32768, -32768}},
        {F, "SetInt -40000 clamps", {1}, SetInt(-40000), {-32768}},
        {F, "SetDouble 0.0 is w16(0)", {7}, SetDouble(0.0), {0}},
        {F, "SetDouble 0.5", {7}, SetDouble(0.5), {16383}},
    });
}

TEST_F(PCMArithmeticTest, EightBitScalarRowsInCentredUnits)
{
    const std::int32_t F = PCM_FORMAT_8U;
    Check({
        {F, "MultiplyDouble 0.0 centres", {0, 255, 7}, MultiplyDouble(0.0), {128, 128, 128}},
        {F, "MultiplyDouble 0.5 halves the centred value", {255, 0}, MultiplyDouble(0.5), {192, 64}},
        {F, "MultiplyInt 0 centres", {3}, MultiplyInt(0), {128}},
        {F, "MultiplyInt 2 is c x 2 / 128", {192}, MultiplyInt(2), {129}},
        {F, "SetDouble 0.0 is 127", {3}, SetDouble(0.0), {127}},
        {F, "SetDouble 1.0 is 255", {3}, SetDouble(1.0), {255}},
        {F, "SetInt -300 clamps to 0", {3}, SetInt(-300), {0}},
        {F, "AddInt 10 saturates at 255", {250, 3}, AddInt(10), {255, 13}},
        {F, "AddInt -10 saturates at 0", {5, 30}, AddInt(-10), {0, 20}},
        {F, "AddInt 256 sets 255", {0}, AddInt(256), {255}},
        {F, "SubtractInt -256 sets 255", {0}, SubtractInt(-256), {255}},
        {F, "AddDouble 0.5 adds trunc(63.75)", {128}, AddDouble(0.5), {191}},
        {F, "AddDouble -0.5 subtracts 63", {128, 10}, AddDouble(-0.5), {65, 0}},
        {F, "SubtractInverseInt 0 is 256 - t", {128, 0}, SubtractInverseInt(0), {128, 255}},
        {F, "SubtractInverseDouble 0 is 255 - t", {0, 200}, SubtractInverseDouble(0.0), {255, 55}},
        {F, "SubtractInverseDouble 1.0 is 2 x trunc(191.25) - t", {128}, SubtractInverseDouble(1.0), {254}},
        {F, "DivideInt 64 doubles the centred value", {160, 20}, DivideInt(64), {192, 0}},
        {F, "DivideDouble 2.0 halves it", {200}, DivideDouble(2.0), {164}},
        {F, "DivideInverseInt 8 is 8 x 128 / c", {160, 96}, DivideInverseInt(8), {160, 96}},
        {F, "DivideInverseDouble 1.0 is 128 + 16384 / c", {256 - 1, 0}, DivideInverseDouble(1.0), {255, 0}},
        {F, "MaxInt 0 raises to 128", {100, 200}, MaxInt(0), {128, 200}},
        {F, "MinInt 0 lowers to 128", {100, 200}, MinInt(0), {100, 128}},
        {F, "MaxDouble 0.0 is level 127", {100, 200}, MaxDouble(0.0), {127, 200}},
    });
}

TEST_F(PCMArithmeticTest, TwentyFourAndThirtyTwoBitScalarRows)
{
    const std::int32_t S24 = PCM_FORMAT_24S, P24 = PCM_FORMAT_24PS, S32 = PCM_FORMAT_32S, F32 = PCM_FORMAT_32F;
    Check({
        {S24, "SetInt 1 is one 24-bit step on the container", {0}, SetInt(1), {256}},
        {S24, "AddInt 8388608 adds in two steps of 4194304 x 256", {kN}, AddInt(8388608), {0}},
        {S24, "AddInt 16777214 sets m", {kN}, AddInt(16777214), {kM}},
        {S24, "SubtractInt -16777216 sets m", {0}, SubtractInt(-16777216), {kM}},
        {S24, "MaxInt 8388607 sets m", {0}, MaxInt(8388607), {kM}},
        {S24, "MaxInt -1 thresholds at -256", {-1000, 5}, MaxInt(-1), {-256, 5}},
        {S24, "MinInt -8388608 sets n", {0}, MinInt(-8388608), {kN}},
        {S24, "MultiplyInt 4194304 halves (scale 23)", {1024, -1024}, MultiplyInt(4194304), {512, -512}},
        {S24, "SetDouble 1.0 is m", {0}, SetDouble(1.0), {kM}},
        {S24, "AddDouble 1.5 adds m, then w32(0.5)", {0, kN}, AddDouble(1.5), {kM, 1073741822}},
        {S24, "SubtractInverseInt 0 negates with saturation", {kN}, SubtractInverseInt(0), {kM}},
        {S32, "MaxInt 0 turns negatives to 0", {-5, 7, kN}, MaxInt(0), {0, 7, 0}},
        {S32, "MultiplyInt 2^30 halves (scale 31)", {1073741824.0, -6}, MultiplyInt(1 << 30), {536870912.0, -3}},
        {S32, "AddInt saturates", {kM - 1, 0}, AddInt(5), {kM, 5}},
        {S32, "SubtractInverseInt 10 is 10 - t", {kN, 4}, SubtractInverseInt(10), {kM, 6}},
        {S32, "SetInt keeps the value", {0}, SetInt(-123456789), {-123456789}},
        {S32, "SetDouble 0.0 is w32(0)", {7}, SetDouble(0.0), {0}},
        {S32, "SetDouble -1.0 is n", {7}, SetDouble(-1.0), {kN}},
        {P24, "SetDouble 1.0 is the 24-bit top", {0}, SetDouble(1.0), {8388607}},
        {P24, "AddInt saturates to 24 bits", {8388607, -8388608}, AddInt(1), {8388607, -8388607}},
        {P24, "AddInt 16777214 sets the top", {-8388608}, AddInt(16777214), {8388607}},
        {P24, "SubtractDouble 2 sets the bottom", {5}, SubtractDouble(2.0), {-8388608}},
        {P24, "MultiplyInt 4194304 halves", {1000, -1001}, MultiplyInt(4194304), {500, -501}},
        {P24, "DivideInverseInt 1 is 2^23 / t", {2, -3}, DivideInverseInt(1), {4194304, -2796202}},
        {P24, "MaxInt -8388608 leaves the samples", {-8388608}, MaxInt(-8388608), {-8388608}},
        {P24, "MinInt -8388608 sets the bottom", {5}, MinInt(-8388608), {-8388608}},
        {P24, "MaxDouble 1.0 sets the top", {5}, MaxDouble(1.0), {8388607}},
        {P24, "MinDouble 1.0 leaves the samples", {5}, MinDouble(1.0), {5}},
        {F32, "AddDouble adds the float", {0.5, -2}, AddDouble(0.25), {0.75, -1.75}},
        {F32, "AddInt adds the integer as a float", {0.5}, AddInt(2), {2.5}},
        {F32, "MinDouble 0 clamps from above", {-1, 2}, MinDouble(0.0), {-1, 0}},
        {F32, "SubtractInverseDouble 1 is 1 - t", {0.25}, SubtractInverseDouble(1.0), {0.75}},
        {F32, "SetDouble -0.5", {3}, SetDouble(-0.5), {-0.5}},
    });
}

TEST_F(PCMArithmeticTest, GeneralRulesHoldOnEverySupportedFormat)
{
    // (format, its stored top, its stored bottom, a sample value inside)
    struct Format {
        std::int32_t code;
        double top, bottom, inside;
    };
    const Format formats[] = {
        {PCM_FORMAT_8U, 255, 0, 200},          {PCM_FORMAT_16S, 32767, -32768, -1234},
        {PCM_FORMAT_24S, kM, kN, -1234 * 256}, {PCM_FORMAT_24PS, 8388607, -8388608, -1234},
        {PCM_FORMAT_32S, kM, kN, -1234568},    {PCM_FORMAT_32F, 1, -1, -0.375},
    };
    for (const Format& f : formats) {
        const bool isFloat = f.code == PCM_FORMAT_32F;
        std::vector<Row> rows = {
            {f.code, "MultiplyInt 1 changes nothing", {f.inside}, MultiplyInt(1), {f.inside}},
            {f.code, "MultiplyDouble 1 changes nothing", {f.inside}, MultiplyDouble(1.0), {f.inside}},
            {f.code, "DivideDouble 1 changes nothing", {f.inside}, DivideDouble(1.0), {f.inside}},
            {f.code, "AddDouble 0 changes nothing", {f.inside}, AddDouble(0.0), {f.inside}},
            {f.code, "SetDouble 1 is the top", {f.inside}, SetDouble(1.0), {f.top}},
            {f.code, "SetDouble -1 is the bottom", {f.inside}, SetDouble(-1.0), {f.bottom}},
            {f.code, "MaxDouble -1 changes nothing", {f.inside}, MaxDouble(-1.0),
             {f.code == PCM_FORMAT_8U ? 200.0 : f.inside}},
        };
        if (!isFloat) {
            rows.push_back({f.code, "AddDouble 2 sets the top", {f.bottom}, AddDouble(2.0), {f.top}});
            rows.push_back({f.code, "AddDouble -2 sets the bottom", {f.top}, AddDouble(-2.0), {f.bottom}});
            rows.push_back({f.code, "MultiplyDouble 0.5 halves", {f.inside}, MultiplyDouble(0.5),
                            {f.code == PCM_FORMAT_8U ? 164.0 : f.inside / 2}});
        }
        Check(rows);
        // A zero divisor: the format's own refusal, samples untouched.
        counted<CPCMAudioBufferImpl> buffer = Holding(f.code, {f.inside});
        const std::string expected =
            isFloat ? CIppExceptionImpl(prim::Status::DivByZeroErr).GetDescription() : "Division by zero";
        EXPECT_EQ(ThrownText([&] { buffer->DivideDouble(0.0); }), expected) << Name(f.code);
        EXPECT_EQ(ThrownText([&] { buffer->DivideInt(0); }), expected) << Name(f.code);
        EXPECT_EQ(Read(*buffer), Values{f.inside}) << Name(f.code);
    }
}

TEST_F(PCMArithmeticTest, OperationsWithAnotherBuffer)
{
    struct BufferRow {
        std::int32_t format;
        const char* what;
        Values mine, theirs;
        std::function<bool(CPCMAudioBufferImpl&, IDatatype*)> operation;
        Values after;
        bool result;
    };
    const auto add = [](CPCMAudioBufferImpl& b, IDatatype* o) { b.Add(o); return false; };
    const auto sub = [](CPCMAudioBufferImpl& b, IDatatype* o) { b.Subtract(o); return false; };
    const auto subAbs = [](CPCMAudioBufferImpl& b, IDatatype* o) { b.SubtractAbsolute(o); return false; };
    const auto mul = [](CPCMAudioBufferImpl& b, IDatatype* o) { b.Multiply(o); return false; };
    const auto div = [](CPCMAudioBufferImpl& b, IDatatype* o) { b.Divide(o); return false; };
    const auto max = [](CPCMAudioBufferImpl& b, IDatatype* o) { return b.Max(o); };
    const auto min = [](CPCMAudioBufferImpl& b, IDatatype* o) { return b.Min(o); };
    const std::int32_t U8 = PCM_FORMAT_8U, S16 = PCM_FORMAT_16S, S32 = PCM_FORMAT_32S, P24 = PCM_FORMAT_24PS,
                       F32 = PCM_FORMAT_32F;
    const BufferRow rows[] = {
        {U8, "Add clamps t + o - 128", {200, 100}, {200, 100}, add, {255, 72}, false},
        {U8, "Subtract is t - o + 128", {100, 0}, {50, 255}, sub, {178, 0}, false},
        {U8, "SubtractAbsolute is |t - o| + 128", {100, 0}, {50, 255}, subAbs, {178, 255}, false},
        {U8, "Multiply is c x d / 128 + 128", {192, 64}, {192, 192}, mul, {160, 96}, false},
        {U8, "Max on the bytes", {10, 200}, {20, 100}, max, {20, 200}, true},
        {S16, "Add saturates", {30000, -30000}, {10000, -10000}, add, {32767, -32768}, false},
        {S16, "SubtractAbsolute of the saturated difference", {-32768, 5}, {1, 9}, subAbs, {32767, 4}, false},
        {S16, "Multiply is t x o / 2^15", {16384, -32768}, {16384, -32768}, mul, {8192, 32767}, false},
        {S16, "Divide is t / o x 2^15", {8192, -100}, {16384, 200}, div, {16384, -16384}, false},
        {S16, "Max reports a change", {1, 5}, {3, 2}, max, {3, 5}, true},
        {S16, "Max is false when nothing changed", {3, 5}, {3, 2}, max, {3, 5}, false},
        {S16, "Min reports a change", {1, 5}, {3, 2}, min, {1, 2}, true},
        {S32, "Multiply is t x o / 2^31", {1073741824.0, kN}, {1073741824.0, kN}, mul, {536870912.0, kM}, false},
        {S32, "Add saturates", {kM, kN}, {1, -1}, add, {kM, kN}, false},
        {P24, "Add saturates to 24 bits", {8388000, -5}, {1000, 3}, add, {8388607, -2}, false},
        {P24, "Multiply is t x o / 2^23", {4194304, -8388608}, {4194304, -8388608}, mul, {2097152, 8388607}, false},
        {F32, "Subtract keeps negatives", {0.25, -1}, {0.5, 1}, sub, {-0.25, -2}, false},
        {F32, "Min is false when nothing changed", {0.25, -1}, {0.5, 1}, min, {0.25, -1}, false},
    };
    for (const BufferRow& row : rows) {
        counted<CPCMAudioBufferImpl> buffer = Holding(row.format, row.mine);
        counted<CPCMAudioBufferImpl> operand = Holding(row.format, row.theirs);
        bool result = false;
        EXPECT_EQ(ThrownText([&] { result = row.operation(*buffer, operand.get()); }), "")
            << Name(row.format) << ": " << row.what;
        EXPECT_EQ(Read(*buffer), row.after) << Name(row.format) << ": " << row.what;
        EXPECT_EQ(result, row.result) << Name(row.format) << ": " << row.what;
        EXPECT_EQ(Read(*operand), row.theirs) << Name(row.format) << ": " << row.what;
    }
}

TEST_F(PCMArithmeticTest, ZeroDivisorsAreReported)
{
    const std::string ippDivByZero = CIppExceptionImpl(prim::Status::DivByZero).GetDescription();
    struct ZeroRow {
        std::int32_t format;
        const char* what;
        Values before;
        std::function<void(CPCMAudioBufferImpl&, CPCMAudioBufferImpl&)> operation;
        Values operand;
        std::string text;
        Values after;
    };
    const auto divide = [](CPCMAudioBufferImpl& b, CPCMAudioBufferImpl& o) { b.Divide(&o); };
    const auto inverse = [](CPCMAudioBufferImpl& b, CPCMAudioBufferImpl&) { b.DivideInverseInt(3); };
    const auto inverseDouble = [](CPCMAudioBufferImpl& b, CPCMAudioBufferImpl&) { b.DivideInverseDouble(0.5); };
    const ZeroRow rows[] = {
        // The pass finishes, the zero divisors give the saturated ends.
        {PCM_FORMAT_16S, "Divide by a zero sample", {100, -100, 0, 8192}, divide, {0, 0, 0, 16384}, ippDivByZero,
         {32767, -32768, 0, 16384}},
        {PCM_FORMAT_16S, "inverse division of a zero sample", {0, 32767}, inverse, {0, 0}, ippDivByZero,
         {32767, 3}},
        {PCM_FORMAT_32F, "inverse division of a zero sample", {0, 0.25}, inverseDouble, {0, 0}, ippDivByZero,
         {HUGE_VAL, 2}},
        // Refused before any sample is touched.
        {PCM_FORMAT_8U, "inverse division of a centred sample", {160, 128}, inverse, {0, 0}, "Division by zero",
         {160, 128}},
        {PCM_FORMAT_24PS, "inverse division of a zero sample", {1000, 0}, inverse, {0, 0}, "Division by zero",
         {1000, 0}},
    };
    for (const ZeroRow& row : rows) {
        counted<CPCMAudioBufferImpl> buffer = Holding(row.format, row.before);
        counted<CPCMAudioBufferImpl> operand = Holding(row.format, row.operand);
        EXPECT_EQ(ThrownText([&] { row.operation(*buffer, *operand); }), row.text)
            << Name(row.format) << ": " << row.what;
        EXPECT_EQ(Read(*buffer), row.after) << Name(row.format) << ": " << row.what;
    }
}

TEST_F(PCMArithmeticTest, MixesThroughAGainMatrix)
{
    struct MixRow {
        std::int32_t format;
        const char* what;
        std::uint16_t rows, columns;
        Values source, gains, after;
    };
    const MixRow rows[] = {
        {PCM_FORMAT_16S, "2 x 1 of 0.5 is the truncated mean", 2, 1, {3, 4, -3, -4, 32767, 32767},
         {0.5, 0.5}, {3, -3, 32767}},
        {PCM_FORMAT_24S, "2 x 1 of 0.5 is the truncated mean", 2, 1, {3, 4, -3, -4, kM, kM}, {0.5, 0.5},
         {3, -3, kM}},
        {PCM_FORMAT_24PS, "2 x 1 of 0.5 is the truncated mean", 2, 1, {3, 4, -3, -4, 8388607, 8388607},
         {0.5, 0.5}, {3, -3, 8388607}},
        {PCM_FORMAT_32S, "2 x 1 of 0.5 is the truncated mean", 2, 1, {3, 4, -3, -4, kM, kM}, {0.5, 0.5},
         {3, -3, kM}},
        // 8u: trunc(clamp(sum + 128)), so a negative half goes down.
        {PCM_FORMAT_8U, "2 x 1 of 0.5 on centred values", 2, 1, {131, 132, 125, 124, 255, 255}, {0.5, 0.5},
         {131, 124, 255}},
        {PCM_FORMAT_32F, "a 32f mix keeps negative sums", 2, 1, {-0.5, -0.25, 3, 4}, {1, 1}, {-0.75, 7}},
        {PCM_FORMAT_16S, "sums saturate", 2, 1, {30000, 30000, -30000, -30000}, {1, 1}, {32767, -32768}},
        {PCM_FORMAT_16S, "1 x 2 spreads mono over two channels", 1, 2, {1000, -1000}, {1, 0.25},
         {1000, 250, -1000, -250}},
        {PCM_FORMAT_16S, "2 x 2 swaps the channels", 2, 2, {1, 2, 3, 4}, {0, 1, 1, 0}, {2, 1, 4, 3}},
        {PCM_FORMAT_16S, "3 x 1 sums three channels", 3, 1, {1, 2, 3}, {1, 1, 1}, {6}},
        {PCM_FORMAT_16S, "a NaN gain gives silence", 1, 1, {1000}, {std::nan("")}, {0}},
        {PCM_FORMAT_8U, "a NaN gain gives silence", 1, 1, {200}, {std::nan("")}, {128}},
        {PCM_FORMAT_32S, "a NaN gain gives silence", 1, 1, {1000}, {std::nan("")}, {0}},
    };
    for (const MixRow& row : rows) {
        counted<CPCMAudioBufferImpl> source = Holding(row.format, row.source, row.rows);
        const auto frames = static_cast<std::int32_t>(row.source.size() / row.rows);
        counted<CPCMAudioBufferImpl> destination = m_services.Buffer(row.format, row.columns, frames);
        counted<IDoubleMatrix> gains = m_services.Gains(row.rows, row.columns, row.gains);
        EXPECT_EQ(ThrownText([&] { destination->Mix(source.get(), gains.get()); }), "") << row.what;
        EXPECT_EQ(Read(*destination), row.after) << Name(row.format) << ": " << row.what;
    }
}

TEST_F(PCMArithmeticTest, RampedMixesMoveEachGainByAtMostItsStepPerFrame)
{
    struct RampRow {
        std::int32_t format;
        const char* what;
        std::uint16_t rows;
        Values source, target, current;
        double up, down;
        Values after, reached;
    };
    const RampRow rows[] = {
        {PCM_FORMAT_16S, "gains 0.25, 0.5, 0.75, 1.0, 1.0", 1, {10000, 10000, 10000, 10000, 10000}, {1.0}, {0.0},
         0.25, 0.25, {2500, 5000, 7500, 10000, 10000}, {1.0}},
        {PCM_FORMAT_32F, "gains 0.25, 0.5, 0.75, 1.0, 1.0", 1, {1, 1, 1, 1, 1}, {1.0}, {0.0}, 0.25, 0.25,
         {0.25, 0.5, 0.75, 1, 1}, {1.0}},
        {PCM_FORMAT_16S, "down by 0.5 to 0", 1, {10000, 10000, 10000}, {0.0}, {1.0}, 0.25, 0.5, {5000, 0, 0},
         {0.0}},
        {PCM_FORMAT_16S, "a last step shorter than the step", 1, {1000, 1000}, {0.3}, {0.0}, 0.25, 0.25, {250, 300},
         {0.3}},
        {PCM_FORMAT_32F, "stereo to mono, each cell on its own", 2, {1, 1, 1, 1, 1, 1}, {0.5, -0.5}, {0.0, 0.0},
         0.25, 0.1, {0.25 - 0.1, 0.5 - 0.2, 0.5 - 0.3}, {0.5, -0.3}},
        {PCM_FORMAT_8U, "8u ramps on centred values", 1, {228, 228, 228}, {1.0}, {0.0}, 0.5, 0.5, {178, 228, 228},
         {1.0}},
    };
    for (const RampRow& row : rows) {
        counted<CPCMAudioBufferImpl> source = Holding(row.format, row.source, row.rows);
        const auto frames = static_cast<std::int32_t>(row.source.size() / row.rows);
        counted<CPCMAudioBufferImpl> destination = m_services.Buffer(row.format, 1, frames);
        counted<IDoubleMatrix> target = m_services.Gains(row.rows, 1, row.target);
        counted<IDoubleMatrix> current = m_services.Gains(row.rows, 1, row.current);
        EXPECT_EQ(ThrownText([&] {
                      destination->MixRamped(source.get(), target.get(), current.get(), row.up, row.down);
                  }),
                  "")
            << row.what;
        const Values out = Read(*destination);
        ASSERT_EQ(out.size(), row.after.size()) << row.what;
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], row.after[i], 1e-6) << Name(row.format) << ": " << row.what << " frame " << i;
        const double* reached = dynamic_cast<IMatrix<double>&>(*current).GetData();
        for (std::size_t i = 0; i < row.reached.size(); ++i)
            EXPECT_NEAR(reached[i], row.reached[i], 1e-12) << row.what;
    }
}

TEST_F(PCMArithmeticTest, TheDynamicBufferHasTheScalarOperationsOnly)
{
    counted<CPCMAudioDynamicBufferImpl> dynamic = m_services.DynamicBuffer(PCM_FORMAT_16S, 1);
    dynamic->SetNumberOfSamples(2);
    dynamic->SetInt(1000);
    dynamic->AddDouble(0.5);
    std::int16_t samples[2];
    std::memcpy(samples, dynamic->GetBuffer(), sizeof samples);
    EXPECT_EQ(samples[0], 17383);
    EXPECT_EQ(samples[1], 17383);
    IDatatype* datatype = dynamic.get();
    EXPECT_EQ(dynamic_cast<IArithOp*>(datatype), nullptr);
    // No samples: nothing to do.
    dynamic->SetNumberOfSamples(0);
    EXPECT_EQ(ThrownText([&] { dynamic->MultiplyDouble(0.5); }), "");
}

}  // namespace pcm_arithmetic_test
}  // namespace Qev
