// Builds the audio analysis example patch through the kernel library and
// saves it in the XML patch format: a 441 Hz sine in buffers of 1024 samples
// at 44100 Hz, its pitch estimated and written to a text file beside the
// patch, and its spectra (no window, one buffer a frame) shown by the FFT
// display and turned back into sound recorded into a 16-bit wave file.
//
//   tick (every 23 ms) -> tone (AudioGenerator: 44100 Hz, 1024 samples, sine
//                         441 Hz, amplitude 0.5)
//   tone -> pitch (PitchCorr) -> row (Matrix Composer: 1 x 1)
//        -> file ("audio_analysis_demo.txt")
//   tone -> spectrum (FFTTransform: "None") -> display (FFTDisplay)
//                                           -> back (IFFTransform)
//        -> recorder (WaveFileWriter: "audio_analysis_demo.wav", PCM16)
//
// The 1 x 1 matrix in the text file is 441 (100 samples a period); the wave
// file is the tone one buffer late, its first buffer silent.
//
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath and
// QevAudioAnalysis registered.
// Usage: qev_make_audio_analysis_demo <kernel library> <output file>
#include "examples/patch_builder.h"
#include "examples/sine_buffers.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 230000;  // 23 ms in 100-ns ticks, about a buffer's length
constexpr examples::SineBuffers kSine = {44100, 1024, 441.0};
constexpr double kAmplitude = 0.5;
constexpr std::int32_t kAllItems = 2;
constexpr std::int32_t kNoWindow = 0;
constexpr std::int32_t kPcm16 = 1;

counted_ref<IPatch> BuildAudioAnalysisDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* tone = examples::AddSineBuffers(b, p, "tone", kSine);
    b.SetDouble(p, tone, "amplitude_form", kAmplitude);
    b.Link(p, tick, "bang", tone, "Input_Clock");

    IBlock* spectrum = b.Add(p, "base", "fast_fourier_transform", "spectrum");
    b.SetInt(p, spectrum, "FftTransform_windowtype", kNoWindow);
    IBlock* pitch = b.Add(p, "base", "pitch_estimate", "pitch");
    IBlock* back = b.Add(p, "base", "inv_fast_fourier_transform", "back");
    IBlock* display = b.Add(p, "base", "FFTDisplay", "display");
    // The composer last in its column: nothing stands below its tall icon.
    IBlock* row = b.Add(p, "base", "Matrix Composer", "row");
    b.SetInt(p, row, "mode", kAllItems);
    IBlock* recorder = b.Add(p, "base", "audiosave", "recorder");
    b.SetString(p, recorder, "file", "audio_analysis_demo.wav");
    b.SetInt(p, recorder, "format", kPcm16);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "audio_analysis_demo.txt");

    b.Link(p, tone, "output_buffer", spectrum, "input_data");
    b.Link(p, spectrum, "output_fftbuffer", back, "input_fftbuffer");
    b.Link(p, spectrum, "output_fftbuffer", display, "fft_data");
    b.Link(p, back, "output_buffer", recorder, "input_audio_stream");
    b.Link(p, tone, "output_buffer", pitch, "input_buffer");
    b.Link(p, pitch, "output_scalar", row, "input_00");
    b.Link(p, row, "output", file, "value");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildAudioAnalysisDemo); }
