// The movie frame grabber on media files made by the test: frames delivered
// one per request with their media times, seeks, the end of stream, regions
// of interest compared with the ffmpeg command's crop, the layouts asked of
// the decoder, several video streams, files that cannot be opened, and a
// close while a frame is awaited. Images come from the kernel's image
// datatype.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "catalogs/system/media/media_test_files.h"
#include "catalogs/system/media/movie_video_grabber.h"
#include "qev/IImage.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace Qev {
namespace movie_video_grabber_test {

using media::MediaSubtype;
using testing::DecodedByCommand;
using testing::ExpectFailureText;
using testing::MediaFile;
using testing::Services;

constexpr TIME kFrame = 400000;
constexpr int kFrames = 50;

counted<IImageInitInfo> Format(std::int32_t colorModel, std::int32_t width, std::int32_t height)
{
    auto info = CreateDatatypeInitInfoAs<IImageInitInfo>(&Services(), "base", "image");
    info->SetColorModel(colorModel);
    info->SetPixelModel(PIXEL_MODEL_8U);
    info->SetWidth(width);
    info->SetHeight(height);
    info->SetClear(true);
    return info;
}

counted<IImage> NewImage(std::int32_t colorModel, std::int32_t width, std::int32_t height)
{
    counted<IImage> image = CreateDatatypeAs<IImage>(&Services(), "base", "image");
    image->Init(Format(colorModel, width, height).get());
    return image;
}

struct Opened {
    std::unique_ptr<CDShowMovieVideoGrabber> grabber;
    counted<IImage> image;
};

Opened Open(const std::string& file, std::int32_t colorModel, std::int32_t width, std::int32_t height,
            MediaSubtype subtype = MediaSubtype::RGB24, bool grey = false, TIME start = 0, TIME stop = 0)
{
    Opened opened{std::make_unique<CDShowMovieVideoGrabber>(&Services(), MediaFile(file), nullptr, start, stop),
                  NewImage(colorModel, width, height)};
    opened.grabber->SetMediaSubtype(subtype, grey);
    opened.grabber->SetOutputFormat(Format(colorModel, width, height).get());
    opened.grabber->Open();
    opened.grabber->WaitOpened();
    return opened;
}

// Every sample of the image's region within the tolerance of the level.
::testing::AssertionResult IsGrey(IImage& image, int level, int tolerance = 0)
{
    ROI_2D_INT roi;
    image.GetRequestedRoi(&roi);
    const auto* pixels = static_cast<const std::uint8_t*>(image.GetBuffer());
    const int channels = image.GetChannelCount();
    for (int y = roi.y; y < roi.y + roi.height; ++y)
        for (int x = roi.x * channels; x < (roi.x + roi.width) * channels; ++x) {
            const int value = pixels[y * image.GetStep() + x];
            if (std::abs(value - level) > tolerance)
                return ::testing::AssertionFailure() << "sample " << value << " at (" << x << ", " << y
                                                     << ") instead of " << level;
        }
    return ::testing::AssertionSuccess();
}

// The next frame: asked for, then taken.
bool Next(CDShowMovieVideoGrabber& grabber, IImage& image, std::int32_t stream = 0)
{
    grabber.RequestFrames({0, 0, image.GetWidth(), image.GetHeight()});
    grabber.WaitRequest();
    return grabber.TakeFrame(stream, &image);
}

bool EndsWithin(CDShowMovieVideoGrabber& grabber, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!grabber.IsEndOfStream())
        if (std::chrono::steady_clock::now() > deadline)
            return false;
    return true;
}

// Whether a frame of the stream is ready within the limit (each wait that
// runs out asks for one again).
bool FrameWithin(CDShowMovieVideoGrabber& grabber, std::int32_t stream, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!grabber.WaitFrame(stream, kFrame))
        if (std::chrono::steady_clock::now() > deadline)
            return false;
    return true;
}

struct ClipCase {
    const char* file;
    int tolerance;
};

void PrintTo(const ClipCase& c, std::ostream* out) { *out << c.file; }

class GrabbedClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(GrabbedClip, GivesOneFramePerRequestWithItsMediaTimeAndLevelThenTheEnd)
{
    auto [grabber, image] = Open(GetParam().file, COLOR_MODEL_BGR, 64, 48);
    EXPECT_EQ(grabber->GetStreamCount(), 1);
    EXPECT_EQ(grabber->GetFrameDuration(), kFrame);
    EXPECT_DOUBLE_EQ(grabber->GetFrameRate(), 25.0);
    EXPECT_EQ(grabber->GetDuration(), kFrames * kFrame);
    EXPECT_EQ(grabber->GetStopTime(), kFrames * kFrame);
    for (int n = 0; n < kFrames; ++n) {
        SCOPED_TRACE(n);
        // The decoder has not given its last frame yet.
        if (n + 1 < kFrames) {
            EXPECT_FALSE(grabber->IsEndOfStream());
        }
        EXPECT_EQ(grabber->GetFrameMediaTime(0), kFrame * n);
        ASSERT_TRUE(grabber->TakeFrame(0, image.get()));
        EXPECT_EQ(image->GetMediaTime(), kFrame * n);
        EXPECT_TRUE(IsGrey(*image, 4 * n, GetParam().tolerance));
        grabber->RequestFrames({0, 0, 64, 48});
        grabber->WaitRequest();
    }
    EXPECT_TRUE(EndsWithin(*grabber, std::chrono::seconds(5)));
    EXPECT_FALSE(grabber->TakeFrame(0, image.get()));
    grabber->Stop();
    grabber->Close();
}

// FFV1 is lossless; MPEG-4 comes within a few levels.
INSTANTIATE_TEST_SUITE_P(Files, GrabbedClip,
                         ::testing::Values(ClipCase{"grey_ffv1.mkv", 0}, ClipCase{"grey_mpeg4.avi", 3}));

struct SeekCase {
    const char* file;
    int frame;
    int tolerance;
};

void PrintTo(const SeekCase& c, std::ostream* out) { *out << c.file << " to frame " << c.frame; }

class GrabberSeek : public ::testing::TestWithParam<SeekCase> {};

