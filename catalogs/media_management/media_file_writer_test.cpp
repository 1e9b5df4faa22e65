// MediafileWriter made by the kernel from the module and driven through its
// hooks: its signature through the media types and the presets, a stored
// signature checked against this FFmpeg build, and recordings read back by
// the ffprobe and ffmpeg commands (streams, frames in order, tags, the tone),
// with the recording controls, file name changes, a missing folder chain, an
// empty region, a worker that falls behind and a write that fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/media_management/testing/media_files.h"
#include "catalogs/media_management/testing/media_probe.h"
#include "catalogs/media_management/writer_rules.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IImage.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"
#include "sdk/typed_access.h"

namespace media_file_writer_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kWriter = "media_file_writer";
constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kRate = 48000;
constexpr int kSamples = 1920;  // one 25 fps frame

IComboDatatypeLayout* Combo(DrivenBlock& block, const char* id)
{
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(block.Operations().GetLayout());
    return layout ? dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout(id)) : nullptr;
}

std::vector<std::string> Items(DrivenBlock& block, const char* id)
{
    std::vector<std::string> items;
    if (IComboDatatypeLayout* combo = Combo(block, id))
        for (std::int32_t i = 0; i < combo->GetItemCount(); ++i)
            items.emplace_back(combo->GetItem(i));
    return items;
}

// The index of the first item that starts with the text, -1 when none does.
std::int32_t ItemStarting(DrivenBlock& block, const char* id, const std::string& start)
{
    const std::vector<std::string> items = Items(block, id);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].rfind(start, 0) == 0)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t ItemIs(DrivenBlock& block, const char* id, const std::string& text)
{
    const std::vector<std::string> items = Items(block, id);
    const auto found = std::find(items.begin(), items.end(), text);
    return found == items.end() ? -1 : static_cast<std::int32_t>(found - items.begin());
}

bool HasParameter(DrivenBlock& block, const char* id) { return Pins(block.Block()).GetParameters()->Contains(id); }
bool HasInput(DrivenBlock& block, const char* id) { return Pins(block.Block()).GetInputs()->Contains(id); }

IImage& FeedImage(DrivenBlock& block, int width = kWidth, int height = kHeight, std::int32_t colorModel = 2)
{
    IDatatype* datatype = block.Feed("v_input", "image", "base");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& image = dynamic_cast<IBaseImageInitInfo&>(*info.get());
    image.SetColorModel(colorModel);
    image.SetPixelModel(0);
    image.SetWidth(width);
    image.SetHeight(height);
    datatype->Init(info.get());
    return dynamic_cast<IImage&>(*datatype);
}

IPCMAudioBuffer& FeedSound(DrivenBlock& block, std::int32_t format = PCM_FORMAT_16S, int channels = 2)
{
    IDatatype* input = block.Feed("a_input", "pcm_audio_buffer", "base");
    auto info = CreateDatatypeInitInfoAs<IPCMAudioBufferInitInfo>(&Services(), "base", "pcm_audio_buffer");
    info->SetSampleRate(kRate);
    info->SetChannels(static_cast<std::uint16_t>(channels));
    info->SetSampleFormat(format);
    info->SetNumberOfSamples(kSamples);
    input->Done();
    input->Init(info.get());
    return dynamic_cast<IPCMAudioBuffer&>(*input);
}

// Buffer n of a 440 Hz sine at half scale, the same on every channel.
void FillTone(IPCMAudioBuffer& sound, int n, int channels = 2)
{
    std::vector<float> samples(static_cast<std::size_t>(kSamples) * channels);
    for (int i = 0; i < kSamples; ++i) {
        const double t = static_cast<double>(n * kSamples + i) / kRate;
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(i) * channels + c] = static_cast<float>(0.5 * std::sin(2 * M_PI * 440 * t));
    }
    sound.ConvertFromPCMBuffer(samples.data(), PCM_FORMAT_32F, channels);
}

// Frame k of a recording: a flat grey whose level tells the frame.
std::uint8_t Level(int k) { return static_cast<std::uint8_t>(20 + (k * 7) % 220); }

void ShowFrame(IImage& image, int k)
{
    image.Fill(Level(k));
    Renew(&dynamic_cast<IDatatype&>(image));
}

