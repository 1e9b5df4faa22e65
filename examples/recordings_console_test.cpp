// Every block that records a stream, and every container of the media file
// writer that reads after a crash, in a patch run by QevConsole as a user
// runs it, the console ended as a crash or a user ends it, or its disk full:
//
// - killed (SIGKILL) 3 s into the recording (from its file's opening), the file under its name reads
//   with at least the first 2 s, by its own reader and the usual tool (sox,
//   ffprobe, the TSV reader, the sinusoidal engine that RTSyn reads with);
// - ended (SIGTERM) over an existing file, that file stays as it was while
//   the take runs and holds the whole take afterwards, nothing left beside;
// - with a file-size limit (ulimit -f, the console as a user's shell starts
//   it: the signal is the console's to take), and on a full file system of
//   its own, the refusal is told while the patch runs, with the file and
//   the system's reason, the console runs on, and what fitted (at least 2 s)
//   reads; ended, the console's status is that of a run with errors;
// - on a disk full before the first record, over an existing file of the
//   name, that file stays byte for byte as it was, and both are told, the
//   status that of a run with errors or, for a writer whose Start makes the
//   file, of a patch that did not run;
// - a second console given the name while the first records is refused at
//   its Init naming the first's process, and the first's take is whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/audio_torvic_tools/torvic_engine.h"
#include "catalogs/rgbd_openni2/testing/recorded_frames.h"
#include "catalogs/varlo/testing/tsv_writer.h"
#include "common/files/test_folder.h"
#include "common/files/testing/small_disk.h"
#include "common/files/test_process.h"
#include "examples/patch_builder.h"
#include "examples/sine_buffers.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/kernel_log.h"
#include "sdk/testing/sox.h"

