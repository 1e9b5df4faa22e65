// The video capture device ("WDMVideoinput_device") and its enumerator in the
// kernel library, over scripted capture nodes installed in the module's
// implementation part: the nodes' formats, controls, standards, inputs and
// failures are the test's, and their frames come from raw files the test
// writes, delivered when the test says so.
#include <dlfcn.h>
#include <linux/videodev2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system_directx/video/frame_layout.h"
#include "catalogs/system_directx/video/scripted_v4l2.h"
#include "catalogs/system_directx/video/testing/install_scripted.h"
#include "catalogs/system_directx/video/wdm_video_device.h"
#include "qev/IDeviceMapper.h"
#include "qev/IException.h"
#include "qev/IImage.h"
#include "qev/IKernelServices.h"
#include "qev/reference_counted.h"
#include "sdk/testing/catalog_kernel.h"

namespace wdm_video_device_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::v4l2;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kClass = "WDMVideoinput_device";
constexpr std::int32_t kWidth = 16, kHeight = 8;

// The block's side of the device: its on-request activation, counting the requests.
class Requests final
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<IBlockActivationRequest>>> {
public:
    void RequestActivation() override
    {
        std::lock_guard guard(m_lock);
        ++m_count;
        m_changed.notify_all();
    }
    void RequestActivation(TIME) override { RequestActivation(); }
    int Count()
    {
        std::lock_guard guard(m_lock);
        return m_count;
    }
    // Waits (20 s at most) for the count to reach the number.
    bool WaitFor(int count)
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, 20s, [&] { return m_count >= count; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_count = 0;
};

std::string Failure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const IException& e) {
        return e.GetDescription();
    }
    return "";
}

void Install(const std::shared_ptr<const V4L2Calls>& calls) { v4l2::testing::InstallInModule(calls); }

// A frame of the format whose byte i is (seed + 7 i) mod 251.
Bytes Pattern(std::uint32_t fourcc, std::uint32_t width, std::uint32_t height, int seed)
{
    Bytes frame(LayoutOf(fourcc, width, height).imageBytes);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>((seed + 7 * i) % 251);
    return frame;
}

// The file of frames, one after the other.
std::string FrameFile(const std::string& name, const std::vector<Bytes>& frames)
{
    const std::string path = KernelFolder().Path() + "/" + name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    for (const Bytes& frame : frames)
        file.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    return path;
}

Held<IImage> NewImage(std::int32_t model, std::int32_t width, std::int32_t height)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto* image = dynamic_cast<IImageInitInfo*>(info.get());
    image->SetColorModel(model);
    image->SetPixelModel(0);
    image->SetWidth(width);
    image->SetHeight(height);
    Held<IDatatype> made(Services().CreateDatatype("base", "image"));
    made->Init(info.get());
    return Held<IImage>(dynamic_cast<IImage*>(made.get()));
}

// The image's bytes, row after row, as many a row as its format has.
Bytes BytesOf(IImage& image)
{
    const auto* data = static_cast<const std::uint8_t*>(image.GetRoiData());
    const std::int32_t model = image.GetColorModel();
    const std::size_t width = static_cast<std::size_t>(image.GetWidth());
    const std::size_t height = static_cast<std::size_t>(image.GetHeight());
    const std::size_t step = static_cast<std::size_t>(image.GetStep());
    if (model == COLOR_MODEL_I420 || model == COLOR_MODEL_YV12)
        return Bytes(data, data + width * height * 3 / 2);  // the planes one after the other
    const std::size_t row = model == COLOR_MODEL_BW                              ? width
                            : model == COLOR_MODEL_YUYV || model == COLOR_MODEL_UYVY ? 2 * width
                            : model == COLOR_MODEL_BGR || model == COLOR_MODEL_RGB   ? 3 * width
                                                                                    : 4 * width;
    Bytes bytes;
    for (std::size_t y = 0; y < height; ++y)
        bytes.insert(bytes.end(), data + y * step, data + y * step + row);
    return bytes;
}

// The frame's bytes as the image of that colour model holds them.
Bytes Expected(std::uint32_t fourcc, std::int32_t model, const Bytes& frame, std::uint32_t width, std::uint32_t height)
{
    if (model == COLOR_MODEL_BW)
        return Bytes(frame.begin(), frame.begin() + width * height);  // the luma plane
    Bytes bytes = frame;
    if (fourcc == V4L2_PIX_FMT_XBGR32)
        for (std::size_t i = 3; i < bytes.size(); i += 4)
            bytes[i] = 255;
    if (fourcc == V4L2_PIX_FMT_AYUV32)
        for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
            std::rotate(bytes.begin() + i, bytes.begin() + i + 1, bytes.begin() + i + 4);
    return bytes;
}

