// The IDS camera device and enumerator over scripted camera tables (what the
// camera library answers, and the calls the device makes in their order) and
// over the simulated camera, with images of the base datatypes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "catalogs/ids/ids_device.h"
#include "catalogs/ids/simulated_camera.h"

namespace ids_device_test {

using namespace Qev;
using namespace Qev::ids;
using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

constexpr auto kBound = 20s;

// A camera library that answers from the script and logs the calls.
struct Script {
    std::int32_t countStatus = kStatusSuccess;
    std::vector<std::pair<std::uint32_t, std::string>> cameras = {{7, "UI-1240"}};
    std::int32_t listStatus = kStatusSuccess;
    std::vector<std::int32_t> initStatuses;  // in call order; then success
    unsigned char colourByte = 1;
    std::int32_t depthBits = 24, depthMode = 1;
    std::uint32_t formats = 0;
    double rate = 25;        // the camera's current frame rate
    double rateLimit = 100;  // the highest it accepts
    std::int32_t clock = 30;

    std::mutex lock;
    Strings log;
    std::uint32_t formatListSize = 0;
    std::vector<char> memory;
    FrameEvent* event = nullptr;

    void Log(std::string text)
    {
        std::lock_guard<std::mutex> guard(lock);
        log.push_back(std::move(text));
    }
    Strings Logged()
    {
        std::lock_guard<std::mutex> guard(lock);
        return log;
    }
    // A frame of the width whose every pixel is value + column + 10 x row.
    void Frame(std::int32_t width, std::int32_t height, int value)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            for (std::int32_t y = 0; y < height; ++y)
                for (std::int32_t x = 0; x < width; ++x)
                    memory[static_cast<std::size_t>(y * width + x)] = static_cast<char>(value + x + 10 * y);
        }
        event->Signal();
    }
};