// The MPEG-4 clip has a key frame every 12 frames: frames 13 and 30 are
// reached by decoding from the key frame before them.
TEST_P(GrabberSeek, ToATimeGivesTheFrameAtThatTimeAndThoseAfterIt)
{
    const SeekCase& c = GetParam();
    auto [grabber, image] = Open(c.file, COLOR_MODEL_BGR, 64, 48);
    for (const bool synchronous : {true, false}) {
        SCOPED_TRACE(synchronous ? "Seek" : "SeekAsync");
        if (synchronous) {
            grabber->Seek(kFrame * c.frame);
        } else {
            grabber->SeekAsync(kFrame * c.frame);
            ASSERT_TRUE(FrameWithin(*grabber, 0, std::chrono::seconds(5)));
        }
        ASSERT_TRUE(grabber->TakeFrame(0, image.get()));
        EXPECT_EQ(image->GetMediaTime(), kFrame * c.frame);
        EXPECT_TRUE(IsGrey(*image, 4 * c.frame, c.tolerance));
        for (int n = c.frame + 1; n < std::min(c.frame + 3, kFrames); ++n) {
            ASSERT_TRUE(Next(*grabber, *image));
            EXPECT_EQ(image->GetMediaTime(), kFrame * n);
            EXPECT_TRUE(IsGrey(*image, 4 * n, c.tolerance));
        }
        if (c.frame + 3 < kFrames) {
            EXPECT_FALSE(grabber->IsEndOfStream());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Times, GrabberSeek,
                         ::testing::Values(SeekCase{"grey_ffv1.mkv", 0, 0}, SeekCase{"grey_ffv1.mkv", 10, 0},
                                           SeekCase{"grey_ffv1.mkv", 37, 0}, SeekCase{"grey_ffv1.mkv", 49, 0},
                                           SeekCase{"grey_mpeg4.avi", 13, 3}, SeekCase{"grey_mpeg4.avi", 30, 3},
                                           SeekCase{"grey_mpeg4.avi", 48, 3}));

// ---- Seeks on every container, against the command's own seek ----------------------------

// The index a frame of the index files shows: bit b in columns 4b to 4b + 3
// (one sample of their middle, the grey level of any channel).
std::int32_t IndexIn(const std::uint8_t* pixels, std::int32_t step, std::int32_t channels)
{
    std::int32_t index = 0;
    for (int b = 0; b < 16; ++b)
        if (pixels[4 * step + (4 * b + 2) * channels] > 128)
            index |= 1 << b;
    return index;
}

std::int32_t IndexOf(IImage& image)
{
    return IndexIn(static_cast<const std::uint8_t*>(image.GetBuffer()), image.GetStep(), image.GetChannelCount());
}

std::int32_t IndexByCommand(const std::string& file, TIME time)
{
    const std::vector<std::uint8_t> frame = testing::FrameAtByCommand(file, time, "gray");
    EXPECT_EQ(frame.size(), 64u * 8u);
    return frame.size() == 64u * 8u ? IndexIn(frame.data(), 64, 1) : -1;
}

struct ContainerSeekCase {
    const char* file;
    TIME start;               // where the grabber opens
    std::vector<TIME> gotos;  // then sought in turn
};

void PrintTo(const ContainerSeekCase& c, std::ostream* out) { *out << c.file; }

class GrabberSeekOnContainers : public ::testing::TestWithParam<ContainerSeekCase> {};

// The frame the grabber gives after opening at a start time, and after each
// seek, is the frame the command's own seek gives, and the next frames
// follow it one by one: times between two frames, near the start, far into
// a long file, back and forth.
TEST_P(GrabberSeekOnContainers, LandsOnTheFrameTheCommandsSeekGives)
{
    const ContainerSeekCase& c = GetParam();
    const std::string file = MediaFile(c.file);
    auto [grabber, image] = Open(c.file, COLOR_MODEL_BGR, 64, 8, MediaSubtype::RGB24, false, c.start);
    const auto expectAt = [&, &grabber = grabber, &image = image](TIME time) {
        SCOPED_TRACE(std::to_string(time));
        const std::int32_t expected = IndexByCommand(file, time);
        ASSERT_TRUE(FrameWithin(*grabber, 0, std::chrono::seconds(20)));
        ASSERT_TRUE(grabber->TakeFrame(0, image.get()));
        EXPECT_EQ(IndexOf(*image), expected);
        for (std::int32_t next = expected + 1; next < expected + 3; ++next) {
            ASSERT_TRUE(Next(*grabber, *image));
            EXPECT_EQ(IndexOf(*image), next);
        }
    };
    expectAt(c.start);
    for (const TIME time : c.gotos) {
        grabber->Seek(time);
        expectAt(time);
    }
    grabber->Close();
}

constexpr TIME kSecond = 10'000'000;
INSTANTIATE_TEST_SUITE_P(
    Files, GrabberSeekOnContainers,
    ::testing::Values(
        // 25 fps: 1.5 s and 3.5 s lie between two frames.
        ContainerSeekCase{"index_mjpeg.avi", 0, {15 * kSecond / 10, 35 * kSecond / 10, kSecond / 2, 6 * kSecond}},
        ContainerSeekCase{"index_mjpeg.avi", 251 * kSecond / 100, {kSecond}},
        // 30 minutes at 10 fps, a start and gotos between two frames far in.
        ContainerSeekCase{"index_mjpeg_long.avi", 170005 * kSecond / 100, {179005 * kSecond / 100, 10005 * kSecond / 100}},
        ContainerSeekCase{"index_h264.ts", 0, {3 * kSecond, 10 * kSecond, 55 * kSecond / 10, kSecond / 5}},
        ContainerSeekCase{"index_h264.ts", 25 * kSecond / 10, {}},
        ContainerSeekCase{"index_h264.mp4", 0, {3 * kSecond, 10 * kSecond, 55 * kSecond / 10, kSecond / 5}},
        ContainerSeekCase{"index_h264.mkv", 0, {3 * kSecond, 10 * kSecond, 55 * kSecond / 10, kSecond / 5}},
        ContainerSeekCase{"index_vp8.webm", 0, {3 * kSecond, 55 * kSecond / 10, 7 * kSecond, kSecond / 5}}),
    [](const auto& info) {
        std::string name = info.param.file;
        for (char& ch : name)
            if (ch == '.')
                ch = '_';
        return name + "_" + std::to_string(info.index);
    });

class GrabberSeekToTheEnd : public ::testing::TestWithParam<const char*> {};

// In the MPEG-4 clip the seek lands on the key frame 48, before the last
// frame: the catch-up ends with the file.
TEST_P(GrabberSeekToTheEnd, DeliversNoFrameAndThenTheEndOfStream)
{
    auto [grabber, image] = Open(GetParam(), COLOR_MODEL_BGR, 64, 48);
    for (const TIME time : {kFrames * kFrame, kFrames * kFrame + 1, 3 * kFrames * kFrame}) {
        SCOPED_TRACE(time);
        grabber->Seek(time);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(grabber->TakeFrame(0, image.get()));
        // No frame within two frame durations.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
        EXPECT_TRUE(EndsWithin(*grabber, std::chrono::seconds(5)));
        EXPECT_FALSE(grabber->WaitFrame(0, kFrame));
    }
    // And back from the end.
    grabber->Seek(0);
    EXPECT_FALSE(grabber->IsEndOfStream());
    ASSERT_TRUE(grabber->TakeFrame(0, image.get()));
    EXPECT_EQ(image->GetMediaTime(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, GrabberSeekToTheEnd, ::testing::Values("grey_ffv1.mkv", "grey_mpeg4.avi"));

// Nothing asked for: the wait runs out after two frame durations and asks
// for the next frame, which then comes. A copy leaves the frame ready.
TEST(GrabberWaitFrame, WithoutARequestRunsOutAndAsksForTheNextFrame)
{
    auto [grabber, image] = Open("grey_ffv1.mkv", COLOR_MODEL_BGR, 64, 48);
    ASSERT_TRUE(grabber->TakeFrame(0, image.get()));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(grabber->WaitFrame(0, kFrame));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
    ASSERT_TRUE(FrameWithin(*grabber, 0, std::chrono::seconds(5)));
    counted<IImage> copy = NewImage(COLOR_MODEL_BGR, 64, 48);
    ASSERT_TRUE(grabber->CopyFrame(0, copy.get()));
    EXPECT_EQ(copy->GetMediaTime(), kFrame);
    EXPECT_TRUE(IsGrey(*copy, 4));
    ASSERT_TRUE(grabber->TakeFrame(0, image.get()));
    EXPECT_EQ(image->GetMediaTime(), kFrame);
    EXPECT_TRUE(IsGrey(*image, 4));
}

TEST(GrabberStopTime, EndsTheStreamAtIt)
{
    auto [grabber, image] = Open("grey_ffv1.mkv", COLOR_MODEL_BGR, 64, 48, MediaSubtype::RGB24, false, 10 * kFrame,
                                 13 * kFrame);
    ASSERT_TRUE(grabber->TakeFrame(0, image.get()));
    EXPECT_EQ(image->GetMediaTime(), 10 * kFrame);
    EXPECT_TRUE(IsGrey(*image, 40));
    ASSERT_TRUE(Next(*grabber, *image));
    ASSERT_TRUE(Next(*grabber, *image));
    EXPECT_EQ(image->GetMediaTime(), 12 * kFrame);
    EXPECT_FALSE(grabber->IsEndOfStream());
    // The next frame ready is at the stop time.
    grabber->RequestFrames({0, 0, 64, 48});
    grabber->WaitRequest();
    EXPECT_TRUE(grabber->IsEndOfStream());
    // Never beyond the file.
    grabber->SetStopTime(1000 * kFrame);
    EXPECT_EQ(grabber->GetStopTime(), kFrames * kFrame);
}

// The pattern's frames as the command decodes them, whole or cropped: the
// grabber's images (whole, then with a region) hold the same pixels.
TEST(GrabberRegion, CutsThePixelsTheCommandsCropGives)
{
    constexpr int kWidth = 640, kHeight = 480;
    const ROI_2D_INT region{100, 60, 200, 120};
    const std::string file = MediaFile("pattern.avi");
    const std::vector<std::uint8_t> whole = DecodedByCommand(file, "", "bgr24", 5);
    const std::vector<std::uint8_t> cropped = DecodedByCommand(file, "crop=200:120:100:60", "bgr24", 5);
    const std::size_t wholeFrame = std::size_t(kWidth) * kHeight * 3;
    const std::size_t croppedFrame = std::size_t(region.width) * region.height * 3;
    ASSERT_EQ(whole.size(), 5 * wholeFrame);
    ASSERT_EQ(cropped.size(), 5 * croppedFrame);

    auto [grabber, image] = Open("pattern.avi", COLOR_MODEL_BGR, kWidth, kHeight);
    // The binding taken by name: clang 14 lambdas capture no structured binding.
    const auto rowsEqual = [&, &image = image](const std::uint8_t* expected, const ROI_2D_INT& roi) {
        const auto* pixels = static_cast<const std::uint8_t*>(image->GetBuffer());
        int differing = 0;
        for (int y = 0; y < roi.height; ++y)
            for (int x = 0; x < roi.width * 3; ++x)
                differing += pixels[(roi.y + y) * image->GetStep() + roi.x * 3 + x] != expected[y * roi.width * 3 + x];
        return differing;
    };
    ASSERT_TRUE(grabber->TakeFrame(0, image.get()));
    EXPECT_EQ(rowsEqual(whole.data(), {0, 0, kWidth, kHeight}), 0);
    for (int n = 1; n < 4; ++n) {
        SCOPED_TRACE(n);
        grabber->RequestFrames(region);
        grabber->WaitRequest();
        ASSERT_TRUE(grabber->TakeFrame(0, image.get()));
        EXPECT_EQ(image->GetMediaTime(), kFrame * n);
        ROI_2D_INT roi;
        image->GetRequestedRoi(&roi);
        EXPECT_EQ(roi, region);
        EXPECT_EQ(rowsEqual(cropped.data() + n * croppedFrame, region), 0);
    }
    // A region reaching out of the frame is cut at its edges, and the image
    // keeps the region cut.
    const std::vector<std::uint8_t> corner = DecodedByCommand(file, "crop=40:80:600:400", "bgr24", 5);
    const ROI_2D_INT inside{600, 400, 40, 80};
    grabber->RequestFrames({600, 400, 200, 200});
    grabber->WaitRequest();
    ASSERT_TRUE(grabber->TakeFrame(0, image.get()));
    ROI_2D_INT roi;
    image->GetRequestedRoi(&roi);
    EXPECT_EQ(roi, inside);
    EXPECT_EQ(rowsEqual(corner.data() + 4 * std::size_t(inside.width) * inside.height * 3, inside), 0);
}

constexpr std::size_t kPixels = 64 * 48;

struct LayoutCase {
    MediaSubtype subtype;
    bool grey;
    std::int32_t colorModel;
    // The command's pixel format to compare with, and the bytes of a frame
    // in it.
    const char* pixelFormat;
    std::size_t frameBytes;
    // The image compared as the image datatype converts it into this colour
    // model (none: its own bytes), within the tolerance.
    std::int32_t through = COLOR_MODEL_NONE;
    int tolerance = 0;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << media::MediaSubtypeName(c.subtype) << (c.grey ? " grey" : ""); }

class GrabberLayout : public ::testing::TestWithParam<LayoutCase> {};

// The largest difference between the image's rows and the command's frame
// of `channels` samples a pixel (the first `compared` of them), over its
// whole width and height.
int LargestDifference(IImage& image, const std::uint8_t* frame, int width, int height, int channels, int compared)
{
    const auto* pixels = static_cast<const std::uint8_t*>(image.GetBuffer());
    int largest = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * channels; ++x)
            if (x % channels < compared)
                largest =
                    std::max(largest, std::abs(pixels[y * image.GetStep() + x] - frame[y * width * channels + x]));
    return largest;
}

// Frame 7 of the grey clip in each layout is the command's frame 7: the RGB
// layouts byte for byte; the 4:2:2 layouts hold studio-range YCbCr, which
// the image datatype turns into the command's BGR within two levels, and
// YV12 with the grey flag its full-range luma plane, the command's "gray"
// (I420: its planes, the command's studio-range "yuv420p" of this frame).
TEST_P(GrabberLayout, HoldsTheFrameAsTheCommandConvertsIt)
{
    const LayoutCase& c = GetParam();
    constexpr int kN = 7;
    const std::string file = MediaFile("grey_ffv1.mkv");
    auto [grabber, image] = Open("grey_ffv1.mkv", c.colorModel, 64, 48, c.subtype, c.grey, kN * kFrame);
    ASSERT_TRUE(grabber->TakeFrame(0, image.get()));
    EXPECT_EQ(image->GetMediaTime(), kN * kFrame);
    const std::vector<std::uint8_t> expected = DecodedByCommand(file, "", c.pixelFormat, kN + 1);
    ASSERT_EQ(expected.size(), (kN + 1) * c.frameBytes);
    const std::uint8_t* frame = expected.data() + kN * c.frameBytes;
    if (c.colorModel == COLOR_MODEL_I420) {
        // Its planes as rows of three times the width, half as many.
        EXPECT_LE(LargestDifference(*image, frame, 3 * 64, 24, 1, 1), c.tolerance);
        return;
    }
    const int channels = static_cast<int>(c.frameBytes / kPixels);
    if (c.through != COLOR_MODEL_NONE) {
        counted<IImage> converted = NewImage(c.through, 64, 48);
        dynamic_cast<IImageConversion&>(*converted).ConvertFrom(image.get(), INTERPOLATION_LINEAR,
                                                                 ALGORITHM_ACCURATE, 0);
        // The colours: the conversion leaves alpha as it was.
        EXPECT_LE(LargestDifference(*converted, frame, 64, 48, channels, 3), c.tolerance);
        return;
    }
    EXPECT_LE(LargestDifference(*image, frame, 64, 48, channels, channels), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Subtypes, GrabberLayout,
    ::testing::Values(LayoutCase{MediaSubtype::RGB24, false, COLOR_MODEL_BGR, "bgr24", 3 * kPixels},
                      LayoutCase{MediaSubtype::RGB32, false, COLOR_MODEL_BGRA, "bgra", 4 * kPixels},
                      LayoutCase{MediaSubtype::ARGB32, false, COLOR_MODEL_BGRA, "bgra", 4 * kPixels},
                      LayoutCase{MediaSubtype::YUY2, false, COLOR_MODEL_YUYV, "bgr24", 3 * kPixels, COLOR_MODEL_BGR, 2},
                      LayoutCase{MediaSubtype::YUYV, false, COLOR_MODEL_YUYV, "bgr24", 3 * kPixels, COLOR_MODEL_BGR, 2},
                      LayoutCase{MediaSubtype::UYVY, false, COLOR_MODEL_UYVY, "bgr24", 3 * kPixels, COLOR_MODEL_BGR, 2},
                      LayoutCase{MediaSubtype::YV12, true, COLOR_MODEL_BW, "gray", kPixels, COLOR_MODEL_NONE, 1},
                      // The grey frame's chroma is 128 in both, its luma studio range.
                      LayoutCase{MediaSubtype::IYUV, false, COLOR_MODEL_I420, "yuv420p", 3 * kPixels / 2,
                                 COLOR_MODEL_NONE, 1},
                      LayoutCase{MediaSubtype::AYUV, false, COLOR_MODEL_YUVA, "bgra", 4 * kPixels, COLOR_MODEL_BGRA, 2}));

// The known test pattern's colour bars as YUYV and UYVY: turned into BGR by
// the image datatype, each pair of pixels the command's RGB decode gives one
// colour is that colour within two levels (the pattern's 4:4:4 frames, so
// that only the pairs at a bar's edge, left out, share two colours' chroma).
TEST(GrabberLayoutColours, TheTestPatternsYuyvFrameIsTheCommandsRgbWithinTwoLevels)
{
    constexpr int kWidth = 140, kHeight = 80;
    const std::string file = MediaFile("bars_ffv1.mkv");
    const std::vector<std::uint8_t> rgb = DecodedByCommand(file, "", "bgr24", 1);
    ASSERT_EQ(rgb.size(), std::size_t(kWidth) * kHeight * 3);
    for (const auto& [subtype, model] : {std::pair{MediaSubtype::YUYV, COLOR_MODEL_YUYV},
                                         std::pair{MediaSubtype::UYVY, COLOR_MODEL_UYVY}}) {
        SCOPED_TRACE(media::MediaSubtypeName(subtype));
        auto [grabber, image] = Open("bars_ffv1.mkv", model, kWidth, kHeight, subtype);
        ASSERT_TRUE(grabber->TakeFrame(0, image.get()));
        counted<IImage> bgr = NewImage(COLOR_MODEL_BGR, kWidth, kHeight);
        dynamic_cast<IImageConversion&>(*bgr).ConvertFrom(image.get(), INTERPOLATION_LINEAR, ALGORITHM_ACCURATE, 0);
        const auto* pixels = static_cast<const std::uint8_t*>(bgr->GetBuffer());
        int compared = 0, largest = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x + 1 < kWidth; x += 2) {
                const std::uint8_t* pair = &rgb[(std::size_t(y) * kWidth + x) * 3];
                if (!std::equal(pair, pair + 3, pair + 3))
                    continue;
                ++compared;
                for (int b = 0; b < 6; ++b)
                    largest = std::max(largest, std::abs(pixels[y * bgr->GetStep() + x * 3 + b] - pair[b % 3]));
            }
        EXPECT_GT(compared, kWidth * kHeight / 2 * 3 / 5);
        EXPECT_LE(largest, 2);
        // Black is black and white is white, not TV range's 16 and 235.
        EXPECT_EQ(*std::min_element(pixels, pixels + bgr->GetStep() * kHeight), 0);
    }
}

TEST(GrabberLayoutRefused, ALayoutTheOutputCannotTakeFailsTheOpen)
{
    CDShowMovieVideoGrabber grabber(&Services(), MediaFile("grey_ffv1.mkv"), nullptr, 0, 0);
    grabber.SetMediaSubtype(MediaSubtype::YV12, false);
    grabber.SetOutputFormat(Format(COLOR_MODEL_BGR, 64, 48).get());
    grabber.Open();
    try {
        grabber.WaitOpened();
        ADD_FAILURE() << "opened";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Planar frames cannot be converted into the output's colour model or size");
    }
    grabber.Close();
}

// Stream 1 is 32 x 24 of level 200 - 2n, scaled into the output's 64 x 48.
TEST(GrabberStreams, GivesTheSecondVideoStreamsFramesOnStreamOne)
{
    auto [grabber, image] = Open("two_streams.mkv", COLOR_MODEL_BGR, 64, 48);
    ASSERT_EQ(grabber->GetStreamCount(), 2);
    counted<IImage> second = NewImage(COLOR_MODEL_BGR, 64, 48);
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(grabber->TakeFrame(0, image.get()));
        ASSERT_TRUE(grabber->TakeFrame(1, second.get()));
        EXPECT_EQ(image->GetMediaTime(), kFrame * n);
        EXPECT_EQ(second->GetMediaTime(), kFrame * n);
        EXPECT_TRUE(IsGrey(*image, 4 * n));
        EXPECT_TRUE(IsGrey(*second, 200 - 2 * n));
        grabber->RequestFrames({0, 0, 64, 48});
        grabber->WaitRequest();
    }
    EXPECT_FALSE(grabber->WaitFrame(2, kFrame));
}

TEST(GrabberOpen, FailsWithTheLibrariesTextOrWithoutVideo)
{
    struct Case {
        const char* file;
        const char* text;
    };
    for (const Case& c : {Case{"truncated.avi", "Invalid data found when processing input (0xBEBBB1B7)"},
                          Case{"random.bin", nullptr},
                          Case{"audio.wav", "Video stream not found"}}) {
        SCOPED_TRACE(c.file);
        CDShowMovieVideoGrabber grabber(&Services(), MediaFile(c.file), nullptr, 0, 0);
        grabber.SetOutputFormat(Format(COLOR_MODEL_BGR, 64, 48).get());
        grabber.Open();
        try {
            grabber.WaitOpened();
            ADD_FAILURE() << "opened";
        } catch (const std::exception& e) {
            ExpectFailureText(e.what(), c.text);
        }
        EXPECT_TRUE(grabber.IsEndOfStream());
        EXPECT_FALSE(grabber.WaitFrame(0, kFrame));
        grabber.Close();
    }
}

TEST(GrabberClose, WhileAFrameIsAwaitedReturnsAndWakesTheWaiter)
{
    auto [grabber, image] = Open("grey_ffv1.mkv", COLOR_MODEL_BGR, 64, 48);
    grabber->Seek(kFrames * kFrame);
    // Two frame durations of 10 s each.
    auto waiting = std::async(std::launch::async, [&, g = grabber.get()] { return g->WaitFrame(0, 100'000'000); });
    ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    const auto start = std::chrono::steady_clock::now();
    grabber->Close();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(grabber->IsEndOfStream());
    grabber->Close();
}

}  // namespace movie_video_grabber_test
}  // namespace Qev
