// The EPIX board device and enumerator over scripted library tables (what
// the frame grabber library answers, and the calls the device makes) and
// over the simulated boards, with images of the base datatypes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "catalogs/epix/epix_device.h"
#include "catalogs/epix/simulated_board.h"
#include "common/system/module_path.h"
#include "sdk/testing/counting_request.h"

namespace epix_device_test {

using namespace Qev;
using namespace Qev::epix;
using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

constexpr auto kBound = 20s;

struct Read {
    std::int32_t left, top, right, bottom, samples, perPixel, code;
};

// A frame grabber library that answers from the script and logs the calls.
struct Script {
    std::map<std::int32_t, std::int32_t> boards = {{0, 4}};  // unit -> model code
    std::map<std::int32_t, std::int32_t> firstSetUp, secondSetUp;  // unit -> answer (else 0)
    std::int32_t libraryOpenResult = 0;
    std::int32_t width = 640, height = 480;
    std::int32_t geometryResult = 0;
    std::int32_t startResult = 0;

    std::mutex lock;
    std::condition_variable changed;
    Strings log;
    std::vector<Read> reads;
    std::int32_t status = 0;  // the capture status; the samples read are its value
    std::int32_t probed = -1;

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
    std::size_t ReadCount()
    {
        std::lock_guard<std::mutex> guard(lock);
        return reads.size();
    }
    // A new frame of the value, and waits until the device read it.
    bool Frame(std::int32_t value)
    {
        std::unique_lock<std::mutex> guard(lock);
        status = value;
        const std::size_t before = reads.size();
        return changed.wait_for(guard, kBound, [&] { return reads.size() > before; });
    }
};

std::uint32_t MaskOf(const std::string& parameters)
{
    unsigned mask = 0;
    std::sscanf(parameters.c_str(), "-DM %x", &mask);
    return mask;
}

std::shared_ptr<const XclibCalls> Calls(const std::shared_ptr<Script>& s)
{
    auto calls = std::make_shared<XclibCalls>(*UnavailableCalls());
    calls->probeOpen = [s](const std::string& parameters, const std::string& format) {
        const std::uint32_t mask = MaskOf(parameters);
        for (const auto& [unit, model] : s->boards)
            if (mask == UnitMask(unit) && format == kDefaultFormat) {
                s->probed = unit;
                return 0;
            }
        return kFailure;
    };
    calls->infoModel = [s](std::uint32_t) { return s->boards.count(s->probed) ? s->boards[s->probed] : 0; };
    calls->probeClose = [] { return 0; };
    calls->libraryOpen = [s](const std::string& parameters, const std::string& formatFile) {
        s->Log("open " + parameters);
        s->Log("format " + formatFile);
        return s->libraryOpenResult;
    };
    calls->libraryClose = [s] { s->Log("close"); };
    calls->imageXdim = [s] { return s->width; };
    calls->imageYdim = [s] { return s->height; };
    calls->setUpUnit = [s](std::uint32_t mask, std::int32_t state) {
        s->Log("set up " + std::to_string(mask) + " " + std::to_string(state));
        const std::int32_t unit = state - kVideoStateBase;
        return s->firstSetUp.count(unit) ? s->firstSetUp[unit] : 0;
    };
    calls->setUpUnitSecond = [s](std::uint32_t, std::int32_t state) {
        const std::int32_t unit = state - kVideoStateBase;
        return s->secondSetUp.count(unit) ? s->secondSetUp[unit] : 0;
    };
    calls->frameGeometry = [s](std::int32_t, std::int32_t* width, std::int32_t* height) {
        *width = s->width, *height = s->height;
        return s->geometryResult;
    };
    calls->startCapture = [s](std::uint32_t mask, std::int32_t) {
        s->Log("start " + std::to_string(mask));
        return s->startResult;
    };
    calls->stopCapture = [s](std::uint32_t mask, std::int32_t) {
        s->Log("stop " + std::to_string(mask));
        return 0;
    };
    calls->captureStatus = [s](std::uint32_t) {
        std::lock_guard<std::mutex> guard(s->lock);
        return s->status;
    };
    calls->readRegion = [s](std::uint32_t, std::int32_t, std::int32_t, std::int32_t left, std::int32_t top,
                            std::int32_t right, std::int32_t bottom, std::uint8_t* destination, std::int32_t samples,
                            std::int32_t perPixel, std::int32_t code) {
        std::lock_guard<std::mutex> guard(s->lock);
        for (std::int32_t i = 0; i < samples; ++i) destination[i] = static_cast<std::uint8_t>(s->status);
        s->reads.push_back({left, top, right, bottom, samples, perPixel, code});
        s->changed.notify_all();
        return samples;
    };
    calls->setContrastBrightness = [s](std::uint32_t, double contrast, double brightness) {
        s->Log("contrast " + std::to_string(static_cast<int>(contrast)) + " " +
               std::to_string(static_cast<int>(brightness)));
        return contrast < 0 ? -3 : 5;
    };
    calls->errorText = [](std::int32_t code) { return "code " + std::to_string(code); };
    return calls;
}

using Qev::testing::CountingRequest;

class EpixDevice : public ::testing::Test {
protected:
    void SetUp() override { ResetBoards(); }
    void TearDown() override
    {
        InstallCalls(nullptr);
        ResetBoards();
    }

