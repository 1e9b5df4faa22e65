// The module's synchroniser alone: masters registered, published and
// unregistered, slaves listed, flagged and unlisted, the failures' texts,
// slaves woken by their master's times, and the bounded wait for slaves.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "catalogs/system/media/av_synchronizer.h"
#include "qev/IException.h"
#include "qev/reference_counted.h"

namespace Qev {
namespace av_synchronizer_test {

constexpr TIME kUnknown = CAudioVideoSyncronizer::kUnknownTime;

// A slave block's on-request activation request, counting the requests.
class CountedRequests final
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<IBlockActivationRequest>>> {
public:
    void RequestActivation() override { ++requests; }
    void RequestActivation(TIME) override { ++requests; }
    std::atomic<int> requests{0};
};

// The text of the logic exception the call throws ("" when it throws none).
template <class F>
std::string Failure(F&& call)
{
    try {
        call();
    } catch (const ILogicException& e) {
        return e.GetDescription();
    }
    return "";
}

TEST(AudioVideoSyncronizer, MastersAreRegisteredOnceAndAgainAfterTheyLeave)
{
    CAudioVideoSyncronizer sync;
    EXPECT_FALSE(sync.MasterExists("m"));
    sync.RegisterMaster("m");
    EXPECT_TRUE(sync.MasterExists("m"));
    EXPECT_EQ(Failure([&] { sync.RegisterMaster("m"); }), "Master already exists");
    // A fresh master knows none of its times.
    EXPECT_EQ(sync.GetMediaTime("m"), kUnknown);
    EXPECT_EQ(sync.GetDuration("m"), kUnknown);
    EXPECT_EQ(sync.GetPresentationTime("m"), kUnknown);
    sync.SetMasterTimes("m", 10, 20, 30);
    EXPECT_EQ(sync.GetMediaTime("m"), 10);
    EXPECT_EQ(sync.GetDuration("m"), 20);
    EXPECT_EQ(sync.GetPresentationTime("m"), 30);
    sync.UnregisterMaster("m");
    EXPECT_FALSE(sync.MasterExists("m"));
    EXPECT_EQ(Failure([&] { sync.GetMediaTime("m"); }), "(MEDIATIME) Master not found");
    sync.RegisterMaster("m");
    EXPECT_EQ(sync.GetMediaTime("m"), kUnknown);
}

TEST(AudioVideoSyncronizer, UnknownMastersFailWithTheTextOfEachTime)
{
    CAudioVideoSyncronizer sync;
    // The setter's media-time text has a blank that the getter's lacks.
    EXPECT_EQ(Failure([&] { sync.SetMasterTimes("none", 1, 2, 3); }), "(MEDIA TIME) Master not found");
    EXPECT_EQ(Failure([&] { sync.GetMediaTime("none"); }), "(MEDIATIME) Master not found");
    EXPECT_EQ(Failure([&] { sync.GetDuration("none"); }), "(DURATION) Master not found");
    EXPECT_EQ(Failure([&] { sync.GetPresentationTime("none"); }), "(PRESENTATION TIME) Master not found");
}

TEST(AudioVideoSyncronizer, SlavesAreListedPerRegistrationWithOneFlagEach)
{
    CAudioVideoSyncronizer sync;
    CountedRequests slave;
    // No slaves: caught up; slaves may come before their master.
    EXPECT_TRUE(sync.AllSlavesCaughtUp("m"));
    sync.RegisterSlave("m", "s", &slave);
    sync.RegisterSlave("m", "s", &slave);
    EXPECT_FALSE(sync.GetSlaveFlag("s"));
    EXPECT_FALSE(sync.AllSlavesCaughtUp("m"));
    sync.SetSlaveFlag("s", true);
    EXPECT_TRUE(sync.AllSlavesCaughtUp("m"));
    // One unregistration removes one of the two entries; the flag stays.
    sync.UnregisterSlave("m", "s");
    EXPECT_TRUE(sync.GetSlaveFlag("s"));
    sync.RegisterMaster("m");
    sync.SetMasterTimes("m", 0, 400000, 0);
    EXPECT_EQ(slave.requests, 1);
    // Registering again resets the flag.
    sync.RegisterSlave("m", "s", &slave);
    EXPECT_FALSE(sync.GetSlaveFlag("s"));
    // Unlisted everywhere, the flag goes at the next unregistration.
    sync.UnregisterSlave("m", "s");
    sync.UnregisterSlave("m", "s");
    EXPECT_TRUE(sync.AllSlavesCaughtUp("m"));
    sync.UnregisterSlave("m", "s");
    EXPECT_EQ(Failure([&] { sync.GetSlaveFlag("s"); }), "Invalid SLAVE id");
}

TEST(AudioVideoSyncronizer, UnknownSlavesAreIgnoredBySetterAndRefusedByGetter)
{
    CAudioVideoSyncronizer sync;
    sync.SetSlaveFlag("unknown", true);
    EXPECT_EQ(Failure([&] { sync.GetSlaveFlag("unknown"); }), "Invalid SLAVE id");
    // The master's slave list survives the master.
    CountedRequests slave;
    sync.RegisterMaster("m");
    sync.RegisterSlave("m", "s", &slave);
    sync.UnregisterMaster("m");
    EXPECT_FALSE(sync.AllSlavesCaughtUp("m"));
}

TEST(AudioVideoSyncronizer, AMastersTimesWakeEachOfItsSlavesOnce)
{
    CAudioVideoSyncronizer sync;
    CountedRequests first;
    CountedRequests second;
    CountedRequests other;
    sync.RegisterMaster("m");
    sync.RegisterMaster("n");
    sync.RegisterSlave("m", "a", &first);
    sync.RegisterSlave("m", "b", &second);
    sync.RegisterSlave("n", "c", &other);
    sync.SetMasterTimes("m", 400000, 400000, 1000);
    EXPECT_EQ(first.requests, 1);
    EXPECT_EQ(second.requests, 1);
    EXPECT_EQ(other.requests, 0);
    sync.SetMasterTimes("m", 800000, 400000, 401000);
    EXPECT_EQ(first.requests, 2);
    EXPECT_EQ(second.requests, 2);
}

TEST(AudioVideoSyncronizer, TheWaitForSlavesEndsWhenTheyAreReadyOrAtItsLimit)
{
    using namespace std::chrono_literals;
    CAudioVideoSyncronizer sync;
    CountedRequests slave;
    sync.RegisterMaster("m");
    sync.RegisterSlave("m", "s", &slave);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(sync.WaitForSlaves("m", 200ms, 40ms));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 200ms);
    EXPECT_LT(waited, 2s);
    // Abandoned at once.
    EXPECT_FALSE(sync.WaitForSlaves("m", 10s, 40ms, [] { return true; }));
    sync.SetSlaveFlag("s", true);
    EXPECT_TRUE(sync.WaitForSlaves("m", 0ms, 40ms));
}

}  // namespace av_synchronizer_test
}  // namespace Qev