// The mean level of each picture of the file as the ffmpeg command decodes it.
std::vector<int> FrameLevels(const tqc::testing::TestFolder& folder, const std::string& file, int width = kWidth,
                             int height = kHeight)
{
    // Every picture as stored, the last one too (the command's constant
    // rate output would drop one whose duration the container leaves open).
    const std::string raw = folder / "decoded.bgr";
    EXPECT_TRUE(RunFFmpeg(folder, {"-i", file, "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "bgr24", raw}));
    std::ifstream in(raw, std::ios::binary);
    const std::vector<std::uint8_t> pixels{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t size = static_cast<std::size_t>(width) * height * 3;
    std::vector<int> levels;
    for (std::size_t at = 0; at + size <= pixels.size(); at += size) {
        double sum = 0;
        for (std::size_t i = 0; i < size; ++i)
            sum += pixels[at + i];
        levels.push_back(static_cast<int>(std::lround(sum / static_cast<double>(size))));
    }
    return levels;
}

// The pictures ffprobe reads from the file; -1 while it is not a whole file.
int FramesRead(const tqc::testing::TestFolder& folder, const std::string& file)
{
    tqc::testing::TestProcess run({QEV_FFPROBE, "-v", "error", "-count_frames", "-select_streams", "v:0",
                                   "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", file},
                                  folder / "frames.txt", folder / "frames.err");
    if (!run.Started() || run.Wait() != 0)
        return -1;
    std::ifstream in(folder / "frames.txt");
    int frames = -1;
    in >> frames;
    return frames;
}

// Whether the levels are those of frames first .. first + count - 1, each
// within the encoder's error.
::testing::AssertionResult AreFrames(const std::vector<int>& levels, int first, int count)
{
    if (static_cast<int>(levels.size()) != count)
    {
        auto failure = ::testing::AssertionFailure() << levels.size() << " frames, not " << count << ":";
        for (const int level : levels)
            failure << " " << level;
        return failure;
    }
    for (int k = 0; k < count; ++k)
        if (std::abs(levels[static_cast<std::size_t>(k)] - Level(first + k)) > 5)
            return ::testing::AssertionFailure() << "frame " << k << " has level " << levels[static_cast<std::size_t>(k)]
                                                 << ", not " << int(Level(first + k));
    return ::testing::AssertionSuccess();
}

// The block's run from Start, as the engine runs it.
bool Begin(DrivenBlock& block)
{
    if (!block.Start())
        return false;
    SetRunning(block, true);
    return true;
}

// Done, then the block's end, which waits for its worker: the files are
// whole. The messages it told.
std::vector<std::string> End(std::unique_ptr<DrivenBlock>& owner)
{
    SetRunning(*owner, false);
    owner->Finish();
    std::vector<std::string> messages = owner->Messages();
    owner.reset();
    return messages;
}

void ExpectQuiet(const std::vector<std::string>& messages)
{
    EXPECT_TRUE(messages.empty()) << messages.front();
}

int WriteErrors(const std::vector<std::string>& messages)
{
    return static_cast<int>(std::count_if(messages.begin(), messages.end(), [](const std::string& message) {
        return message.find("Error while writing video frame") != std::string::npos;
    }));
}

class WriterFiles : public ::testing::Test {
protected:
    void SetUp() override { folder = std::make_unique<tqc::testing::TestFolder>(); }
    void TearDown() override { folder.reset(); }

    // A video writer of mp4 / mpeg4 on the file.
    void VideoWriter(DrivenBlock& block, const std::string& file)
    {
        ASSERT_TRUE(block.SetInt("media_type", 1));
        ASSERT_TRUE(block.SetInt("file_format", ItemIs(block, "file_format", "mp4")));
        ASSERT_TRUE(block.SetInt("video_codec", ItemStarting(block, "video_codec", "mpeg4 - ")));
        ASSERT_TRUE(block.SetInt("video_bitrate", 2'000'000));
        ASSERT_TRUE(block.SetString("media_filename", file));
    }
    // Frames first .. first + count - 1, one an activation.
    static void Record(DrivenBlock& block, IImage& image, int first, int count)
    {
        for (int k = first; k < first + count; ++k) {
            ShowFrame(image, k);
            ASSERT_TRUE(block.Execute());
        }
    }

    std::unique_ptr<tqc::testing::TestFolder> folder;
};

// ---- Rules ---------------------------------------------------------------------------

struct FormatCase {
    std::int32_t choice;
    std::int32_t input;
    std::int32_t recorded;
    int ffmpeg;
};

TEST(WriterRules, SampleFormatChoicesAndTheirFFmpegFormats)
{
    using namespace media_writing;
    const FormatCase cases[] = {
        {kSigned32, PCM_FORMAT_16S, PCM_FORMAT_32S, 2},   {kFloat32, PCM_FORMAT_16S, PCM_FORMAT_32F, 3},
        {kFloat64, PCM_FORMAT_16S, PCM_FORMAT_32F, 3},    {kAutoFormat, PCM_FORMAT_32F, PCM_FORMAT_32F, 3},
        {kAutoFormat, PCM_FORMAT_8U, PCM_FORMAT_8U, 0},   {kAutoFormat, PCM_FORMAT_16S, PCM_FORMAT_16S, 1},
        {kUnsigned8, PCM_FORMAT_32F, PCM_FORMAT_8U, 0},   {kSigned16, PCM_FORMAT_32F, PCM_FORMAT_16S, 1},
        {42, PCM_FORMAT_32F, PCM_FORMAT_16S, 1},
        // Codes the encoders take no sample format for go to the signed code
        // of their width (or float), never declared as another sign or width.
        {kAutoFormat, PCM_FORMAT_8S, PCM_FORMAT_16S, 1},  {kAutoFormat, PCM_FORMAT_16U, PCM_FORMAT_16S, 1},
        {kAutoFormat, PCM_FORMAT_24U, PCM_FORMAT_32S, 2}, {kAutoFormat, PCM_FORMAT_24S, PCM_FORMAT_32S, 2},
        {kAutoFormat, PCM_FORMAT_24PU, PCM_FORMAT_32S, 2}, {kAutoFormat, PCM_FORMAT_24PS, PCM_FORMAT_32S, 2},
        {kAutoFormat, PCM_FORMAT_32U, PCM_FORMAT_32S, 2},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(ToPCMSampleFormat(c.choice, c.input), c.recorded) << c.choice << " on " << c.input;
        EXPECT_EQ(ToFFmpegSampleFormat(c.recorded), c.ffmpeg) << c.recorded;
    }
}

TEST(WriterRules, FrameRateChoicesGiveTheirTimeBases)
{
    using media_writing::TimeBase;
    EXPECT_EQ(TimeBase(1, 7, 9), std::make_pair(1, 25));
    EXPECT_EQ(TimeBase(2, 7, 9), std::make_pair(1, 30));
    EXPECT_EQ(TimeBase(0, 1001, 30000), std::make_pair(1001, 30000));
    EXPECT_EQ(TimeBase(5, 1, 50), std::make_pair(1, 50));
}

// ---- Signature ------------------------------------------------------------------------

TEST(WriterSignature, ANewBlockHasBothInputsAllGroupsUserDefinedAndRecording)
{
    DrivenBlock block(kWriter);
    EXPECT_TRUE(HasInput(block, "v_input"));
    EXPECT_TRUE(HasInput(block, "a_input"));
    for (const char* id : {"media_filename", "media_type", "rec", "pause", "stop", "recording", "file_format",
                           "video_codec", "video_framerate", "video_framerate_num", "video_framerate_denum",
                           "video_bitrate", "size_mode", "size", "letterbox_mode", "audio_codec", "audio_bitrate",
                           "audio_samplerate", "num_audio_channels", "audio_sample_format", "presets", "title",
                           "author", "copyright", "comment", "album", "track", "genre", "year"})
        EXPECT_TRUE(HasParameter(block, id)) << id;
    EXPECT_EQ(block.GetInt("presets"), 4);
    EXPECT_EQ(block.GetInt("recording"), 0);
    EXPECT_EQ(block.GetInt("video_framerate_denum"), 25);
    EXPECT_EQ(block.GetInt("audio_samplerate"), 48000);
    EXPECT_EQ(block.GetInt("audio_sample_format"), 2);
    EXPECT_EQ(Items(block, "presets").at(4), "User Defined");
    // The lists come from this FFmpeg build, sorted, the same for every block.
    const std::vector<std::string> formats = Items(block, "file_format");
    const std::vector<std::string> video = Items(block, "video_codec");
    ASSERT_GT(formats.size(), 10u);
    EXPECT_TRUE(std::is_sorted(formats.begin(), formats.end()));
    EXPECT_TRUE(std::is_sorted(video.begin(), video.end()));
    const std::vector<std::string> audio = Items(block, "audio_codec");
    EXPECT_TRUE(std::is_sorted(audio.begin(), audio.end()));
    EXPECT_GE(ItemStarting(block, "video_codec", "mpeg4 - "), 0);
    EXPECT_GE(ItemStarting(block, "audio_codec", "aac - "), 0);
    DrivenBlock second(kWriter);
    EXPECT_EQ(Items(second, "file_format"), formats);
    EXPECT_EQ(Items(second, "video_codec"), video);
}

TEST(WriterSignature, VideoOnlyRemovesTheAudioSideAndBringsItBackWithItsValues)
{
    DrivenBlock block(kWriter);
    ASSERT_TRUE(block.SetInt("audio_bitrate", 128000));
    ASSERT_TRUE(block.SetInt("num_audio_channels", 1));
    ASSERT_TRUE(block.SetInt("audio_sample_format", 4));
    ASSERT_TRUE(block.SetInt("media_type", 1));
    EXPECT_FALSE(HasInput(block, "a_input"));
    EXPECT_TRUE(HasInput(block, "v_input"));
    for (const char* id : {"audio_bitrate", "audio_samplerate", "audio_codec", "num_audio_channels",
                           "audio_sample_format"})
        EXPECT_FALSE(HasParameter(block, id)) << id;
    ASSERT_TRUE(block.SetInt("media_type", 0));
    EXPECT_TRUE(HasInput(block, "a_input"));
    EXPECT_EQ(block.GetInt("audio_bitrate"), 128000);
    EXPECT_EQ(block.GetInt("num_audio_channels"), 1);
    EXPECT_EQ(block.GetInt("audio_sample_format"), 4);
    // Audio only drops the video side in turn.
    ASSERT_TRUE(block.SetInt("size_mode", 1));
    ASSERT_TRUE(block.SetInt("media_type", 2));
    EXPECT_FALSE(HasInput(block, "v_input"));
    for (const char* id : {"video_framerate", "video_bitrate", "size_mode", "size", "letterbox_mode", "video_codec"})
        EXPECT_FALSE(HasParameter(block, id)) << id;
    ASSERT_TRUE(block.SetInt("media_type", 0));
    EXPECT_EQ(block.GetInt("size_mode"), 1);
}

TEST(WriterSignature, TheMp3PresetSetsAudioAndHidesTheListsUntilUserDefined)
{
    DrivenBlock block(kWriter);
    const std::int32_t mp3 = ItemIs(block, "file_format", "mp3");
    ASSERT_GE(mp3, 0);
    ASSERT_TRUE(block.SetInt("file_format", mp3));
    ASSERT_TRUE(block.SetInt("presets", 3));
    EXPECT_EQ(block.GetInt("media_type"), 2);
    EXPECT_TRUE(HasInput(block, "v_input"));
    EXPECT_TRUE(HasParameter(block, "video_bitrate"));
    for (const char* id : {"file_format", "video_codec", "audio_codec"})
        EXPECT_FALSE(HasParameter(block, id)) << id;
    ASSERT_TRUE(block.SetInt("presets", 4));
    EXPECT_TRUE(HasParameter(block, "file_format"));
    EXPECT_TRUE(HasParameter(block, "audio_codec"));
    EXPECT_EQ(block.GetInt("file_format"), mp3);
    // The current media type, audio, runs its step: no video side.
    EXPECT_FALSE(HasInput(block, "v_input"));
}

// A block restored from another's signature (as a patch file brings it).
struct Restored {
    explicit Restored(DrivenBlock& stored) : block(Services().CreateBlock("base", kWriter))
    {
        dynamic_cast<IBlockOperations&>(*block.get()).InitInstance(stored.Operations().GetSignature(),
                                                                   stored.Operations().GetLayout(), nullptr);
    }
    IBlockOperations& Operations() { return dynamic_cast<IBlockOperations&>(*block.get()); }
    std::int32_t Int(const char* id)
    {
        return dynamic_cast<IInt&>(*Pins(block.get()).GetParameters()->GetItem(id)->GetDatatype()).GetValue();
    }
    std::string Item(const char* id, std::int32_t index)
    {
        auto* layout = dynamic_cast<IBlockLayoutOperations*>(Operations().GetLayout());
        return dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout(id))->GetItem(index);
    }
    Held<IBlock> block;
};

TEST(WriterSignature, AStoredChoiceIsFoundAgainByItsTextInAReorderedList)
{
    DrivenBlock stored(kWriter);
    const std::int32_t mpeg4 = ItemStarting(stored, "video_codec", "mpeg4 - ");
    const std::string text = Items(stored, "video_codec").at(static_cast<std::size_t>(mpeg4));
    // The stored list of another build: the same texts in reverse order,
    // with the choice at its place there.
    IComboDatatypeLayout* combo = Combo(stored, "video_codec");
    std::vector<std::string> items = Items(stored, "video_codec");
    std::reverse(items.begin(), items.end());
    for (std::size_t i = 0; i < items.size(); ++i)
        combo->SetItem(static_cast<std::int32_t>(i), items[i].c_str());
    const auto reversed = static_cast<std::int32_t>(items.size()) - 1 - mpeg4;
    ASSERT_TRUE(stored.SetInt("video_codec", reversed));
    // A text this build lacks selects the first item.
    IComboDatatypeLayout* audio = Combo(stored, "audio_codec");
    audio->SetItem(3, "no such encoder");
    ASSERT_TRUE(stored.SetInt("audio_codec", 3));
    Restored restored(stored);
    EXPECT_EQ(restored.Int("video_codec"), mpeg4);
    EXPECT_EQ(restored.Item("video_codec", mpeg4), text);
    EXPECT_EQ(restored.Int("audio_codec"), 0);
    EXPECT_EQ(stored.messages.size(), 0u);
}

TEST(WriterSignature, AStoredPresetListOfAnotherVersionAsksForANewSignature)
{
    DrivenBlock stored(kWriter);
    Combo(stored, "presets")->SetItem(4, "Custom");
    ASSERT_TRUE(stored.SetInt("video_bitrate", 777000));
    Restored restored(stored);
    // Refused: declared afresh, so the preset list is this version's again.
    EXPECT_EQ(restored.Item("presets", 4), "User Defined");
}

// ---- Recording ------------------------------------------------------------------------

TEST_F(WriterFiles, AnEmptyNameWritesNothingAndTellsNothing)
{
    auto owner = std::make_unique<DrivenBlock>(kWriter);
    DrivenBlock& block = *owner;
    ASSERT_TRUE(block.SetInt("media_type", 1));
    IImage& image = FeedImage(block);
    ASSERT_TRUE(Begin(block));
    Record(block, image, 0, 5);
    ExpectQuiet(End(owner));
}

// A container that reads only once closed is said at Init, with the ones
// that read after a crash; one that reads after a crash is not.
TEST_F(WriterFiles, AContainerWholeOnlyAtItsEndIsSaidAtInit)
{
    for (const char* format : {"mpeg", "mp4"}) {
        SCOPED_TRACE(format);
        auto owner = std::make_unique<DrivenBlock>(kWriter);
        DrivenBlock& block = *owner;
        ASSERT_TRUE(block.SetInt("media_type", 1));
        ASSERT_TRUE(block.SetInt("file_format", ItemIs(block, "file_format", format)));
        ASSERT_TRUE(block.SetInt("video_codec", ItemStarting(block, "video_codec", "mpeg1video - ")));
        ASSERT_TRUE(block.SetString("media_filename", *folder / (std::string("take.") + format)));
        FeedImage(block);
        ASSERT_TRUE(Begin(block));
        const std::vector<std::string> messages = End(owner);
        const bool said = std::any_of(messages.begin(), messages.end(), [&](const std::string& message) {
            return message.rfind("2: The container \"" + std::string(format) + "\" is whole only at its end", 0) == 0;
        });
        EXPECT_EQ(said, std::string(format) == "mpeg") << ::testing::PrintToString(messages);
    }
}

// Two writers of one process given one name: the second is refused at its
// Init, naming the first (its take would replace the first's at its end);
// once the first is done the name is free.
TEST_F(WriterFiles, ASecondWriterOfTheSameNameIsRefusedAtInitNamingTheFirst)
{
    const std::string file = *folder / "one.mp4";
    auto first = std::make_unique<DrivenBlock>(kWriter);
    VideoWriter(*first, file);
    IImage& image = FeedImage(*first);
    ASSERT_TRUE(Begin(*first));
    Record(*first, image, 0, 3);
    {
        auto second = std::make_unique<DrivenBlock>(kWriter);
        VideoWriter(*second, folder->Path() + "/./one.mp4");
        FeedImage(*second);
        EXPECT_FALSE(second->Start());
        const std::vector<std::string> messages = second->Messages();
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& message) {
            return message.find("is recorded by \"base::media_file_writer\" already") != std::string::npos;
        })) << ::testing::PrintToString(messages);
        second->Finish();
    }
    End(first);
    auto later = std::make_unique<DrivenBlock>(kWriter);
    VideoWriter(*later, file);
    FeedImage(*later);
    EXPECT_TRUE(Begin(*later)) << ::testing::PrintToString(later->Messages());
    End(later);
}

