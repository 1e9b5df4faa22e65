#include "hosts/controls/logic/catch_boundary.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/base/exceptions.h"

namespace catch_boundary_test {

std::vector<std::string> g_reports;

void Collect(const char* where, const char* description)
{
    g_reports.push_back(std::string(where) + ": " + description);
}

TEST(CatchBoundary, StopsAndReportsWhatTheBodyThrows)
{
    g_reports.clear();
    const tqc::CaughtExceptionReporter previous = tqc::SetCaughtExceptionReporter(&Collect);
    int ran = 0;
    EXPECT_TRUE(tqc::CatchBoundary("quiet", [&] { ++ran; }));
    EXPECT_FALSE(tqc::CatchBoundary("logic", [] { throw CTQLogicException("String resource not found"); }));
    EXPECT_FALSE(tqc::CatchBoundary("index", [] { throw CTQIndexException(7, 0, 3); }));
    EXPECT_FALSE(tqc::CatchBoundary("std", [] { throw std::runtime_error("bad"); }));
    EXPECT_FALSE(tqc::CatchBoundary("other", [] { throw 42; }));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(g_reports, (std::vector<std::string>{
                             "logic: <Logic Exception>: \"String resource not found\"",
                             "index: <Index Exception> Requested index: 7; Valid Boundaries: [0, 3]",
                             "std: bad",
                             "other: unknown exception",
                         }));
    EXPECT_EQ(tqc::SetCaughtExceptionReporter(previous), &Collect);
}

}  // namespace catch_boundary_test