// Rows of 3-byte pixels mirrored: the columns reversed, the rows reversed, or both.
Bytes Mirrored(const Bytes& bgr, std::uint32_t width, std::uint32_t height, bool columns, bool rows)
{
    Bytes out(bgr.size());
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t sy = rows ? height - 1 - y : y, sx = columns ? width - 1 - x : x;
            for (int c = 0; c < 3; ++c)
                out[(y * width + x) * 3 + c] = bgr[(sy * width + sx) * 3 + c];
        }
    return out;
}

class VideoDevice : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_device)
            m_device->Close();
        m_device = {};
        Install(nullptr);
    }

    // Installs the nodes (each a capture node of the card unless changed).
    void Nodes(std::vector<ScriptedNode> nodes)
    {
        auto scripted = std::make_unique<ScriptedDevices>(std::move(nodes));
        Install(scripted->Calls());
        m_scripted = std::move(scripted);  // the nodes before are no longer called
    }
    // The device of the physical id, with the size, colour model and image
    // output set, and this test's activation request unless told otherwise.
    IWDMVideoInputDevice& Device(const std::string& id, std::int32_t model, bool request = true)
    {
        const std::string name = "test camera " + std::to_string(++m_devices);
        TestKernel().GetDeviceMapper()->MapVirtualDevice("system", kClass, id.c_str(), name.c_str());
        auto* device = dynamic_cast<IWDMVideoInputDevice*>(Services().CreateDevice("system", kClass, name.c_str()));
        EXPECT_NE(device, nullptr);
        m_device = Held<IWDMVideoInputDevice>(device);
        device->SetOutputDatatype("base", "image");
        const std::int32_t size[2] = {kWidth, kHeight};
        device->SetSize(size);
        device->SetColorModel(model);
        if (request)
            device->SetActivationRequest(&m_requests);
        return *device;
    }
    // Runs the device and waits until its node streams.
    void Run(IWDMVideoInputDevice& device, const std::string& path = "/dev/video0")
    {
        device.Run();
        ASSERT_TRUE(m_scripted->WaitStreaming(path, 20s));
    }
    // Delivers a frame and waits for the activation it asks.
    void Deliver(const Bytes& frame, double seconds, const std::string& path = "/dev/video0")
    {
        const int before = m_requests.Count();
        ASSERT_TRUE(m_scripted->Deliver(path, frame, static_cast<std::uint32_t>(frame.size()), seconds));
        ASSERT_TRUE(m_requests.WaitFor(before + 1));
    }

    std::unique_ptr<ScriptedDevices> m_scripted;
    Held<IWDMVideoInputDevice> m_device;
    Requests m_requests;
    int m_devices = 0;
};

ScriptedNode Node(const std::string& path, const std::string& card, std::vector<ScriptedNode::Format> accepted = {
                                                                         {V4L2_PIX_FMT_YUYV}})
{
    ScriptedNode node;
    node.path = path;
    node.card = card;
    node.accepted = std::move(accepted);
    node.current = {node.accepted.front().fourcc, 640, 480};
    return node;
}

// ---- Enumeration and identity ------------------------------------------------------

TEST_F(VideoDevice, TheEnumeratorListsCaptureNodesByStableLinkOrNodeWithUniqueCardNames)
{
    ScriptedNode output = Node("/dev/video3", "Cam");
    output.capabilities = V4L2_CAP_VIDEO_OUTPUT;
    ScriptedNode linked = Node("/dev/video4", "Other");
    linked.link = "/dev/v4l/by-id/usb-Other-video-index0";
    Nodes({Node("/dev/video0", "Cam"), Node("/dev/video1", "Cam"), output, Node("/dev/video2", "Cam"), linked});
    Held<IDeviceEnumerator> enumerator(Services().CreateDeviceEnumerator("system", kClass));
    ASSERT_EQ(enumerator->GetDeviceCount(), 4) << "the output node is not listed";
    const std::vector<std::pair<std::string, std::string>> expected = {{"/dev/video0", "Cam"},
                                                                       {"/dev/video1", "Cam2"},
                                                                       {"/dev/video2", "Cam3"},
                                                                       {linked.link, "Other"}};
    for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(enumerator->GetDeviceID(i), expected[i].first);
        EXPECT_EQ(enumerator->GetDeviceName(i), expected[i].second);
    }
    EXPECT_NE(Failure([&] { enumerator->GetDeviceID(4); }), "") << "an index past the list is refused";
}