TEST_F(WriterFiles, SoundAndPicturesMakeAnMp4WithTwoStreamsTheTagsAndTheTone)
{
    auto owner = std::make_unique<DrivenBlock>(kWriter);
    DrivenBlock& block = *owner;
    const std::string file = *folder / "both.mp4";
    ASSERT_TRUE(block.SetInt("file_format", ItemIs(block, "file_format", "mp4")));
    ASSERT_TRUE(block.SetInt("video_codec", ItemStarting(block, "video_codec", "mpeg4 - ")));
    ASSERT_TRUE(block.SetInt("audio_codec", ItemStarting(block, "audio_codec", "aac - ")));
    ASSERT_TRUE(block.SetInt("video_bitrate", 2'000'000));
    ASSERT_TRUE(block.SetInt("audio_bitrate", 128000));
    ASSERT_TRUE(block.SetString("title", "Tone"));
    ASSERT_TRUE(block.SetString("comment", "two seconds"));
    ASSERT_TRUE(block.SetString("media_filename", file));
    IImage& image = FeedImage(block);
    IPCMAudioBuffer& sound = FeedSound(block);
    ASSERT_TRUE(Begin(block));
    for (int k = 0; k < 50; ++k) {
        ShowFrame(image, k);
        FillTone(sound, k);
        Renew(&dynamic_cast<IDatatype&>(sound));
        ASSERT_TRUE(block.Execute());
    }
    ExpectQuiet(End(owner));
    const pt::ptree probe = Probe(*folder, file);
    const auto streams = Streams(probe);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_NEAR(probe.get<double>("format.duration"), 2.0, 0.1);
    const auto tags = Tags(probe);
    EXPECT_EQ(tags.at("title"), "Tone");
    EXPECT_EQ(tags.at("artist"), "Qevra");
    EXPECT_EQ(tags.at("comment"), "two seconds");
    EXPECT_TRUE(AreFrames(FrameLevels(*folder, file), 0, 50));
    const std::string raw = *folder / "sound.raw";
    ASSERT_TRUE(RunFFmpeg(*folder, {"-i", file, "-vn", "-f", "s16le", "-ac", "1", raw}));
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<double> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::int16_t v;
        std::memcpy(&v, bytes.data() + 2 * i, 2);
        samples[i] = v;
    }
    EXPECT_NEAR(samples.size() / double(kRate), 2.0, 0.1);
    // The middle second, away from the encoder's delay and padding.
    ASSERT_GT(samples.size(), std::size_t{3 * kRate / 2});
    const std::vector<double> middle(samples.begin() + kRate / 2, samples.begin() + 3 * kRate / 2);
    EXPECT_NEAR(ToneFrequency(middle, kRate), 440.0, 1.0);
}