    OBJECT_CREATIONCTX Context()
    {
        OBJECT_CREATIONCTX context;
        context.kernelServices = media.Get();
        context.instanceID = ++m_instances;
        return context;
    }
    counted<CEpixBoardDeviceImpl> MakeDevice(const char* deviceID)
    {
        const OBJECT_CREATIONCTX context = Context();
        counted<CEpixBoardDeviceImpl> device(new CEpixBoardDeviceImpl(&context));
        device->SetDeviceID(deviceID);
        return device;
    }
    counted<CEpixBoardDeviceEnumeratorImpl> MakeEnumerator()
    {
        const OBJECT_CREATIONCTX context = Context();
        return counted<CEpixBoardDeviceEnumeratorImpl>(new CEpixBoardDeviceEnumeratorImpl(&context));
    }
    std::shared_ptr<Script> Scripted(std::map<std::int32_t, std::int32_t> boards = {{0, 4}})
    {
        auto s = std::make_shared<Script>();
        s->boards = std::move(boards);
        InstallCalls(Calls(s));
        MakeEnumerator();
        return s;
    }
    // The image the block would give the device: of the device's layout.
    counted<CImageImpl> Destination(CEpixBoardDeviceImpl& device)
    {
        counted<CImageImpl> image = media.NewImage();
        image->Init(device.GetImageInitInfo());
        return image;
    }

