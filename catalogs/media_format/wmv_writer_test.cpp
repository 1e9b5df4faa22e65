// WMVFileWriter made by the kernel from the module and driven through its
// hooks: the inputs its profiles make, the refusals of Init, and files it
// records read back by ffprobe and by the module's Windows Media reader: the
// streams and codecs, the timeline across a pause, values of the same or an
// older time left out, the closing samples of a run with no activation, a
// wider image converted to the declared size, and the generic inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/media_format/testing/wmv_files.h"
#include "catalogs/media_format/wmv_file_reader.h"
#include "catalogs/media_management/testing/media_probe.h"
#include "qev/IAudioBuffer.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IMemoryBuffer.h"
#include "qev/ITimeSeries.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace wmv_writer_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kWriter = "WMVWriter";
constexpr const char* kAudioPin = "Audio Stream(0) - 312 Kbps";
constexpr const char* kVideoPin = "Video Stream(1) - 2929 Kbps";
const std::vector<std::string> kParameters = {"filename", "prof_mode", "filename_settings", "compression_rate",
                                              "video_input_fps", "text_stream_count", "vert_mirror", "rec",
                                              "pause", "stop"};

std::vector<std::string> ParameterIDs(IBlock* block)
{
    std::vector<std::string> ids;
    auto* parameters = Pins(block).GetParameters();
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
        ids.emplace_back(parameters->GetAt(i)->GetID());
    return ids;
}

// How many of the block's messages hold the text.
int Posted(const DrivenBlock& block, const std::string& text)
{
    return static_cast<int>(std::count_if(block.messages.begin(), block.messages.end(),
                                           [&](const std::string& m) { return m.find(text) != std::string::npos; }));
}

TEST(WriterPins, ANewBlockHasParametersOnlyAndEachProfileMakesItsInputs)
{
    DrivenBlock block(kWriter);
    EXPECT_EQ(ParameterIDs(block.Block()), kParameters);
    EXPECT_TRUE(InputIDs(block.Block()).empty());
    EXPECT_TRUE(OutputIDs(block.Block()).empty());
    ASSERT_TRUE(block.SetInt("text_stream_count", 2));
    ASSERT_TRUE(block.SetInt("prof_mode", 1));
    EXPECT_EQ(InputIDs(block.Block()),
              (std::vector<std::string>{kAudioPin, kVideoPin, "generic_stream0", "generic_stream1"}));
    ASSERT_TRUE(block.SetInt("text_stream_count", 0));
    ASSERT_TRUE(block.SetInt("prof_mode", 18));
    EXPECT_EQ(InputIDs(block.Block()), std::vector<std::string>{"Video Stream(0) - 11718 Kbps"});
    EXPECT_GE(block.signatureChanges, 3);

    // A profile file of two unnamed streams; then no file at all.
    tqc::testing::TestFolder folder;
    const std::string prx = folder.Write(
        "unnamed.prx",
        "<profile version=\"589824\" storageformat=\"1\" name=\"Unnamed\" description=\"\">"
        "<streamconfig majortype=\"{73647561-0000-0010-8000-00AA00389B71}\" streamnumber=\"1\" streamname=\"\" "
        "bitrate=\"64000\"/>"
        "<streamconfig majortype=\"{73646976-0000-0010-8000-00AA00389B71}\" streamnumber=\"2\" streamname=\"\" "
        "bitrate=\"500000\"/></profile>");
    ASSERT_TRUE(block.SetInt("prof_mode", 0));
    EXPECT_TRUE(InputIDs(block.Block()).empty());
    ASSERT_TRUE(block.SetString("filename_settings", prx));
    EXPECT_EQ(InputIDs(block.Block()), (std::vector<std::string>{"audio_0", "video_0"}));
    ASSERT_TRUE(block.SetString("filename_settings", ""));
    EXPECT_TRUE(InputIDs(block.Block()).empty());
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(Posted(block, "No Windows Media profile is loaded"), 1);
}

