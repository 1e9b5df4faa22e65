// The ASIO device's start-up over the simulated driver: each failing step's
// text, the no-output refusal, channel groups, the buffer-size choice,
// sample types, latencies, preallocation, the enumerator, and the driver's
// life with two users.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "catalogs/steinberg/device/asio_device_enumerator.h"
#include "catalogs/steinberg/device/testing/device_fixture.h"
#include "common/media/jack_servers.h"
#include "kernel/objects/module.h"
#include "qev/IException.h"
#include "sdk/testing/catalog_kernel.h"

namespace asio_startup_test {

using namespace Qev;
using namespace Qev::steinberg;
using namespace Qev::steinberg::testing;

const std::string kPrefix = "Initialization of ASIO device 'Simulated loopback' failed: ";

struct FailingStep {
    const char* call;
    std::int32_t failingCall;
    const char* reason;
};

class StartUpFailure : public SimulatedDeviceTest, public ::testing::WithParamInterface<FailingStep> {};

TEST_P(StartUpFailure, GivesTheStepsText)
{
    Settings().failing = GetParam().call;
    Settings().failingCall = GetParam().failingCall;
    auto device = MakeDevice(kSimulatedDriverID);
    EXPECT_EQ(OpenError(*device, false), kPrefix + GetParam().reason + "\n");
    // The failed state stays: a second Open neither retries nor raises.
    EXPECT_EQ(OpenError(*device, true), "");
    EXPECT_FALSE(SimulatedDriverRunning());
    device->Close(false);
    device->Close(true);
    EXPECT_FALSE(device->HasManagerThread());
}

// Two inputs and two outputs: the channel info calls are inputs 0-1,
// outputs 0-1, then the four entries of the buffers, outputs first.
INSTANTIATE_TEST_SUITE_P(Steps, StartUpFailure,
                         ::testing::Values(FailingStep{"init", 0, "ASIO::init() failed (simulated failure)"},
                                           FailingStep{"getChannels", 0, "ASIO::getChannels() failed"},
                                           FailingStep{"getChannelInfo", 1, "ASIO::getChannelInfo(input 1) failed"},
                                           FailingStep{"getChannelInfo", 2, "ASIO::getChannelInfo(output 0) failed"},
                                           FailingStep{"getChannelInfo", 7, "ASIO::getChannelInfo(3) failed"},
                                           FailingStep{"getBufferSize", 0, "ASIO::getBufferSize() failed"},
                                           FailingStep{"canSampleRate", 0, "ASIO::canSampleRate(44100) failed, error=-998"},
                                           FailingStep{"setSampleRate", 0, "ASIO::setSampleRate(44100) failed, error=-998"},
                                           FailingStep{"createBuffers", 0, "ASIO::createBuffers()"},
                                           FailingStep{"getLatencies", 0, "ASIO::getLatencies() failed"},
                                           FailingStep{"start", 0, "ASIO::start() failed"}));

TEST_F(SimulatedDeviceTest, ADriverSlowerThanTheAbortTimeoutGivesTheTimeoutText)
{
    IKernelServices& services = Qev::testing::Services();
    const TIME timeout = services.GetPropertyTime("kernel", "abort_timeout");
    services.SetPropertyTime("kernel", "abort_timeout", 2'000'000);  // 200 ms
    Settings().initDelayMs = 1500;
    {
        auto device = MakeDevice(kSimulatedDriverID);
        EXPECT_EQ(OpenError(*device, false), "Initialization of ASIO device 'Simulated loopback' failed. Timeout expired.");
        EXPECT_EQ(OpenError(*device, true), "") << "a later Open waits for nothing";
        device->Close(false);
        device->Close(true);
        EXPECT_FALSE(device->HasManagerThread());
    }
    services.SetPropertyTime("kernel", "abort_timeout", timeout);
}

TEST_F(SimulatedDeviceTest, AnIdOfNoDriverFailsWithAnEmptyReason)
{
    const std::string id = "{8E2BC6E0-1A3C-11D3-8F79-00A0C9D5E1A4}";
    auto device = MakeDevice(id);
    EXPECT_EQ(OpenError(*device, false), "Initialization of ASIO device '" + id + "' failed: \n");
    device->Close(false);
}

TEST_F(SimulatedDeviceTest, ADriverWithoutOutputsIsRefusedEvenForInput)
{
    Settings().outputs.clear();
    auto device = MakeDevice(kSimulatedDriverID);
    EXPECT_EQ(OpenError(*device, true), kPrefix + "The ASIO driver has no output channels\n");
    device->Close(true);
}

TEST_F(SimulatedDeviceTest, ARateTheDriverDoesNotOfferFails)
{
    auto device = MakeDevice(kSimulatedDriverID);
    device->SetSampleRate(48000);
    EXPECT_EQ(OpenError(*device, false),
              kPrefix + "ASIO::canSampleRate(48000) failed, error=-995; the device takes 44100 Hz\n");
    device->Close(false);
}

TEST_F(SimulatedDeviceTest, InputsStopAtTheFirstChannelOfAnotherGroup)
{
    Settings().inputs = {{0, ASIOSTFloat32LSB}, {0, ASIOSTFloat32LSB}, {1, ASIOSTFloat32LSB}, {0, ASIOSTFloat32LSB}};
    auto device = MakeDevice(kSimulatedDriverID);
    ASSERT_EQ(OpenError(*device, true), "");
    EXPECT_EQ(device->GetInputChannelCount(), 2);
    device->Close(true);
}

struct SampleTypeCase {
    std::int32_t type;
    const char* refusedName;  // null: accepted
};

class SampleTypes : public SimulatedDeviceTest, public ::testing::WithParamInterface<SampleTypeCase> {};

TEST_P(SampleTypes, AreAcceptedOrRefusedByName)
{
    Settings().outputs[1].type = GetParam().type;
    auto device = MakeDevice(kSimulatedDriverID);
    const std::string error = OpenError(*device, false);
    if (!GetParam().refusedName)
        EXPECT_EQ(error, "");
    else
        EXPECT_EQ(error.substr(0, error.find('\n')),
                  kPrefix + "The output channel 1 of the ASIO device Simulated loopback uses the unsupported datatype " +
                      GetParam().refusedName);
    device->Close(false);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SampleTypes,
    ::testing::Values(SampleTypeCase{ASIOSTInt16LSB, nullptr}, SampleTypeCase{ASIOSTInt32LSB, nullptr},
                      SampleTypeCase{ASIOSTFloat32LSB, nullptr}, SampleTypeCase{ASIOSTFloat64LSB, nullptr},
                      SampleTypeCase{ASIOSTInt16MSB, "ASIOSTInt16MSB"}, SampleTypeCase{ASIOSTInt24MSB, "ASIOSTInt24MSB"},
                      SampleTypeCase{ASIOSTInt32MSB, "ASIOSTInt32MSB"},
                      SampleTypeCase{ASIOSTFloat32MSB, "ASIOSTFloat32MSB"},
                      SampleTypeCase{ASIOSTFloat64MSB, "ASIOSTFloat64MSB"},
                      SampleTypeCase{ASIOSTInt32MSB16, "ASIOSTInt32MSB16"},
                      SampleTypeCase{ASIOSTInt32MSB18, "ASIOSTInt32MSB18"},
                      SampleTypeCase{ASIOSTInt32MSB20, "ASIOSTInt32MSB20"},
                      SampleTypeCase{ASIOSTInt32MSB24, "ASIOSTInt32MSB24"},
                      SampleTypeCase{ASIOSTInt24LSB, "ASIOSTInt24LSB"},
                      SampleTypeCase{ASIOSTInt32LSB16, "ASIOSTInt32LSB16"},
                      SampleTypeCase{ASIOSTInt32LSB18, "ASIOSTInt32LSB18"},
                      SampleTypeCase{ASIOSTInt32LSB20, "ASIOSTInt32LSB20"},
                      SampleTypeCase{ASIOSTInt32LSB24, "ASIOSTInt32LSB24"}));

struct BufferSizeCase {
    std::int32_t mode, requested, minimum, maximum, preferred, granularity, chosen;
};

class BufferSizes : public SimulatedDeviceTest, public ::testing::WithParamInterface<BufferSizeCase> {};

TEST_P(BufferSizes, FollowTheModeThroughTheDriver)
{
    const BufferSizeCase& row = GetParam();
    Settings().sizes = {row.minimum, row.maximum, row.preferred, row.granularity};
    auto device = MakeDevice(kSimulatedDriverID);
    device->SetBufferSizeMode(row.mode);
    device->SetBufferSize(row.requested);
    ASSERT_EQ(OpenError(*device, false), "");
    EXPECT_EQ(device->GetBufferSize(), row.chosen);
    device->Close(false);
}

INSTANTIATE_TEST_SUITE_P(Modes, BufferSizes,
                         ::testing::Values(BufferSizeCase{kBufferSizeMin, 44100, 64, 2048, 512, 1, 64},
                                           BufferSizeCase{kBufferSizeMax, 44100, 64, 2048, 512, 1, 2048},
                                           BufferSizeCase{kBufferSizePreferred, 44100, 64, 2048, 512, 1, 512},
                                           // Auto: granularity 0, or no requested size, takes the preferred size
                                           BufferSizeCase{kBufferSizeAuto, 300, 64, 2048, 512, 0, 512},
                                           BufferSizeCase{kBufferSizeAuto, 0, 64, 2048, 512, 32, 512},
                                           // -1 gives the maximum
                                           BufferSizeCase{kBufferSizeAuto, 300, 64, 2048, 512, -1, 2048},
                                           // the default 44100 above the maximum: (1000 / 32) x 32
                                           BufferSizeCase{kBufferSizeAuto, 44100, 64, 1000, 512, 32, 992},
                                           // below the minimum, and within the range rounded down
                                           BufferSizeCase{kBufferSizeAuto, 10, 64, 1000, 512, 32, 64},
                                           BufferSizeCase{kBufferSizeAuto, 300, 64, 1000, 512, 32, 288}));

TEST_F(SimulatedDeviceTest, PreallocatesHalfASecondAndConvertsLatencies)
{
    Settings().inputLatency = 441;
    Settings().outputLatency = 1024;
    auto device = MakeDevice(kSimulatedDriverID);
    device->SetBufferSizeMode(kBufferSizePreferred);
    ASSERT_EQ(OpenError(*device, false), "");
    EXPECT_EQ(device->PreallocatedBuffers(), 43);  // (44100 / 2) / 512
    EXPECT_EQ(device->InputLatency(), 100000);     // 441 samples at 44100 Hz in 100 ns
    EXPECT_EQ(device->OutputLatency(), 232199);    // 1024 x 10^7 / 44100, truncated
    device->Close(false);
}

TEST_F(SimulatedDeviceTest, TheLastUserToCloseStopsTheDriver)
{
    auto device = MakeDevice(kSimulatedDriverID);
    ASSERT_EQ(OpenError(*device, false), "");
    ASSERT_EQ(OpenError(*device, true), "");
    EXPECT_TRUE(SimulatedDriverRunning());
    device->Close(false);
    EXPECT_TRUE(SimulatedDriverRunning()) << "the input block's driver stopped with the output block";
    EXPECT_TRUE(device->HasManagerThread());
    device->Close(true);
    EXPECT_FALSE(SimulatedDriverRunning());
    EXPECT_FALSE(device->HasManagerThread());
}

TEST_F(SimulatedDeviceTest, ADeviceThatGoesWhileRunningStopsItsDriver)
{
    {
        auto device = MakeDevice(kSimulatedDriverID);
        ASSERT_EQ(OpenError(*device, false), "");
        EXPECT_TRUE(SimulatedDriverRunning());
    }
    EXPECT_FALSE(SimulatedDriverRunning());
}

TEST_F(SimulatedDeviceTest, ThePacedDriverRunsOnItsOwnUntilTheRequestIsCleared)
{
    Settings().paced = true;
    auto device = MakeDevice(kSimulatedDriverID);
    CountingRequest request;
    device->SetActivationRequest(&request);
    ASSERT_EQ(OpenError(*device, true), "");
    EXPECT_TRUE(Qev::testing::RunningPatch::WaitFor([&] { return request.count.load() >= 3; }));
    // Cleared under the queue lock: no callback asks the request after this.
    device->SetActivationRequest(nullptr);
    const int asked = request.count.load();
    const std::int64_t ticks = SimulatedDriverTicks();
    EXPECT_TRUE(Qev::testing::RunningPatch::WaitFor([&] { return SimulatedDriverTicks() >= ticks + 3; }));
    device->Close(true);
    EXPECT_EQ(request.count.load(), asked);
}

// The default JACK server first, then every other server this user runs
// (other tests' and services' among them), then the simulated driver.
TEST_F(SimulatedDeviceTest, TheEnumeratorListsJackAndTheSimulatedDriver)
{
    OBJECT_CREATIONCTX context;
    MakeCreationContext(&context, &Qev::testing::Services(), nullptr);
    const char* named = std::getenv("JACK_DEFAULT_SERVER");
    const std::string standard = named && *named ? named : "default";
    std::vector<std::string> expected = {"jack:" + standard};
    for (const std::string& server : Qev::media::RunningJackServers())
        if (server != standard)
            expected.push_back("jack:" + server);
    expected.push_back("simulated:loopback");
    counted<CASIODeviceEnumeratorImpl> enumerator(new CASIODeviceEnumeratorImpl(&context));
    const auto count = static_cast<std::int32_t>(expected.size());
    ASSERT_EQ(enumerator->GetDeviceCount(), count);
    std::vector<std::string> listed;
    for (std::int32_t i = 0; i < count; ++i)
        listed.emplace_back(enumerator->GetDeviceID(i));
    // A server that started or stopped meanwhile aside, the list is the machine's.
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(std::string(enumerator->GetDeviceName(0)), "JACK (" + standard + ")");
    EXPECT_STREQ(enumerator->GetDeviceName(count - 1), "Simulated loopback");
    try {
        enumerator->GetDeviceID(count);
        ADD_FAILURE() << "no exception for an index past the list";
    } catch (const IException& error) {
        EXPECT_NE(std::string(error.GetDescription()).find("[0-" + std::to_string(count - 1) + "]"), std::string::npos)
            << error.GetDescription();
    }
}

TEST(AsioFactories, RefuseAMissingContextOrKernel)
{
    const auto text = [](auto make) {
        try {
            make();
        } catch (const IException& error) {
            return std::string(error.GetDescription());
        }
        return std::string();
    };
    OBJECT_CREATIONCTX empty;
    EXPECT_EQ(text([] { CASIODeviceImpl device(nullptr); }), "Null pointer to creation context.\n");
    EXPECT_EQ(text([&] { CASIODeviceImpl device(&empty); }), "Null pointer to kernel services.\n");
    EXPECT_EQ(text([] { CASIODeviceEnumeratorImpl enumerator(nullptr); }), "Null pointer to creation context.\n");
    EXPECT_EQ(text([&] { CASIODeviceEnumeratorImpl enumerator(&empty); }), "Null pointer to kernel services.\n");
}

}  // namespace asio_startup_test