TEST_F(WriterFiles, StopThenRecordGoesOnInTheSameFile)
{
    auto owner = std::make_unique<DrivenBlock>(kWriter);
    DrivenBlock& block = *owner;
    const std::string file = *folder / "paused.mp4";
    VideoWriter(block, file);
    IImage& image = FeedImage(block);
    ASSERT_TRUE(Begin(block));
    Record(block, image, 0, 10);
    ASSERT_TRUE(block.FireTrigger("stop"));
    EXPECT_EQ(block.GetInt("recording"), 2);
    Record(block, image, 100, 5);  // not written
    ASSERT_TRUE(block.FireTrigger("rec"));
    Record(block, image, 10, 10);
    ASSERT_TRUE(block.FireTrigger("pause"));
    EXPECT_EQ(block.GetInt("recording"), 1);
    Record(block, image, 100, 3);
    ExpectQuiet(End(owner));
    EXPECT_TRUE(AreFrames(FrameLevels(*folder, file), 0, 20));
}

TEST_F(WriterFiles, ANewNameClosesTheFileAfterItsFramesAndTheNextOpensTheNewOne)
{
    auto owner = std::make_unique<DrivenBlock>(kWriter);
    DrivenBlock& block = *owner;
    const std::string first = *folder / "first.mp4";
    const std::string second = *folder / "second.mp4";
    VideoWriter(block, first);
    IImage& image = FeedImage(block);
    ASSERT_TRUE(Begin(block));
    Record(block, image, 0, 12);
    ASSERT_TRUE(block.SetString("media_filename", second));
    Record(block, image, 12, 8);
    ExpectQuiet(End(owner));
    EXPECT_TRUE(AreFrames(FrameLevels(*folder, first), 0, 12));
    EXPECT_TRUE(AreFrames(FrameLevels(*folder, second), 12, 8));
}