std::shared_ptr<const UEyeCalls> Calls(const std::shared_ptr<Script>& s)
{
    auto calls = std::make_shared<UEyeCalls>(*UnavailableCalls());
    calls->cameraCount = [s](std::int32_t* count) {
        *count = static_cast<std::int32_t>(s->cameras.size());
        return s->countStatus;
    };
    calls->cameraList = [s](void* list) {
        std::uint32_t count = 0;
        std::memcpy(&count, list, 4);
        for (std::uint32_t i = 0; i < count && i < s->cameras.size(); ++i) {
            char* entry = static_cast<char*>(list) + kCameraListHeader + kCameraEntrySize * i;
            std::memcpy(entry + kCameraEntryIdOffset, &s->cameras[i].first, 4);
            std::strncpy(entry + kCameraEntryModelOffset, s->cameras[i].second.c_str(), kCameraModelLength);
        }
        return s->listStatus;
    };
    calls->initCamera = [s](CameraHandle* handle, void*) {
        s->Log("237 " + std::to_string(*handle));
        std::lock_guard<std::mutex> guard(s->lock);
        if (s->initStatuses.empty()) return kStatusSuccess;
        const std::int32_t status = s->initStatuses.front();
        s->initStatuses.erase(s->initStatuses.begin());
        return status;
    };
    calls->startupFeature = [s](CameraHandle handle, std::int32_t feature, void* value, std::uint32_t size) {
        std::int32_t v = 0;
        std::memcpy(&v, value, 4);
        s->Log("441 " + std::to_string(handle) + " " + std::to_string(feature) + " " + std::to_string(v) + " " +
               std::to_string(size));
        return kStatusSuccess;
    };
    calls->sensorInfo = [s](CameraHandle, void* info) {
        s->Log("213");
        auto* bytes = static_cast<unsigned char*>(info);
        bytes[kSensorColorModeOffset] = s->colourByte;
        const std::int32_t size[2] = {640, 480};
        std::memcpy(bytes + kSensorMaxWidthOffset, size, 8);
        return kStatusSuccess;
    };
    calls->afterOpen = [s](CameraHandle, std::int32_t value) {
        s->Log("12 " + std::to_string(value));
        return kStatusSuccess;
    };
    calls->colourDepth = [s](CameraHandle, std::int32_t* bits, std::int32_t* mode) {
        s->Log("73");
        *bits = s->depthBits, *mode = s->depthMode;
        return kStatusSuccess;
    };
    calls->setColourMode = [s](CameraHandle, std::int32_t mode) {
        s->Log("17 " + std::to_string(mode));
        return kStatusSuccess;
    };
    calls->imageFormat = [s](CameraHandle, std::int32_t selector, void* buffer, std::uint32_t size) {
        if (selector == kFormatCount) std::memcpy(buffer, &s->formats, 4);
        if (selector == kFormatArbitrary) std::memset(buffer, 0xFF, 4);  // sensor information gives the size
        if (selector == kFormatList) s->formatListSize = size;
        return kStatusSuccess;
    };
    calls->areaOfInterest = [](CameraHandle, std::int32_t, void*, std::uint32_t) { return kStatusSuccess; };
    calls->allocImageMemory = [s](CameraHandle, std::int32_t w, std::int32_t h, std::int32_t bits, char** memory,
                                  std::int32_t* id) {
        std::lock_guard<std::mutex> guard(s->lock);
        s->memory.assign(static_cast<std::size_t>(w * h * bits / 8), 0);
        *memory = s->memory.data();
        *id = 3;
        return kStatusSuccess;
    };
    calls->setImageMemory = [](CameraHandle, char*, std::int32_t) { return kStatusSuccess; };
    calls->freeImageMemory = [s](CameraHandle, char*, std::int32_t) {
        s->Log("38");
        return kStatusSuccess;
    };
    calls->configuration = [](std::int32_t, void*, std::uint32_t) { return kStatusSuccess; };
    calls->initEvent = [s](CameraHandle, FrameEvent* event, std::int32_t) {
        s->event = event;
        return kStatusSuccess;
    };
    calls->enableEvent = calls->disableEvent = [](CameraHandle, std::int32_t) { return kStatusSuccess; };
    calls->captureVideo = calls->stopLiveVideo = [](CameraHandle, std::int32_t) { return kStatusSuccess; };
    calls->exitCamera = [s](CameraHandle) {
        s->Log("239");
        return kStatusSuccess;
    };
    calls->getFrameRate = [s](CameraHandle, double* rate) {
        *rate = s->rate;
        return kStatusSuccess;
    };
    calls->setFrameRate = [s](CameraHandle, double rate, double* set) {
        s->rate = std::min(rate, s->rateLimit);
        *set = s->rate;
        return kStatusSuccess;
    };
    // A new clock or exposure makes the camera fall back to a rate of its own.
    calls->pixelClock = [s](CameraHandle, std::int32_t selector, void* buffer, std::uint32_t) {
        if (selector == kPixelClockGet) std::memcpy(buffer, &s->clock, 4);
        if (selector == kPixelClockSet) {
            std::memcpy(&s->clock, buffer, 4);
            s->rate = 5;
            s->rateLimit = s->clock;
        }
        return kStatusSuccess;
    };
    calls->exposure = [s](CameraHandle, std::int32_t, void* buffer, std::uint32_t size) {
        double ms = 0;
        std::memcpy(&ms, buffer, 8);
        s->Log("496 " + std::to_string(static_cast<int>(ms)) + " " + std::to_string(size));
        s->rate = 2;
        return kStatusSuccess;
    };
    return calls;
}

// A consumer that counts its frames and may fetch each.
struct Consumer : IIDSDeviceCallback {
    void OnNewFrame() override
    {
        if (afterRemoval) ++late;
        std::lock_guard<std::mutex> guard(lock);
        ++frames;
        changed.notify_all();
    }
    int Frames()
    {
        std::lock_guard<std::mutex> guard(lock);
        return frames;
    }
    bool WaitFrames(int count)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, kBound, [&] { return frames >= count; });
    }
    std::mutex lock;
    std::condition_variable changed;
    int frames = 0;
    std::atomic<bool> afterRemoval{false};
    std::atomic<int> late{0};
};

