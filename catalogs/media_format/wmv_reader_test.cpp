// WMVFileReader made by the kernel from the module and driven through its
// hooks (and, for its pacing, run by the engine) on Windows Media files that
// the ffmpeg command makes: the outputs and parameters that "Load File Info"
// declares and removes, the samples of one run with their times, the range
// and its end, the first activation that comes before the first read is
// done, and the refusal of a file it cannot read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/media_format/testing/wmv_files.h"
#include "catalogs/media_format/wmv_file_reader.h"
#include "qev/ICatalog.h"
#include "qev/IImage.h"
#include "qev/IObjectClass.h"
#include "qev/IMemoryBuffer.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/ITimeSeries.h"
#include "sdk/testing/catalog_kernel.h"

namespace wmv_reader_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kReader = "WMVReader";
const std::vector<std::string> kFixedParameters = {"filename", "load_file_info", "make_indices", "start_time",
                                                   "duration"};

class ReaderBlockFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() { files = std::make_unique<WmvFiles>(); }
    static void TearDownTestSuite() { files.reset(); }
    static inline std::unique_ptr<WmvFiles> files;
};

std::vector<std::string> ParameterIDs(IBlock* block)
{
    std::vector<std::string> ids;
    auto* parameters = Pins(block).GetParameters();
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
        ids.emplace_back(parameters->GetAt(i)->GetID());
    return ids;
}

std::vector<std::string> With(std::vector<std::string> ids, const std::vector<std::string>& more)
{
    ids.insert(ids.end(), more.begin(), more.end());
    return ids;
}

std::string OutputClass(IBlock* block, const char* id)
{
    IObjectClass* type = Pins(block).GetOutputs()->GetItem(id)->GetDatatypeClass();
    const IObjectClass* catalog = type->GetCatalog();
    return std::string(catalog ? catalog->GetID() : "") + "/" + type->GetID();
}

bool Load(DrivenBlock& block, const std::string& file)
{
    return block.SetString("filename", file) && block.FireTrigger("load_file_info");
}

bool SetTime(DrivenBlock& block, const char* id, TIME value)
{
    return block.SetValue(id, "time", nullptr, [&](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(value); });
}

TEST_F(ReaderBlockFiles, ANewBlockHasParametersOnly)
{
    DrivenBlock block(kReader);
    EXPECT_EQ(ParameterIDs(block.Block()), kFixedParameters);
    EXPECT_TRUE(InputIDs(block.Block()).empty());
    EXPECT_TRUE(OutputIDs(block.Block()).empty());
    // Without a file a run gives nothing and asks nothing.
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.messages.empty());
    block.Finish();
}

TEST_F(ReaderBlockFiles, LoadFileInfoDeclaresTheFilesOutputsAndRemovesWhatItHasNot)
{
    DrivenBlock block(kReader);
    ASSERT_TRUE(Load(block, files->videoFirst));
    EXPECT_EQ(block.signatureChanges, 1);
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"output_0", "output_1"}));
    EXPECT_EQ(OutputClass(block.Block(), "output_0"), "base/image");
    EXPECT_EQ(OutputClass(block.Block(), "output_1"), "base/audio_buffer");
    EXPECT_EQ(ParameterIDs(block.Block()),
              With(kFixedParameters, {"color_model_0", "pixel_model_0", "size_0", "roi_0", "sampling_rate_1",
                                      "samples_1", "channels_1"}));
    auto* parameters = Pins(block.Block()).GetParameters();
    const std::vector<std::pair<const char*, const char*>> names = {
        {"color_model_0", "Color model_0"}, {"pixel_model_0", "Pixel model 0"},    {"size_0", "Size 0"},
        {"roi_0", "Region Of Interest 0"},  {"sampling_rate_1", "Sampling Rate 1"}, {"samples_1", "Samples 1"},
        {"channels_1", "Num. Channels 1"}};
    for (const auto& [id, name] : names)
        EXPECT_STREQ(parameters->GetItem(id)->GetName(), name);
    EXPECT_EQ(std::string(parameters->GetItem("color_model_0")->GetDescription()).rfind(
                  "The color model define the way a color is stored into the image.", 0),
              0u);
    EXPECT_EQ(dynamic_cast<IDouble&>(*parameters->GetItem("sampling_rate_1")->GetDatatype()).GetValue(), 44100.0);
    EXPECT_EQ(block.GetInt("samples_1"), 1764);
    EXPECT_EQ(block.GetInt("channels_1"), 2);
    EXPECT_EQ(block.GetInt("color_model_0"), 0);
    auto& size = dynamic_cast<ISize2DInt&>(*parameters->GetItem("size_0")->GetDatatype());
    EXPECT_EQ(size.GetWidth(), 320);
    EXPECT_EQ(size.GetHeight(), 240);

    // A new name alone changes nothing: the outputs are those of the last
    // "Load File Info".
    ASSERT_TRUE(block.SetString("filename", files->videoOnly));
    EXPECT_EQ(block.signatureChanges, 1);
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"output_0", "output_1"}));

    // A file of fewer outputs: the surplus pin and every former per-output
    // parameter go.
    ASSERT_TRUE(block.FireTrigger("load_file_info"));
    EXPECT_EQ(block.signatureChanges, 2);
    EXPECT_EQ(OutputIDs(block.Block()), std::vector<std::string>{"output_0"});
    EXPECT_EQ(ParameterIDs(block.Block()),
              With(kFixedParameters, {"color_model_0", "pixel_model_0", "size_0", "roi_0"}));

    // The sound first: output 0 becomes the audio buffer.
    ASSERT_TRUE(Load(block, files->audioFirst));
    EXPECT_EQ(OutputClass(block.Block(), "output_0"), "base/audio_buffer");
    EXPECT_EQ(OutputClass(block.Block(), "output_1"), "base/image");
    EXPECT_EQ(ParameterIDs(block.Block()),
              With(kFixedParameters, {"sampling_rate_0", "samples_0", "channels_0", "color_model_1",
                                      "pixel_model_1", "size_1", "roi_1"}));
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
}