TEST_F(WriterFiles, StoppedDirectlyClosesTheFileAndRecordingAgainReplacesIt)
{
    auto owner = std::make_unique<DrivenBlock>(kWriter);
    DrivenBlock& block = *owner;
    const std::string file = *folder / "again.mp4";
    VideoWriter(block, file);
    IImage& image = FeedImage(block);
    ASSERT_TRUE(Begin(block));
    Record(block, image, 0, 15);
    ASSERT_TRUE(block.SetInt("recording", 2));
    // The close is queued after the fifteen frames: the file is whole once
    // the worker reaches it, while the block lives on.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (FramesRead(*folder, file) != 15 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(AreFrames(FrameLevels(*folder, file), 0, 15));
    ASSERT_TRUE(block.FireTrigger("rec"));
    Record(block, image, 40, 6);
    End(owner);
    EXPECT_TRUE(AreFrames(FrameLevels(*folder, file), 40, 6));
}

TEST_F(WriterFiles, AMissingFolderChainIsMadeAndAnEmptyRegionIsSkipped)
{
    auto owner = std::make_unique<DrivenBlock>(kWriter);
    DrivenBlock& block = *owner;
    const std::string file = *folder / "a/b/c/deep.mp4";
    VideoWriter(block, file);
    IImage& image = FeedImage(block);
    ASSERT_TRUE(Begin(block));
    Record(block, image, 0, 4);
    ShowFrame(image, 90);
    dynamic_cast<IImageRoi&>(image).SetRoi(ROI_2D_INT{0, 0, 0, kHeight});
    ASSERT_TRUE(block.Execute());
    dynamic_cast<IImageRoi&>(image).ResetRoi();
    Record(block, image, 4, 4);
    ExpectQuiet(End(owner));
    EXPECT_TRUE(AreFrames(FrameLevels(*folder, file), 0, 8));
}

