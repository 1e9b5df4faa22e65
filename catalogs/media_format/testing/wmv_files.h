#pragma once
// The Windows Media files of the tests, made by the ffmpeg command in the
// test's folder: wmv2 video and wmav2 sound in ASF, 320 x 240 at 25 frames a
// second with a 440 Hz stereo tone at 44100 Hz, 2 s; the same with the sound
// as stream 0; video alone; two video streams (320 x 240 and 160 x 120).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/media_format/wmv_file_reader.h"
#include "catalogs/media_management/testing/media_files.h"

namespace Qev::testing {

struct WmvFiles {
    WmvFiles()
    {
        const std::vector<std::string> codecs = {"-c:v", "wmv2", "-b:v", "1M", "-c:a", "wmav2", "-b:a", "128k",
                                                 "-ac", "2", "-f", "asf"};
        const auto with = [&](std::vector<std::string> maps) {
            maps.insert(maps.end(), codecs.begin(), codecs.end());
            return maps;
        };
        videoFirst = MakeMediaFile(folder, "video_first.wmv", {TestPatternInput("25", 2), SineInput(2, 44100)},
                                   with({"-map", "0:v", "-map", "1:a"}));
        audioFirst = MakeMediaFile(folder, "audio_first.wmv", {TestPatternInput("25", 2), SineInput(2, 44100)},
                                   with({"-map", "1:a", "-map", "0:v"}));
        videoOnly = MakeMediaFile(folder, "video_only.wmv", {TestPatternInput("25", 2)},
                                  {"-c:v", "wmv2", "-b:v", "1M", "-f", "asf"});
        twoVideos = MakeMediaFile(folder, "two_videos.wmv",
                                  {TestPatternInput("25", 2),
                                   {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2"}},
                                  {"-map", "0:v", "-map", "1:v", "-c:v", "wmv2", "-b:v", "1M", "-f", "asf"});
    }

    tqc::testing::TestFolder folder;
    std::string videoFirst, audioFirst, videoOnly, twoVideos;
};

// A sample as the reader gave it.
struct WmvSample {
    std::int32_t output;
    std::uint64_t time;
    std::uint64_t duration;
    std::vector<std::uint8_t> data;
};

// Every sample of the reader's range, in the order it gives them.
inline std::vector<WmvSample> ReadAllSamples(wmv::CWmvFileReader& reader)
{
    std::vector<WmvSample> samples;
    for (int i = 0; i < 100000; ++i) {
        reader.ReadNextSample();
        const std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        std::uint64_t time = 0, duration = 0;
        bool ended = false;
        const std::int32_t n = reader.GetCurrentSample(&data, &length, &time, &duration, &ended);
        if (n < 0)
            break;
        samples.push_back({n, time, duration, std::vector<std::uint8_t>(data, data + length)});
    }
    return samples;
}

}  // namespace Qev::testing
