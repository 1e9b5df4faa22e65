#pragma once
// For the tests of the DepthSense catalog's blocks: a sensor block driven on
// the test's clock while a device thread delivers its frames.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

// Executes the block until the output is renewed: false after 20 s.
inline bool ExecuteUntilRenewed(DrivenBlock& block, const char* output)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        EXPECT_TRUE(block.Execute());
        if (block.Renewed(output))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

}  // namespace Qev::testing
