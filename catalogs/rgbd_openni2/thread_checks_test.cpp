// The imports through which the OpenNI 2 library and the drivers it loads
// ask whether a thread is alive, once the system layer has initialised it:
// each is bound to the guard, and binding again finds them bound. The
// threads a driver starts with a stream (the Dummy device's frame threads)
// are noted, run while the stream does and have ended once its stop
// returns, also where the stop comes right after the start (which the Dummy
// driver's threads miss).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "catalogs/rgbd_openni2/openni2_api.h"
#include "catalogs/rgbd_openni2/thread_checks.h"
#include "sdk/testing/catalog_kernel.h"

namespace thread_checks_test {

using namespace Qev;
using namespace Qev::openni2;

TEST(OpenNI2ThreadChecks, TheLibraryAndItsDriversAskThroughTheGuardOnceInitialised)
{
    Qev::testing::InOwnProcess([] {
        EXPECT_FALSE(ThreadChecksGuarded("libOpenNI2.so.0"));
        ASSERT_EQ(SystemOpenNI2Api().Initialize(kApiVersion), kStatusOK) << SystemOpenNI2Api().GetExtendedError();
        for (const char* object : {"libOpenNI2.so.0", "libDummyDevice.so.0", "libOniFile.so.0"})
            EXPECT_TRUE(ThreadChecksGuarded(object)) << object;
        const int bound = GuardThreadChecks();
        EXPECT_GE(bound, 3);
        EXPECT_EQ(GuardThreadChecks(), bound);
        // The drivers' threads may outlive the process's static objects.
        Qev::testing::ExitWithVerdict();
    });
}

TEST(OpenNI2DriverThreads, TheDummyDevicesFrameThreadsAreNotedWithTheStartAndEndAfterTheStop)
{
    Qev::testing::InOwnProcess([] {
        ::setenv("QEV_OPENNI2_EXTRA_URIS", "Dummy", 1);
        OpenNI2Api& api = SystemOpenNI2Api();
        ASSERT_EQ(api.Initialize(kApiVersion), kStatusOK) << api.GetExtendedError();
        const int bound = GuardDriverThreads();
        EXPECT_GE(bound, 1);
        EXPECT_EQ(GuardDriverThreads(), bound);
        OpenNI2Api::DeviceHandle device = nullptr;
        ASSERT_EQ(api.DeviceOpen("Dummy", &device), kStatusOK) << api.GetExtendedError();
        for (int run = 0; run < 2; ++run) {
            std::vector<OpenNI2Api::StreamHandle> streams;
            for (int sensor : {kSensorDepth, kSensorColour}) {
                OpenNI2Api::StreamHandle stream = nullptr;
                ASSERT_EQ(api.DeviceCreateStream(device, sensor, &stream), kStatusOK) << api.GetExtendedError();
                streams.push_back(stream);
            }
            DriverThreads started;
            for (OpenNI2Api::StreamHandle stream : streams) {
                const DriverThreads ofStream =
                    DriverThreadsStartedBy([&] { ASSERT_EQ(api.StreamStart(stream), kStatusOK); });
                EXPECT_GE(ofStream.size(), 1u) << "run " << run;
                started.insert(started.end(), ofStream.begin(), ofStream.end());
            }
            for (const auto& thread : started)
                EXPECT_FALSE(DriverThreadEnded(*thread)) << "run " << run;
            for (OpenNI2Api::StreamHandle stream : streams)
                api.StreamDestroy(stream);
            for (const auto& thread : started)
                EXPECT_TRUE(DriverThreadEnded(*thread)) << "run " << run;
            EXPECT_TRUE(AwaitDriverThreadsEnd(started, std::chrono::seconds(0))) << "run " << run;
        }
        // The drivers' threads may outlive the process's static objects.
        Qev::testing::ExitWithVerdict();
    });
}

}  // namespace thread_checks_test