// The maximum bit rate of the file's properties (the sum of its streams'
// bit rates), which FFmpeg's reader does not give per stream.
std::uint32_t MaximumBitRate(const std::string& file)
{
    static const std::uint8_t kFileProperties[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                                     0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
    const std::string bytes = tqc::testing::ReadAll(file);
    const std::size_t at = bytes.find(std::string(reinterpret_cast<const char*>(kFileProperties), 16));
    // GUID, size, file id, file size, date, packets, play and send durations,
    // preroll, flags, the two packet sizes: then the maximum bit rate.
    const std::size_t offset = at + 16 + 8 + 16 + 8 * 6 + 4 * 3;
    if (at == std::string::npos || offset + 4 > bytes.size())
        return 0;
    std::uint32_t rate = 0;
    std::memcpy(&rate, bytes.data() + offset, 4);
    return rate;
}

// The packets of the stream kind ("v" or "a") in the file, by ffprobe.
int PacketCount(const tqc::testing::TestFolder& folder, const std::string& file, const char* kind)
{
    tqc::testing::TestProcess run({QEV_FFPROBE, "-v", "error", "-select_streams", kind, "-show_entries",
                                   "packet=stream_index", "-of", "csv=p=0", file},
                                  folder / "packets.txt", folder / "packets.err");
    if (!run.Started() || run.Wait() != 0)
        return -1;
    const std::string out = run.Out();
    return static_cast<int>(std::count(out.begin(), out.end(), '\n'));
}

class Recording : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folder = std::make_unique<tqc::testing::TestFolder>(); }
    static void TearDownTestSuite() { folder.reset(); }
    static inline std::unique_ptr<tqc::testing::TestFolder> folder;

    // Profile 1 (352 x 288, 44100 Hz stereo) fed with 320 x 240 pictures of
    // the colour model given and buffers of 1764 stereo samples at 44100 Hz.
    void Prepare(DrivenBlock& block, const std::string& file, std::int32_t colorModel = 2, double fps = 25.0)
    {
        ASSERT_TRUE(block.SetInt("prof_mode", 1));
        ASSERT_TRUE(block.SetDouble("video_input_fps", fps));
        ASSERT_TRUE(block.SetString("filename", file));
        image = block.Feed(kVideoPin, "image", "base");
        Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
        auto& fields = dynamic_cast<IBaseImageInitInfo&>(*info.get());
        fields.SetWidth(320);
        fields.SetHeight(240);
        fields.SetColorModel(colorModel);
        fields.SetPixelModel(0);
        image->Init(info.get());
        sound = block.Feed(kAudioPin, "audio_buffer", "base");
        Held<IDatatypeInitInfo> audioInfo(Services().CreateDatatypeInitInfo("base", "audio_buffer"));
        auto& audioFields = dynamic_cast<IStaticTimeSeriesInitInfo&>(*audioInfo.get());
        audioFields.SetSamplingRate(44100.0);
        audioFields.SetSamplesPerChannel(1764);
        audioFields.SetChannels(2);
        sound->Init(audioInfo.get());
    }

    // One picture (a grey level) and one buffer of the 440 Hz tone at that
    // time; then an activation.
    void Feed(DrivenBlock& block, TIME at, std::uint8_t grey = 128, bool withSound = true)
    {
        auto* memory = dynamic_cast<IMemoryBuffer*>(image);
        std::memset(memory->GetBuffer(), grey, memory->GetSize());
        image->SetPresentationTime(at);
        Renew(image);
        if (withSound) {
            auto& series = dynamic_cast<IStaticTimeSeries&>(*sound);
            for (std::int32_t c = 0; c < 2; ++c) {
                double* samples = series.GetChannelData(c);
                for (std::int32_t n = 0; n < 1764; ++n)
                    samples[n] = 0.25 * std::sin(2 * M_PI * 440.0 * (double(sent + n) / 44100.0));
            }
            sent += 1764;
            sound->SetPresentationTime(at);
            Renew(sound);
        }
        ASSERT_TRUE(block.Execute());
    }

    static std::vector<WmvSample> Samples(const std::string& file, std::int32_t output)
    {
        wmv::CWmvFileReader reader;
        reader.Open(file, false);
        std::vector<WmvSample> kept;
        for (WmvSample& s : ReadAllSamples(reader))
            if (s.output == output)
                kept.push_back(std::move(s));
        return kept;
    }

    IDatatype* image = nullptr;
    IDatatype* sound = nullptr;
    std::int64_t sent = 0;
};

