// Builds the convolution example patch through the kernel library and saves
// it in the XML patch format, with the impulse response it reads beside it
// (convolution_demo_ir.wav: three taps, 16-bit mono at 16000 Hz): a 1 kHz
// sine at 16 kHz convolved with the response and recorded into a 16-bit
// wave file.
//
//   tick (every 32 ms) -> tone (AudioGenerator: 16000 Hz, 512 samples, sine
//                         1000 Hz, amplitude 0.9)
//                      -> filter (BlockConvolution: "convolution_demo_ir.wav")
//                      -> recorder (WaveFileWriter: "convolution_demo.wav",
//                         PCM16)
//
// The wave file is 0.1 / 36000 times the tone convolved with the taps 30000,
// -15000 and 7500, sample for sample.
//
// The kernel folder must have QevBaseDatatypes, QevBase and QevConvolution
// registered.
// Usage: qev_make_convolution_demo <kernel library> <output file>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "examples/patch_builder.h"
#include "examples/sine_buffers.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 320000;  // 32 ms in 100-ns ticks, a buffer's length
constexpr examples::SineBuffers kSine = {16000, 512, 1000.0};
constexpr double kAmplitude = 0.9;
constexpr std::int32_t kPcm16 = 1;
constexpr const char* kResponseFile = "convolution_demo_ir.wav";
constexpr std::int16_t kTaps[] = {30000, -15000, 7500};

std::string Le16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string Le32(std::uint32_t v)
{
    return Le16(static_cast<std::uint16_t>(v & 0xFFFF)) + Le16(static_cast<std::uint16_t>(v >> 16));
}

bool WriteResponse(const std::filesystem::path& folder)
{
    std::string data;
    for (const std::int16_t tap : kTaps)
        data += Le16(static_cast<std::uint16_t>(tap));
    constexpr std::uint32_t kRate = 16000;
    const std::string format = Le16(1) + Le16(1) + Le32(kRate) + Le32(2 * kRate) + Le16(2) + Le16(16);
    const std::string chunks = "fmt " + Le32(static_cast<std::uint32_t>(format.size())) + format + "data" +
                               Le32(static_cast<std::uint32_t>(data.size())) + data;
    std::ofstream out(folder / kResponseFile, std::ios::binary);
    out << "RIFF" << Le32(static_cast<std::uint32_t>(4 + chunks.size())) << "WAVE" << chunks;
    return static_cast<bool>(out);
}

counted_ref<IPatch> BuildConvolutionDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* tone = examples::AddSineBuffers(b, p, "tone", kSine);
    b.SetDouble(p, tone, "amplitude_form", kAmplitude);
    IBlock* filter = b.Add(p, "base", "block_convolution", "filter");
    b.SetString(p, filter, "IR_filename", kResponseFile);
    IBlock* recorder = b.Add(p, "base", "audiosave", "recorder");
    b.SetString(p, recorder, "file", "convolution_demo.wav");
    b.SetInt(p, recorder, "format", kPcm16);

    b.Link(p, tick, "bang", tone, "Input_Clock");
    b.Link(p, tone, "output_buffer", filter, "input_buffer");
    b.Link(p, filter, "output_buffer", recorder, "input_audio_stream");
    return patch;
}

}  // namespace

int main(int argc, char** argv)
{
    return Qev::examples::WritePatchAndBeside(argc, argv, &BuildConvolutionDemo, &WriteResponse, "the impulse response");
}
