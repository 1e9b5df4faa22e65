// The imports through which the OpenNI 2 library and the drivers it loads
// ask whether a thread is alive, once the system layer has initialised it:
// each is bound to the guard, and binding again finds them bound.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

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
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    });
}

}  // namespace thread_checks_test