// A file name that is a folder, or a file in a folder that is missing: the
// start fails with one error that names the file and the reason.
TEST_F(Recording, AFileNameThatCannotBeWrittenNamesTheReason)
{
    const std::string aFolder = folder->MakeFolder("a folder");
    struct Case {
        std::string file;
        std::string reason;
    } cases[] = {
        {aFolder, "is a folder, not a file"},
        {*folder / "missing/clip.wmv", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        DrivenBlock block(kWriter);
        Prepare(block, c.file);
        EXPECT_FALSE(block.Start());
        std::size_t naming = 0;
        for (const std::string& message : block.Messages())
            naming += message.find(c.file) != std::string::npos && message.find(c.reason) != std::string::npos;
        EXPECT_EQ(naming, 1u) << ::testing::PrintToString(block.Messages());
        block.Finish();
    }
}

TEST_F(Recording, TwoSecondsAreWrittenAsWmv2AndWmav2AtTheProfilesFormat)
{
    const std::string file = *folder / "two_seconds.wmv";
    {
        DrivenBlock block(kWriter);
        Prepare(block, file);
        ASSERT_TRUE(block.Start());
        SetRunning(block, true);
        ASSERT_TRUE(block.FireTrigger("rec"));
        for (int i = 0; i < 50; ++i)
            Feed(block, 1'000'000 + i * 400000);
        EXPECT_TRUE(block.messages.empty()) << block.messages.front();
        block.Finish();
    }
    const pt::ptree probe = Probe(*folder, file);
    EXPECT_EQ(probe.get<std::string>("format.format_name"), "asf");
    const auto streams = Streams(probe);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].get<std::string>("codec_name"), "wmv2");
    EXPECT_EQ(streams[0].get<int>("width"), 352);
    EXPECT_EQ(streams[0].get<int>("height"), 288);
    EXPECT_EQ(streams[1].get<std::string>("codec_name"), "wmav2");
    EXPECT_EQ(streams[1].get<int>("sample_rate"), 44100);
    EXPECT_EQ(streams[1].get<int>("channels"), 2);
    EXPECT_NEAR(probe.get<double>("format.duration"), 2.0, 0.15);
    // The reader gives the 50 pictures 40 ms apart from 0 (the grey level),
    // and the tone.
    const auto pictures = Samples(file, 0);
    ASSERT_EQ(pictures.size(), 50u);
    for (std::size_t i = 1; i < pictures.size(); ++i)
        EXPECT_EQ(pictures[i].time - pictures[i - 1].time, 400000u) << i;
    EXPECT_NEAR(pictures[10].data[352 * 3 * 100 + 30], 128, 6);
    std::vector<double> left;
    for (const WmvSample& s : Samples(file, 1))
        for (std::size_t n = 0; n + 3 < s.data.size(); n += 4)
            left.push_back(static_cast<std::int16_t>(s.data[n] | (s.data[n + 1] << 8)) / 32768.0);
    ASSERT_GT(left.size(), 80000u);
    EXPECT_NEAR(ToneFrequency(std::vector<double>(left.begin() + 4096, left.end() - 4096), 44100.0), 440.0, 4.4);
}

TEST_F(Recording, APauseIsLeftOutOfTheTimelineAndOldTimesAreNotWritten)
{
    const std::string file = *folder / "paused.wmv";
    {
        DrivenBlock block(kWriter);
        Prepare(block, file);
        ASSERT_TRUE(block.Start());
        SetRunning(block, true);
        ASSERT_TRUE(block.FireTrigger("rec"));
        for (int i = 0; i < 10; ++i)
            Feed(block, 400000 + i * 400000);
        // The same time and an older one: not written.
        Feed(block, 400000 + 9 * 400000, 128, false);
        Feed(block, 400000 + 5 * 400000, 128, false);
        ASSERT_TRUE(block.FireTrigger("pause"));
        for (int i = 0; i < 250; ++i)  // 10 s
            Feed(block, 4'400'000 + i * 400000, 128, false);
        ASSERT_TRUE(block.FireTrigger("rec"));
        for (int i = 0; i < 10; ++i)
            Feed(block, 104'400'000 + i * 400000, 128, false);
        block.Finish();
    }
    const auto pictures = Samples(file, 0);
    ASSERT_EQ(pictures.size(), 20u);
    for (std::size_t i = 1; i < pictures.size(); ++i)
        EXPECT_EQ(pictures[i].time - pictures[i - 1].time, 400000u) << i;
}

