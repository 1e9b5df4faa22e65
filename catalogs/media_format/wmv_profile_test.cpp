// The Windows Media profiles: the eighteen built-in ones parsed with their
// names, streams, sizes, rates and codec data, the profile choices and the
// writer's texts, a .prx file written by the test, and what is no profile.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "catalogs/media_format/wmv_profile.h"
#include "catalogs/media_format/wmv_profiles.h"
#include "common/files/test_folder.h"

namespace wmv_profile_test {

using namespace wmv;

struct BuiltIn {
    int choice;
    const char* text;
    std::uint32_t resource;
    const char* name;
    int audioRate;  // 0: no audio
    int width, height;
    std::int64_t videoBitRate;
    const char* complexity;
};

const BuiltIn kBuiltIns[] = {
    {1, "352x288 3 Mbps 44100 Hz", 117, "PAL_AUDIO_VIDEO_6M", 44100, 352, 288, 3000000, "AU"},
    {2, "352x288 3 Mbps 48000 Hz", 118, "PAL_AUDIO_VIDEO_6M", 48000, 352, 288, 3000000, "AU"},
    {3, "352x288 6 Mbps 44100 Hz", 119, "PAL_AUDIO_VIDEO_6M", 44100, 352, 288, 5991000, "AU"},
    {4, "352x288 6 Mbps 48000 Hz", 120, "PAL_AUDIO_VIDEO_6M", 48000, 352, 288, 5991000, "AU"},
    {5, "352x288 3 Mbps", 121, "PAL_VIDEO_6M", 0, 352, 288, 3000000, "AU"},
    {6, "352x288 6 Mbps", 105, "PAL_VIDEO_6M", 0, 352, 288, 5991000, "AU"},
    {7, "768x576 3 Mbps 44100 Hz", 106, "PAL_AUDIO_VIDEO_6M", 44100, 768, 576, 3000000, "AU"},
    {8, "768x576 3 Mbps 48000 Hz", 107, "PAL_AUDIO_VIDEO_6M", 48000, 768, 576, 3000000, "AU"},
    {9, "768x576 6 Mbps 44100 Hz", 108, "PAL_AUDIO_VIDEO_6M", 44100, 768, 576, 5991000, ""},
    {10, "768x576 6 Mbps 48000 Hz", 109, "PAL_AUDIO_VIDEO_6M", 48000, 768, 576, 5991000, "AU"},
    {11, "768x576 8 Mbps 44100 Hz", 110, "PAL_AUDIO_VIDEO_6M", 44100, 768, 576, 8000000, "AU"},
    {12, "768x576 8 Mbps 48000 Hz", 111, "PAL_AUDIO_VIDEO_6M", 48000, 768, 576, 8000000, "AU"},
    {13, "768x576 12 Mbps 44100 Hz", 112, "PAL_AUDIO_VIDEO_6M", 44100, 768, 576, 12000000, "AU"},
    {14, "768x576 12 Mbps 44800 Hz", 113, "PAL_AUDIO_VIDEO_6M", 48000, 768, 576, 12000000, "AU"},
    {15, "768x576 3 Mbps", 114, "PAL_VIDEO_6M", 0, 768, 576, 3000000, "AU"},
    {16, "768x576 6 Mbps", 104, "PAL_VIDEO_6M", 0, 768, 576, 5991000, ""},
    {17, "768x576 8 Mbps", 115, "PAL_VIDEO_6M", 0, 768, 576, 8000000, "AU"},
    {18, "768x576 12 Mbps", 116, "PAL_VIDEO_6M", 0, 768, 576, 12000000, "AU"},
};

void PrintTo(const BuiltIn& b, std::ostream* out) { *out << b.choice; }

class BuiltInProfile : public ::testing::TestWithParam<BuiltIn> {};

TEST_P(BuiltInProfile, IsAUtf16ProfileWithItsStreams)
{
    const BuiltIn& b = GetParam();
    EXPECT_STREQ(ProfileChoiceText(b.choice), b.text);
    ASSERT_EQ(ProfileResourceOfChoice(b.choice), b.resource);
    const auto bytes = ProfileResource(b.resource);
    ASSERT_GT(bytes.size(), 4u);
    // The byte-order mark (little-endian) and the terminating NUL.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_EQ(bytes[bytes.size() - 1], 0);
    EXPECT_EQ(bytes[bytes.size() - 2], 0);
    std::string error;
    const auto profile = LoadProfileByData(bytes.data(), bytes.size(), &error);
    ASSERT_TRUE(profile) << error;
    EXPECT_EQ(profile->version, "589824");
    EXPECT_EQ(profile->storageFormat, 1);
    EXPECT_EQ(profile->name, b.name);
    EXPECT_EQ(profile->description, "");
    ASSERT_EQ(profile->streams.size(), b.audioRate ? 2u : 1u);
    const WmvStreamConfig& video = profile->streams.back();
    EXPECT_EQ(video.kind, WmvStreamConfig::kVideo);
    EXPECT_EQ(video.number, b.audioRate ? 2 : 1);
    EXPECT_EQ(video.name, "Video Stream");
    EXPECT_EQ(video.inputName, "Video410");
    EXPECT_EQ(video.bitRate, b.videoBitRate);
    EXPECT_EQ(video.videoBitRate, b.videoBitRate);
    EXPECT_EQ(video.bufferWindow, 5000);
    EXPECT_EQ(video.language, "it");
    EXPECT_EQ(video.decoderComplexity, b.complexity);
    EXPECT_EQ(video.subtype, "{33564D57-0000-0010-8000-00AA00389B71}");
    EXPECT_EQ(video.width, b.width);
    EXPECT_EQ(video.height, b.height);
    EXPECT_EQ(video.averageTimePerFrame, 400000);
    EXPECT_EQ(video.compression, "WMV3");
    EXPECT_EQ(video.maxKeyFrameSpacing, 30000000);
    EXPECT_EQ(video.quality, 85);
    if (b.audioRate) {
        const WmvStreamConfig& audio = profile->streams.front();
        const bool a44 = b.audioRate == 44100;
        EXPECT_EQ(audio.kind, WmvStreamConfig::kAudio);
        EXPECT_EQ(audio.number, 1);
        EXPECT_EQ(audio.name, "Audio Stream");
        EXPECT_EQ(audio.inputName, "Audio410");
        EXPECT_EQ(audio.decoderComplexity, "");
        EXPECT_EQ(audio.subtype, "{00000161-0000-0010-8000-00AA00389B71}");
        EXPECT_EQ(audio.formatTag, 353);
        EXPECT_EQ(audio.channels, 2);
        EXPECT_EQ(audio.bitsPerSample, 16);
        EXPECT_EQ(audio.samplesPerSecond, b.audioRate);
        EXPECT_EQ(audio.bitRate, a44 ? 320032 : 192000);
        EXPECT_EQ(audio.averageBytesPerSecond, a44 ? 40004 : 24000);
        EXPECT_EQ(audio.blockAlign, a44 ? 7431 : 4096);
        EXPECT_EQ(audio.sampleSize, a44 ? 7431 : 4096);
        EXPECT_EQ(audio.codecData, a44 ? "008800000F0039E80000" : "008800000F0000800000");
    }
}

INSTANTIATE_TEST_SUITE_P(All, BuiltInProfile, ::testing::ValuesIn(kBuiltIns),
                         [](const auto& info) { return "choice" + std::to_string(info.param.choice); });

TEST(Profiles, TheChoicesAndTextsAreTheModules)
{
    EXPECT_STREQ(ProfileChoiceText(0), "Custom");
    EXPECT_EQ(ProfileChoiceText(19), nullptr);
    EXPECT_EQ(ProfileResourceOfChoice(0), 0u);
    EXPECT_TRUE(ProfileResource(103).empty());
    EXPECT_TRUE(ProfileResource(122).empty());
    EXPECT_STREQ(WriterString(105), "Windows media video files (*.wmv)|*.wmv|All files (*.*)|*.*||");
    EXPECT_STREQ(WriterString(108), "Windows media profile files(*.prx)|*.prx|All files (*.*)|*.*||");
    EXPECT_STREQ(WriterString(125), "Profile");
    EXPECT_EQ(WriterString(111), nullptr);
}

TEST(Profiles, APrxFileIsReadAndWhatIsNoProfileIsRefused)
{
    tqc::testing::TestFolder folder;
    // A profile of one 640 x 480 stream at 1 Mbit/s, in UTF-8 as a user may
    // write it.
    const std::string prx = folder.Write(
        "mine.prx",
        "<profile version=\"589824\" storageformat=\"1\" name=\"Mine\" description=\"one stream\">"
        "<streamconfig majortype=\"{73646976-0000-0010-8000-00AA00389B71}\" streamnumber=\"1\" streamname=\"Camera\" "
        "inputname=\"Video410\" bitrate=\"1000000\" bufferwindow=\"3000\" reliabletransport=\"0\" "
        "decodercomplexity=\"\" rfc1766langid=\"en-us\"><wmmediatype subtype=\"{33564D57-0000-0010-8000-00AA00389B71}\" "
        "bfixedsizesamples=\"0\" btemporalcompression=\"1\" lsamplesize=\"0\"><videoinfoheader dwbitrate=\"1000000\" "
        "dwbiterrorrate=\"0\" avgtimeperframe=\"333333\"><bitmapinfoheader biwidth=\"640\" biheight=\"480\" "
        "biplanes=\"1\" bibitcount=\"24\" bicompression=\"WMV3\"/></videoinfoheader></wmmediatype></streamconfig>"
        "</profile>");
    std::string error;
    const auto profile = LoadProfileFile(prx, &error);
    ASSERT_TRUE(profile) << error;
    EXPECT_EQ(profile->name, "Mine");
    EXPECT_EQ(profile->description, "one stream");
    ASSERT_EQ(profile->streams.size(), 1u);
    EXPECT_EQ(profile->streams[0].name, "Camera");
    EXPECT_EQ(profile->streams[0].width, 640);
    EXPECT_EQ(profile->streams[0].averageTimePerFrame, 333333);
    EXPECT_EQ(profile->streams[0].bufferWindow, 3000);

    const std::string fifo = folder / "fifo.prx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {folder.Write("empty.prx", ""), folder.Write("broken.prx", "<profile><stream"),
                                    folder.Write("other.prx", "<patch/>"), folder / "missing.prx", folder.Path(),
                                    fifo}) {
        error.clear();
        EXPECT_FALSE(LoadProfileFile(path, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
}

}  // namespace wmv_profile_test