TEST_F(VideoDevice, EverySourceOfTheListOpensUnderTheIdTheEnumeratorGaveIt)
{
    ScriptedNode linked = Node("/dev/video2", "Cam");
    linked.link = "/dev/v4l/by-path/pci-0000:00:14.0-usb-0:1:1.0-video-index0";
    Nodes({Node("/dev/video0", "Cam"), Node("/dev/video1", "Cam"), linked});
    for (const auto& [id, node] : std::vector<std::pair<std::string, std::string>>{
             {"/dev/video1", "/dev/video1"}, {linked.link, "/dev/video2"}, {"/dev/video0", "/dev/video0"}}) {
        SCOPED_TRACE(id);
        IWDMVideoInputDevice& device = Device(id, COLOR_MODEL_YUYV);
        ASSERT_EQ(Failure([&] { device.Open(); }), "");
        EXPECT_TRUE(m_scripted->IsOpen(node));
        device.Close();
        EXPECT_FALSE(m_scripted->IsOpen(node));
    }
}

TEST_F(VideoDevice, OpenRefusesWhatItCannotOpenWithItsMessage)
{
    ScriptedNode busy = Node("/dev/video1", "Busy");
    busy.openFails = true;
    ScriptedNode silent = Node("/dev/video2", "Silent");
    silent.streamOnFails = true;
    Nodes({Node("/dev/video0", "Cam"), busy, silent});
    struct Row {
        const char* id;
        std::int32_t model;
        bool request;
        std::int32_t width;
        const char* failure;
    };
    const Row rows[] = {
        {"/dev/video0", COLOR_MODEL_YUYV, false, kWidth,
         "Initialization of WDM Video Input device failed. No activation request.\n"},
        {"/dev/video0", COLOR_MODEL_YUYV, true, 0, "Initialization of WDM Video Input device failed. Invalid Size.\n"},
        {"/dev/video0", COLOR_MODEL_HSV, true, kWidth,
         "Initialization of WDM video device failed. Incorrect Color Model.\n"},
        {"/dev/video0", 12, true, kWidth, "Initialization of WDM video device failed. Incorrect Color Model.\n"},
        {"/dev/video0", -1, true, kWidth, "Initialization of WDM video device failed. Incorrect Color Model.\n"},
        // No candidate format for YUV.
        {"/dev/video0", COLOR_MODEL_YUV, true, kWidth, "Initialization of WDM Video Input device failed.\n"},
        {"/dev/video9", COLOR_MODEL_YUYV, true, kWidth, "Initialization of WDM Video Input device failed.\n"},
        {"Cam", COLOR_MODEL_YUYV, true, kWidth, "Initialization of WDM Video Input device failed.\n"},
        {"/dev/video1", COLOR_MODEL_YUYV, true, kWidth, "Initialization of WDM Video Input device failed.\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.id) + " model " + std::to_string(row.model));
        IWDMVideoInputDevice& device = Device(row.id, row.model, row.request);
        const std::int32_t size[2] = {row.width, kHeight};
        device.SetSize(size);
        EXPECT_EQ(Failure([&] { device.Open(); }), row.failure);
        EXPECT_FALSE(device.HasVideoQualityControl()) << "closed after the failure";
        device.Close();
    }
    // A node that opens but cannot stream: the frames never come.
    IWDMVideoInputDevice& device = Device("/dev/video2", COLOR_MODEL_YUYV);
    ASSERT_EQ(Failure([&] { device.Open(); }), "");
    device.Run();
    Held<IImage> output = NewImage(COLOR_MODEL_YUYV, kWidth, kHeight);
    device.GetFrame(dynamic_cast<IImageConversion*>(output.get()));
    EXPECT_EQ(output->GetCreationTime(), TIME_UNKNOWN);
    EXPECT_FALSE(m_scripted->IsStreaming("/dev/video2"));
}

TEST_F(VideoDevice, AStartUpPastTheAbortTimeoutIsRefusedWithItsMessage)
{
    Nodes({Node("/dev/video0", "Cam")});
    const TIME previous = Services().GetPropertyTime("kernel", "abort_timeout");
    Services().SetPropertyTime("kernel", "abort_timeout", 2'000'000);  // 200 ms: a start-up of 20 ms
    IWDMVideoInputDevice& device = Device("/dev/video0", COLOR_MODEL_YUYV);  // takes the time when made
    Services().SetPropertyTime("kernel", "abort_timeout", previous);
    m_scripted->HoldOpens("/dev/video0");
    // The node's open hangs until released, well after the start-up's wait:
    // the thread ends once its open returns.
    std::thread release([this] {
        if (RunningPatch::WaitFor([this] { return m_scripted->WaitingOpens("/dev/video0") > 0; }))
            std::this_thread::sleep_for(1s);
        m_scripted->Release("/dev/video0");
    });
    EXPECT_EQ(Failure([&] { device.Open(); }),
              "Initialization of WDM Video Input device failed. Timeout expired.\n");
    release.join();
    EXPECT_FALSE(device.HasVideoQualityControl()) << "closed";
    EXPECT_FALSE(m_scripted->IsOpen("/dev/video0")) << "the thread closed what it opened";
}

// ---- Negotiation ---------------------------------------------------------------------

struct NegotiationRow {
    const char* what;
    std::int32_t model;
    std::vector<std::uint32_t> accepted;  // in the node's order
    std::uint32_t negotiated;             // the node's format after Open
    std::int32_t deviceModel;             // the colour model of the device's frames
    bool converted;                       // GetFrame converts (or the converter did)
};

void PrintTo(const NegotiationRow& row, std::ostream* out) { *out << row.what; }

class VideoNegotiation : public VideoDevice, public ::testing::WithParamInterface<NegotiationRow> {};

TEST_P(VideoNegotiation, TheColourModelsCandidatesAreTriedInOrderAndTheFramesKeepTheFilesPixels)
{
    const NegotiationRow& row = GetParam();
    std::vector<ScriptedNode::Format> accepted;
    for (std::uint32_t fourcc : row.accepted)
        accepted.push_back({fourcc});
    Nodes({Node("/dev/video0", "Cam", accepted)});
    IWDMVideoInputDevice& device = Device("/dev/video0", row.model);
    device.SetFrameRate(25);
    ASSERT_EQ(Failure([&] { device.Open(); }), "");
    EXPECT_EQ(m_scripted->Format("/dev/video0").fourcc, row.negotiated);
    EXPECT_DOUBLE_EQ(m_scripted->FrameRate("/dev/video0"), 25.0);
    IImageInitInfo* info = device.GetOutputInitInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetColorModel(), row.deviceModel);
    EXPECT_EQ(info->GetWidth(), kWidth);
    EXPECT_EQ(info->GetHeight(), kHeight);

    // A frame of the node's format, delivered and taken into an output of the
    // requested model; for the converter at the node, one of a single colour
    // (Y 81, U 90, V 240: pure red).
    Bytes frame = Pattern(row.negotiated, kWidth, kHeight, 3);
    const bool atTheNode = row.converted && row.negotiated == V4L2_PIX_FMT_YUYV;
    if (atTheNode)
        for (std::size_t i = 0; i < frame.size(); i += 4)
            frame[i] = 81, frame[i + 1] = 90, frame[i + 2] = 81, frame[i + 3] = 240;
    Run(device);
    Deliver(frame, 1.5);
    const std::int32_t outputModel = row.model == COLOR_MODEL_RGB    ? COLOR_MODEL_BGR
                                     : row.model == COLOR_MODEL_RGBA ? COLOR_MODEL_BGRA
                                                                     : row.model;
    Held<IImage> output = NewImage(outputModel, kWidth, kHeight);
    device.GetFrame(dynamic_cast<IImageConversion*>(output.get()));
    EXPECT_EQ(output->GetCreationTime(), 15000000) << "the buffer's time in ticks";
    if (!row.converted) {
        EXPECT_EQ(BytesOf(*output.get()), Expected(row.negotiated, row.model, frame, kWidth, kHeight));
        return;
    }
    // Converted: as the image class converts the node's frame (swscale's
    // conversion at the node for a format other than BGR24).
    Held<IImage> reference = NewImage(outputModel, kWidth, kHeight);
    if (row.negotiated == V4L2_PIX_FMT_BGR24) {
        Held<IImage> source = NewImage(COLOR_MODEL_BGR, kWidth, kHeight);
        std::uint8_t* data = static_cast<std::uint8_t*>(source->GetRoiData());
        for (std::int32_t y = 0; y < kHeight; ++y)
            std::copy_n(frame.begin() + y * kWidth * 3, kWidth * 3, data + y * source->GetStep());
        dynamic_cast<IImageConversion*>(reference.get())
            ->Convert(source.get(), INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 0);
        EXPECT_EQ(BytesOf(*output.get()), BytesOf(*reference.get()));
    } else {
        ASSERT_TRUE(atTheNode);
        const Bytes bgr = BytesOf(*output.get());
        for (std::size_t i = 0; i < bgr.size(); i += 3) {
            ASSERT_LE(bgr[i], 3) << "blue of pixel " << i / 3;
            ASSERT_LE(bgr[i + 1], 3) << "green of pixel " << i / 3;
            ASSERT_GE(bgr[i + 2], 252) << "red of pixel " << i / 3;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, VideoNegotiation,
    ::testing::Values(
        NegotiationRow{"BW from YVU9", COLOR_MODEL_BW, {V4L2_PIX_FMT_YVU410}, V4L2_PIX_FMT_YVU410, COLOR_MODEL_BW,
                       false},
        NegotiationRow{"BW from YV12, the second candidate", COLOR_MODEL_BW, {V4L2_PIX_FMT_YVU420},
                       V4L2_PIX_FMT_YVU420, COLOR_MODEL_BW, false},
        NegotiationRow{"RGB as BGR24", COLOR_MODEL_RGB, {V4L2_PIX_FMT_BGR24}, V4L2_PIX_FMT_BGR24, COLOR_MODEL_BGR,
                       false},
        NegotiationRow{"BGR as BGR24", COLOR_MODEL_BGR, {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_BGR24}, V4L2_PIX_FMT_BGR24,
                       COLOR_MODEL_BGR, false},
        NegotiationRow{"YUYV", COLOR_MODEL_YUYV, {V4L2_PIX_FMT_UYVY, V4L2_PIX_FMT_YUYV}, V4L2_PIX_FMT_YUYV,
                       COLOR_MODEL_YUYV, false},
        NegotiationRow{"UYVY", COLOR_MODEL_UYVY, {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_UYVY}, V4L2_PIX_FMT_UYVY,
                       COLOR_MODEL_UYVY, false},
        NegotiationRow{"I420", COLOR_MODEL_I420, {V4L2_PIX_FMT_YUV420}, V4L2_PIX_FMT_YUV420, COLOR_MODEL_I420, false},
        NegotiationRow{"YV12", COLOR_MODEL_YV12, {V4L2_PIX_FMT_YVU420}, V4L2_PIX_FMT_YVU420, COLOR_MODEL_YV12, false},
        NegotiationRow{"BGRA from XBGR32, alpha opaque", COLOR_MODEL_BGRA, {V4L2_PIX_FMT_XBGR32},
                       V4L2_PIX_FMT_XBGR32, COLOR_MODEL_BGRA, false},
        NegotiationRow{"RGBA from ABGR32, the second candidate", COLOR_MODEL_RGBA, {V4L2_PIX_FMT_ABGR32},
                       V4L2_PIX_FMT_ABGR32, COLOR_MODEL_BGRA, false},
        NegotiationRow{"YUVA from AYUV32", COLOR_MODEL_YUVA, {V4L2_PIX_FMT_AYUV32}, V4L2_PIX_FMT_AYUV32,
                       COLOR_MODEL_YUVA, false},
        NegotiationRow{"YUYV from a node of BGR24 alone: BGR frames, converted by GetFrame", COLOR_MODEL_YUYV,
                       {V4L2_PIX_FMT_BGR24}, V4L2_PIX_FMT_BGR24, COLOR_MODEL_BGR, true},
        NegotiationRow{"BW from a node of BGR24 alone", COLOR_MODEL_BW, {V4L2_PIX_FMT_BGR24}, V4L2_PIX_FMT_BGR24,
                       COLOR_MODEL_BGR, true},
        NegotiationRow{"BGR from a node of YUYV alone: the converter at the node", COLOR_MODEL_BGR,
                       {V4L2_PIX_FMT_YUYV}, V4L2_PIX_FMT_YUYV, COLOR_MODEL_BGR, true}));

// ---- Frames --------------------------------------------------------------------------

TEST_F(VideoDevice, AFrameIsSwappedOutOnceThenTheTimeIsUnknownAndThePixelsStay)
{
    Nodes({Node("/dev/video0", "Cam", {{V4L2_PIX_FMT_BGR24}})});
    const std::vector<Bytes> frames = {Pattern(V4L2_PIX_FMT_BGR24, kWidth, kHeight, 1),
                                       Pattern(V4L2_PIX_FMT_BGR24, kWidth, kHeight, 2)};
    IWDMVideoInputDevice& device = Device("/dev/video0", COLOR_MODEL_BGR);
    ASSERT_EQ(Failure([&] { device.Open(); }), "");
    Held<IImage> output = NewImage(COLOR_MODEL_BGR, kWidth, kHeight);
    auto* conversion = dynamic_cast<IImageConversion*>(output.get());
    device.GetFrame(conversion);
    EXPECT_EQ(output->GetCreationTime(), TIME_UNKNOWN) << "nothing captured yet";
    Run(device);
    Deliver(frames[0], 2.0);
    Deliver(frames[1], 2.04);  // the newest frame replaces the one not taken
    EXPECT_EQ(m_requests.Count(), 2) << "one activation a frame";
    device.GetFrame(conversion);
    EXPECT_EQ(output->GetCreationTime(), 20400000);
    EXPECT_EQ(BytesOf(*output.get()), frames[1]);
    device.GetFrame(conversion);
    EXPECT_EQ(output->GetCreationTime(), TIME_UNKNOWN);
    EXPECT_EQ(BytesOf(*output.get()), frames[1]) << "the pixels as they were";

    // A buffer of no bytes changes nothing and asks nothing.
    ASSERT_TRUE(m_scripted->Deliver("/dev/video0", frames[0], 0, 3.0));
    ASSERT_TRUE(m_scripted->Deliver("/dev/video0", frames[0], static_cast<std::uint32_t>(frames[0].size()), 4.0));
    ASSERT_TRUE(m_requests.WaitFor(3));
    EXPECT_EQ(m_requests.Count(), 3);
    device.GetFrame(conversion);
    EXPECT_EQ(output->GetCreationTime(), 40000000);

    // A short buffer is dropped rather than read past its end.
    ASSERT_TRUE(m_scripted->Deliver("/dev/video0", frames[1], 10, 5.0));
    Deliver(frames[1], 6.0);
    EXPECT_EQ(m_requests.Count(), 4) << "none for the short buffer";
    device.GetFrame(conversion);
    EXPECT_EQ(output->GetCreationTime(), 60000000);
}

TEST_F(VideoDevice, AConvertedFrameCanBeTakenAgainUntilTheNextArrives)
{
    Nodes({Node("/dev/video0", "Cam", {{V4L2_PIX_FMT_BGR24}})});
    IWDMVideoInputDevice& device = Device("/dev/video0", COLOR_MODEL_BW);
    ASSERT_EQ(Failure([&] { device.Open(); }), "");
    Run(device);
    Deliver(Pattern(V4L2_PIX_FMT_BGR24, kWidth, kHeight, 5), 1.0);
    Held<IImage> first = NewImage(COLOR_MODEL_BW, kWidth, kHeight);
    Held<IImage> second = NewImage(COLOR_MODEL_BW, kWidth, kHeight);
    device.GetFrame(dynamic_cast<IImageConversion*>(first.get()));
    device.GetFrame(dynamic_cast<IImageConversion*>(second.get()));
    EXPECT_EQ(first->GetCreationTime(), 10000000);
    EXPECT_EQ(second->GetCreationTime(), 10000000) << "converted again";
    EXPECT_EQ(BytesOf(*first.get()), BytesOf(*second.get()));
}

struct MirrorRow {
    bool horizontal, vertical;
};

class VideoMirror : public VideoDevice, public ::testing::WithParamInterface<MirrorRow> {};

TEST_P(VideoMirror, TheFrameIsMirroredAsTheFlagsSayWhenTaken)
{
    const MirrorRow& row = GetParam();
    const Bytes frame = Pattern(V4L2_PIX_FMT_BGR24, kWidth, kHeight, 9);
    Nodes({Node("/dev/video0", "Cam", {{V4L2_PIX_FMT_BGR24}})});
    IWDMVideoInputDevice& device = Device("/dev/video0", COLOR_MODEL_BGR);
    ASSERT_EQ(Failure([&] { device.Open(); }), "");
    Run(device);
    Deliver(frame, 1.0);
    device.SetHorizontalMirror(row.horizontal);
    device.SetVerticalMirror(row.vertical);
    Held<IImage> output = NewImage(COLOR_MODEL_BGR, kWidth, kHeight);
    device.GetFrame(dynamic_cast<IImageConversion*>(output.get()));
    EXPECT_EQ(BytesOf(*output.get()), Mirrored(frame, kWidth, kHeight, row.horizontal, row.vertical));
}

INSTANTIATE_TEST_SUITE_P(Flags, VideoMirror,
                         ::testing::Values(MirrorRow{false, false}, MirrorRow{true, false}, MirrorRow{false, true},
                                           MirrorRow{true, true}));

TEST_F(VideoDevice, FramesOfTheFileComeInTheirOrderAtTheirSize)
{
    ScriptedNode node = Node("/dev/video0", "Cam", {{V4L2_PIX_FMT_YUYV}});
    const std::vector<Bytes> frames = {Pattern(V4L2_PIX_FMT_YUYV, kWidth, kHeight, 11),
                                       Pattern(V4L2_PIX_FMT_YUYV, kWidth, kHeight, 12)};
    node.frameFile = FrameFile("video_device_frames.yuyv", frames);
    Nodes({node});
    IWDMVideoInputDevice& device = Device("/dev/video0", COLOR_MODEL_YUYV);
    ASSERT_EQ(Failure([&] { device.Open(); }), "");
    Run(device);
    Held<IImage> output = NewImage(COLOR_MODEL_YUYV, kWidth, kHeight);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(m_scripted->Deliver("/dev/video0", i));
        ASSERT_TRUE(m_requests.WaitFor(i + 1));
        device.GetFrame(dynamic_cast<IImageConversion*>(output.get()));
        EXPECT_EQ(BytesOf(*output.get()), frames[static_cast<std::size_t>(i % 2)]) << "frame " << i;
    }
    // Stop, then run again: streaming starts afresh.
    device.Stop();
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return !m_scripted->IsStreaming("/dev/video0"); }));
    Run(device);
    device.Close();
    EXPECT_FALSE(m_scripted->IsOpen("/dev/video0"));
}