namespace recordings_console_test {

using namespace Qev;
using namespace Qev::testing;
using namespace std::chrono_literals;
using tqc::testing::ReadAll;
using tqc::testing::SmallDisk;
using tqc::testing::TestFolder;
using tqc::testing::TestProcess;

constexpr TIME kTick = 1000000;  // 100 ms in 100-ns ticks
constexpr TIME kMocapTick = 100000;  // 10 ms
constexpr std::int32_t kRate = 48000;
constexpr std::int32_t kBufferSamples = 4800;
constexpr std::int32_t kWmvRate = 44100;
// The ticks of the console's clock a second (one every 100 ms).
constexpr double kTickRate = 10.0;
constexpr double kDummyRate = 30.0;
// The console's statuses of a run whose blocks reported errors while it ran,
// and of one whose patch did not run (a block's Start failed).
constexpr int kRunErrors = 249;
constexpr int kPatchNotRun = 250;

// One recording block: the patch that feeds it, and how many seconds of the
// file its readers read (a test failure when they cannot).
struct Writer {
    const char* name;
    const char* file;
    // The bytes a limit (or a small disk) lets through before the writer is
    // refused: what the first 2.5 s or so take.
    std::uintmax_t limitBytes;
    // The text a refused write is told with (after the file's name).
    const char* refusal;
    std::function<void(examples::PatchBuilder&, IPatch&, const std::string& path, const TestFolder&)> build;
    std::function<double(const std::string& path, const TestFolder&)> seconds;
    // Over an existing file, the take is written beside it as
    // "<name>.partial" or, for a writer that keeps the container's
    // extension, "<stem>.partial<extension>"; a writer of a file of lines
    // that appends its take to an existing one, as its user asks, has none.
    enum class OverExisting { kPartial, kPartialBeforeExtension, kAppended } overExisting;
    // For a writer fed by a device that makes its frames at its own pace
    // (and drops those a busy machine does not take in time), the seconds
    // the take holds so far, read while it is written: the take's seconds
    // count in its frames, not on the test's clock. None for a writer fed by
    // the engine's clock, which catches up when it is late.
    std::function<double(const std::string& path)> written;
    // A container of a writer already in the table: the rules of its takes
    // over an existing file are the writer's, tried once.
    bool container = false;
};
using OverExisting = Writer::OverExisting;

std::string PartialName(const Writer& writer, const std::string& path)
{
    if (writer.overExisting == OverExisting::kPartial)
        return path + ".partial";
    const std::filesystem::path file(path);
    return (file.parent_path() / (file.stem().string() + ".partial" + file.extension().string())).string();
}

void AddTone(examples::PatchBuilder& b, IPatch& p, IBlock*& tone)
{
    IBlock* tick = b.Add(p, "bang_generator", "tick");
    b.SetBool(p, tick, "periodic", true);
    b.SetTime(p, tick, "period", kTick);
    tone = examples::AddSineBuffers(b, p, "tone", {kRate, kBufferSamples, 441.0, 0.0});
    b.SetDouble(p, tone, "amplitude_form", 0.5);
    b.Link(p, tick, "bang", tone, "Input_Clock");
}

// What sox (soxi's duration) and libsndfile (every frame read) find in a
// wave file: its seconds, which must agree.
double WaveSeconds(const std::string& path, const TestFolder& folder)
{
    const std::string said = SoxSays(QEV_SOX, {"--i", "-D", path}, folder);
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    if (!file)
        return 0.0;
    std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
    EXPECT_EQ(sf_readf_float(file, samples.data(), info.frames), info.frames);
    sf_close(file);
    const double frames = static_cast<double>(info.frames) / info.samplerate;
    EXPECT_NEAR(std::stod(said), frames, 1e-3) << path;
    return frames;
}

// The data lines the TSV reader plays from the file (it plays every line
// in Line mode, line after line), at 10 ms a line.
double TsvSeconds(const std::string& path, const TestFolder&)
{
    DrivenBlock reader("QualisysTSVReader", "Varlo");
    EXPECT_TRUE(reader.SetString("file_name", path));
    EXPECT_TRUE(reader.SetInt("read_mode", 1));  // Line
    EXPECT_TRUE(reader.SetInt("eof_mode", 3));   // NoOutput
    auto& line = dynamic_cast<IInt&>(*reader.Feed("input_read", "int"));
    if (!reader.Start()) {
        ADD_FAILURE() << path << ": " << ::testing::PrintToString(reader.messages);
        return 0.0;
    }
    std::int32_t lines = 0;
    for (;; ++lines) {
        line.SetValue(lines);
        Renew(&line);
        reader.Execute();
        auto& frame = dynamic_cast<IInt&>(*reader.Output("output_frame_number"));
        if (frame.GetValue() != lines + 1)
            break;
    }
    reader.Finish();
    // Every line of the file was played, and each was whole.
    const std::string text = ReadAll(path);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << path;
    return lines * 0.01;
}

// The frames the analysis file holds for RTSyn (read as RTSyn reads it).
double AnalysisSeconds(const std::string& path, const TestFolder&)
{
    torvic::TorvicObject reader;
    std::string reason;
    if (reader.LoadAnalysisFile(path.c_str(), kRate, &reason) != 0) {
        ADD_FAILURE() << path << ": " << reason;
        return 0.0;
    }
    return reader.FrameCount() * reader.HopDuration() / 1000.0;
}

// What a reader says of a NUT file without the index a closed one ends with
// ("read_timestamp failed.", its search for the last time stamp), which a
// file written with no index says as well, left out.
std::string WithoutIndexNotes(const std::string& said)
{
    std::istringstream lines(said);
    std::string line;
    std::string kept;
    while (std::getline(lines, line))
        if (line.find("read_timestamp failed.") == std::string::npos &&
            line.find("Last message repeated") == std::string::npos)
            kept += line + "\n";
    return kept;
}

// ffmpeg decodes the whole media file without an error, each picture at
// its own time (pictures that come faster than the stream's rate, as a
// patch gives them, are not forced onto a grid of that rate).
void ExpectDecodesWhole(const std::string& path, const TestFolder& folder)
{
    TestProcess decode({QEV_FFMPEG, "-v", "error", "-i", path, "-fps_mode", "passthrough", "-enc_time_base", "-1",
                        "-f", "null", "-"},
                       folder / "decode.out", folder / "decode.err");
    EXPECT_EQ(decode.Wait(), 0) << decode.Err();
    EXPECT_EQ(WithoutIndexNotes(decode.Err()), "") << path;
}

// The time ffprobe gives the last sound packet of the media file, plus its
// duration, and ffmpeg decodes the whole file without an error.
double MediaSeconds(const std::string& path, const TestFolder& folder)
{
    TestProcess probe({QEV_FFPROBE, "-v", "error", "-select_streams", "a:0", "-show_entries",
                       "packet=pts_time,duration_time", "-of", "csv=p=0", path},
                      folder / "probe.out", folder / "probe.err");
    EXPECT_EQ(probe.Wait(), 0) << probe.Err();
    std::istringstream lines(probe.Out());
    std::string line;
    std::string last;
    while (std::getline(lines, line))
        if (!line.empty())
            last = line;
    ExpectDecodesWhole(path, folder);
    if (last.empty())
        return 0.0;
    const std::size_t comma = last.find(',');
    return std::stod(last.substr(0, comma)) + (comma == std::string::npos ? 0.0 : std::stod(last.substr(comma + 1)));
}

// The sound of a file that sox reads too: soxi's duration, which agrees with
// ffprobe's.
double SoundSeconds(const std::string& path, const TestFolder& folder)
{
    const double probed = MediaSeconds(path, folder);
    const std::string said = SoxSays(QEV_SOX, {"--i", "-D", path}, folder);
    EXPECT_NEAR(std::stod(said.empty() ? "0" : said), probed, 0.1) << path;
    return probed;
}

// The pictures ffprobe counts in the video stream of an AVI file at its
// rate, and ffmpeg decodes the whole file without an error.
double VideoSeconds(const std::string& path, const TestFolder& folder)
{
    TestProcess probe({QEV_FFPROBE, "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                       "stream=nb_read_frames", "-of", "csv=p=0", path},
                      folder / "probe.out", folder / "probe.err");
    EXPECT_EQ(probe.Wait(), 0) << probe.Err();
    ExpectDecodesWhole(path, folder);
    const std::string frames = probe.Out();
    if (frames.empty() || !std::isdigit(static_cast<unsigned char>(frames[0]))) {
        ADD_FAILURE() << path << ": " << frames << probe.Err();
        return 0.0;
    }
    return std::stod(frames) / kTickRate;
}

// The rows of a LIBSVM data file that svm-scale reads (it refuses a line
// that is not whole), one a tick of the clock; the file ends with a whole
// line.
double DataFileSeconds(const std::string& path, const TestFolder& folder)
{
    TestProcess scale({QEV_SVM_SCALE, path}, folder / "scale.out", folder / "scale.err");
    EXPECT_EQ(scale.Wait(), 0) << scale.Err();
    EXPECT_EQ(scale.Err(), "") << path;
    const std::string text = ReadAll(path);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << path;
    const std::string rows = scale.Out();
    return static_cast<double>(std::count(rows.begin(), rows.end(), '\n')) / kTickRate;
}

// The depth frames the system's OpenNI 2 plays from the recording, at the
// Dummy device's 30 a second.
double DepthSeconds(const std::string& path, const TestFolder&)
{
    const int frames = openni2::testing::RecordedDepthFrames(path);
    EXPECT_GE(frames, 0) << path;
    return frames / kDummyRate;
}

// The depth frames of a recording that the system's OpenNI 2 is still
// writing, at the Dummy device's 30 a second: its whole records of new data
// of the node named "Depth", their headers read one after the other.
double DepthSecondsWritten(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::error_code error;
    const auto size = static_cast<std::uint64_t>(std::filesystem::file_size(path, error));
    if (!file || error)
        return 0.0;
    const auto u32 = [](const char* p) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(p[i]);
        return value;
    };
    constexpr std::uint64_t kFileHeader = 24;
    constexpr std::size_t kRecordHeader = 28;
    constexpr std::uint32_t kNodeAdded = 13, kNewData = 10;
    std::uint32_t depth = 0;
    int frames = 0;
    char header[kRecordHeader + 10];
    for (std::uint64_t at = kFileHeader; at + sizeof header <= size;) {
        file.seekg(static_cast<std::streamoff>(at));
        if (!file.read(header, sizeof header) || std::memcmp(header, "NIR\0", 4) != 0)
            break;
        const std::uint64_t next = at + u32(header + 12) + u32(header + 16);
        if (next > size)
            break;  // still being written
        if (u32(header + 4) == kNodeAdded && std::memcmp(header + kRecordHeader + 4, "Depth\0", 6) == 0)
            depth = u32(header + 8);
        else if (u32(header + 4) == kNewData && depth != 0 && u32(header + 8) == depth)
            ++frames;
        at = next;
    }
    return frames / kDummyRate;
}

// The tone as 16-bit PCM recorded by the media file writer into a container
// of sound alone, with the encoder whose name starts so; with a video
// encoder, colour bars at every tick of the clock beside it, 160 x 120 at
// ten frames a second.
void AddSoundRecorder(examples::PatchBuilder& b, IPatch& p, const std::string& path, const char* format,
                      const char* codec, const char* videoCodec = nullptr, std::int32_t bitRate = 0)
{
    IBlock* tone = nullptr;
    AddTone(b, p, tone);
    IBlock* toPcm = b.Add(p, "base", "convert_to_pcm", "to_pcm");
    b.SetInt(p, toPcm, "pcm_type", 3);  // 16s
    b.Link(p, tone, "output_buffer", toPcm, "input_sound_buffer");
    IBlock* recorder = b.Add(p, "base", "media_file_writer", "recorder");
    b.SetInt(p, recorder, "media_type", videoCodec ? 0 : 2);  // Audio and Video, Audio
    b.SetInt(p, recorder, "file_format", examples::Choice(recorder, "file_format", format));
    if (videoCodec) {
        IBlock* bars = b.Add(p, "base", "image_generator", "bars");
        b.SetInt(p, bars, "source_type", 1);  // colour bars
        b.SetBool(p, bars, "continuous", true);
        b.SetInt(p, recorder, "video_codec", examples::Choice(recorder, "video_codec", videoCodec));
        b.SetInt(p, recorder, "video_framerate", 0);  // Custom
        b.SetInt(p, recorder, "video_framerate_num", 1);
        b.SetInt(p, recorder, "video_framerate_denum", static_cast<std::int32_t>(kTickRate));
        b.SetInt(p, recorder, "size_mode", 1);
        b.SetSize2DInt(p, recorder, "size", 160, 120);
        b.Link(p, bars, "output_video_stream", recorder, "v_input");
    }
    b.SetInt(p, recorder, "audio_codec", examples::Choice(recorder, "audio_codec", codec));
    if (bitRate != 0)
        b.SetInt(p, recorder, "audio_bitrate", bitRate);
    b.SetInt(p, recorder, "num_audio_channels", 1);
    b.SetInt(p, recorder, "audio_samplerate", kRate);
    b.SetString(p, recorder, "media_filename", path.c_str());
    b.Link(p, toPcm, "output_pcm_buffer", recorder, "a_input");
}

const std::vector<Writer>& Writers()
{
    static const std::vector<Writer> writers = {
        {"audiosave", "take.wav", 256 * 1024, "Failed to write file ",
         [](examples::PatchBuilder& b, IPatch& p, const std::string& path, const TestFolder&) {
             IBlock* tone = nullptr;
             AddTone(b, p, tone);
             IBlock* recorder = b.Add(p, "base", "audiosave", "recorder");
             b.SetString(p, recorder, "file", path.c_str());
             b.SetInt(p, recorder, "format", 1);  // PCM16
             b.Link(p, tone, "output_buffer", recorder, "input_audio_stream");
         },
         WaveSeconds, OverExisting::kPartial, nullptr},
        {"wave_file_writer", "take.wav", 512 * 1024, "Failed to write file ",
         [](examples::PatchBuilder& b, IPatch& p, const std::string& path, const TestFolder&) {
             IBlock* tone = nullptr;
             AddTone(b, p, tone);
             IBlock* recorder = b.Add(p, "Varlo", "wave_file_writer", "recorder");
             b.SetString(p, recorder, "param_filename", path.c_str());
             b.Link(p, tone, "output_buffer", recorder, "input");
         },
         WaveSeconds, OverExisting::kPartial, nullptr},
        {"QualisysTSVWriter", "take.tsv", 24 * 1024, "Failed to write file ",
         [](examples::PatchBuilder& b, IPatch& p, const std::string& path, const TestFolder& folder) {
             // A file of 50 lines of two markers, played in a loop.
             varlo::testing::TsvMarkerFile source;
             source.header.markers = {"head", "hand"};
             for (int r = 0; r < 50; ++r)
                 source.rows.push_back({{std::array<double, 3>{r * 1.0, 2.0, 3.0}, std::array<double, 3>{4.0, r * 0.5, 6.0}},
                                        r * 0.01, ""});
             const std::string input = folder / "source.tsv";
             std::ofstream(input, std::ios::binary) << source.Text();
             IBlock* clock = b.Add(p, "base", "ClockGenerator", "clock");
             b.SetBool(p, clock, "Periodic", true);
             b.SetTime(p, clock, "Period", kMocapTick);
             IBlock* reader = b.Add(p, "Varlo", "QualisysTSVReader", "reader");
             b.SetString(p, reader, "file_name", input.c_str());
             b.SetInt(p, reader, "read_mode", 0);  // Bang
             b.SetInt(p, reader, "eof_mode", 0);   // Loop
             b.Link(p, clock, "BangOut", reader, "input_read");
             IBlock* writer = b.Add(p, "Varlo", "QualisysTSVWriter", "recorder");
             b.SetString(p, writer, "file_name", path.c_str());
             b.Link(p, reader, "output_labelled_set", writer, "input_labelled_set");
         },
         TsvSeconds, OverExisting::kPartial, nullptr},
        {"torvic_rtan", "take.san2", 64 * 1024, "The analysis file \"",
         [](examples::PatchBuilder& b, IPatch& p, const std::string& path, const TestFolder&) {
             IBlock* tick = b.Add(p, "bang_generator", "tick");
             b.SetBool(p, tick, "periodic", true);
             b.SetTime(p, tick, "period", 106667);  // 512 samples at 48 kHz
             IBlock* tone = examples::AddSineBuffers(b, p, "tone", {kRate, 512, 441.0, 0.0});
             b.Link(p, tick, "bang", tone, "Input_Clock");
             IBlock* analyser = b.Add(p, "base", "torvic_rtan", "recorder");
             b.SetInt(p, analyser, "n_of_partials", 20);
             b.SetString(p, analyser, "san_filename", path.c_str());
             b.Link(p, tone, "output_buffer", analyser, "input_buffer");
             // Recording from the start.
             IBlock* modes = b.Add(p, "bang_generator", "switch");
             b.SetBool(p, modes, "patch_start", true);
             b.LinkToParameter(p, modes, "bang", analyser, "mode_switch");
         },
         AnalysisSeconds, OverExisting::kPartial, nullptr},
        {"media_file_writer", "take.mp4", 48 * 1024, "",
         [](examples::PatchBuilder& b, IPatch& p, const std::string& path, const TestFolder&) {
             AddSoundRecorder(b, p, path, "mp4", "aac - ");
         },
         MediaSeconds, OverExisting::kPartial, nullptr},
        {"opencv_avi_writer", "take.avi", 200 * 1024, "Cannot write \"",
         [](examples::PatchBuilder& b, IPatch& p, const std::string& path, const TestFolder&) {
             // Colour bars at every tick of the clock.
             IBlock* bars = b.Add(p, "base", "image_generator", "bars");
             b.SetInt(p, bars, "source_type", 1);  // colour bars
             b.SetBool(p, bars, "continuous", true);
             IBlock* recorder = b.Add(p, "base", "opencv_avi_writer", "recorder");
             b.SetString(p, recorder, "fourcc", "MJPG");
             b.SetDouble(p, recorder, "fps", kTickRate);
             b.SetString(p, recorder, "name_file", path.c_str());
             b.Link(p, bars, "output_video_stream", recorder, "input_image");
         },
         VideoSeconds, OverExisting::kPartialBeforeExtension, nullptr},
        {"WMVWriter", "take.wmv", 200 * 1024, "Cannot write \"",
         [](examples::PatchBuilder& b, IPatch& p, const std::string& path, const TestFolder&) {
             // Profile 1: its sound from the tone at 44.1 kHz, its pictures
             // colour bars at every tick of the clock; recording from the start.
             IBlock* tick = b.Add(p, "bang_generator", "tick");
             b.SetBool(p, tick, "periodic", true);
             b.SetTime(p, tick, "period", kTick);
             IBlock* tone = examples::AddSineBuffers(b, p, "tone", {kWmvRate, kWmvRate / 10, 441.0, 0.0});
             b.Link(p, tick, "bang", tone, "Input_Clock");
             IBlock* bars = b.Add(p, "base", "image_generator", "bars");
             b.SetInt(p, bars, "source_type", 1);  // colour bars
             b.SetBool(p, bars, "continuous", true);
             IBlock* recorder = b.Add(p, "base", "WMVWriter", "recorder");
             b.SetInt(p, recorder, "prof_mode", 1);
             b.SetDouble(p, recorder, "video_input_fps", kTickRate);
             b.SetString(p, recorder, "filename", path.c_str());
             b.Link(p, tone, "output_buffer", recorder, "Audio Stream(0) - 312 Kbps");
             b.Link(p, bars, "output_video_stream", recorder, "Video Stream(1) - 2929 Kbps");
             IBlock* start = b.Add(p, "bang_generator", "start");
             b.SetBool(p, start, "patch_start", true);
             b.LinkToParameter(p, start, "bang", recorder, "rec");
         },
         MediaSeconds, OverExisting::kPartial, nullptr},
        {"LibSVMSave", "take.txt", 28 * 1024, "Cannot write the output file ",
         [](examples::PatchBuilder& b, IPatch& p, const std::string& path, const TestFolder&) {
             // A labelled row of 100 features (about 1 KB of text) at every
             // tick of the clock, appended.
             IBlock* row = b.Add(p, "doublematrix_generator", "row");
             b.SetDoubleMatrix(p, row, "value", 1, 101, [](std::int32_t, std::int32_t c) { return c == 0 ? 1.0 : c * 0.25; });
             b.SetBool(p, row, "continuous_output", true);
             IBlock* recorder = b.Add(p, "QevML", "LibSVMSave", "recorder");
             b.SetInt(p, recorder, "SaveMode", 0);  // Append
             b.SetString(p, recorder, "FileName", path.c_str());
             b.Link(p, row, "output", recorder, "InputMatrix");
         },
         DataFileSeconds, OverExisting::kAppended, nullptr},
        {"OpenNI20Extractor", "take.oni", 12288 * 1024, "",
         [](examples::PatchBuilder& b, IPatch& p, const std::string& path, const TestFolder&) {
             // The system's OpenNI 2 with its Dummy device (320 x 240 depth
             // and colour at 30 frames a second), recorded from the start.
             ::setenv("QEV_OPENNI2_EXTRA_URIS", "Dummy", 1);
             IBlock* sensor = b.Add(p, "RGB-D_OpenNI2.0", "OpenNI20Extractor", "recorder");
             b.SetInt(p, sensor, "Skeleton_Type", 0);
             b.SetSize2DInt(p, sensor, "Depth_Size", 320, 240);
             b.SetSize2DInt(p, sensor, "Image_Size", 320, 240);
             b.SetBool(p, sensor, "RecordCapturedStreams", true);
             b.SetString(p, sensor, "Record_Path", path.c_str());
             b.SetBool(p, sensor, "AutoStart_Recording", true);
         },
         DepthSeconds, OverExisting::kPartial, DepthSecondsWritten},
        {"media_file_writer_wav", "take.wav", 256 * 1024, "",
         [](examples::PatchBuilder& b, IPatch& p, const std::string& path, const TestFolder&) {
             AddSoundRecorder(b, p, path, "wav", "pcm_s16le - ");
         },
         WaveSeconds, OverExisting::kPartial, nullptr},
    };
    // Every other container the media writing layer lists as one that reads
    // after a crash, in the media file writer: the limit of each takes about
    // 2.5 s of it.
    static const std::vector<Writer> all = [] {
        struct Container {
            const char* name;
            const char* file;
            const char* format;
            const char* audio;
            const char* video;
            std::uintmax_t bytes;
            double (*seconds)(const std::string&, const TestFolder&);
            std::int32_t bitRate = 0;  // the writer's default
        };
        const Container containers[] = {
            {"media_file_writer_mov", "take.mov", "mov", "aac - ", nullptr, 44 * 1024, MediaSeconds},
            {"media_file_writer_ipod", "take.m4a", "ipod", "aac - ", nullptr, 44 * 1024, MediaSeconds},
            {"media_file_writer_mkv", "take.mka", "matroska", "pcm_s16le - ", nullptr, 256 * 1024, MediaSeconds},
            {"media_file_writer_mkv_video", "take.mkv", "matroska", "pcm_s16le - ", "mpeg4 - ", 256 * 1024,
             MediaSeconds},
            {"media_file_writer_webm", "take.webm", "webm", "libopus - ", nullptr, 88 * 1024, MediaSeconds},
            {"media_file_writer_w64", "take.w64", "w64", "pcm_s16le - ", nullptr, 256 * 1024, SoundSeconds},
            {"media_file_writer_aiff", "take.aiff", "aiff", "pcm_s16be - ", nullptr, 256 * 1024, SoundSeconds},
            {"media_file_writer_au", "take.au", "au", "pcm_s16be - ", nullptr, 256 * 1024, SoundSeconds},
            {"media_file_writer_caf", "take.caf", "caf", "pcm_s16be - ", nullptr, 256 * 1024, SoundSeconds},
            {"media_file_writer_flac", "take.flac", "flac", "flac - ", nullptr, 44 * 1024, SoundSeconds},
            {"media_file_writer_avi", "take.avi", "avi", "pcm_s16le - ", nullptr, 256 * 1024, MediaSeconds},
            {"media_file_writer_nut", "take.nut", "nut", "pcm_s16le - ", "rawvideo - ", 1280 * 1024, MediaSeconds},
            {"media_file_writer_mpegts", "take.ts", "mpegts", "mp2 - ", nullptr, 112 * 1024, MediaSeconds},
            {"media_file_writer_adts", "take.aac", "adts", "aac - ", nullptr, 50 * 1024, MediaSeconds},
            {"media_file_writer_mp3", "take.mp3", "mp3", "libmp3lame - ", nullptr, 84 * 1024, MediaSeconds},
            {"media_file_writer_ogg", "take.ogg", "ogg", "libvorbis - ", nullptr, 10 * 1024, SoundSeconds, 96000},
            {"media_file_writer_asf", "take.wma", "asf", "wmav2 - ", nullptr, 96 * 1024, MediaSeconds},
        };
        std::vector<Writer> table = writers;
        for (const Container& c : containers) {
            Writer writer{c.name, c.file, c.bytes, "",
                          [c](examples::PatchBuilder& b, IPatch& p, const std::string& path, const TestFolder&) {
                              AddSoundRecorder(b, p, path, c.format, c.audio, c.video, c.bitRate);
                          },
                          c.seconds, OverExisting::kPartial, nullptr};
            writer.container = true;
            table.push_back(std::move(writer));
        }
        return table;
    }();
    return all;
}

std::string WritePatch(const Writer& writer, const std::string& path, const TestFolder& folder)
{
    examples::PatchBuilder builder(TestKernel());
    Held<IPatch> patch(TestKernel().CreatePatch());
    writer.build(builder, *patch.get(), path, folder);
    const std::string file = folder / (std::string(writer.name) + ".qevx");
    patch->SavePatch(file.c_str(), "base", "qevx");
    return file;
}

// The console running the patch until it is signalled, through bash when a
// file-size limit (in KiB) is given, as a user's shell starts it: the signal
// of a write past the limit is the console's own to take.
std::unique_ptr<TestProcess> RunConsole(const std::string& patch, const TestFolder& folder, std::uintmax_t limitKiB = 0,
                                        bool consoleLog = false)
{
    std::vector<std::string> console = {QEV_CONSOLE, patch, "--nowindow", "--kernel=" + ConsoleKernelLibrary()};
    // The limit is every file's: the kernel's log, which the tests share,
    // outgrows it (its writes are refused), and the log goes to the
    // console's own output as well.
    if (limitKiB != 0 || consoleLog)
        console.push_back("--console-log");
    if (limitKiB != 0) {
        console.insert(console.begin(), {"/bin/bash", "-c", "ulimit -f \"$0\" && exec \"$@\"", std::to_string(limitKiB)});
    }
    return std::make_unique<TestProcess>(console, folder / "console.out", folder / "console.err");
}

// The end of the kernel's log (where the console's blocks tell what they
// have to say), for a failure's message.
std::string KernelLogEnd()
{
    const std::string text = KernelLog();
    return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
}

std::string Beside(const std::string& folder, const std::string& except)
{
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("take", 0) == 0 && name != except)
            names += name + " ";
    }
    return names;
}

