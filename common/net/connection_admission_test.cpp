// The admission of a listener's connections: the caps, their refusal texts,
// and the displacement of the waiting connection idle longest.
#include "common/net/connection_admission.h"

#include <gtest/gtest.h>

namespace connection_admission_test {

using tqc::net::ConnectionAdmission;
using namespace std::chrono_literals;

const ConnectionAdmission::Clock::time_point kStart{};

TEST(ConnectionAdmission, WithoutDisplacementTheCapsRefuseWithTheirTexts)
{
    ConnectionAdmission admission({3, 2, false});
    EXPECT_TRUE(admission.Admit("10.0.0.1", kStart).admitted);
    EXPECT_TRUE(admission.Admit("10.0.0.1", kStart).admitted);
    const auto fromAddress = admission.Admit("10.0.0.1", kStart);
    EXPECT_FALSE(fromAddress.admitted);
    EXPECT_EQ(fromAddress.refusal,
              "2 connections from that address are open, the most the server takes from one address");
    EXPECT_TRUE(admission.Admit("10.0.0.2", kStart).admitted);
    const auto overall = admission.Admit("10.0.0.3", kStart);
    EXPECT_FALSE(overall.admitted);
    EXPECT_EQ(overall.refusal, "3 connections are open, the most the server takes");
    EXPECT_EQ(admission.Count(), 3u);
}

TEST(ConnectionAdmission, AtACapTheWaitingConnectionIdleLongestMakesRoom)
{
    ConnectionAdmission admission({3, 2, true});
    const auto a = admission.Admit("10.0.0.1", kStart);
    const auto b = admission.Admit("10.0.0.1", kStart + 1s);
    admission.Touch(a.id, kStart + 2s);
    // The address's cap: its own idlest (b) goes.
    const auto c = admission.Admit("10.0.0.1", kStart + 3s);
    ASSERT_TRUE(c.admitted);
    EXPECT_EQ(c.displaced, b.id);
    EXPECT_EQ(admission.CountFrom("10.0.0.1"), 2u);
    // A busy connection is never displaced: the overall cap takes the idlest waiting one of any address.
    admission.MarkBusy(a.id);
    const auto d = admission.Admit("10.0.0.2", kStart + 4s);
    ASSERT_TRUE(d.admitted);
    EXPECT_FALSE(d.displaced);
    const auto e = admission.Admit("10.0.0.3", kStart + 5s);
    ASSERT_TRUE(e.admitted);
    EXPECT_EQ(e.displaced, c.id);
    // All busy: refused.
    admission.MarkBusy(d.id);
    admission.MarkBusy(e.id);
    const auto f = admission.Admit("10.0.0.4", kStart + 6s);
    EXPECT_FALSE(f.admitted);
    EXPECT_EQ(f.refusal, "3 connections are open, the most the server takes");
    admission.Release(a.id);
    EXPECT_TRUE(admission.Admit("10.0.0.4", kStart + 7s).admitted);
}

}  // namespace connection_admission_test
