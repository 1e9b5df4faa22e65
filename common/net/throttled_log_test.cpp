// The throttled log: one line a period, the like events counted into the next.
#include "common/net/throttled_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace throttled_log_test {

TEST(ThrottledLog, OneLineAPeriodWithTheCountOfTheLikeEvents)
{
    tqc::net::ThrottledLog log(std::chrono::hours(1));
    std::vector<std::string> lines;
    const auto sink = [&](const std::string& line) { lines.push_back(line); };
    log.Write(sink, "refused");
    log.Write(sink, "refused");
    log.Write(sink, "refused");
    ASSERT_EQ(lines, std::vector<std::string>{"refused"});
    log.Flush(sink, [](std::uint64_t n) { return std::to_string(n) + " more refused"; });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "2 more refused");
    // After a flush the next line is written at once.
    log.Write(sink, "again");
    EXPECT_EQ(lines.back(), "again");
    tqc::net::ThrottledLog often(std::chrono::seconds(0));
    often.Write(sink, "a");
    often.Write(sink, "b");
    EXPECT_EQ(lines.back(), "b");
}

TEST(ThrottledLog, ABurstOfLinesAPeriodThenTheCount)
{
    tqc::net::ThrottledLog log(std::chrono::hours(1), 3);
    std::vector<std::string> lines;
    const auto sink = [&](const std::string& line) { lines.push_back(line); };
    for (int i = 0; i < 5; ++i)
        log.Write(sink, "closed " + std::to_string(i));
    EXPECT_EQ(lines, (std::vector<std::string>{"closed 0", "closed 1", "closed 2"}));
    log.Flush(sink, [](std::uint64_t n) { return std::to_string(n) + " more closed"; });
    EXPECT_EQ(lines.back(), "2 more closed");
}

}  // namespace throttled_log_test
