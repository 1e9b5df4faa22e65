// The file info of media files made by the test: frame duration and rate,
// frame size and interlace mode, and the real duration beside the one the
// container reports.
#include <gtest/gtest.h>

#include <string>

#include "catalogs/system/media/media_file_info.h"
#include "catalogs/system/media/media_test_files.h"

namespace Qev {
namespace media_file_info_test {

using testing::ExpectFailureText;
using testing::MediaFile;

struct InfoCase {
    const char* file;
    TIME frameDuration;
    double frameRate;
    std::int32_t width;
    std::int32_t height;
    std::int32_t interlaceMode;
    TIME reportedDuration;
    TIME realDuration;
};

void PrintTo(const InfoCase& c, std::ostream* out) { *out << c.file; }

class MediaFileInfo : public ::testing::TestWithParam<InfoCase> {};

TEST_P(MediaFileInfo, TellsTheFirstVideoStreamsRateSizeAndTheRealDuration)
{
    const InfoCase& c = GetParam();
    CQevMMediaFileInfo info;
    info.SetFileName(MediaFile(c.file));
    info.Open();
    EXPECT_EQ(info.GetFrameDuration(), c.frameDuration);
    EXPECT_DOUBLE_EQ(info.GetFrameRate(), c.frameRate);
    std::int32_t width = -1, height = -1;
    info.GetVideoSize(&width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(info.GetInterlaceMode(), c.interlaceMode);
    EXPECT_EQ(info.GetReportedDuration(), c.reportedDuration);
    EXPECT_EQ(info.GetDuration(), c.realDuration);
    EXPECT_EQ(info.GetLastSampleTime(), c.frameDuration ? c.realDuration - c.frameDuration : -1);

    // The older info tells the same without measuring.
    CQevMMediaFileInfoOld old;
    old.SetFileName(MediaFile(c.file));
    old.Open();
    EXPECT_EQ(old.GetFrameDuration(), c.frameDuration);
    EXPECT_DOUBLE_EQ(old.GetFrameRate(), c.frameRate);
    old.GetVideoSize(&width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
}

// 25 fps: 400000 ticks a frame. The video of long_audio.mkv ends a second
// before its sound, which the container reports.
INSTANTIATE_TEST_SUITE_P(
    Files, MediaFileInfo,
    ::testing::Values(InfoCase{"grey_ffv1.mkv", 400000, 25.0, 64, 48, 0, 20'000'000, 20'000'000},
                      InfoCase{"grey_mpeg4.avi", 400000, 25.0, 64, 48, 0, 20'000'000, 20'000'000},
                      InfoCase{"pattern.avi", 400000, 25.0, 640, 480, 0, 40'000'000, 40'000'000},
                      InfoCase{"two_streams.mkv", 400000, 25.0, 64, 48, 0, 20'000'000, 20'000'000},
                      InfoCase{"long_audio.mkv", 400000, 25.0, 64, 48, 0, 30'000'000, 20'000'000},
                      InfoCase{"interlaced_tt.mkv", 400000, 25.0, 64, 48, 1, 4'000'000, 4'000'000},
                      InfoCase{"interlaced_bb.mkv", 400000, 25.0, 64, 48, 2, 4'000'000, 4'000'000},
                      InfoCase{"audio.wav", 0, 0.0, 0, 0, 0, 10'000'000, 10'000'000}));

TEST(MediaFileInfoOpen, WithoutAFileNameThrowsBeforeOpeningAnything)
{
    CQevMMediaFileInfo info;
    EXPECT_THROW(info.Open(), std::exception);
    EXPECT_EQ(info.GetDuration(), 0);
    CQevMMediaFileInfoOld old;
    EXPECT_THROW(old.Open(), std::exception);
    EXPECT_EQ(old.GetFrameDuration(), 0);
}

// Random bytes may pass for some format at first sight: which text they
// end with is the libraries' business, its form is ours.
TEST(MediaFileInfoOpen, AFileTheLibrariesCannotReadThrowsTheirText)
{
    struct Case {
        const char* file;
        const char* text;
    };
    for (const Case& c : {Case{"random.bin", nullptr},
                          Case{"truncated.avi", "Invalid data found when processing input (0xBEBBB1B7)"},
                          Case{"no_such_file.mkv", "No such file or directory (0xFFFFFFFE)"}}) {
        CQevMMediaFileInfo info;
        info.SetFileName(c.file == std::string("no_such_file.mkv") ? MediaFile("audio.wav") + ".missing"
                                                                    : MediaFile(c.file));
        try {
            info.Open();
            ADD_FAILURE() << c.file << " opened";
        } catch (const std::exception& e) {
            ExpectFailureText(e.what(), c.text);
        }
    }
}

}  // namespace media_file_info_test
}  // namespace Qev