// Pictures of another colour model are converted into the pooled BGR ones.
TEST_F(WriterFiles, AnRGBInputIsConvertedFrameByFrame)
{
    auto owner = std::make_unique<DrivenBlock>(kWriter);
    DrivenBlock& block = *owner;
    const std::string file = *folder / "rgb.mp4";
    VideoWriter(block, file);
    IImage& image = FeedImage(block, kWidth, kHeight, 1);
    ASSERT_TRUE(Begin(block));
    Record(block, image, 0, 6);
    ExpectQuiet(End(owner));
    EXPECT_TRUE(AreFrames(FrameLevels(*folder, file), 0, 6));
}

TEST_F(WriterFiles, SizeModeZeroTakesTheInputsSizeAndIgnoresSize)
{
    for (const int mode : {0, 1}) {
        auto owner = std::make_unique<DrivenBlock>(kWriter);
    DrivenBlock& block = *owner;
        const std::string file = *folder / ("size" + std::to_string(mode) + ".mp4");
        VideoWriter(block, file);
        ASSERT_TRUE(block.SetInt("size_mode", mode));
        ASSERT_TRUE(block.SetValue("size", "size2d_int", nullptr, [](IDatatype* value) {
            dynamic_cast<ISize2DInt&>(*value).SetValue(SIZE_2D_INT{96, 80});
        }, "base"));
        IImage& image = FeedImage(block);
        ASSERT_TRUE(Begin(block));
        Record(block, image, 0, 3);
        End(owner);
        const auto streams = Streams(Probe(*folder, file));
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0].get<int>("width"), mode == 0 ? kWidth : 96);
        EXPECT_EQ(streams[0].get<int>("height"), mode == 0 ? kHeight : 80);
    }
}