TEST_F(VideoDevice, AnUnpluggedNodeStopsTheFramesWithoutAPollThatSpins)
{
    Nodes({Node("/dev/video0", "Cam", {{V4L2_PIX_FMT_BGR24}})});
    IWDMVideoInputDevice& device = Device("/dev/video0", COLOR_MODEL_BGR);
    ASSERT_EQ(Failure([&] { device.Open(); }), "");
    Run(device);
    Deliver(Pattern(V4L2_PIX_FMT_BGR24, kWidth, kHeight, 1), 1.0);
    m_scripted->Unplug("/dev/video0");
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return m_scripted->Polls("/dev/video0") > 0; }));
    const int polls = m_scripted->Polls("/dev/video0");
    // A spinning poll would be asked thousands of times in this while.
    std::this_thread::sleep_for(200ms);
    EXPECT_LE(m_scripted->Polls("/dev/video0") - polls, 2);
    Held<IImage> output = NewImage(COLOR_MODEL_BGR, kWidth, kHeight);
    device.GetFrame(dynamic_cast<IImageConversion*>(output.get()));
    EXPECT_EQ(output->GetCreationTime(), 10000000) << "the last frame is still taken";
    device.Close();
    EXPECT_FALSE(m_scripted->IsOpen("/dev/video0"));
}

