// The stream frame hand-over over a layer whose stream the test fills: rows
// copied with the row step of their pixel models, the newest of two frames
// taken over (the older counted as dropped), a busy lock leaving the output
// alone, short and mis-sized frames dropped without reading past them, YUV
// 4:2:2 unpacked, a listener that no stream connected ignoring frames, and
// the depth and the image of one frame taken together by their time stamps.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "catalogs/rgbd_openni2/openni2_texts.h"
#include "catalogs/rgbd_openni2/video_frame_listener.h"
#include "qev/IImageInitInfo.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/typed_access.h"

namespace video_frame_listener_test {

using namespace Qev;
using namespace Qev::openni2;
using namespace Qev::testing;

// One stream whose next frame the test sets.
class CFilledStream final : public CDevicelessOpenNI2Api {
public:
    bool Loaded() const override { return true; }
    int Initialize(int) override { return kStatusOK; }
    void Shutdown() override {}
    int RegisterDeviceCallbacks(IDeviceListener&, CallbackHandle*) override { return kStatusError; }
    void UnregisterDeviceCallbacks(CallbackHandle) override {}
    int GetDeviceList(std::vector<DeviceEntry>& devices) override
    {
        devices.clear();
        return kStatusOK;
    }
    std::string GetExtendedError() override { return {}; }
    int StreamReadFrame(StreamHandle, StreamFrame& frame) override
    {
        frame = next;
        frame.data = bytes.data();
        frame.handle = this;
        ++reads;
        return kStatusOK;
    }
    void FrameRelease(StreamFrame& frame) override
    {
        if (frame.handle)
            ++releases;
        frame = {};
    }

    StreamFrame next;
    std::vector<std::uint8_t> bytes;
    int reads = 0;
    int releases = 0;
};

counted<IImage> Image(std::int32_t colour, std::int32_t pixel, std::int32_t width, std::int32_t height)
{
    counted<IImageInitInfo> info = CreateDatatypeInitInfoAs<IImageInitInfo>(&Services(), "base", "image");
    info->SetColorModel(colour);
    info->SetPixelModel(pixel);
    info->SetWidth(width);
    info->SetHeight(height);
    counted<IImage> image = CreateDatatypeAs<IImage>(&Services(), "base", "image");
    image->Init(info.get());
    return image;
}

std::array<counted<IImage>, StreamFrameSets::kImages> Images(std::int32_t colour, std::int32_t pixel,
                                                              std::int32_t width, std::int32_t height)
{
    std::array<counted<IImage>, StreamFrameSets::kImages> images;
    for (counted<IImage>& image : images)
        image = Image(colour, pixel, width, height);
    return images;
}

// A listener of stream `index` of its frame sets; the sets' only running
// stream unless `paired`.
struct Listening {
    Listening(std::int32_t colour, std::int32_t pixel, std::int32_t width, std::int32_t height,
              std::size_t index = kDepthSet)
        : output(Image(colour, pixel, width, height)), index(index)
    {
        frames.Set(index, output.get(), Images(colour, pixel, width, height), kTolerance);
        frames.SetRunning(index, true);
        listener.SetFrames(&frames, index);
        listener.SetKind(StreamKind::kDepth);
        listener.SetStream(&stream);
        listener.SetActivation([this] { ++activations; });
    }
    // A frame of these bytes per row, each byte its row number plus `mark`.
    void Frame(std::int32_t width, std::int32_t height, std::int32_t stride, int format, std::uint8_t mark,
               std::int32_t dataSize = -1, std::uint64_t timestamp = 0)
    {
        layer.next = {nullptr, 0, width, height, stride, format, nullptr, timestamp};
        layer.bytes.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
        for (std::int32_t y = 0; y < height; ++y)
            std::memset(layer.bytes.data() + static_cast<std::size_t>(y) * stride, (y + mark) & 0xFF,
                        static_cast<std::size_t>(stride));
        layer.next.dataSize = dataSize < 0 ? static_cast<std::int32_t>(layer.bytes.size()) : dataSize;
        listener.OnNewFrame();
    }
    std::uint8_t Byte(std::int32_t row, std::int32_t offset) const
    {
        return static_cast<const std::uint8_t*>(output->GetRoiData())[row * output->GetStep() + offset];
    }

    // Take: whether this stream's output was renewed.
    bool TakeOver() { return (frames.Take().outputs & (1u << index)) != 0; }

    static constexpr std::int64_t kTolerance = 16'666;  // half a frame at 30 frames a second