class IDSDevice : public ::testing::Test {
protected:
    void TearDown() override { InstallCalls(nullptr); }

    counted<CIDSDevice> MakeDevice(const char* deviceID)
    {
        OBJECT_CREATIONCTX context;
        context.kernelServices = media.Get();
        context.instanceID = ++m_instances;
        counted<CIDSDevice> device(new CIDSDevice(&context));
        device->SetDeviceID(deviceID);
        return device;
    }
    counted<CIDSDeviceEnumerator> MakeEnumerator()
    {
        OBJECT_CREATIONCTX context;
        context.kernelServices = media.Get();
        context.instanceID = ++m_instances;
        return counted<CIDSDeviceEnumerator>(new CIDSDeviceEnumerator(&context));
    }
    std::shared_ptr<Script> Scripted()
    {
        auto s = std::make_shared<Script>();
        InstallCalls(Calls(s));
        return s;
    }
    // The fetched frame's pixels, row after row.
    std::vector<int> Fetch(CIDSDevice& device, std::int32_t width, std::int32_t height)
    {
        counted<CImageImpl> image = media.NewImage(0, 0, width, height);
        device.GetLatestFrame(image.get());
        std::vector<int> pixels;
        const auto* data = static_cast<const unsigned char*>(image->GetRoiData());
        for (std::int32_t y = 0; y < image->GetHeight(); ++y)
            for (std::int32_t x = 0; x < image->GetWidth(); ++x) pixels.push_back(data[y * image->GetStep() + x]);
        return pixels;
    }

    Qev::testing::ImageServices media;
    INST_ID m_instances = 0;
};

