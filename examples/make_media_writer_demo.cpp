// Builds the media file writer example patch through the kernel library and
// saves it in the XML patch format: a 440 Hz tone and a grey picture that
// brightens at every frame, recorded together into an MPEG-4 movie with AAC
// sound beside the patch.
//
//   tick (every 100 ms) -> tone (AudioGenerator: sine 440 Hz, amplitude 0.5,
//                          48000 Hz, mono) -> to_pcm (ConvertAudioToPCM: 16 bits
//                          signed) -> recorder.a_input
//   frame_tick (every 40 ms) -> frames (Counter: real, 0 to 255 by 5)
//     -> level (Matrix Composer: 1 x 1) -> picture (MatrixDisplay: 320 x 240
//        grey, 0 to 255) -> recorder.v_input
//   recorder (MediafileWriter: "media_writer_demo.mp4", mp4, mpeg4 at 25
//             frames a second, aac at 48000 Hz mono, with its title,
//             comment and year)
//
// A 2 s run writes about 2 s of both streams; the movie is finished when the
// patch stops.
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath,
// QevPCMAudioBuffer and QevMediaManagement registered.
// Usage: qev_make_media_writer_demo <kernel library> <output file>
#include <stdexcept>
#include <string>

#include "examples/patch_builder.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"
#include "qev/IDatatypeLayouts.h"

namespace {

using namespace Qev;

constexpr const char* kMovie = "media_writer_demo.mp4";
constexpr double kFrequency = 440.0;
constexpr double kAmplitude = 0.5;
constexpr std::int32_t kPCM16s = 3;
constexpr TIME kFramePeriod = 400000;  // 40 ms in 100-ns ticks
constexpr std::int32_t kReal = 1;
constexpr std::int32_t kBounded = 1;
constexpr double kTopLevel = 255.0;
constexpr double kLevelStep = 5.0;
constexpr std::int32_t kByRow = 0;
constexpr std::int32_t kWidth = 320;
constexpr std::int32_t kHeight = 240;
constexpr std::int32_t kPal = 1;
constexpr std::int32_t kVideoBitRate = 1'000'000;
constexpr std::int32_t kAudioBitRate = 128000;
constexpr std::int32_t kChannels = 1;

using examples::Choice;

counted_ref<IPatch> BuildMediaWriterDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* tone = b.AddTone(p, kFrequency, kAmplitude);
    IBlock* toPCM = b.Add(p, "base", "convert_to_pcm", "to_pcm");
    b.SetInt(p, toPCM, "pcm_type", kPCM16s);
    b.Link(p, tone, "output_buffer", toPCM, "input_sound_buffer");

    IBlock* frameTick = b.Add(p, "bang_generator", "frame_tick");
    b.SetBool(p, frameTick, "periodic", true);
    b.SetTime(p, frameTick, "period", kFramePeriod);
    IBlock* frames = b.Add(p, "base", "Counter", "frames");
    b.SetInt(p, frames, "Type", kReal);
    b.SetInt(p, frames, "TypeCounter", kBounded);
    b.SetDouble(p, frames, "Begin", 0.0);
    b.SetDouble(p, frames, "Step", kLevelStep);
    b.SetDouble(p, frames, "End", kTopLevel);
    b.Link(p, frameTick, "bang", frames, "Input");
    IBlock* level = b.Add(p, "base", "Matrix Composer", "level");
    b.SetInt(p, level, "mode", kByRow);
    b.SetInt(p, level, "Rows", 1);
    b.SetInt(p, level, "Columns", 1);
    b.Link(p, frames, "Output", level, "input_00");
    IBlock* picture = b.AddGreyPicture(p, "picture", level, "output", kWidth, kHeight);
    b.SetDouble(p, picture, "Max", kTopLevel);

    IBlock* recorder = b.Add(p, "base", "media_file_writer", "recorder");
    b.SetInt(p, recorder, "file_format", Choice(recorder, "file_format", "mp4"));
    b.SetInt(p, recorder, "video_codec", Choice(recorder, "video_codec", "mpeg4 - "));
    b.SetInt(p, recorder, "audio_codec", Choice(recorder, "audio_codec", "aac - "));
    b.SetInt(p, recorder, "video_framerate", kPal);
    b.SetInt(p, recorder, "video_bitrate", kVideoBitRate);
    b.SetInt(p, recorder, "audio_bitrate", kAudioBitRate);
    b.SetInt(p, recorder, "num_audio_channels", kChannels);
    b.SetString(p, recorder, "title", "Media writer demo");
    b.SetString(p, recorder, "comment", "A 440 Hz tone over a brightening grey");
    b.SetString(p, recorder, "year", "2027");
    b.SetString(p, recorder, "media_filename", kMovie);
    b.Link(p, picture, "OutputImage", recorder, "v_input");
    b.Link(p, toPCM, "output_pcm_buffer", recorder, "a_input");
    return patch;
}

}  // namespace

int main(int argc, char** argv) { return Qev::examples::WritePatch(argc, argv, &BuildMediaWriterDemo); }
