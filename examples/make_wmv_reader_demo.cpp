// Builds the Windows Media reader example patch through the kernel library
// and saves it in the XML patch format, with the file it plays beside it
// (wmv_reader_demo.wmv, made by the ffmpeg command: the 320 x 240 test
// pattern at 25 frames a second, wmv2, with a 440 Hz sine at 44100 Hz in
// stereo, wmav2, 2 s): the file played once, paced by its samples, its sound
// recorded into a 16-bit wave file beside the patch.
//
//   player (WMVFileReader: wmv_reader_demo.wmv; output_0 the picture,
//           output_1 the sound in buffers of 1764 samples, 2 channels)
//     output_1 -> recorder (WaveFileWriter: "wmv_reader_demo.wav", PCM16)
//
// After a run longer than the file's playback (each picture's 40 ms and each
// sound frame's 46 ms pace it, about 4 s) the wave file holds its 2 s of the
// 440 Hz tone.
// The kernel folder must have QevBaseDatatypes, QevBase and QevMediaFormat
// registered.
// Usage: qev_make_wmv_reader_demo <kernel library> <output file>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/files/programs.h"
#include "examples/patch_builder.h"
#include "qev/IDatatype.h"

namespace {

using namespace Qev;

constexpr const char* kMovie = "wmv_reader_demo.wmv";
constexpr std::int32_t kPcm16 = 1;

std::filesystem::path g_folder;

counted_ref<IPatch> BuildWmvReaderDemo(examples::PatchBuilder& b)
{
    counted_ref<IPatch> patch(b.Kernel().CreatePatch());
    IPatch& p = *patch.get();
    IBlock* player = b.Add(p, "base", "WMVReader", "player");
    // The outputs come from the file, read where it was written; the patch
    // names it beside itself.
    b.SetString(p, player, "filename", (g_folder / kMovie).string().c_str());
    counted_ref<IDatatype> load(b.Services().CreateDatatype("kernel", "trigger"));
    load.get()->SetCreationTime(1);
    b.SetValue(p, player, "load_file_info", load.get());
    b.SetString(p, player, "filename", kMovie);
    IBlock* recorder = b.Add(p, "base", "audiosave", "recorder");
    b.SetString(p, recorder, "file", "wmv_reader_demo.wav");
    b.SetInt(p, recorder, "format", kPcm16);
    b.Link(p, player, "output_1", recorder, "input_audio_stream");
    return patch;
}

// The file, the same bytes at every run.
bool WriteMovie(const std::filesystem::path& file)
{
    return tqc::RunProgram({QEV_FFMPEG_COMMAND, "-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
                            "-i", "testsrc=size=320x240:rate=25:duration=2", "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=44100:duration=2", "-map", "0:v", "-map", "1:a", "-c:v",
                            "wmv2", "-b:v", "1M", "-c:a", "wmav2", "-b:a", "128k", "-ac", "2", "-fflags", "+bitexact",
                            "-flags", "+bitexact", "-map_metadata", "-1", "-f", "asf", file.string()}) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Qev::examples::WritePatch(argc, argv, &BuildWmvReaderDemo);
    g_folder = std::filesystem::absolute(argv[2]).parent_path();
    if (!WriteMovie(g_folder / kMovie)) {
        std::fprintf(stderr, "ffmpeg did not write the file\n");
        return 1;
    }
    return Qev::examples::WritePatch(argc, argv, &BuildWmvReaderDemo);
}