TEST_F(IDSDevice, NoCameraOrNoCountGivesAnEmptyEnumeratorAndNoOpening)
{
    struct Case {
        const char* name;
        std::int32_t countStatus;
        std::size_t cameras;
    } cases[] = {{"no camera", kStatusSuccess, 0}, {"count fails", kStatusNoSuccess, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Scripted();
        s->countStatus = c.countStatus;
        s->cameras.resize(c.cameras, {7, "UI-1240"});
        EXPECT_EQ(MakeEnumerator()->GetDeviceCount(), 0);
        Consumer consumer;
        auto device = MakeDevice("7");
        EXPECT_FALSE(device->AddCallback(&consumer));
        EXPECT_EQ(s->Logged(), Strings{});
    }
}

TEST_F(IDSDevice, EnumeratorListsIdsAndModelsAndRefusesAnIndexOutside)
{
    auto s = Scripted();
    s->cameras = {{7, "UI-1240"}, {12, "UI-5240CP-M-GL"}};
    auto enumerator = MakeEnumerator();
    ASSERT_EQ(enumerator->GetDeviceCount(), 2);
    EXPECT_STREQ(enumerator->GetDeviceID(1), "12");
    EXPECT_STREQ(enumerator->GetDeviceName(1), "UI-5240CP-M-GL");
    EXPECT_STREQ(enumerator->GetDeviceName(0), "UI-1240");
    EXPECT_ANY_THROW(enumerator->GetDeviceID(2));
    EXPECT_ANY_THROW(enumerator->GetDeviceName(-1));
}

TEST_F(IDSDevice, UnknownDeviceIdOpensNothingAndIsRefused)
{
    auto s = Scripted();
    Consumer consumer;
    auto device = MakeDevice("70");
    EXPECT_FALSE(device->AddCallback(&consumer));
    EXPECT_EQ(s->Logged(), Strings{});
    EXPECT_EQ(device->GetCameraHandle(), 0);
}

TEST_F(IDSDevice, StartupStatusRetriesOnceWithTheFlagAndSkipsTheRest)
{
    auto s = Scripted();
    s->initStatuses = {kStatusStartupRetry, 99};
    Consumer consumer;
    auto device = MakeDevice("7");
    EXPECT_TRUE(device->AddCallback(&consumer));
    EXPECT_EQ(s->Logged(), (Strings{"237 7", "441 7 4 25000 4", "237 65543"}));
    EXPECT_EQ(device->GetCameraHandle(), 65543);
}

TEST_F(IDSDevice, FailedInitialisationIsRefused)
{
    auto s = Scripted();
    s->initStatuses = {3};
    Consumer consumer;
    auto device = MakeDevice("7");
    EXPECT_FALSE(device->AddCallback(&consumer));
    EXPECT_EQ(s->Logged(), Strings{"237 7"});
}

TEST_F(IDSDevice, ColourModeByteChoosesModeAndBitsPerPixel)
{
    struct Case {
        unsigned char byte;
        std::int32_t mode, bits;
        Strings calls;
    } cases[] = {
        {2, 1, 24, {"237 7", "213", "12 1", "73", "17 1"}},
        {4, 0, 32, {"237 7", "213", "12 1", "17 0"}},
        {1, 6, 8, {"237 7", "213", "12 1", "17 6"}},
        {0, 6, 8, {"237 7", "213", "12 1", "17 6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        auto s = Scripted();
        s->colourByte = c.byte;
        Consumer consumer;
        auto device = MakeDevice("7");
        EXPECT_TRUE(device->AddCallback(&consumer));
        EXPECT_EQ(device->GetColourMode(), c.mode);
        EXPECT_EQ(device->GetBitsPerPixel(), c.bits);
        EXPECT_EQ(device->GetMaxWidth(), 640);
        EXPECT_EQ(device->GetMaxHeight(), 480);
        EXPECT_EQ(s->Logged(), c.calls);
    }
}

TEST_F(IDSDevice, MirrorFlagsTurnReverseRowsOrReverseColumns)
{
    // A 3 x 2 area of a 4 x 2 format: pixel = 100 + column + 10 x row.
    struct Case {
        bool horizontal, vertical;
        std::vector<int> pixels;
    } cases[] = {
        {false, false, {100, 101, 102, 0, 110, 111, 112, 0}},
        {true, true, {112, 111, 110, 0, 102, 101, 100, 0}},
        {true, false, {110, 111, 112, 0, 100, 101, 102, 0}},
        {false, true, {102, 101, 100, 0, 112, 111, 110, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.horizontal) + std::to_string(c.vertical));
        auto s = Scripted();
        Consumer consumer;
        auto device = MakeDevice("7");
        ASSERT_TRUE(device->AddCallback(&consumer));
        device->SetImageFormat(1, 4, 2);
        device->StartCapture(c.horizontal, c.vertical, 0, 0, 3, 2, 4);
        s->Frame(4, 2, 100);
        ASSERT_TRUE(consumer.WaitFrames(1));
        EXPECT_EQ(Fetch(*device, 4, 2), c.pixels);
        device->RemoveCallback(&consumer);
    }
}

TEST_F(IDSDevice, AreaBeyondTheFormatCopiesOnlyWhatTheMemoryHolds)
{
    auto s = Scripted();
    Consumer consumer;
    auto device = MakeDevice("7");
    ASSERT_TRUE(device->AddCallback(&consumer));
    device->SetImageFormat(1, 4, 2);
    device->StartCapture(true, true, 0, 0, 4000, 2000, 4);
    s->Frame(4, 2, 100);
    ASSERT_TRUE(consumer.WaitFrames(1));
    EXPECT_EQ(Fetch(*device, 4, 2), (std::vector<int>{113, 112, 111, 110, 103, 102, 101, 100}));
    device->RemoveCallback(&consumer);
}

// The camera memory starts with the area of interest; the frame lands at the
// area's place in the format-sized image, whose region says so, whatever
// region the image that went round came back with.
TEST_F(IDSDevice, AFrameLandsAtTheAreaOfInterestAndItsImageSaysSo)
{
    auto s = Scripted();
    Consumer consumer;
    auto device = MakeDevice("7");
    ASSERT_TRUE(device->AddCallback(&consumer));
    device->SetImageFormat(1, 4, 2);
    device->StartCapture(false, false, 1, 1, 2, 1, 4);
    counted<CImageImpl> image = media.NewImage(0, 0, 4, 2);
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        s->Frame(4, 2, 100);
        ASSERT_TRUE(consumer.WaitFrames(frame));
        // The consumer's image goes back with the whole image as its region.
        image->SetRoi({0, 0, 4, 2});
        device->GetLatestFrame(image.get());
        ROI_2D_INT roi;
        image->GetRoi(&roi);
        EXPECT_EQ(roi, (ROI_2D_INT{1, 1, 2, 1}));
        const auto* origin = static_cast<const unsigned char*>(image->GetRoiData());
        EXPECT_EQ(origin[0], 100);
        EXPECT_EQ(origin[1], 101);
    }
    device->RemoveCallback(&consumer);
}

TEST_F(IDSDevice, TwoFramesBeforeOneFetchGiveOnlyTheNewer)
{
    auto s = Scripted();
    Consumer consumer;
    auto device = MakeDevice("7");
    ASSERT_TRUE(device->AddCallback(&consumer));
    device->SetImageFormat(1, 2, 1);
    device->StartCapture(false, false, 0, 0, 2, 1, 2);
    s->Frame(2, 1, 20);
    ASSERT_TRUE(consumer.WaitFrames(1));
    s->Frame(2, 1, 40);
    ASSERT_TRUE(consumer.WaitFrames(2));
    EXPECT_EQ(Fetch(*device, 2, 1), (std::vector<int>{40, 41}));
    device->RemoveCallback(&consumer);
    EXPECT_EQ(device->GetCameraHandle(), 0);
    EXPECT_EQ(device->GetImageMemory(), nullptr);
}

TEST_F(IDSDevice, ImageFormatListHoldsHeaderAndEntries)
{
    for (std::uint32_t n : {0u, 1u, 5u}) {
        SCOPED_TRACE(n);
        auto s = Scripted();
        s->formats = n;
        Consumer consumer;
        auto device = MakeDevice("7");
        ASSERT_TRUE(device->AddCallback(&consumer));
        void* list = device->GetImageFormatList();
        ASSERT_NE(list, nullptr);
        std::uint32_t header[2] = {};
        std::memcpy(header, list, sizeof header);
        EXPECT_EQ(header[0], 192u);
        EXPECT_EQ(header[1], n);
        EXPECT_EQ(s->formatListSize, 192 * n + 24);
        std::free(list);
    }
}

TEST_F(IDSDevice, PixelClockAndExposureKeepThePreviousRate)
{
    struct Case {
        const char* name;
        double before;
        std::int32_t clock;
        double expected;
    } cases[] = {{"allowed", 25, 30, 25}, {"beyond the new limit", 25, 12, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Scripted();
        Consumer consumer;
        auto device = MakeDevice("7");
        ASSERT_TRUE(device->AddCallback(&consumer));
        EXPECT_EQ(device->SetFrameRate(c.before), c.before);
        EXPECT_EQ(device->SetPixelClock(c.clock), c.expected);
        EXPECT_EQ(s->rate, c.expected);
        EXPECT_EQ(device->SetExposureTime(20), c.expected);
        EXPECT_EQ(s->clock, c.clock);
    }
    int minimum = -1, maximum = -1;
    auto device = MakeDevice("7");
    device->GetPixelClockRange(&minimum, &maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 0);
}

// ---- The simulated camera ------------------------------------------------------------

class SimulatedIDS : public IDSDevice {
protected:
    void SetUp() override { InstallCalls(SimulatedCalls()); }

    static std::uint32_t FrameNumber(const std::vector<int>& pixels)
    {
        std::uint32_t number = 0;
        for (int b = 3; b >= 0; --b) number = number << 8 | static_cast<std::uint32_t>(pixels[b]);
        return number;
    }
};

TEST_F(SimulatedIDS, ChosenByTheEnvironmentAndListsOneCamera)
{
    InstallCalls(nullptr);
    ::setenv("QEV_IDS_SIMULATED", "1", 1);
    auto enumerator = MakeEnumerator();
    ::unsetenv("QEV_IDS_SIMULATED");
    ASSERT_EQ(enumerator->GetDeviceCount(), 1);
    EXPECT_STREQ(enumerator->GetDeviceID(0), "1");
    EXPECT_STREQ(enumerator->GetDeviceName(0), "UI-SIM");
}

TEST_F(SimulatedIDS, WithoutLibraryNorSimulationNothingIsListedNorOpened)
{
    InstallCalls(nullptr);
    ::unsetenv("QEV_IDS_SIMULATED");
    EXPECT_EQ(MakeEnumerator()->GetDeviceCount(), 0);
    Consumer consumer;
    EXPECT_FALSE(MakeDevice("1")->AddCallback(&consumer));
}

TEST_F(SimulatedIDS, FramesArriveWithRisingFrameNumbers)
{
    Consumer consumer;
    auto device = MakeDevice("1");
    ASSERT_TRUE(device->AddCallback(&consumer));
    EXPECT_EQ(device->GetMaxWidth(), kSimulatedWidth);
    EXPECT_EQ(device->GetMaxHeight(), kSimulatedHeight);
    EXPECT_GT(device->SetFrameRate(1000), kSimulatedDefaultRate);  // as fast as the pixel clock allows
    device->SetImageFormat(1, kSimulatedWidth, kSimulatedHeight);
    device->SetAreaOfInterest(0, 0, kSimulatedWidth, kSimulatedHeight);
    device->StartCapture(false, false, 0, 0, kSimulatedWidth, kSimulatedHeight, kSimulatedWidth);
    std::uint32_t last = 0;
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(consumer.WaitFrames(i));
        const std::vector<int> pixels = Fetch(*device, kSimulatedWidth, kSimulatedHeight);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kSimulatedWidth) * kSimulatedHeight);
        const std::uint32_t number = FrameNumber(pixels);
        EXPECT_GT(number, last);
        last = number;
        // The ramp moves with the frame.
        EXPECT_EQ(pixels[kSimulatedWidth + 5], SimulatedSensorPixel(5, 1, number));
    }
    device->RemoveCallback(&consumer);
    EXPECT_EQ(device->GetCameraHandle(), 0);
}