    Qev::testing::ImageServices media;
    CountingRequest request;
    INST_ID m_instances = 0;
};

using Qev::testing::FailureText;

TEST_F(EpixDevice, TheEnumeratorListsTheUnitsThatAnswerWithTheirModelsAndRefusesAnIndexOutside)
{
    Scripted({{3, 4}, {7, 14}, {9, 99}});
    auto enumerator = MakeEnumerator();
    ASSERT_EQ(enumerator->GetDeviceCount(), 3);
    EXPECT_STREQ(enumerator->GetDeviceID(0), "3");
    EXPECT_STREQ(enumerator->GetDeviceName(0), "PIXCI SV4 imaging board (3)");
    EXPECT_STREQ(enumerator->GetDeviceID(1), "7");
    EXPECT_STREQ(enumerator->GetDeviceName(1), "PIXCI CL1 imaging board (7)");
    // A model the table does not know keeps the lists parallel.
    EXPECT_STREQ(enumerator->GetDeviceName(2), "PIXCI imaging board (9)");
    EXPECT_EQ(Boards().foundMask, (1u << 3) | (1u << 7) | (1u << 9));
    EXPECT_ANY_THROW(enumerator->GetDeviceID(3));
    EXPECT_ANY_THROW(enumerator->GetDeviceName(-1));
}

TEST_F(EpixDevice, ModelNamesFollowTheTable)
{
    struct Case {
        std::int32_t code;
        const char* name;
    } cases[] = {{1, "PIXCI SV2 imaging board ("}, {5, "PIXCI D imaging board ("}, {6, "PIXCI D imaging board ("},
                 {7, "PIXCI A imaging board ("},   {8, "PIXCI D imaging board ("}, {17, "PIXCI CL2 imaging board ("},
                 {18, "PIXCI SI imaging board ("}, {33, "PIXCI EL1DB IR imaging board ("},
                 {34, "PIXCI SI4 imaging board ("}, {0, "PIXCI imaging board ("}, {35, "PIXCI imaging board ("}};
    for (const Case& c : cases) EXPECT_STREQ(ModelName(c.code), c.name) << c.code;
}

TEST_F(EpixDevice, WithoutABoardNothingIsListedAndOpenFailsWithTheLibraryClosedAgain)
{
    auto s = Scripted({});
    EXPECT_EQ(MakeEnumerator()->GetDeviceCount(), 0);
    auto device = MakeDevice("0");
    EXPECT_EQ(FailureText([&] { device->Open(&request, false); }), kEpixDriverFailed);
    const Strings log = s->Logged();
    ASSERT_EQ(log.size(), 3u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[0], "open -DM 0x00 -XU 0x01");
    EXPECT_EQ(log[2], "close");
    EXPECT_EQ(Boards().openCount, 0);
    // StopCapture and Close after the failed Open call nothing.
    device->StopCapture();
    device->Close();
    EXPECT_EQ(s->Logged().size(), 3u);
}

TEST_F(EpixDevice, ALibraryThatDoesNotOpenFailsOpen)
{
    auto s = Scripted();
    s->libraryOpenResult = -1;
    auto device = MakeDevice("0");
    EXPECT_EQ(FailureText([&] { device->Open(&request, false); }), kEpixDriverFailed);
    EXPECT_EQ(Boards().openCount, 0);
    EXPECT_TRUE(Boards().inUse.empty());
}

TEST_F(EpixDevice, ASecondDeviceOfTheSameUnitIsRefusedUntilTheFirstCloses)
{
    auto s = Scripted();
    auto first = MakeDevice("0");
    auto second = MakeDevice("0");
    first->Open(&request, false);
    EXPECT_EQ(FailureText([&] { second->Open(&request, false); }), kEpixInUse);
    // The refusal left the first device's unit and the library as they were.
    EXPECT_EQ(Boards().openCount, 1);
    EXPECT_EQ(Boards().inUse.count(1u), 1u);
    second->StopCapture();
    second->Close();
    EXPECT_EQ(Boards().inUse.count(1u), 1u);
    EXPECT_EQ(Boards().openCount, 1);
    first->Close();
    EXPECT_EQ(Boards().openCount, 0);
    EXPECT_NO_THROW(second->Open(&request, false));
    second->Close();
    Strings closes;
    for (const std::string& line : s->Logged())
        if (line == "close") closes.push_back(line);
    EXPECT_EQ(closes.size(), 2u);
}

TEST_F(EpixDevice, AUnitWhoseSetUpFailedIsRefusedWithItsNumberWhileTheOthersWork)
{
    struct Case {
        const char* name;
        std::int32_t first, second;
        bool fails;
    } cases[] = {{"first step fails", -1, 0, true},
                 {"second step fails", 0, -5, true},
                 {"second step already set up", 0, kAlreadySetUp, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetBoards();
        auto s = Scripted({{0, 4}, {1, 4}});
        s->firstSetUp[1] = c.first;
        s->secondSetUp[1] = c.second;
        auto good = MakeDevice("0");
        auto bad = MakeDevice("1");
        good->Open(&request, false);
        EXPECT_EQ(FailureText([&] { bad->Open(&request, false); }),
                  c.fails ? "The camera connected to the board 1 could not start." : "");
        EXPECT_EQ(Boards().openCount, c.fails ? 1 : 2);
        EXPECT_EQ(Boards().failedUnits.count(2u), c.fails ? 1u : 0u);
        bad->Close();
        good->Close();
        EXPECT_EQ(Boards().openCount, 0);
        EXPECT_TRUE(Boards().inUse.empty());
    }
}

TEST_F(EpixDevice, TheUnitsSetUpAreThoseFoundAtUnitsTwoAndFive)
{
    auto s = Scripted({{2, 4}, {5, 4}});
    auto device = MakeDevice("5");
    device->Open(&request, false);
    Strings setUps;
    for (const std::string& line : s->Logged())
        if (line.rfind("set up", 0) == 0) setUps.push_back(line);
    EXPECT_EQ(setUps, (Strings{"set up 4 31234", "set up 32 31237"}));
    EXPECT_EQ(s->Logged().front(), "open -DM 0x024 -XU 0x01");
    EXPECT_TRUE(Boards().failedUnits.empty());
    device->Close();
}

TEST_F(EpixDevice, AFailedInitialisationUndoesTheOpenAndALaterOpenSucceeds)
{
    auto s = Scripted();
    s->geometryResult = -1;
    auto device = MakeDevice("0");
    EXPECT_EQ(FailureText([&] { device->Open(&request, false); }), kEpixInitFailed);
    EXPECT_EQ(Boards().openCount, 0);
    EXPECT_TRUE(Boards().inUse.empty());
    s->geometryResult = 0;
    auto again = MakeDevice("0");
    EXPECT_NO_THROW(again->Open(&request, false));
    EXPECT_EQ(Boards().openCount, 1);
    again->Close();
    EXPECT_EQ(Boards().openCount, 0);
}

TEST_F(EpixDevice, ADeviceIdThatIsNoUnitFailsAsAConversionError)
{
    Scripted();
    for (const char* id : {"x", "", "15", "-1", "3a", "99999999999"}) {
        auto device = MakeDevice(id);
        EXPECT_EQ(FailureText([&] { device->Open(&request, false); }).rfind("std: ", 0), 0u) << id;
        EXPECT_EQ(Boards().openCount, 0) << id;
    }
}

TEST_F(EpixDevice, GreyAndColourFramesAreReadWholeIntoTheImage)
{
    struct Case {
        bool colour;
        std::int32_t samples, model, step, perPixel, code;
    } cases[] = {{false, 307200, 0, 640, 1, kGreyCode}, {true, 921600, 2, 1920, 3, kBGRCode}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour ? "colour" : "grey");
        ResetBoards();
        auto s = Scripted();
        auto device = MakeDevice("0");
        device->Open(&request, c.colour);
        IImageInitInfo* info = device->GetImageInitInfo();
        ASSERT_NE(info, nullptr);
        auto* image = dynamic_cast<IImageInitInfo*>(info);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetColorModel(), c.model);
        EXPECT_EQ(image->GetStepSize(), c.step);
        device->StartCapture();
        ASSERT_TRUE(s->Frame(9));
        device->StopCapture();
        device->Close();
        const Read read = s->reads.front();
        EXPECT_EQ(read.samples, c.samples);
        EXPECT_EQ(read.perPixel, c.perPixel);
        EXPECT_EQ(read.code, c.code);
        EXPECT_EQ(std::vector<std::int32_t>({read.left, read.top, read.right, read.bottom}),
                  std::vector<std::int32_t>({0, 0, 640, 480}));
        const Strings log = s->Logged();
        EXPECT_EQ(log[log.size() - 3], "start 1");
        EXPECT_EQ(log[log.size() - 2], "stop 1");
        EXPECT_EQ(log.back(), "close");
    }
}

