#pragma once
// What the tests of the file blocks share: the values of a kernel list of
// ints or times, the messages of a driven block, the audio clock input and
// the bytes of a PCM output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "catalogs/base_audio/testing/aiff_bytes.h"
#include "qev/IAudioClock.h"
#include "qev/IList.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace Qev::testing::files {

// A bad file the block is given, and the error it posts for it.
struct RefusedFile {
    const char* name;
    std::string bytes;  // "-": no file, "/": a folder, "|": a FIFO, else the file's bytes
    const char* message;
};
inline void PrintTo(const RefusedFile& c, std::ostream* out) { *out << c.name; }

inline void MakeRefusedFile(const std::string& path, const RefusedFile& c)
{
    if (c.bytes == "/")
        ::mkdir(path.c_str(), 0700);
    else if (c.bytes == "|")
        ::mkfifo(path.c_str(), 0600);
    else if (c.bytes != "-")
        aiff::WriteFile(path, c.bytes);
}

// The elements of the list, kernel int or time, in list order.
inline std::vector<std::int64_t> ListValues(IDatatype* datatype)
{
    std::vector<std::int64_t> values;
    auto* list = dynamic_cast<IList*>(datatype);
    if (!list)
        return values;
    const Held<IList::iterator> at(list->Begin());
    const Held<IList::iterator> end(list->End());
    for (; !at->IsEqual(end.get()); at->Next()) {
        if (auto* time = dynamic_cast<ITime*>(at->Get()))
            values.push_back(time->GetValue());
        else if (auto* value = dynamic_cast<IInt*>(at->Get()))
            values.push_back(value->GetValue());
    }
    return values;
}

// The messages of the block that hold the text, with their levels ("3: ...").
inline std::vector<std::string> MessagesWith(const DrivenBlock& block, const std::string& part)
{
    std::vector<std::string> found;
    std::copy_if(block.messages.begin(), block.messages.end(), std::back_inserter(found),
                 [&](const std::string& m) { return m.find(part) != std::string::npos; });
    return found;
}

// An audio clock of that rate and length on the input.
inline IDatatype* FeedClock(DrivenBlock& block, const char* input, double rate, std::int32_t samples)
{
    IDatatype* clock = block.Feed(input, "audio_clock", "base");
    auto info = CreateDatatypeInitInfoAs<IAudioClockInitInfo>(&Services(), "base", "audio_clock");
    info->SetSamplingRate(rate);
    info->SetNumSamples(samples);
    clock->Done();
    clock->Init(info.get());
    return clock;
}

// The bytes of a static or dynamic PCM buffer.
inline std::string PCMBytes(IDatatype* output)
{
    auto* memory = dynamic_cast<IMemoryBuffer*>(output);
    if (!memory)
        return {};
    return std::string(static_cast<const char*>(memory->GetBuffer()), memory->GetSize());
}

// The 16-bit samples of a PCM buffer in the machine's order.
inline std::vector<std::int16_t> Samples16(IDatatype* output)
{
    const std::string bytes = PCMBytes(output);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

}  // namespace Qev::testing::files