TEST_F(SimulatedIDS, NoCallbackFollowsRemoveCallback)
{
    Consumer consumer;
    {
        auto device = MakeDevice("1");
        ASSERT_TRUE(device->AddCallback(&consumer));
        device->SetFrameRate(kSimulatedMaxRate);
        device->SetImageFormat(1, 64, 32);
        device->StartCapture(false, false, 0, 0, 64, 32, 64);
        ASSERT_TRUE(consumer.WaitFrames(3));
        device->RemoveCallback(&consumer);
        consumer.afterRemoval = true;
    }  // the device and its worker are gone: every callback has been made
    EXPECT_EQ(consumer.late.load(), 0);
}

TEST_F(SimulatedIDS, CyclesWithTwoConsumers)
{
    auto device = MakeDevice("1");
    Consumer first, second;
    for (int cycle = 0; cycle < 5; ++cycle) {
        SCOPED_TRACE(cycle);
        const int seen = first.Frames();
        ASSERT_TRUE(device->AddCallback(&first));
        ASSERT_TRUE(device->AddCallback(&second));
        device->SetFrameRate(kSimulatedMaxRate);
        device->SetImageFormat(1, 32, 16);
        device->StartCapture(cycle % 2 == 0, cycle % 3 == 0, 0, 0, 32, 16, 32);
        counted<CImageImpl> image = media.NewImage(0, 0, 32, 16);
        std::thread fetcher([&] {
            for (int i = 0; i < 200; ++i) device->GetLatestFrame(image.get());
        });
        EXPECT_TRUE(first.WaitFrames(seen + 2));
        fetcher.join();
        device->RemoveCallback(&second);
        device->RemoveCallback(&first);
        EXPECT_EQ(device->GetCameraHandle(), 0);
    }
}

}  // namespace ids_device_test