TEST_F(WriterFiles, AWorkerThatFallsBehindStillWritesEveryFrameInOrder)
{
    auto owner = std::make_unique<DrivenBlock>(kWriter);
    DrivenBlock& block = *owner;
    const std::string file = *folder / "behind.mp4";
    VideoWriter(block, file);
    ASSERT_TRUE(block.SetInt("video_bitrate", 20'000'000));
    // Large frames of noise keep the encoder well behind the activations.
    constexpr int kBig = 640;
    constexpr int kBigHeight = 480;
    IImage& image = FeedImage(block, kBig, kBigHeight);
    ASSERT_TRUE(Begin(block));
    std::mt19937 random(7);
    constexpr int kCount = 60;
    for (int k = 0; k < kCount; ++k) {
        image.Fill(Level(k));
        auto* pixels = static_cast<std::uint8_t*>(image.GetRoiData());
        for (int y = 0; y < kBigHeight; ++y)
            for (int x = 0; x < kBig * 3; ++x) {
                const int v = pixels[y * image.GetStep() + x] + static_cast<int>(random() % 7) - 3;
                pixels[y * image.GetStep() + x] = static_cast<std::uint8_t>(v);
            }
        Renew(&dynamic_cast<IDatatype&>(image));
        ASSERT_TRUE(block.Execute());
    }
    ExpectQuiet(End(owner));
    EXPECT_TRUE(AreFrames(FrameLevels(*folder, file, kBig, kBigHeight), 0, kCount));
}