TEST_F(VideoDevice, SpareFramesComeFilledAndAtMostTwoAreKept)
{
    Nodes({Node("/dev/video0", "Cam", {{V4L2_PIX_FMT_BGR24}})});
    IWDMVideoInputDevice& device = Device("/dev/video0", COLOR_MODEL_BGR);
    ASSERT_EQ(Failure([&] { device.Open(); }), "");
    Run(device);
    Deliver(Pattern(V4L2_PIX_FMT_BGR24, kWidth, kHeight, 4), 7.0);
    IImageConversion* first = device.AcquireFrame();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(dynamic_cast<IDatatype*>(first)->GetCreationTime(), 70000000);
    IImageConversion* second = device.AcquireFrame();
    IImageConversion* third = device.AcquireFrame();
    EXPECT_EQ(dynamic_cast<IDatatype*>(third)->GetCreationTime(), TIME_UNKNOWN);
    device.ReleaseFrame(first);
    device.ReleaseFrame(second);
    device.ReleaseFrame(third);  // past the two kept: let go
    EXPECT_EQ(device.AcquireFrame(), first) << "the pool gives back what it kept first";
    device.ReleaseFrame(first);
}

// ---- Standards, inputs, controls -------------------------------------------------------

TEST_F(VideoDevice, TheStandardTheCrossbarInputAndTheFrameRateReachTheNode)
{
    ScriptedNode node = Node("/dev/video0", "Tuner");
    node.standards = {V4L2_STD_PAL_B, V4L2_STD_NTSC_M};
    node.inputs = 3;
    Nodes({node});
    struct Row {
        std::int32_t standard, connector, in, out;
        double fps;
        std::vector<std::string> log;
    };
    const Row rows[] = {
        {1, 0, 2, 0, 25, {"S_STD PAL_B", "S_INPUT 2", "S_PARM 1/25", "S_FMT YUYV 16x8"}},
        {2, 0, -1, -1, 29.97, {"S_STD NTSC_M", "S_PARM 33367/1000000", "S_FMT YUYV 16x8"}},
        // The connector of a DeckLink card has no meaning on a node; no route with it.
        {0, 3, 1, 0, 10, {"S_PARM 1/10", "S_FMT YUYV 16x8"}},
    };
    for (const Row& row : rows) {
        Nodes({node});
        IWDMVideoInputDevice& device = Device("/dev/video0", COLOR_MODEL_YUYV);
        device.SetVideoStandard(row.standard);
        device.SetConnector(row.connector);
        device.SetCrossbarRoute(row.in, row.out);
        device.SetFrameRate(row.fps);
        ASSERT_EQ(Failure([&] { device.Open(); }), "");
        EXPECT_EQ(m_scripted->Log(), row.log);
        device.Close();
    }
}