struct Delivered {
    std::vector<TIME> mediaTimes, presentationTimes, durations;
    int soundBuffers = 0;
    std::vector<double> sound;  // channel 0 of every buffer
    std::vector<double> second;  // channel 1, where there is one
    std::vector<TIME> soundTimes;
};

// Activates the block `count` times, 10 ms apart on its clock (past the end
// of its range, activations find nothing); what its outputs got.
Delivered Play(DrivenBlock& block, const char* video, const char* audio, int count = 300)
{
    Delivered got;
    for (const char* id : {video, audio})
        if (id)
            block.Renewed(id);
    for (int i = 0; i < count; ++i) {
        block.Clock().now += 100000;
        EXPECT_TRUE(block.Execute());
        if (video && block.Renewed(video)) {
            IDatatype* image = block.Output(video);
            got.mediaTimes.push_back(image->GetMediaTime());
            got.presentationTimes.push_back(image->GetPresentationTime());
            got.durations.push_back(image->GetDuration());
        }
        if (audio && block.Renewed(audio)) {
            auto& buffer = dynamic_cast<IStaticTimeSeries&>(*block.Output(audio));
            const double* samples = buffer.GetChannelData(0);
            got.sound.insert(got.sound.end(), samples, samples + buffer.GetNumSamples());
            if (buffer.GetNumChannels() > 1)
                got.second.insert(got.second.end(), buffer.GetChannelData(1),
                                  buffer.GetChannelData(1) + buffer.GetNumSamples());
            got.soundTimes.push_back(block.Output(audio)->GetMediaTime());
            ++got.soundBuffers;
        }
    }
    return got;
}