// Waits until the console has begun its take, its file (one of `files`) on
// disk, 60 s at the most: the take's seconds count from there, not from the
// console's own start, which a loaded machine or an instrumented build makes
// slow.
bool TakeBegun(const std::vector<std::string>& files)
{
    const auto until = std::chrono::steady_clock::now() + 60s;
    for (;;) {
        for (const std::string& file : files)
            if (std::filesystem::exists(file))
                return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(10ms);
    }
}

// A copy of a file that its writer is still writing, as it stands between
// two of its writes (a reader that meets a write in progress reads the
// record being written cut short): taken just after the file has grown.
std::string SnapshotBetweenWrites(const std::string& path, const TestFolder& folder)
{
    const std::string copy = folder / ("so_far_" + std::filesystem::path(path).filename().string());
    std::error_code error;
    const auto start = std::filesystem::file_size(path, error);
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (std::filesystem::file_size(path, error) == start && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(5ms);
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

// Lets the take in `file` run for `duration`: on the test's clock for a
// writer fed by the engine's clock, in the take's own frames (a minute at
// the most) for one fed by a device that drops what a busy machine does not
// take in time.
void RecordFor(const Writer& writer, const std::string& file, std::chrono::milliseconds duration)
{
    if (!writer.written) {
        std::this_thread::sleep_for(duration);
        return;
    }
    const double seconds = std::chrono::duration<double>(duration).count();
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (writer.written(file) < seconds && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
}

class Recording : public ::testing::TestWithParam<std::size_t> {
protected:
    const Writer& Param() const { return Writers().at(GetParam()); }
};

// Killed 3 s into the recording: the file under its own name reads with at
// least the first 2 s.
TEST_P(Recording, AKilledConsoleLeavesTheRecordingUpToItsLastSecond)
{
    const Writer& writer = Param();
    const TestFolder folder;
    const std::string path = folder / writer.file;
    const std::string patch = WritePatch(writer, path, folder);
    auto console = RunConsole(patch, folder);
    ASSERT_TRUE(console->Started());
    ASSERT_TRUE(TakeBegun({path, path + ".partial"})) << KernelLogEnd();
    RecordFor(writer, path, 3s);
    console->Signal(SIGKILL);
    console->Wait();
    ASSERT_TRUE(std::filesystem::exists(path)) << ReadAll(folder / "console.out") << KernelLogEnd();
    const double seconds = writer.seconds(path, folder);
    EXPECT_GE(seconds, 2.0) << writer.name;
    EXPECT_LE(seconds, 3.5) << writer.name;
}

// Ended by its user over an existing file: the file is as it was while the
// take runs and holds the whole take afterwards, nothing left beside it.
TEST_P(Recording, AnEndedTakeReplacesTheFileOfItsNameOnlyAtItsEnd)
{
    const Writer& writer = Param();
    if (writer.overExisting == OverExisting::kAppended)
        GTEST_SKIP() << writer.name << " appends its take to the file of its name";
    if (writer.container)
        GTEST_SKIP() << writer.name << ": the media file writer's takes are tried in its own case";
    const TestFolder folder;
    const std::string path = folder.Write(writer.file, "an earlier take");
    const std::string patch = WritePatch(writer, path, folder);
    auto console = RunConsole(patch, folder);
    ASSERT_TRUE(console->Started());
    ASSERT_TRUE(TakeBegun({PartialName(writer, path)})) << KernelLogEnd();
    RecordFor(writer, PartialName(writer, path), 3s);
    EXPECT_EQ(ReadAll(path), "an earlier take");
    // The take so far reads beside it.
    const std::string sofarFile = SnapshotBetweenWrites(PartialName(writer, path), folder);
    const double sofar = writer.seconds(sofarFile, folder);
    std::filesystem::remove(sofarFile);
    EXPECT_GE(sofar, 2.0) << writer.name;
    console->Signal(SIGTERM);
    EXPECT_EQ(console->Wait(), 0) << ReadAll(folder / "console.err");
    // The whole take: what read before the end and what came after it.
    EXPECT_GE(writer.seconds(path, folder), sofar) << writer.name << KernelLogEnd();
    EXPECT_EQ(Beside(folder.Path(), writer.file), "");
}

// A take that an earlier console left beside the file (it was killed) is
// kept by the next take of that name, moved aside to "<partial>.1" (the
// number before the extension of a writer that keeps it), and the move is
// told; the new take replaces the file at its end.
TEST_P(Recording, AnEarlierCrashedTakeIsKeptAsideByTheNext)
{
    const Writer& writer = Param();
    if (writer.overExisting == OverExisting::kAppended)
        GTEST_SKIP() << writer.name << " appends its take to the file of its name";
    if (writer.container)
        GTEST_SKIP() << writer.name << ": the media file writer's takes are tried in its own case";
    const TestFolder folder;
    const std::string path = folder.Write(writer.file, "an earlier take");
    const std::string partial = PartialName(writer, path);
    const std::size_t number = partial.rfind(".partial") + std::strlen(".partial");
    const std::string kept = partial.substr(0, number) + ".1" + partial.substr(number);
    std::ofstream(partial, std::ios::binary) << "a crashed take";
    const std::string patch = WritePatch(writer, path, folder);
    auto console = RunConsole(patch, folder);
    ASSERT_TRUE(console->Started());
    ASSERT_TRUE(TakeBegun({kept})) << KernelLogEnd();
    RecordFor(writer, partial, 1500ms);
    console->Signal(SIGTERM);
    EXPECT_EQ(console->Wait(), 0) << ReadAll(folder / "console.err");
    EXPECT_EQ(ReadAll(kept), "a crashed take");
    EXPECT_NE(KernelLog().find("is kept as \"" + kept + "\""), std::string::npos) << KernelLogEnd();
    EXPECT_GT(writer.seconds(path, folder), 1.0) << writer.name;
    EXPECT_EQ(Beside(folder.Path(), writer.file), std::filesystem::path(kept).filename().string() + " ");
}

// Two patches of one console whose writers are given one name: the second
// is refused at its Init naming the first (its take replaced the first's
// at its end without a word); the run does not begin (a patch that fails
// its Init ends it), and the file of the name is as it was.
TEST_P(Recording, ASecondWriterOfTheNameIsRefusedAtItsInitNamingTheFirst)
{
    const Writer& writer = Param();
    if (writer.container)
        GTEST_SKIP() << writer.name << ": the media file writer is tried in its own case";
    const TestFolder folder;
    const std::string path = folder.Write(writer.file, "an earlier take");
    const std::string first = WritePatch(writer, path, folder);
    const std::string second = folder / "second.qevx";
    std::filesystem::copy_file(first, second);
    std::vector<std::string> command = {QEV_CONSOLE,     first, second, "--nowindow", "--kernel=" + ConsoleKernelLibrary(),
                                        "--console-log"};
    TestProcess console(command, folder / "console.out", folder / "console.err");
    ASSERT_TRUE(console.Started());
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!console.HasEnded() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
    console.Signal(SIGTERM);
    console.Wait();
    const std::string said = ReadAll(folder / "console.out");
    EXPECT_NE(said.find("\"" + path + "\" is recorded by \"recorder\" already"), std::string::npos) << said;
    EXPECT_EQ(ReadAll(path), "an earlier take");
    EXPECT_EQ(Beside(folder.Path(), writer.file), "");
}

// Two consoles given one name over an existing file, one after the other
// while the first records: the second is refused at its Init, naming the
// process of the first (whose live take it would have taken for a crashed
// one and moved aside), and its patch does not run; the first's take is
// whole under the name at its end, nothing left beside it.
TEST_P(Recording, ASecondConsoleRecordingTheNameIsRefusedAtItsInitNamingTheFirst)
{
    const Writer& writer = Param();
    if (writer.overExisting == OverExisting::kAppended)
        GTEST_SKIP() << writer.name << " appends its take to the file of its name";
    const TestFolder folder;
    const std::string path = folder.Write(writer.file, "an earlier take");
    const std::string patch = WritePatch(writer, path, folder);
    auto first = RunConsole(patch, folder, 0, true);
    ASSERT_TRUE(first->Started());
    ASSERT_TRUE(TakeBegun({PartialName(writer, path)})) << KernelLogEnd();
    const std::string again = folder / "again.qevx";
    std::filesystem::copy_file(patch, again);
    TestProcess second({QEV_CONSOLE, again, "--nowindow", "--kernel=" + ConsoleKernelLibrary(), "--console-log"},
                       folder / "again.out", folder / "again.err");
    ASSERT_TRUE(second.Started());
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!second.HasEnded() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
    second.Signal(SIGTERM);
    EXPECT_EQ(second.Wait(), kPatchNotRun) << ReadAll(folder / "again.err");
    const std::string said = ReadAll(folder / "again.out");
    EXPECT_NE(said.find("\"" + path + "\" is recorded by \"process " + std::to_string(first->Pid()) +
                        " (QevConsole)\" already"),
              std::string::npos)
        << said;
    RecordFor(writer, PartialName(writer, path), 1500ms);
    first->Signal(SIGTERM);
    EXPECT_EQ(first->Wait(), 0) << ReadAll(folder / "console.err");
    EXPECT_GT(writer.seconds(path, folder), 1.0) << writer.name << KernelLogEnd();
    EXPECT_EQ(Beside(folder.Path(), writer.file), "");
}

// Until the console's output tells the refusal of the writes of `path`
// with the reason, 20 s at the most (the take's first 2.5 s or so fit).
bool RefusalTold(const Writer& writer, const TestFolder& folder, const std::string& path, const char* reason)
{
    const auto told = [&] {
        const std::string log = ReadAll(folder / "console.out");
        return log.find(std::string(writer.refusal)) != std::string::npos && log.find(path) != std::string::npos &&
               log.find(reason) != std::string::npos;
    };
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!told() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(100ms);
    return told();
}

// The seconds of a take that must read after its writes were refused: the
// first 2 s of the limit's 2.5 or so for a writer fed by the engine's clock;
// for one fed by a device, whose frames a busy machine drops or takes in
// another mix of its streams, the seconds its file held when the refusal
// was told (at least one).
double Fitted(const Writer& writer, const std::string& path)
{
    if (!writer.written)
        return 2.0;
    const double held = writer.written(path);
    EXPECT_GE(held, 1.0) << writer.name << ": little fitted before the refusal";
    return held;
}

// A file-size limit that refuses the writes: told while the patch runs, with
// the file and the system's reason; the console, started as a user's shell
// starts it, runs on (the signal of the limit does not end it), and what
// fitted reads.
TEST_P(Recording, AFileSizeLimitIsToldWhileRunningAndWhatFittedReads)
{
    const Writer& writer = Param();
    const TestFolder folder;
    const std::string path = folder / writer.file;
    const std::string patch = WritePatch(writer, path, folder);
    auto console = RunConsole(patch, folder, writer.limitBytes / 1024);
    ASSERT_TRUE(console->Started());
    EXPECT_TRUE(RefusalTold(writer, folder, path, "File too large")) << ReadAll(folder / "console.out");
    const double fitted = Fitted(writer, path);
    // Still running: it is ended by its user.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(console->HasEnded()) << "status " << console->Wait() << ReadAll(folder / "console.err");
    console->Signal(SIGTERM);
    const int status = console->Wait();
    EXPECT_NE(status, 128 + SIGXFSZ) << ReadAll(folder / "console.err");
    // The refused write is an error of the run: its status says so.
    EXPECT_EQ(status, kRunErrors) << ReadAll(folder / "console.err");
    EXPECT_GE(writer.seconds(path, folder), fitted) << writer.name;
}

// A full file system: the same, "No space left on device".
TEST_P(Recording, AFullFileSystemIsToldWhileRunningAndWhatFittedReads)
{
    const Writer& writer = Param();
    const TestFolder folder;
    const SmallDisk disk(folder / "disk", writer.limitBytes);
    if (disk.Path().empty())
        GTEST_SKIP() << disk.Reason();
    const std::string path = disk / writer.file;
    const std::string patch = WritePatch(writer, path, folder);
    auto console = RunConsole(patch, folder, 0, true);
    ASSERT_TRUE(console->Started());
    EXPECT_TRUE(RefusalTold(writer, folder, path, "No space left on device")) << ReadAll(folder / "console.out");
    const double fitted = Fitted(writer, path);
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(console->HasEnded()) << "status " << console->Wait() << ReadAll(folder / "console.err");
    console->Signal(SIGTERM);
    EXPECT_EQ(console->Wait(), kRunErrors) << ReadAll(folder / "console.err");
    EXPECT_GE(writer.seconds(path, folder), fitted) << writer.name << ReadAll(folder / "console.out");
}

// A disk full before the first record, over an existing file of the name:
// the take, which holds nothing, is removed and the file stays byte for
// byte as it was; the refusal and the file kept are both told (a writer
// that appends cuts its file back to what it held).
TEST_P(Recording, ADiskFullBeforeTheFirstRecordKeepsTheFileOfItsName)
{
    const Writer& writer = Param();
    const TestFolder folder;
    const SmallDisk disk(folder / "disk", 64 * 1024);
    if (disk.Path().empty())
        GTEST_SKIP() << disk.Reason();
    // Whole pages: no room left in the last.
    std::string earlier(8192, '\0');
    for (std::size_t i = 0; i < earlier.size(); ++i)
        earlier[i] = static_cast<char>(i * 7 + 1);
    const std::string path = disk / writer.file;
    std::ofstream(path, std::ios::binary) << earlier;
    disk.Fill();
    const std::string patch = WritePatch(writer, path, folder);
    auto console = RunConsole(patch, folder, 0, true);
    ASSERT_TRUE(console->Started());
    const auto said = [&] {
        const std::string log = ReadAll(folder / "console.out");
        return log.find("No space left on device") != std::string::npos &&
               (writer.overExisting == OverExisting::kAppended ||
                log.find("is kept as it was") != std::string::npos);
    };
    const auto until = std::chrono::steady_clock::now() + 20s;
    // The kept file is told when the take ends: ended after the refusal.
    while (ReadAll(folder / "console.out").find("No space left on device") == std::string::npos &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(100ms);
    std::this_thread::sleep_for(500ms);
    console->Signal(SIGTERM);
    // A writer that makes its file at its Start fails the run there, one
    // that makes it at its first record tells an error of the run.
    const int status = console->Wait();
    EXPECT_TRUE(status == kRunErrors || status == kPatchNotRun)
        << "status " << status << ": " << ReadAll(folder / "console.err");
    EXPECT_TRUE(said()) << ReadAll(folder / "console.out");
    EXPECT_TRUE(ReadAll(path) == earlier) << writer.name << ": the file of the name changed";
    std::filesystem::remove(disk / "filler");
    EXPECT_EQ(Beside(disk.Path(), writer.file), "") << writer.name;
}

// The sinusoidal analysis killed 2 s into its recording: the file under its
// final name is taken by RTSyn (its block, at Init) with the frames of at
// least the first second.
TEST(SinusoidalRecording, KilledTwoSecondsInItPlaysInRtSynWithItsFirstSecond)
{
    const Writer& writer = Writers().at(3);
    ASSERT_EQ(std::string(writer.name), "torvic_rtan");
    const TestFolder folder;
    const std::string path = folder / writer.file;
    const std::string patch = WritePatch(writer, path, folder);
    auto console = RunConsole(patch, folder);
    ASSERT_TRUE(console->Started());
    ASSERT_TRUE(TakeBegun({path, path + ".partial"})) << KernelLogEnd();
    std::this_thread::sleep_for(2s);
    console->Signal(SIGKILL);
    console->Wait();
    EXPECT_GE(AnalysisSeconds(path, folder), 1.0);
    DrivenBlock synthesiser("torvic_rtsyn");
    ASSERT_TRUE(synthesiser.SetString("san2_filename", path));
    ASSERT_TRUE(synthesiser.SetInt("Sampling_rate", kRate));
    EXPECT_TRUE(synthesiser.Start()) << ::testing::PrintToString(synthesiser.messages);
    synthesiser.Finish();
}

// The depth recorder killed as soon as its take holds a few frames, before
// its first checkpoint: the recording opens and plays its frames (its counts go
// in from the first frame; one killed in its first half second was refused
// whole, "node 1 claims 4294967295 frames").
TEST(DepthRecording, KilledAtItsFirstFramesItPlays)
{
    const Writer* depth = nullptr;
    for (const Writer& writer : Writers())
        if (std::string(writer.name) == "OpenNI20Extractor")
            depth = &writer;
    ASSERT_NE(depth, nullptr);
    const TestFolder folder;
    const std::string path = folder / depth->file;
    const std::string patch = WritePatch(*depth, path, folder);
    auto console = RunConsole(patch, folder);
    ASSERT_TRUE(console->Started());
    ASSERT_TRUE(TakeBegun({path})) << KernelLogEnd();
    const auto until = std::chrono::steady_clock::now() + 60s;
    // Three frames (0.1 s), and an execution of the block after them.
    while (DepthSecondsWritten(path) * kDummyRate < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(100ms);
    console->Signal(SIGKILL);
    console->Wait();
    EXPECT_GT(openni2::testing::RecordedDepthFrames(path), 0) << path;
}

// The gallery's media writer example (an MP4 of sound and of a picture that
// stops changing after 2.1 s, when its counter reaches 255) killed 12 s into
// its recording: at least 11 s of sound read back (the paused picture held
// the sound back until the end: killed at 12 s the file held 2.07 s).
TEST(MediaWriterExample, KilledTwelveSecondsInItHoldsAtLeastElevenSecondsOfSound)
{
    const TestFolder folder;
    std::string patch = ReadAll(std::string(QEV_EXAMPLES) + "/media_writer_demo.qevx");
    const std::string named = "<Value>media_writer_demo.mp4</Value>";
    const std::size_t at = patch.find(named);
    ASSERT_NE(at, std::string::npos);
    const std::string path = folder / "media_writer_demo.mp4";
    patch.replace(at, named.size(), "<Value>" + path + "</Value>");
    const std::string patchPath = folder.Write("media_writer_demo.qevx", patch);
    auto console = RunConsole(patchPath, folder);
    ASSERT_TRUE(console->Started());
    ASSERT_TRUE(TakeBegun({path})) << KernelLogEnd();
    std::this_thread::sleep_for(12s);
    console->Signal(SIGKILL);
    console->Wait();
    const double seconds = MediaSeconds(path, folder);
    EXPECT_GE(seconds, 11.0);
    EXPECT_LE(seconds, 12.5);
}

INSTANTIATE_TEST_SUITE_P(EveryStreamWriter, Recording, ::testing::Range<std::size_t>(0, Writers().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(Writers().at(info.param).name);
                         });

}  // namespace recordings_console_test
