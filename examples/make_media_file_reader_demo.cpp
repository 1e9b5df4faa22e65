// Builds the media file reader example patch through the kernel library and
// saves it in the XML patch format, with the movie it plays beside it
// (media_file_reader_demo.mp4, made by the ffmpeg command: the 320 x 240 test
// pattern at 25 frames a second with a 440 Hz sine at 48000 Hz, 2 s, MPEG-4
// and AAC): the movie played at its own rate, once; its sound recorded into a
// 16-bit wave file and its pictures counted into a text file beside the
// patch.
//
//   movie (MediafileReader: media_file_reader_demo.mp4, polling, no output
//          past the end; sound 48000 Hz, 1920 samples, mono, 16 bits)
//     audio_output -> to_audio (convert_from_pcm)
//                  -> recorder (WaveFileWriter: "media_file_reader_demo.wav", PCM16)
//     video_output -> frames (Counter: real, unbounded, from 1 by 1, nothing
//                     written at patch start)
//                  -> row (Matrix Composer: 1 x 1) -> file ("media_file_reader_demo.txt")
//
// After a run longer than 2 s the text file holds 50 (one count a frame) and
// the wave file 2 s of the 440 Hz tone.
// The kernel folder must have QevBaseDatatypes, QevBase, QevBaseMath,
// QevPCMAudioBuffer and QevMediaManagement registered.
// Usage: qev_make_media_file_reader_demo <kernel library> <output file>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/files/programs.h"
#include "examples/patch_builder.h"

namespace {

using namespace Qev;

constexpr const char* kMovie = "media_file_reader_demo.mp4";
constexpr std::int32_t kNoOutput = 3;
constexpr double kRate = 48000.0;
constexpr std::int32_t kSamples = 1920;
constexpr std::int32_t kChannels = 1;
constexpr std::int32_t kPcm16 = 1;
constexpr std::int32_t kReal = 1;
constexpr std::int32_t kUnbounded = 0;
constexpr std::int32_t kNotAtPatchStart = 0;
constexpr std::int32_t kByRow = 0;

counted_ref<IPatch> BuildMediaFileReaderDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* movie = b.Add(p, "base", "media_file_reader", "movie");
    b.SetString(p, movie, "media_filename", kMovie);
    b.SetInt(p, movie, "out_of_bound_management", kNoOutput);
    b.SetDouble(p, movie, "sampling_rate", kRate);
    b.SetInt(p, movie, "audio_buffer_size", kSamples);
    b.SetInt(p, movie, "num_audio_channels", kChannels);
    IBlock* toAudio = b.Add(p, "base", "convert_from_pcm", "to_audio");
    IBlock* recorder = b.Add(p, "base", "audiosave", "recorder");
    b.SetString(p, recorder, "file", "media_file_reader_demo.wav");
    b.SetInt(p, recorder, "format", kPcm16);
    IBlock* frames = b.Add(p, "base", "Counter", "frames");
    b.SetInt(p, frames, "Type", kReal);
    b.SetInt(p, frames, "TypeCounter", kUnbounded);
    b.SetDouble(p, frames, "Begin", 1.0);
    b.SetDouble(p, frames, "Step", 1.0);
    b.SetInt(p, frames, "ActivateOnPatchStart", kNotAtPatchStart);
    IBlock* row = b.Add(p, "base", "Matrix Composer", "row");
    b.SetInt(p, row, "mode", kByRow);
    b.SetInt(p, row, "Rows", 1);
    b.SetInt(p, row, "Columns", 1);
    IBlock* file = b.Add(p, "base", "doublematrix_to_file", "file");
    b.SetString(p, file, "filename", "media_file_reader_demo.txt");

    b.Link(p, movie, "audio_output", toAudio, "input_sound_buffer");
    b.Link(p, toAudio, "output_pcm_buffer", recorder, "input_audio_stream");
    b.Link(p, movie, "video_output", frames, "Input");
    b.Link(p, frames, "Output", row, "input_00");
    b.Link(p, row, "output", file, "value");
    return patch;
}

// The movie, the same bytes at every run.
bool WriteMovie(const std::filesystem::path& file)
{
    return tqc::RunProgram({QEV_FFMPEG_COMMAND, "-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
                            "-i", "testsrc=size=320x240:rate=25:duration=2", "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "mpeg4", "-q:v", "2", "-c:a",
                            "aac", "-fflags", "+bitexact", "-flags", "+bitexact", "-map_metadata", "-1",
                            file.string()}) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int written = Qev::examples::WritePatch(argc, argv, &BuildMediaFileReaderDemo);
    if (written != 0)
        return written;
    if (!WriteMovie(std::filesystem::absolute(argv[2]).parent_path() / kMovie)) {
        std::fprintf(stderr, "ffmpeg did not write the movie\n");
        return 1;
    }
    return 0;
}