TEST_F(Recording, ARunWithoutActivationWritesZeroFilledClosingSamples)
{
    const std::string file = *folder / "closing.wmv";
    {
        DrivenBlock block(kWriter);
        Prepare(block, file);
        ASSERT_TRUE(block.Start());
        SetRunning(block, true);
        ASSERT_TRUE(block.FireTrigger("rec"));
        block.Finish();
    }
    const auto pictures = Samples(file, 0);
    ASSERT_EQ(pictures.size(), 1u);
    // Black: every byte of the picture near 0.
    std::size_t bright = 0;
    for (std::uint8_t v : pictures[0].data)
        bright += v > 24;
    EXPECT_EQ(bright, 0u);
    // One sample a stream: a picture, and one buffer of sound (a frame of the
    // encoder), silent as far as it decodes.
    EXPECT_EQ(PacketCount(*folder, file, "v"), 1);
    EXPECT_GE(PacketCount(*folder, file, "a"), 1);
    std::size_t loud = 0;
    for (const WmvSample& s : Samples(file, 1))
        for (std::size_t n = 0; n + 1 < s.data.size(); n += 2)
            loud += std::abs(static_cast<std::int16_t>(s.data[n] | (s.data[n + 1] << 8))) > 64;
    EXPECT_EQ(loud, 0u);
}

TEST_F(Recording, ANewNameWhileRunningSavesTheFileAndBeginsAnother)
{
    const std::string first = *folder / "first.wmv";
    const std::string second = *folder / "second.wmv";
    {
        DrivenBlock block(kWriter);
        Prepare(block, first);
        ASSERT_TRUE(block.Start());
        SetRunning(block, true);
        ASSERT_TRUE(block.FireTrigger("rec"));
        for (int i = 0; i < 10; ++i)
            Feed(block, 400000 + i * 400000);
        ASSERT_TRUE(block.SetString("filename", second));
        EXPECT_TRUE(std::filesystem::exists(first));
        for (int i = 10; i < 25; ++i)
            Feed(block, 400000 + i * 400000);
        EXPECT_TRUE(block.messages.empty()) << block.messages.front();
        block.Finish();
    }
    EXPECT_EQ(Samples(first, 0).size(), 10u);
    EXPECT_EQ(Samples(second, 0).size(), 15u);
}

TEST_F(Recording, ATargetThatCannotBeWrittenFailsTheStartWithItsName)
{
    const std::string missing = *folder / "no_such_folder/x.wmv";
    for (const std::string& target : {folder->MakeFolder("a_folder.wmv"), missing}) {
        DrivenBlock block(kWriter);
        Prepare(block, target);
        EXPECT_FALSE(block.Start()) << target;
        EXPECT_GE(Posted(block, target), 1) << target;
    }
}