TEST_F(EpixDevice, TwoFramesBeforeAFetchGiveTheLaterOneOnce)
{
    auto s = Scripted();
    auto device = MakeDevice("0");
    device->Open(&request, false);
    counted<CImageImpl> image = Destination(*device);
    device->StartCapture();
    ASSERT_TRUE(s->Frame(11));
    ASSERT_TRUE(s->Frame(12));
    ASSERT_TRUE(device->GetFrame(image.get()));
    const auto* pixels = static_cast<const std::uint8_t*>(image->GetRoiData());
    EXPECT_EQ(pixels[0], 12);
    EXPECT_EQ(pixels[640 * 480 - 1], 12);
    // Each frame asks an activation, the second maybe just after its pixels.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (request.count.load() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(request.count.load(), 2);
    // Without a new frame: false, and the destination as it was.
    EXPECT_FALSE(device->GetFrame(image.get()));
    EXPECT_EQ(static_cast<const std::uint8_t*>(image->GetRoiData())[0], 12);
    device->StopCapture();
    device->Close();
}

TEST_F(EpixDevice, ARegionIsReadAtItsFirstPixelRowByRowAtTheImageStep)
{
    auto s = Scripted();
    auto device = MakeDevice("0");
    device->Open(&request, false);
    counted<CImageImpl> image = Destination(*device);
    device->SetRegion(10, 20, 100, 50);
    device->StartCapture();
    ASSERT_TRUE(s->Frame(200));
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (!device->GetFrame(image.get()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    device->StopCapture();
    device->Close();
    std::int32_t samples = 0;
    for (std::size_t row = 0; row < 50; ++row) {
        ASSERT_LT(row, s->reads.size());
        const Read& read = s->reads[row];
        EXPECT_EQ(std::vector<std::int32_t>({read.left, read.top, read.right, read.bottom}),
                  std::vector<std::int32_t>({10, 20 + static_cast<std::int32_t>(row), 110,
                                             21 + static_cast<std::int32_t>(row)}));
        samples += read.samples;
    }
    EXPECT_EQ(samples, 5000);
    EXPECT_EQ(device->LastReadSamples(), 5000);
    image->ResetRoi();
    const auto* pixels = static_cast<const std::uint8_t*>(image->GetRoiData());
    const std::int32_t step = image->GetStep();
    EXPECT_EQ(pixels[20 * step + 10], 200);
    EXPECT_EQ(pixels[69 * step + 109], 200);
    // Outside the region the image is as it was made.
    EXPECT_EQ(pixels[20 * step + 9], 0);
    EXPECT_EQ(pixels[20 * step + 110], 0);
    EXPECT_EQ(pixels[70 * step + 10], 0);
}

TEST_F(EpixDevice, ControlsScaleTheirValuesAndReportNegativeResults)
{
    auto s = Scripted();
    auto device = MakeDevice("0");
    device->Open(&request, false);
    EXPECT_EQ(device->SetContrastBrightness(1.5, 0.25), 5);
    EXPECT_EQ(s->Logged().back(), "contrast 150 25");
    EXPECT_EQ(FailureText([&] { device->SetContrastBrightness(-1, 0); }), "Epix board error: code -3");
    device->Close();
}

TEST_F(EpixDevice, TheFormatFileIsBesideTheModuleWhateverTheCurrentFolder)
{
    auto s = Scripted();
    char* before = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir("/"), 0);
    auto device = MakeDevice("0");
    device->Open(&request, false);
    device->Close();
    ASSERT_EQ(::chdir(before), 0);
    std::free(before);
    const std::string expected = (tqc::GetExecutableFolder() / kFormatFileName).string();
    EXPECT_EQ(s->Logged()[1], "format " + expected);
}

TEST_F(EpixDevice, TheSimulatedBoardsAreUnitsZeroAndTwoAndCountTheirFrames)
{
    InstallCalls(SimulatedCalls());
    auto enumerator = MakeEnumerator();
    ASSERT_EQ(enumerator->GetDeviceCount(), 2);
    EXPECT_EQ(std::string(enumerator->GetDeviceID(0)) + " " + enumerator->GetDeviceName(0),
              "0 PIXCI CL1 imaging board (0)");
    EXPECT_EQ(std::string(enumerator->GetDeviceID(1)) + " " + enumerator->GetDeviceName(1),
              "2 PIXCI SV4 imaging board (2)");
    for (bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "colour" : "grey");
        auto device = MakeDevice("2");
        device->Open(&request, colour);
        counted<CImageImpl> image = Destination(*device);
        device->StartCapture();
        const auto deadline = std::chrono::steady_clock::now() + kBound;
        std::vector<int> counters;
        while (counters.size() < 2 && std::chrono::steady_clock::now() < deadline) {
            if (device->GetFrame(image.get()))
                counters.push_back(static_cast<const std::uint8_t*>(image->GetRoiData())[0]);
            std::this_thread::sleep_for(1ms);
        }
        device->StopCapture();
        device->Close();
        ASSERT_EQ(counters.size(), 2u);
        EXPECT_NE(counters[0], counters[1]);
        const auto* pixels = static_cast<const std::uint8_t*>(image->GetRoiData());
        const std::int32_t step = image->GetStep();
        const int f = pixels[0];
        const int perPixel = colour ? 3 : 1;
        for (int s = 0; s < perPixel; ++s)
            EXPECT_EQ(pixels[7 * step + 5 * perPixel + s], SimulatedSample(colour, f, 5, 7, s));
    }
}

}  // namespace epix_device_test
