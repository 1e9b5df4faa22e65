// Builds the sinusoidal tools example patch through the kernel library and
// saves it in the XML patch format: a 220 Hz sine recorded into RTAnSyn's
// frames (and into its analysis file) from the patch's start, then played
// from them an octave up (pitch_shift 2.0, reached by the pitch's glide of
// 0.007 a hop) and slowed down, into a 16-bit wave file beside the patch.
//
//   tick (every 2 ms, faster than the audio) -> tone (AudioGenerator: 44100
//                      Hz, 256 samples, sine 220 Hz, amplitude 0.5)
//                   -> voice (RTAnSyn: frames of 2048, one partial,
//                      pitch_shift 2.0, time_stretch 0.35, the frames also
//                      into "sinusoidal_demo.san2")
//                   -> recorder (WaveFileWriter: "sinusoidal_demo.wav",
//                      PCM16)
//   switch (a bang at the patch's start, REC, and at 1 s, PLAY)
//                   -> voice.mode_switch
//
// Run for 3.6 s: the wave's first part is the tone as it came, its second
// half the tone played at 440 Hz; the analysis file holds the frames of the
// first second, their partial at 220 Hz.
//
// The kernel folder must have QevBaseDatatypes, QevBase and
// QevAudioTorvicTools registered.
// Usage: qev_make_sinusoidal_demo <kernel library> <output file>
#include "examples/patch_builder.h"
#include "examples/sine_buffers.h"

namespace {

using namespace Qev;

constexpr TIME kTickPeriod = 20000;       // 2 ms in 100-ns ticks
constexpr TIME kPlayAt = 10000000;        // 1 s
constexpr examples::SineBuffers kSine = {44100, 256, 220.0};
constexpr double kAmplitude = 0.5;
constexpr std::int32_t kFrames2048 = 4;
constexpr std::int32_t kPartials = 1;
constexpr double kPitch = 2.0;
constexpr double kStretch = 0.35;
constexpr std::int32_t kPcm16 = 1;

counted_ref<IPatch> BuildSinusoidalDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTickPeriod);
    IBlock* tone = examples::AddSineBuffers(b, p, "tone", kSine);
    b.SetDouble(p, tone, "amplitude_form", kAmplitude);
    IBlock* voice = b.Add(p, "base", "torvic_rtansyn", "voice");
    b.SetInt(p, voice, "FftTransform_fftsize", kFrames2048);
    b.SetInt(p, voice, "n_of_partials", kPartials);
    b.SetDouble(p, voice, "pitch_shift", kPitch);
    b.SetDouble(p, voice, "time_stretch", kStretch);
    b.SetString(p, voice, "san_filename", "sinusoidal_demo.san2");
    IBlock* modes = b.Add(p, "bang_generator", "switch");
    b.SetBool(p, modes, "patch_start", true);
    b.SetBool(p, modes, "absolute", true);
    b.SetTime(p, modes, "absolute_time_instant", kPlayAt);
    IBlock* recorder = b.Add(p, "base", "audiosave", "recorder");
    b.SetString(p, recorder, "file", "sinusoidal_demo.wav");
    b.SetInt(p, recorder, "format", kPcm16);

    b.Link(p, tick, "bang", tone, "Input_Clock");
    b.Link(p, tone, "output_buffer", voice, "input_buffer");
    b.LinkToParameter(p, modes, "bang", voice, "mode_switch");
    b.Link(p, voice, "output_buffer", recorder, "input_audio_stream");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildSinusoidalDemo); }
