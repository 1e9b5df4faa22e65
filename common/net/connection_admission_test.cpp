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

// A listener whose connections wait between their requests: the cap per
// address holds only connections in the middle of one, idle ones go at the
// overall cap (idlest first), and a refusal says when to try again.
TEST(ConnectionAdmission, CountingOnlyBusyConnectionsPerAddressIdleOnesNeverLockAPeerOut)
{
    ConnectionAdmission admission({4, 2, true, true, 1});
    const auto a = admission.Admit("127.0.0.1", kStart);
    const auto b = admission.Admit("127.0.0.1", kStart + 1s);
    const auto c = admission.Admit("127.0.0.1", kStart + 2s);
    ASSERT_TRUE(c.admitted);  // three idle ones from one address
    EXPECT_FALSE(c.displaced);
    admission.MarkBusy(a.id);
    admission.MarkBusy(b.id);
    EXPECT_EQ(admission.BusyFrom("127.0.0.1"), 2u);
    // Two in the middle of a request: the address's cap.
    const auto refused = admission.Admit("127.0.0.1", kStart + 3s);
    EXPECT_FALSE(refused.admitted);
    EXPECT_EQ(refused.refusal, "2 connections from that address are in the middle of a request, the most the server "
                               "takes from one address");
    EXPECT_EQ(refused.retrySeconds, 1u);
    // Answered, a connection waits again and counts no more.
    admission.MarkWaiting(a.id, kStart + 4s);
    const auto d = admission.Admit("127.0.0.1", kStart + 5s);
    ASSERT_TRUE(d.admitted);
    // The overall cap: the idlest waiting one (c, idle since 2 s) makes room.
    const auto e = admission.Admit("10.0.0.9", kStart + 6s);
    ASSERT_TRUE(e.admitted);
    EXPECT_EQ(e.displaced, c.id);
    EXPECT_EQ(admission.Count(), 4u);
    admission.Release(b.id);
    EXPECT_EQ(admission.BusyFrom("127.0.0.1"), 0u);
}

// Among waiting connections those that proved least go first, whatever their
// idle time: a flood of new connections displaces its own, not a client that
// was served and waits.
TEST(ConnectionAdmission, ALowerStandingIsDisplacedBeforeALongerIdleTime)
{
    ConnectionAdmission admission({2, 2, true, true});
    const auto served = admission.Admit("127.0.0.1", kStart);
    admission.Raise(served.id, 2);
    const auto silent = admission.Admit("127.0.0.1", kStart + 5s);
    const auto next = admission.Admit("127.0.0.1", kStart + 6s);
    ASSERT_TRUE(next.admitted);
    EXPECT_EQ(next.displaced, silent.id);
    const auto after = admission.Admit("127.0.0.1", kStart + 7s);
    EXPECT_EQ(after.displaced, next.id);
    admission.Raise(after.id, 2);
    EXPECT_EQ(admission.Admit("127.0.0.1", kStart + 8s).displaced, served.id);  // the same standing: the idlest
}

}  // namespace connection_admission_test
