// Builds the AIFF example patch through the kernel library and saves it in
// the XML patch format, with the AIFF file it plays beside it
// (aiff_demo.aiff: half a second of a 440 Hz sine, mono, 16 bits, 8000
// samples per second, two markers and a name): the file read as buffers of
// 1000 frames, the buffer's index stepped by a counter, made an audio buffer
// and recorded into a 16-bit wave file.
//
//   tick (every 20 ms) -> steps (Counter: 0 to 3, circular)
//     -> reader.interval (AIFFReader: "aiff_demo.aiff", static, 1000 frames,
//        mono, 8000 Hz, 16 bits signed)
//     -> to_audio (ConvertPCMToAudio)
//     -> recorder (WaveFileWriter: "aiff_demo.wav", PCM16)
//
// Both file names are relative: the files are beside the patch file.
//
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseAudio and
// QevPCMAudioBuffer registered.
// Usage: qev_make_aiff_demo <kernel library> <output file>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 200000;  // 20 ms in 100-ns ticks
constexpr std::int32_t kLastBuffer = 3;
constexpr std::int32_t kCircular = 2;
constexpr std::int32_t kStatic = 1;
constexpr std::int32_t kUserSpecified = 1;
constexpr std::int32_t kIntervalInput = 1;
constexpr std::int32_t kBufferFrames = 1000;
constexpr std::int32_t kRate = 8000;
constexpr std::int32_t kPCM16s = 3;
constexpr std::int32_t kWave16 = 1;
constexpr const char* kSoundFile = "aiff_demo.aiff";
constexpr const char* kWaveFile = "aiff_demo.wav";

// The sound file: 4000 frames of 0.5 x full scale at 440 Hz.
constexpr std::uint32_t kFrames = 4000;
constexpr double kFrequency = 440.0;
constexpr double kAmplitude = 0.5;

std::string BigEndian(std::uint32_t value, int bytes)
{
    std::string text;
    for (int i = bytes - 1; i >= 0; --i)
        text.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return text;
}

std::string Chunk(const std::string& id, std::string data)
{
    std::string bytes = id + BigEndian(static_cast<std::uint32_t>(data.size()), 4) + data;
    if (data.size() % 2)
        bytes.push_back('\0');
    return bytes;
}

bool WriteSoundFile(const std::filesystem::path& folder)
{
    // 8000 as an 80-bit extended number: exponent 0x400B, mantissa 0xFA00...
    const std::string rate = std::string("\x40\x0B\xFA\x00", 4) + std::string(6, '\0');
    const std::string common = BigEndian(1, 2) + BigEndian(kFrames, 4) + BigEndian(16, 2) + rate;
    const std::string markers = BigEndian(2, 2) + BigEndian(1, 2) + BigEndian(1000, 4) + "\x05start" +
                                BigEndian(2, 2) + BigEndian(3000, 4) + std::string("\x03" "end", 4);
    std::string samples = BigEndian(0, 4) + BigEndian(0, 4);
    for (std::uint32_t n = 0; n < kFrames; ++n) {
        const double value = kAmplitude * std::sin(2.0 * std::numbers::pi * kFrequency * n / kRate);
        samples += BigEndian(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(value * 32767.0))), 2);
    }
    const std::string chunks =
        Chunk("COMM", common) + Chunk("MARK", markers) + Chunk("NAME", "A 440 Hz tone") + Chunk("SSND", samples);
    std::ofstream out(folder / kSoundFile, std::ios::binary | std::ios::trunc);
    out << "FORM" << BigEndian(static_cast<std::uint32_t>(chunks.size() + 4), 4) << "AIFF" << chunks;
    return static_cast<bool>(out);
}

counted_ref<IPatch> BuildAiffDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    const auto [tick, steps] = b.AddTickedSteps(p, kTickPeriod, kLastBuffer, kCircular);
    static_cast<void>(tick);
    IBlock* reader = b.Add(p, "base", "aiffreader", "reader");
    b.SetInt(p, reader, "audio_buffer_type", kStatic);
    b.SetInt(p, reader, "buffer_size_mode", kUserSpecified);
    b.SetInt(p, reader, "interval_generation_mode", kIntervalInput);
    b.SetInt(p, reader, "buffer_size", kBufferFrames);
    b.SetInt(p, reader, "num_channels", 1);
    b.SetInt(p, reader, "num_samples_per_sec", kRate);
    b.SetInt(p, reader, "sample_format", kPCM16s);
    b.SetString(p, reader, "filename", kSoundFile);
    b.Link(p, steps, "Output", reader, "interval");
    IBlock* toAudio = b.Add(p, "base", "convert_from_pcm", "to_audio");
    b.Link(p, reader, "buffer", toAudio, "input_sound_buffer");
    IBlock* recorder = b.Add(p, "base", "audiosave", "recorder");
    b.SetString(p, recorder, "file", kWaveFile);
    b.SetInt(p, recorder, "format", kWave16);
    b.Link(p, toAudio, "output_pcm_buffer", recorder, "input_audio_stream");
    return patch;
}

}  // namespace

int main(int argc, char** argv)
{
    return Qev::examples::WritePatchAndBeside(argc, argv, &BuildAiffDemo, &WriteSoundFile, "the sound file");
}