TEST_F(VideoDevice, GainAndBrightnessFollowTheAutomaticAndManualRule)
{
    ScriptedNode node = Node("/dev/video0", "Cam");
    node.controls[V4L2_CID_GAIN] = {0, 200, 1, 100, 100};
    node.controls[V4L2_CID_AUTOGAIN] = {0, 1, 1, 1, 1};
    node.controls[V4L2_CID_BRIGHTNESS] = {-64, 64, 1, 0, 0};
    node.controls[V4L2_CID_AUTOBRIGHTNESS] = {0, 1, 1, 0, 0};
    Nodes({node, Node("/dev/video1", "Plain")});
    IWDMVideoInputDevice& device = Device("/dev/video0", COLOR_MODEL_YUYV);
    EXPECT_FALSE(device.HasVideoQualityControl()) << "closed";
    device.SetGain(0.5);  // nothing while closed
    ASSERT_EQ(Failure([&] { device.Open(); }), "");
    ASSERT_TRUE(device.HasVideoQualityControl());
    device.SetGain(0.25);
    EXPECT_EQ(m_scripted->Control("/dev/video0", V4L2_CID_GAIN), 100) << "not while the gain is automatic";
    device.SetGainAuto(false);
    device.SetGain(0.25);
    EXPECT_EQ(m_scripted->Control("/dev/video0", V4L2_CID_AUTOGAIN), 0);
    EXPECT_EQ(m_scripted->Control("/dev/video0", V4L2_CID_GAIN), 50);
    device.SetBrightness(0.75);
    EXPECT_EQ(m_scripted->Control("/dev/video0", V4L2_CID_BRIGHTNESS), 32);
    device.SetBrightnessAuto(true);
    EXPECT_EQ(m_scripted->Control("/dev/video0", V4L2_CID_AUTOBRIGHTNESS), 1);
    device.SetGainAuto(false);  // already manual: not written again
    const std::vector<std::string> log = m_scripted->Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "S_CTRL autogain 0"), 1);
    device.Close();

    IWDMVideoInputDevice& plain = Device("/dev/video1", COLOR_MODEL_YUYV);
    ASSERT_EQ(Failure([&] { plain.Open(); }), "");
    EXPECT_FALSE(plain.HasVideoQualityControl());
}