    CFilledStream layer;
    OpenNI2Api::StreamHandle stream = &layer;
    VideoFrameListener listener{layer};
    StreamFrameSets frames;
    counted<IImage> output;
    std::size_t index;
    int activations = 0;
};

struct CopyCase {
    const char* name;
    std::int32_t colour, pixel;
    int format;
    std::int32_t rowBytes;
};
void PrintTo(const CopyCase& c, std::ostream* out) { *out << c.name; }

class FrameCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(FrameCopy, CopiesEachRowWithTheRowStepOfItsPixels)
{
    const CopyCase& c = GetParam();
    Listening l(c.colour, c.pixel, 640, 480);
    l.Frame(640, 480, c.rowBytes, c.format, 7);
    EXPECT_EQ(l.activations, 1);
    EXPECT_EQ(l.layer.releases, 1);
    ASSERT_TRUE(l.TakeOver());
    for (std::int32_t row : {0, 1, 255, 479}) {
        EXPECT_EQ(l.Byte(row, 0), (row + 7) & 0xFF) << row;
        EXPECT_EQ(l.Byte(row, c.rowBytes - 1), (row + 7) & 0xFF) << row;
    }
    EXPECT_FALSE(l.frames.HasHanded(kDepthSet));
}

INSTANTIATE_TEST_SUITE_P(Table, FrameCopy,
                         ::testing::Values(CopyCase{"depth_16", COLOR_MODEL_BW, PIXEL_MODEL_16U, kPixelFormatDepth1mm, 1280},
                                           CopyCase{"rgb", COLOR_MODEL_RGB, PIXEL_MODEL_8U, kPixelFormatRgb888, 1920},
                                           CopyCase{"gray_8", COLOR_MODEL_BW, PIXEL_MODEL_8U, kPixelFormatGray8, 640}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameListener, OfTwoFramesBeforeAnExecutionTheSecondIsTaken)
{
    Listening l(COLOR_MODEL_BW, PIXEL_MODEL_16U, 640, 480);
    l.Frame(640, 480, 1280, kPixelFormatDepth1mm, 1);
    l.Frame(640, 480, 1280, kPixelFormatDepth1mm, 100);
    ASSERT_TRUE(l.TakeOver());
    EXPECT_EQ(l.Byte(0, 0), 100);
    EXPECT_EQ(l.frames.TakeDropped(), 1) << "the first frame never reached the output";
    EXPECT_FALSE(l.TakeOver()) << "nothing new";
    EXPECT_EQ(l.Byte(0, 0), 100);
}

struct DropCase {
    const char* name;
    std::int32_t width, height, stride;
    std::int32_t dataSize;  // -1: the whole buffer
    int format;
};
void PrintTo(const DropCase& c, std::ostream* out) { *out << c.name; }

class FrameDrop : public ::testing::TestWithParam<DropCase> {};

// The sanitizer builds see any read past the frame's buffer.
TEST_P(FrameDrop, AFrameThatCannotFillTheImageIsDroppedUnread)
{
    const DropCase& c = GetParam();
    Listening l(COLOR_MODEL_BW, PIXEL_MODEL_16U, 64, 48);
    l.Frame(64, 48, 128, kPixelFormatDepth1mm, 9);
    ASSERT_TRUE(l.TakeOver());
    l.Frame(c.width, c.height, c.stride, c.format, 50, c.dataSize);
    EXPECT_EQ(l.layer.releases, 2) << "the frame is released all the same";
    EXPECT_EQ(l.listener.DroppedFrames(), 1);
    EXPECT_FALSE(l.TakeOver());
    EXPECT_EQ(l.Byte(0, 0), 9) << "the previous frame stays published";
}

INSTANTIATE_TEST_SUITE_P(Table, FrameDrop,
                         ::testing::Values(DropCase{"short_data", 64, 48, 128, 128 * 47, kPixelFormatDepth1mm},
                                           DropCase{"short_rows", 64, 48, 100, -1, kPixelFormatDepth1mm},
                                           DropCase{"other_width", 32, 48, 128, -1, kPixelFormatDepth1mm},
                                           DropCase{"other_height", 64, 24, 128, -1, kPixelFormatDepth1mm},
                                           DropCase{"jpeg", 64, 48, 128, 500, kPixelFormatJpeg}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameListener, UnpacksYuv422IntoTheYuvaImage)
{
    Listening l(COLOR_MODEL_YUVA, PIXEL_MODEL_8U, 4, 2);
    l.layer.next = {nullptr, 16, 4, 2, 8, kPixelFormatYuv422, nullptr, 0};
    l.layer.bytes = {10, 20, 30, 40, 11, 21, 31, 41, 12, 22, 32, 42, 13, 23, 33, 43};
    l.listener.OnNewFrame();
    ASSERT_TRUE(l.TakeOver());
    const std::uint8_t expected[] = {20, 10, 30, 255, 40, 10, 30, 255, 21, 11, 31, 255, 41, 11, 31, 255};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(l.Byte(0, i), expected[i]) << i;
    EXPECT_EQ(l.Byte(1, 0), 22);
    // A packed frame shorter than its rows is dropped.
    l.layer.next.dataSize = 15;
    l.listener.OnNewFrame();
    EXPECT_EQ(l.listener.DroppedFrames(), 1);
}

TEST(FrameListener, AnExecutionWhileTheNoticeHoldsTheLockLeavesTheOutputAlone)
{
    Listening l(COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 8);
    l.output->Fill(0, 0, 0, 0);
    bool takenMeanwhile = true;
    // The activation request comes while the notice holds the lock: an
    // execution on the engine's thread then finds it busy.
    l.listener.SetActivation([&] {
        std::thread engine([&] { takenMeanwhile = l.TakeOver(); });
        engine.join();
    });
    l.Frame(8, 8, 8, kPixelFormatGray8, 3);
    EXPECT_FALSE(takenMeanwhile);
    EXPECT_EQ(l.Byte(0, 0), 0);
    ASSERT_TRUE(l.TakeOver()) << "the next execution takes the frame over";
    EXPECT_EQ(l.Byte(0, 0), 3);
}

TEST(FrameListener, AListenerNoStreamConnectedIgnoresFrames)
{
    Listening l(COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 8);
    l.listener.SetKind(StreamKind::kNone);
    l.Frame(8, 8, 8, kPixelFormatGray8, 3);
    EXPECT_EQ(l.layer.reads, 0);
    EXPECT_EQ(l.activations, 0);
    l.listener.Reset();
    l.listener.SetKind(StreamKind::kDepth);
    l.Frame(8, 8, 8, kPixelFormatGray8, 3);
    EXPECT_EQ(l.layer.reads, 0) << "no images after a reset";
}

// The depth and the image stream of one block: their outputs are renewed
// together, with the frames of one time stamp (within half a frame), the
// depth of a frame waiting for its image however late the image comes, up
// to the sets' images; frames overtaken are counted as dropped.
TEST(FrameListener, TheDepthAndTheImageOfOneFrameAreTakenTogether)
{
    Listening depth(COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 8, kDepthSet);
    CFilledStream imageLayer;
    OpenNI2Api::StreamHandle imageStream = &imageLayer;
    VideoFrameListener image{imageLayer};
    counted<IImage> imageOutput = Image(COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 8);
    depth.frames.Set(kImageSet, imageOutput.get(), Images(COLOR_MODEL_BW, PIXEL_MODEL_8U, 8, 8),
                     Listening::kTolerance);
    depth.frames.SetRunning(kImageSet, true);
    image.SetFrames(&depth.frames, kImageSet);
    image.SetKind(StreamKind::kColour);
    image.SetStream(&imageStream);
    const auto imageFrame = [&](std::uint8_t mark, std::uint64_t timestamp) {
        imageLayer.next = {nullptr, 64, 8, 8, 8, kPixelFormatGray8, nullptr, timestamp};
        imageLayer.bytes.assign(64, mark);
        image.OnNewFrame();
    };
    const auto imageByte = [&] { return static_cast<const std::uint8_t*>(imageOutput->GetRoiData())[0]; };
    // The image lags a frame and a half behind the depth.
    depth.Frame(8, 8, 8, kPixelFormatGray8, 1, -1, 33'000);
    depth.Frame(8, 8, 8, kPixelFormatGray8, 2, -1, 66'000);
    EXPECT_EQ(depth.frames.Take().outputs, 0u) << "no image yet";
    imageFrame(1, 34'000);
    EXPECT_EQ(depth.frames.Take().outputs, 3u);
    EXPECT_EQ(depth.Byte(0, 0), 1);
    EXPECT_EQ(imageByte(), 1);
    depth.Frame(8, 8, 8, kPixelFormatGray8, 3, -1, 99'000);
    imageFrame(2, 67'000);
    EXPECT_EQ(depth.frames.Take().outputs, 3u);
    EXPECT_EQ(depth.Byte(0, 0), 2);
    EXPECT_EQ(imageByte(), 2);
    EXPECT_EQ(depth.frames.TakeDropped(), 0);
    // An execution that comes late: the newest whole frame, the older ones
    // dropped; the depth of frame 5 waits for its image.
    imageFrame(3, 100'000);
    depth.Frame(8, 8, 8, kPixelFormatGray8, 4, -1, 132'000);
    imageFrame(4, 133'000);
    depth.Frame(8, 8, 8, kPixelFormatGray8, 5, -1, 165'000);
    EXPECT_EQ(depth.frames.Take().outputs, 3u);
    EXPECT_EQ(depth.Byte(0, 0), 4);
    EXPECT_EQ(imageByte(), 4);
    EXPECT_EQ(depth.frames.TakeDropped(), 2) << "frame 3's depth and image";
    EXPECT_TRUE(depth.frames.HasHanded(kDepthSet));
}

}  // namespace video_frame_listener_test