TEST_F(WriterFiles, SixtyFourBitFloatRecordsThirtyTwoBitFloat)
{
    auto owner = std::make_unique<DrivenBlock>(kWriter);
    DrivenBlock& block = *owner;
    const std::string file = *folder / "float.wav";
    ASSERT_TRUE(block.SetInt("media_type", 2));
    ASSERT_TRUE(block.SetInt("file_format", ItemIs(block, "file_format", "wav")));
    ASSERT_TRUE(block.SetInt("audio_codec", ItemStarting(block, "audio_codec", "pcm_f32le - ")));
    ASSERT_TRUE(block.SetInt("audio_sample_format", 5));
    ASSERT_TRUE(block.SetString("media_filename", file));
    IPCMAudioBuffer& sound = FeedSound(block);
    ASSERT_TRUE(Begin(block));
    for (int k = 0; k < 10; ++k) {
        FillTone(sound, k);
        Renew(&dynamic_cast<IDatatype&>(sound));
        ASSERT_TRUE(block.Execute());
    }
    ExpectQuiet(End(owner));
    const auto streams = Streams(Probe(*folder, file));
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].get<std::string>("sample_fmt"), "flt");
    EXPECT_EQ(streams[0].get<int>("channels"), 2);
}

TEST_F(WriterFiles, AWriteThatFailsOnTheWorkerIsToldOnceAndStopsTheRecording)
{
    auto owner = std::make_unique<DrivenBlock>(kWriter);
    DrivenBlock& block = *owner;
    // A file of that name from before stays as it was.
    const std::string file = *folder / "full.mp4";
    std::ofstream(file) << "kept";
    VideoWriter(block, file);
    ASSERT_TRUE(block.SetInt("video_bitrate", 20'000'000));
    IImage& image = FeedImage(block, 320, 240);
    ASSERT_TRUE(Begin(block));
    std::mt19937 random(3);
    const auto errors = [&block] { return WriteErrors(block.Messages()); };
    {
        // The disk is full past 64 KiB.
        FileSizeLimit limit(64 * 1024);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int k = 0; errors() == 0 && std::chrono::steady_clock::now() < until; ++k) {
            auto* pixels = static_cast<std::uint8_t*>(image.GetRoiData());
            for (std::uint32_t i = 0; i < image.GetImageSize(); ++i)
                pixels[i] = static_cast<std::uint8_t>(random());
            Renew(&dynamic_cast<IDatatype&>(image));
            ASSERT_TRUE(block.Execute());
            if (k > 40)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(errors(), 1);
        EXPECT_EQ(block.GetInt("recording"), 2);
        Record(block, image, 0, 5);
    }
    EXPECT_EQ(errors(), 1);
    // Recording again, into another file, writes every frame.
    const std::string next = *folder / "next.mp4";
    ASSERT_TRUE(block.SetString("media_filename", next));
    ASSERT_TRUE(block.FireTrigger("rec"));
    for (int k = 0; k < 6; ++k) {
        image.Fill(Level(k));
        Renew(&dynamic_cast<IDatatype&>(image));
        ASSERT_TRUE(block.Execute());
    }
    EXPECT_EQ(WriteErrors(End(owner)), 1);
    EXPECT_TRUE(AreFrames(FrameLevels(*folder, next, 320, 240), 0, 6));
    std::ifstream kept(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), "kept");
    // What the refused recording wrote beside it is removed (it would fill
    // the disk further).
    EXPECT_FALSE(std::filesystem::exists(file + ".partial"));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder->Path()))
        if (entry.path().extension() == ".mp4")
            left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"full.mp4", "next.mp4"}));
}

}  // namespace media_file_writer_test