// ---- Real nodes ------------------------------------------------------------------------

TEST(VideoDeviceOnThisMachine, TheEnumeratorListsTheCaptureNodesOfDev)
{
    Install(nullptr);
    std::size_t nodes = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/dev", error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().rfind("video", 0) == 0)
            ++nodes;
    Held<IDeviceEnumerator> enumerator(Services().CreateDeviceEnumerator("system", kClass));
    if (nodes == 0) {
        EXPECT_EQ(enumerator->GetDeviceCount(), 0);
        return;
    }
    EXPECT_LE(static_cast<std::size_t>(enumerator->GetDeviceCount()), nodes);
    if (enumerator->GetDeviceCount() == 0)
        GTEST_SKIP() << "no capture node";
    // The first one opens and gives a frame.
    const std::string id = enumerator->GetDeviceID(0);
    TestKernel().GetDeviceMapper()->MapVirtualDevice("system", kClass, id.c_str(), "real camera");
    Held<IWDMVideoInputDevice> device(
        dynamic_cast<IWDMVideoInputDevice*>(Services().CreateDevice("system", kClass, "real camera")));
    ASSERT_TRUE(device);
    Requests requests;
    device->SetOutputDatatype("base", "image");
    const std::int32_t size[2] = {320, 240};
    device->SetSize(size);
    device->SetColorModel(COLOR_MODEL_BGR);
    device->SetActivationRequest(&requests);
    ASSERT_EQ(Failure([&] { device->Open(); }), "");
    device->Run();
    EXPECT_TRUE(requests.WaitFor(1)) << "a frame within 20 s";
    device->Close();
}

}  // namespace wdm_video_device_test