TEST_F(ReaderBlockFiles, ARunDeliversThePicturesAndTheSoundWithTheirTimes)
{
    DrivenBlock block(kReader);
    ASSERT_TRUE(Load(block, files->videoFirst));
    ASSERT_TRUE(block.SetInt("color_model_0", 2));
    ASSERT_TRUE(block.Start());
    const Delivered got = Play(block, "output_0", "output_1");
    ASSERT_EQ(got.mediaTimes.size(), 50u);
    const TIME first = got.presentationTimes.front();
    EXPECT_GT(first, 0);
    for (std::size_t i = 0; i < got.mediaTimes.size(); ++i) {
        EXPECT_EQ(got.mediaTimes[i], got.mediaTimes[0] + static_cast<TIME>(i) * 400000) << i;
        EXPECT_EQ(got.presentationTimes[i], first + static_cast<TIME>(i) * 400000) << i;
        EXPECT_EQ(got.durations[i], 400000) << i;
    }
    // 2 s of sound in buffers of 1764 samples (40 ms), the last filled up
    // with silence; the 440 Hz tone between the encoder's first and last
    // frames.
    EXPECT_EQ(got.soundBuffers, 50);
    ASSERT_EQ(got.sound.size(), 50u * 1764u);
    EXPECT_NEAR(ToneFrequency(std::vector<double>(got.sound.begin() + 4096, got.sound.end() - 4096), 44100.0), 440.0,
                4.4);
    for (std::size_t i = 1; i < got.soundTimes.size(); ++i)
        EXPECT_EQ(got.soundTimes[i] - got.soundTimes[i - 1], 400000) << i;
    // The last picture is the file's, the right way up.
    auto& image = dynamic_cast<IImage&>(*block.Output("output_0"));
    ASSERT_EQ(image.GetWidth(), 320);
    ASSERT_EQ(image.GetHeight(), 240);
    const std::vector<std::uint8_t> decoded = DecodedByFFmpeg(files->folder, files->videoFirst);
    const std::size_t frameBytes = 320 * 240 * 3;
    // The command repeats a picture to fill the sound's lead: its last one is
    // the file's last.
    ASSERT_GE(decoded.size(), 50 * frameBytes);
    std::vector<std::uint8_t> shown(frameBytes);
    const auto* pixels = static_cast<const std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(image).GetBuffer());
    for (int row = 0; row < 240; ++row)
        std::copy_n(pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(image.GetStep()), 960,
                    &shown[static_cast<std::size_t>(row) * 960]);
    EXPECT_GT(PSNR(shown.data(), &decoded[decoded.size() - frameBytes], frameBytes), 40.0);
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    block.Finish();
}

TEST_F(ReaderBlockFiles, TheFirstActivationWaitsForTheFirstRead)
{
    // A large picture takes the worker a while to decode; the activation
    // that Init asks for comes at once and still finds it.
    tqc::testing::TestFolder folder;
    const std::string large = MakeMediaFile(folder, "large.wmv",
                                            {{"-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25:duration=0.2"}},
                                            {"-c:v", "wmv2", "-b:v", "20M", "-f", "asf"});
    for (int run = 0; run < 3; ++run) {
        DrivenBlock block(kReader);
        ASSERT_TRUE(Load(block, large));
        ASSERT_TRUE(block.Start());
        block.Renewed("output_0");
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("output_0")) << run;
        EXPECT_EQ(block.Output("output_0")->GetMediaTime(), 0);
        block.Finish();
    }
}

TEST_F(ReaderBlockFiles, OnlyTheLowerOfTwoVideoOutputsReceivesFrames)
{
    DrivenBlock block(kReader);
    ASSERT_TRUE(Load(block, files->twoVideos));
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"output_0", "output_1"}));
    EXPECT_EQ(ParameterIDs(block.Block()),
              With(kFixedParameters, {"color_model_0", "pixel_model_0", "size_0", "roi_0", "color_model_1",
                                      "pixel_model_1", "size_1", "roi_1"}));
    ASSERT_TRUE(block.Start());
    const Delivered first = Play(block, "output_0", nullptr);
    EXPECT_EQ(first.mediaTimes.size(), 50u);
    block.Finish();
    ASSERT_TRUE(block.Start());
    const Delivered second = Play(block, "output_1", nullptr);
    EXPECT_TRUE(second.mediaTimes.empty());
    block.Finish();
}

struct RangeCase {
    const char* name;
    TIME start, duration;
    std::size_t frames;
};
void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.name; }

