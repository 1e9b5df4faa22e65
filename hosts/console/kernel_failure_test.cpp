#include "hosts/console/kernel_failure.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace Qev::console {
namespace kernel_failure_test {

TEST(RunThenCleanUp, FailuresAreCopiedAndRaisedAfterTheCleanUp)
{
    int cleanUps = 0;
    const auto cleanUp = [&cleanUps] { ++cleanUps; };

    RunThenCleanUp([] {}, cleanUp);
    EXPECT_EQ(cleanUps, 1);

    try {
        RunThenCleanUp([] { throw KernelFailure("patch cannot be loaded"); }, cleanUp);
        ADD_FAILURE() << "no failure";
    } catch (const IException& failure) {
        EXPECT_STREQ(failure.GetDescription(), "patch cannot be loaded");
    }
    EXPECT_EQ(cleanUps, 2);

    try {
        RunThenCleanUp([] { throw std::logic_error("bad state"); }, cleanUp);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "bad state");
    }
    EXPECT_EQ(cleanUps, 3);

    // Anything else passes as it is, without the clean-up.
    EXPECT_THROW(RunThenCleanUp([] { throw 42; }, cleanUp), int);
    EXPECT_EQ(cleanUps, 3);
}

}  // namespace kernel_failure_test
}  // namespace Qev::console
