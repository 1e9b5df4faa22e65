// Feeds arbitrary bytes to the readers of the media datatypes of catalog
// "base": the binary and text forms of the init infos (audio buffer, temporal
// and dynamic temporal data, audio clock, FFT buffer) and of the values (the
// same classes, MIDI message, MIDI buffer, raw data), then the audio buffer's
// exports, imports and mixes with fuzzed arguments. The first byte picks the
// class, the second the form. Checks beside memory safety: init-info readers
// never raise, a failed read changes nothing, a value read stores the same
// block again, and what was read reads back from its own text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "catalogs/base_datatypes/fuzz/fuzz_input.h"
#include "catalogs/base_datatypes/testing/media_fixture.h"
#include "kernel/objects/serialize_impl.h"
#include "qev/IAudioBuffer.h"
#include "qev/IAudioClock.h"
#include "qev/IException.h"
#include "qev/IFftBuffer.h"
#include "qev/ITemporalData.h"

namespace {

using namespace Qev;
using fuzz::Block;
using fuzz::Bytes;
using fuzz::Fail;
using fuzz::Input;
using fuzz::Text;

testing::MediaServices& Services()
{
    static auto* services = new testing::MediaServices();
    return *services;
}

// Reads the rest of the input into the object by one form; true when read.
bool Read(ISerialize& object, const std::string& rest, bool text)
{
    if (text)
        return object.UnserializeFromText(rest.c_str());
    SERIALIZATION_BUFFER* block = Block(rest);
    bool read = false;
    try {
        read = object.Unserialize(block);
    } catch (...) {
        FreeSerializationBuffer(&block);
        throw;
    }
    FreeSerializationBuffer(&block);
    return read;
}

const char* const kInitInfoClasses[] = {"audio_buffer", "temporal_data", "dynamic_temporal_data", "audio_clock",
                                        "audio_fftbuffer"};

void FuzzInitInfo(Input& input, bool text)
{
    const char* classID = kInitInfoClasses[input.Byte() % 5];
    counted<IDatatypeInitInfo> info = Services().NewInitInfo<IDatatypeInitInfo>(classID);
    const std::string before = Bytes(*info);
    bool read = false;
    try {
        read = Read(*info, input.Rest(), text);
    } catch (...) {
        Fail("an init-info reader raised");
    }
    if (!read) {
        if (Bytes(*info) != before)
            Fail("a failed read changed the init info");
        return;
    }
    counted<IDatatypeInitInfo> copy = Services().NewInitInfo<IDatatypeInitInfo>(classID);
    if (!copy->UnserializeFromText(Text(*info).c_str()) || Text(*copy) != Text(*info))
        Fail("the text of an init info read does not read back");
}

// An initialised value of the class, of a small shape from the input.
counted<IDatatype> NewValue(const char* classID, Input& input)
{
    counted<IDatatype> value = Services().New<IDatatype>(classID);
    const std::int32_t channels = 1 + input.Byte() % 4;
    const std::int32_t samples = 1 + input.Byte() % 16;
    const std::string id = classID;
    if (id == "audio_buffer" || id == "temporal_data" || id == "dynamic_temporal_data") {
        counted<ITimeSeriesInitInfo> info = Services().NewInitInfo<ITimeSeriesInitInfo>(classID);
        info->SetSamplingRate(48000.0);
        info->SetChannels(channels);
        info->SetSamplesPerChannel(samples);
        value->Init(info.get());
    } else if (id == "audio_fftbuffer") {
        counted<IFftBufferInitInfo> info = Services().NewInitInfo<IFftBufferInitInfo>(classID);
        const std::int32_t order = 1 + samples % 4;
        info->SetSamplingRate(44100.0);
        info->SetOrder(order);
        info->SetFftSize(1 << order);
        info->SetHopSize(1);
        info->SetNumChannels(channels);
        value->Init(info.get());
    }
    return value;
}

// The audio buffer's conversions and mixes, whatever the arguments.
void FuzzAudioOperations(IDatatype& value, Input& input)
{
    auto* buffer = dynamic_cast<IAudioBuffer*>(&value);
    if (!buffer)
        return;
    const auto* series = dynamic_cast<ITimeSeries*>(&value);
    const std::int32_t format = input.Byte() % 12;
    const std::int32_t channels = input.Byte() % 6;
    const std::int32_t first = input.Byte() % 20 - 2;
    const std::int32_t end = input.Byte() % 20 - 2;
    const std::int32_t frames = input.Byte() % 20 - 2;
    // Room for every frame the buffer holds at the largest channel count.
    std::vector<std::uint8_t> pcm(4 * 8 * static_cast<std::size_t>(series->GetNumSamples() + 20));
    const auto tolerate = [](auto&& f) {
        try {
            f();
        } catch (const IException&) {
        }
    };
    tolerate([&] { buffer->ExportToPCM(format, pcm.data(), channels, first, end); });
    tolerate([&] { buffer->ImportFromPCM(format, pcm.data(), channels); });
    tolerate([&] {
        buffer->GetInterleavedInt16(reinterpret_cast<std::int16_t*>(pcm.data()), first, end,
                                    std::min(frames, series->GetNumSamples() + 2), channels);
    });
    tolerate([&] { buffer->GetInterleaved8u(pcm.data(), channels); });
    const double matrix[6] = {0.5, -1.0, 2.0, 0.25, 1.0, 0.0};
    double current[6] = {0.0, 0.0, 1.0, 1.0, -1.0, 0.5};
    const std::int32_t rows = input.Byte() % 4, columns = input.Byte() % 3;
    tolerate([&] { buffer->Mix(buffer, matrix, std::min(rows, 2), columns); });
    tolerate([&] { buffer->MixSmoothed(buffer, matrix, current, std::min(rows, 2), columns, 0.1, 0.2); });
    tolerate([&] { buffer->ResampleFrom(buffer); });
}

const char* const kValueClasses[] = {"audio_buffer",    "temporal_data", "dynamic_temporal_data",
                                     "audio_clock",     "audio_fftbuffer", "midi",
                                     "midibuffer",      "raw_data"};

void FuzzValue(Input& input, bool text)
{
    const char* classID = kValueClasses[input.Byte() % 8];
    counted<IDatatype> value = NewValue(classID, input);
    const std::string before = Bytes(*value);
    const std::string rest = input.Rest();
    bool read = false;
    try {
        read = Read(*value, rest, text);
    } catch (const IException&) {
        Fail("a value reader raised");
    }
    if (!read) {
        if (Bytes(*value) != before)
            Fail("a failed read changed the value");
    } else {
        if (!text && Bytes(*value) != rest)
            Fail("a value does not store the block it read");
        counted<IDatatype> copy = NewValue(classID, input);
        try {
            copy->CopyFrom(value.get());
            if (!copy->IsEqual(value.get()))
                Fail("a copy differs from its source");
        } catch (const IException&) {
            // Another shape.
        }
        const std::string stored = Bytes(*value);
        if (!value->UnserializeFromText(Text(*value).c_str()) || Bytes(*value) != stored)
            Fail("the text of a value read does not read back");
    }
    FuzzAudioOperations(*value, input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input input(data, size);
    switch (input.Byte() % 4) {
    case 0: FuzzInitInfo(input, true); break;
    case 1: FuzzInitInfo(input, false); break;
    case 2: FuzzValue(input, true); break;
    default: FuzzValue(input, false); break;
    }
    return 0;
}