TEST_F(Recording, AFrameRateOfZeroOrLessIsRefused)
{
    for (double fps : {0.0, -25.0}) {
        DrivenBlock block(kWriter);
        Prepare(block, *folder / "refused.wmv", 2, fps);
        EXPECT_FALSE(block.Start()) << fps;
        ASSERT_FALSE(block.messages.empty());
        EXPECT_EQ(Posted(block, "The input frame rate must lie above 0"), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(*folder / "refused.wmv"));
}

TEST_F(Recording, AWiderImageAndAnImageWithAlphaAreConvertedToTheDeclaredFormat)
{
    const std::string file = *folder / "wider.wmv";
    {
        DrivenBlock block(kWriter);
        Prepare(block, file, 9);  // BGRA
        ASSERT_TRUE(block.Start());
        SetRunning(block, true);
        ASSERT_TRUE(block.FireTrigger("rec"));
        Feed(block, 400000, 200);
        // The picture grows to 640 x 480 after Init.
        Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
        auto& fields = dynamic_cast<IBaseImageInitInfo&>(*info.get());
        fields.SetWidth(640);
        fields.SetHeight(480);
        fields.SetColorModel(9);
        fields.SetPixelModel(0);
        image->Done();
        image->Init(info.get());
        for (int i = 1; i < 5; ++i)
            Feed(block, 400000 + i * 400000, 200);
        EXPECT_TRUE(block.messages.empty()) << block.messages.front();
        block.Finish();
    }
    const auto pictures = Samples(file, 0);
    ASSERT_EQ(pictures.size(), 5u);
    EXPECT_NEAR(pictures[4].data[352 * 3 * 100 + 30], 200, 8);
}

// Without sound (profile 18, 768 x 576 at 12 Mbit/s), a compression rate of
// 2000 Kbps sets the video stream to 2048000 bit/s; rows of an odd width
// (3 x 321 bytes, not rounded up) keep their picture: the left half white,
// the right black.
TEST_F(Recording, TheCompressionRateSetsTheVideoBitRateAndOddRowsKeepTheirPicture)
{
    const std::string file = *folder / "compressed.wmv";
    {
        DrivenBlock block(kWriter);
        ASSERT_TRUE(block.SetInt("prof_mode", 18));
        ASSERT_TRUE(block.SetInt("compression_rate", 2000));
        ASSERT_TRUE(block.SetDouble("video_input_fps", 25.0));
        ASSERT_TRUE(block.SetString("filename", file));
        image = block.Feed("Video Stream(0) - 11718 Kbps", "image", "base");
        Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
        auto& fields = dynamic_cast<IBaseImageInitInfo&>(*info.get());
        fields.SetWidth(321);
        fields.SetHeight(241);
        fields.SetColorModel(2);
        fields.SetPixelModel(0);
        image->Init(info.get());
        auto& picture = dynamic_cast<IImage&>(*image);
        auto* pixels = static_cast<std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(*image).GetBuffer());
        for (int row = 0; row < 241; ++row)
            for (int column = 0; column < 321; ++column)
                std::memset(pixels + row * picture.GetStep() + column * 3, column < 160 ? 255 : 0, 3);
        ASSERT_TRUE(block.Start());
        SetRunning(block, true);
        ASSERT_TRUE(block.FireTrigger("rec"));
        for (int i = 0; i < 25; ++i) {
            image->SetPresentationTime(400000 + i * 400000);
            Renew(image);
            ASSERT_TRUE(block.Execute());
        }
        block.Finish();
    }
    const auto streams = Streams(Probe(*folder, file));
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].get<int>("width"), 768);
    EXPECT_EQ(streams[0].get<int>("height"), 576);
    EXPECT_EQ(MaximumBitRate(file), 2048000u);
    const auto pictures = Samples(file, 0);
    ASSERT_EQ(pictures.size(), 25u);
    const std::size_t stride = 768 * 3;
    const auto& last = pictures.back().data;
    for (std::size_t row : {50u, 288u, 520u}) {
        EXPECT_GT(last[row * stride + 100 * 3], 200) << row;
        EXPECT_LT(last[row * stride + 600 * 3], 50) << row;
    }
}

TEST_F(Recording, GenericInputsAreToldUnavailableAndTheirTypesKeptInTheTags)
{
    const std::string file = *folder / "generic.wmv";
    {
        DrivenBlock block(kWriter);
        ASSERT_TRUE(block.SetInt("text_stream_count", 2));
        Prepare(block, file);
        block.FeedString("generic_stream0", "hello");
        block.FeedString("generic_stream1", "world");
        ASSERT_TRUE(block.Start());
        SetRunning(block, true);
        ASSERT_TRUE(block.FireTrigger("rec"));
        for (int i = 0; i < 5; ++i)
            Feed(block, 400000 + i * 400000);
        block.Finish();
        EXPECT_EQ(Posted(block, "2: Text streams are not available with this writer.\n"), 1);
        EXPECT_EQ(Posted(block, "2: "), 1);
    }
    const pt::ptree probe = Probe(*folder, file);
    EXPECT_EQ(Streams(probe).size(), 2u);
    const auto tags = Tags(probe);
    EXPECT_EQ(tags.at("generic_dt_0"), "2|kernel;string");
    EXPECT_EQ(tags.at("generic_dt_1"), "3|kernel;string");
}

}  // namespace wmv_writer_test