class Range : public ReaderBlockFiles, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(Range, ARunPlaysTheRangeAndStopsAtItsEnd)
{
    const RangeCase& c = GetParam();
    DrivenBlock block(kReader);
    ASSERT_TRUE(Load(block, files->videoOnly));
    ASSERT_TRUE(SetTime(block, "start_time", c.start));
    ASSERT_TRUE(SetTime(block, "duration", c.duration));
    ASSERT_TRUE(block.Start());
    const Delivered got = Play(block, "output_0", nullptr);
    ASSERT_EQ(got.mediaTimes.size(), c.frames);
    EXPECT_EQ(got.mediaTimes.front(), c.start);
    EXPECT_EQ(got.mediaTimes.back(), c.start + static_cast<TIME>(c.frames - 1) * 400000);
    // The output keeps its last picture.
    EXPECT_EQ(block.Output("output_0")->GetMediaTime(), got.mediaTimes.back());
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(Ranges, Range,
                         ::testing::Values(RangeCase{"whole_file", 0, 0, 50},
                                           RangeCase{"from_one_second_to_the_end", 10000000, 0, 25},
                                           RangeCase{"four_tenths_from_one_second", 10000000, 4000000, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReaderBlockRefusals, AFileItCannotReadFailsInitWithItsName)
{
    tqc::testing::TestFolder folder;
    const std::string text = folder.Write("text.wmv", "not a Windows Media file");
    DrivenBlock block(kReader);
    ASSERT_TRUE(block.SetString("filename", text));
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_NE(block.messages.front().find("\"" + text + "\""), std::string::npos) << block.messages.front();
    block.Finish();
    // "Load File Info" on it posts the same and declares nothing.
    DrivenBlock loading(kReader);
    ASSERT_TRUE(loading.SetString("filename", folder.Path()));
    loading.FireTrigger("load_file_info");
    EXPECT_TRUE(OutputIDs(loading.Block()).empty());
    ASSERT_FALSE(loading.messages.empty());
    EXPECT_NE(loading.messages.front().find(folder.Path()), std::string::npos);
}

// The engine plays each sample at its own time: the pictures of a 2 s file
// with sound come over 1.96 s (the last one's time), as the sound's buffers
// beside them, not one sample's duration after another's.
TEST_F(ReaderBlockFiles, TheEnginePlaysEachSampleAtItsOwnTime)
{
    wmv::CWmvFileReader reader;
    reader.Open(files->videoFirst, false);
    TIME firstMediaTime = -1, lastMediaTime = -1;
    for (const WmvSample& sample : ReadAllSamples(reader)) {
        if (sample.output != 0)
            continue;
        if (firstMediaTime < 0)
            firstMediaTime = static_cast<TIME>(sample.time);
        lastMediaTime = static_cast<TIME>(sample.time);
    }
    reader.Close();

    RunningPatch patch;
    IBlock* block = patch.Add("base", kReader, "reader");
    ASSERT_TRUE(SetString(block, "filename", files->videoFirst));
    ASSERT_TRUE(SetParameter(block, "load_file_info", "trigger", [](IDatatype* d) { d->SetCreationTime(1); }));
    ASSERT_EQ(OutputIDs(block), (std::vector<std::string>{"output_0", "output_1"}));
    ASSERT_TRUE(patch.Start());
    IDatatype* video = Pins(block).GetOutputs()->GetItem("output_0")->GetDatatype();
    // 50 pictures 40 ms apart.
    constexpr TIME kLastPicture = 49 * 400000;
    ASSERT_EQ(lastMediaTime - firstMediaTime, kLastPicture);
    // The first picture's creation time, caught before the next comes.
    TIME first = -1;
    EXPECT_TRUE(RunningPatch::WaitFor([&] {
        if (first < 0 && video->GetMediaTime() == firstMediaTime)
            first = video->GetCreationTime();
        return video->GetMediaTime() == lastMediaTime;
    })) << video->GetMediaTime();
    patch.Halt();
    ASSERT_GE(first, 0) << "the first picture was not seen";
    const TIME elapsed = video->GetCreationTime() - first;
    std::printf("last picture %lld after the first\n", static_cast<long long>(elapsed));
    EXPECT_NEAR(static_cast<double>(elapsed), static_cast<double>(kLastPicture), 2 * 400000.0);
    patch.Stop();
}

// A mono file's sound is heard on both channels of the output.
TEST_F(ReaderBlockFiles, AMonoFileIsHeardOnEveryChannel)
{
    const std::string mono = MakeMediaFile(files->folder, "mono.wmv", {TestPatternInput("25", 1), SineInput(1, 44100)},
                                           {"-map", "0:v", "-map", "1:a", "-c:v", "wmv2", "-b:v", "1M", "-c:a",
                                            "wmav2", "-b:a", "64k", "-ac", "1", "-f", "asf"});
    DrivenBlock block(kReader);
    ASSERT_TRUE(Load(block, mono));
    ASSERT_TRUE(block.Start());
    const Delivered got = Play(block, "output_0", "output_1", 200);
    ASSERT_EQ(got.soundBuffers, 25);
    ASSERT_EQ(got.second.size(), got.sound.size());
    EXPECT_EQ(got.second, got.sound);
    EXPECT_GT(*std::max_element(got.second.begin(), got.second.end()), 0.1);
    block.Finish();
}

}  // namespace wmv_reader_test
