// Feeds arbitrary bytes to the readers of the PCM buffers: the binary and text
// forms of both init infos and of both buffers' values, then the conversions
// and channel copies of a buffer with fuzzed formats, channel counts and frame
// ranges. The first byte picks what is read, the second the form. Checks
// beside memory safety: readers never raise, a failed read changes nothing,
// what was read stores the same block again (padding as zero), and what was
// read reads back from its own text. Last, the arithmetic and the mixes of a
// buffer with fuzzed samples and arguments.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogs/base_datatypes/fuzz/fuzz_input.h"
#include "catalogs/pcm_audio_buffer/testing/pcm_fixture.h"
#include "kernel/objects/serialize_impl.h"
#include "qev/IException.h"

namespace {

using namespace Qev;
using fuzz::Bytes;
using fuzz::Fail;
using fuzz::Input;
using fuzz::Read;
using fuzz::Text;

testing::PCMServices& Services()
{
    static auto* services = new testing::PCMServices();
    return *services;
}

// Reads into `object`; checks the rules above against a second object made
// alike (`fresh`).
void CheckRead(ISerialize& object, ISerialize& fresh, const std::string& rest, bool text, bool padded)
{
    const std::string before = Bytes(object);
    if (!Read(object, rest, text)) {
        if (Bytes(object) != before)
            Fail("a failed read changed the object");
        return;
    }
    const std::string after = Bytes(object);
    if (!text && !rest.empty()) {
        std::string expected = rest;
        if (padded && expected.size() >= 16) {
            expected[6] = expected[7] = '\0';
            expected[12] = expected[12] ? '\x01' : '\0';
            expected[13] = expected[14] = expected[15] = '\0';
        }
        if (after != expected)
            Fail("a read block does not store again");
    }
    if (!Read(fresh, Text(object), true) || Bytes(fresh) != after)
        Fail("a read value does not read back from its text");
}

const std::int32_t kSupported[] = {PCM_FORMAT_8U, PCM_FORMAT_16S, PCM_FORMAT_24S,
                                   PCM_FORMAT_24PS, PCM_FORMAT_32S, PCM_FORMAT_32F};

using RangeTo = void (IPCMConversion::*)(void*, std::int32_t, std::int32_t, std::int32_t);
using RangeFrom = void (IPCMConversion::*)(const void*, std::int32_t, std::int32_t, std::int32_t);
#define QEV_RANGE_PAIR(F)                                                                   \
    {static_cast<RangeTo>(&IPCMConversion::ConvertTo##F), static_cast<RangeFrom>(&IPCMConversion::ConvertFrom##F)}
const struct {
    RangeTo to;
    RangeFrom from;
} kRanges[] = {QEV_RANGE_PAIR(8u),  QEV_RANGE_PAIR(8s),   QEV_RANGE_PAIR(16u),  QEV_RANGE_PAIR(16s),
               QEV_RANGE_PAIR(24u), QEV_RANGE_PAIR(24s),  QEV_RANGE_PAIR(24pu), QEV_RANGE_PAIR(24ps),
               QEV_RANGE_PAIR(32u), QEV_RANGE_PAIR(32s),  QEV_RANGE_PAIR(32f)};
#undef QEV_RANGE_PAIR

// Conversions and channel copies with fuzzed arguments; the caller's memory
// is sized for what the arguments ask, as a caller must.
void Convert(Input& input)
{
    const std::int32_t own = kSupported[input.Byte() % 6];
    const std::uint16_t channels = static_cast<std::uint16_t>(1 + input.Byte() % 6);
    const std::int32_t samples = 1 + input.Byte() % 48;
    counted<CPCMAudioBufferImpl> buffer = Services().Buffer(own, channels, samples);
    const std::string rest = input.Rest();
    std::memcpy(buffer->GetBuffer(), rest.data(), std::min<std::size_t>(rest.size(), buffer->GetSize()));
    for (int step = 0; step < 8; ++step) {
        const std::int32_t format = input.Byte() % 12;  // 11 is no code
        const std::int32_t other = static_cast<std::int8_t>(input.Byte()) % 9;
        const std::int32_t start = static_cast<std::int8_t>(input.Byte());
        const std::int32_t end = static_cast<std::int8_t>(input.Byte());
        const std::int32_t frames = std::max(0, std::min(end, samples) - std::max(start, 0));
        const std::size_t bytes = static_cast<std::size_t>(frames + samples) * static_cast<std::size_t>(
                                      std::max(other, 1)) * 4 + 4;
        std::vector<std::uint8_t> memory(bytes, static_cast<std::uint8_t>(step));
        try {
            switch (input.Byte() % 6) {
            case 0:
                if (format < 11)
                    (buffer.get()->*kRanges[format].to)(memory.data(), start, end, other);
                break;
            case 1:
                if (format < 11)
                    (buffer.get()->*kRanges[format].from)(memory.data(), start, end, other);
                break;
            case 2: buffer->ConvertFromPCMBuffer(memory.data(), format, other); break;
            case 3: buffer->GetChannel(other, memory.data(), start, end); break;
            case 4: buffer->SetChannel(other, (step & 1) ? memory.data() : nullptr, start, end); break;
            default: {
                counted<CPCMAudioBufferImpl> target =
                    Services().Buffer(kSupported[format % 6], static_cast<std::uint16_t>(1 + (other & 7)), samples);
                target->ConvertFrom(buffer.get());
                buffer->CopyToBuffer(memory.data(), static_cast<std::uint32_t>(memory.size()));
                break;
            }
            }
        } catch (const IException&) {
        }
    }
}

// A buffer of fuzzed samples through fuzzed arithmetic: scalar operations with
// fuzzed values (NaN and infinities among the doubles), operations with a
// second buffer of fuzzed samples, and mixes through fuzzed gains. Refusals
// raise; nothing may touch memory outside the buffers.
void Arithmetic(Input& input)
{
    const std::int32_t format = kSupported[input.Byte() % 6];
    const auto channels = static_cast<std::uint16_t>(1 + input.Byte() % 3);
    const std::int32_t samples = 1 + input.Byte() % 16;
    auto buffer = Services().Buffer(format, channels, samples);
    auto operand = Services().Buffer(format, channels, samples);
    for (auto* target : {buffer.get(), operand.get()}) {
        auto* p = static_cast<std::uint8_t*>(target->GetBuffer());
        for (std::uint32_t i = 0; i < target->GetSize(); ++i)
            p[i] = input.Byte();
    }
    for (int step = 0; step < 8; ++step) {
        const std::uint8_t op = input.Byte();
        const std::int32_t value = input.Int();
        double x;
        const std::uint64_t bits = static_cast<std::uint32_t>(input.Int()) | std::uint64_t{static_cast<std::uint32_t>(input.Int())} << 32;
        std::memcpy(&x, &bits, sizeof x);
        try {
            switch (op % 4) {
            case 0: PCMAudioBuffer::ApplyIntOp(format, static_cast<PCMAudioBuffer::ScalarOp>(op / 4 % 9), value,
                                               buffer->GetBuffer(), std::int64_t{samples} * channels);
                break;
            case 1: PCMAudioBuffer::ApplyDoubleOp(format, static_cast<PCMAudioBuffer::ScalarOp>(op / 4 % 9), x,
                                                  buffer->GetBuffer(), std::int64_t{samples} * channels);
                break;
            case 2: PCMAudioBuffer::ApplyBufferOp(format, static_cast<PCMAudioBuffer::BufferOp>(op / 4 % 7),
                                                  operand->GetBuffer(), buffer->GetBuffer(),
                                                  std::int64_t{samples} * channels);
                break;
            default: {
                const std::vector<double> gains(static_cast<std::size_t>(channels) * channels, x);
                auto target = Services().Gains(channels, channels, gains);
                auto current = Services().Gains(channels, channels, std::vector<double>(gains.size(), value));
                if (op & 4)
                    buffer->Mix(operand.get(), target.get());
                else
                    buffer->MixRamped(operand.get(), target.get(), current.get(), x, value / 7.0);
                break;
            }
            }
        } catch (const IException&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input input(data, size);
    const std::uint8_t what = input.Byte();
    const bool text = (input.Byte() & 1) != 0;
    switch (what % 6) {
    case 0: {
        auto info = Services().NewInfo(PCM_FORMAT_16S, 2, 16);
        auto fresh = Services().NewInfo(PCM_FORMAT_16S, 2, 16);
        CheckRead(*info, *fresh, input.Rest(), text, true);
        break;
    }
    case 1: {
        auto info = Services().NewDynamicInfo(PCM_FORMAT_16S, 2);
        auto fresh = Services().NewDynamicInfo(PCM_FORMAT_16S, 2);
        CheckRead(*info, *fresh, input.Rest(), text, true);
        break;
    }
    case 2: {
        const std::int32_t format = kSupported[input.Byte() % 6];
        const auto channels = static_cast<std::uint16_t>(1 + input.Byte() % 4);
        const std::int32_t samples = 1 + input.Byte() % 32;
        auto buffer = Services().Buffer(format, channels, samples);
        auto fresh = Services().Buffer(format, channels, samples);
        CheckRead(*buffer, *fresh, input.Rest(), text, false);
        break;
    }
    case 3: {
        const std::int32_t format = kSupported[input.Byte() % 6];
        const auto channels = static_cast<std::uint16_t>(1 + input.Byte() % 4);
        auto buffer = Services().DynamicBuffer(format, channels);
        auto fresh = Services().DynamicBuffer(format, channels);
        CheckRead(*buffer, *fresh, input.Rest(), text, false);
        break;
    }
    case 5: Arithmetic(input); break;
    default: Convert(input); break;
    }
    return 0;
}
