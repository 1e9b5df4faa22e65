// Instances that many clients open, start, stop and close at once, on a console
// whose own run of the demo (a patch with a subpatch) goes on beside them: the
// server and the run survive, instances left running by clients that went are
// closed after the grace, the open instances have a cap, the inner patch of a
// subpatch is no instance; what a client is doing, not what it holds, counts
// toward the cap of connections, and wrong keys are logged and slowed.
// These cases run in the ThreadSanitizer phase too.
#include <sys/resource.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/threads/platform/event_fd_pool.h"
#include "kernel/remote/wire/testing/key_file.h"
#include "kernel/remote/wire/testing/raw_connection.h"
#include "tools/remote_client/server_console.h"

namespace Qev::remote {
namespace remote_instances_test {
namespace {

using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Under ThreadSanitizer the console runs several times slower: the loops are
// bounded by time, the figures by what the clients did.
#if defined(__SANITIZE_THREAD__)
constexpr auto kLoadTime = 8s;
#else
constexpr auto kLoadTime = 12s;
#endif

// Waits until the open instances are the ones given (or the limit passes).
bool WaitForOpen(KernelServicesClient& services, const std::set<std::uint64_t>& expected, std::chrono::seconds limit)
{
    const auto until = Clock::now() + limit;
    while (services.GetOpenPatches() != expected) {
        if (Clock::now() > until)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// The console's own run of the demo, once it runs: its instance id.
std::uint64_t RunningDemo(ClientConnection& connection)
{
    KernelServicesClient services(connection);
    const auto limit = Clock::now() + 60s;
    while (Clock::now() < limit) {
        if (const std::uint64_t id = OpenDemo(services)) {
            PatchControlChannelClient channel(connection, services.ConnectPatch("", id));
            const bool running = !channel.IsStopped();
            services.DisconnectPatch(channel.GetToken());
            if (running)
                return id;
        }
        std::this_thread::sleep_for(50ms);
    }
    return 0;
}

// Eight clients open instances of the demo, which holds a subpatch, and close
// them (some start and stop theirs, some leave without closing), while the
// console's own run of it goes on: the running engine delivered the events of
// the instances being loaded and closed on other threads and crashed. No
// signal, the run reads what it did before, the instances go, and the
// console's descriptors and memory stay where they were.
TEST(RemoteInstances, EightClientsOpeningAndClosingInstancesOfAPatchWithASubpatchBesideItsRunLeaveTheServerServing)
{
    ServerConsole console;
    auto observer = console.Connect();
    ASSERT_NE(RunningDemo(*observer), 0u);
    KernelServicesClient services(*observer);
    const std::set<std::uint64_t> own = services.GetOpenPatches();
    ASSERT_EQ(own.size(), 1u) << "the console's demo, its subpatch no instance of its own";
    PatchControlChannelClient run(*observer, services.ConnectPatch("demo.qevx", *own.begin()));
    const auto offsetOut = [&]() -> std::optional<double> {
        try {
            return As<double>(run.GetBlockOutputValue("offset", "out"));
        } catch (const RemoteError&) {
            return std::nullopt;  // no value yet
        }
    };
    for (const auto limit = Clock::now() + 20s; offsetOut() != 11.0 && Clock::now() < limit;)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(offsetOut(), 11.0);

    std::atomic<bool> stop{false};
    std::atomic<long> opened{0};
    std::atomic<long> failures{0};
    std::vector<std::thread> clients;
    std::map<std::string, long> descriptorsWarm;
    long memoryWarm = 0;
    for (int c = 0; c < 8; ++c)
        clients.emplace_back([&, c] {
            for (long i = 0; !stop; ++i) {
                try {
                    ClientConnection client("127.0.0.1", console.port, {}, 20000);
                    KernelServicesClient clientServices(client);
                    const Token token = clientServices.ConnectPatch("demo.qevx", 0);
                    PatchControlChannelClient channel(client, token);
                    if ((c + i) % 3 == 0) {
                        channel.StartPatch();
                        channel.StopPatch();
                    }
                    // Every fourth leaves without disconnecting: its
                    // connection's end closes the instance.
                    if ((c + i) % 4 != 0)
                        clientServices.DisconnectPatch(token);
                    ++opened;
                } catch (const std::exception& e) {
                    if (++failures == 1)
                        ADD_FAILURE() << "client " << c << ": " << e.what();
                }
            }
        });
    const auto start = Clock::now();
    while (Clock::now() - start < kLoadTime) {
        std::this_thread::sleep_for(200ms);
        if (memoryWarm == 0 && Clock::now() - start > kLoadTime / 3) {
            descriptorsWarm = DescriptorKinds(console.Pid());
            memoryWarm = ProcessStatus(console.Pid(), "VmRSS");
        }
        if (!console.Running())
            break;
    }
    stop = true;
    for (std::thread& client : clients)
        client.join();
    ASSERT_TRUE(console.Running()) << console.Err();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(opened.load(), 40);
    EXPECT_TRUE(WaitForOpen(services, own, 20s));
    EXPECT_EQ(offsetOut(), 11.0);
    EXPECT_FALSE(run.IsStopped());
    const std::map<std::string, long> descriptors = DescriptorKinds(console.Pid());
    const long memory = ProcessStatus(console.Pid(), "VmRSS");
    std::cout << opened.load() << " instances opened and closed in " << SecondsSince(start) << " s; descriptors "
              << TotalDescriptors(descriptorsWarm) << " -> " << TotalDescriptors(descriptors) << " (eventfds "
              << EventFds(descriptorsWarm) << " -> " << EventFds(descriptors) << "), resident memory " << memoryWarm
              << " -> " << memory << " kB" << std::endl;
    // The eventfds rise to the most waits at once and are kept for reuse.
    EXPECT_LE(TotalDescriptors(WithoutEventFds(descriptors)), TotalDescriptors(WithoutEventFds(descriptorsWarm)) + 8)
        << DescriptorKindsGrown(descriptorsWarm, descriptors);
    EXPECT_LE(EventFds(descriptors), EventFds(descriptorsWarm) + static_cast<long>(qevhub::kPooledEventFds));
    if (kMemoryFiguresHold) {
        EXPECT_LE(memory, memoryWarm + 4 * 1024);
    }
    services.DisconnectPatch(run.GetToken());
    observer.reset();
    EXPECT_EQ(console.End(), 0) << console.Err();
}

// A client that starts an instance and goes leaves it running for the grace
// only; one that asked it to outlive its clients keeps it running; and past
// the cap of open instances an open is refused, naming the property, while
// the server serves on.
TEST(RemoteInstances, StartedInstancesOfClientsThatWentCloseAfterTheGraceUnlessKeptAndTheirNumberIsCapped)
{
    const TestFolder folder;
    const std::string properties =
        KernelPropertiesFile(folder, {{"rcf_server_orphan_grace", "1"}, {"rcf_server_max_instances", "3"}});
    ASSERT_FALSE(properties.empty());
    ServerConsole console({"--load-properties", properties, "--console-log"});
    auto observer = console.Connect();
    ASSERT_NE(RunningDemo(*observer), 0u);
    KernelServicesClient services(*observer);
    const std::set<std::uint64_t> own = services.GetOpenPatches();

    std::uint64_t kept = 0;
    std::uint64_t left = 0;
    for (bool keep : {false, true}) {
        ClientConnection client("127.0.0.1", console.port, {}, 20000);
        KernelServicesClient clientServices(client);
        PatchControlChannelClient channel(client, clientServices.ConnectPatch("demo.qevx", 0));
        ASSERT_TRUE(channel.StartPatch());
        if (keep)
            channel.SetOutlivesClients(true);
        (keep ? kept : left) = channel.GetInstanceID();
    }  // both clients go without a stop
    const std::set<std::uint64_t> open = services.GetOpenPatches();
    EXPECT_TRUE(open.count(left) && open.count(kept));
    // Two open for clients, a third and a fourth: the fourth is refused.
    std::vector<std::unique_ptr<ClientConnection>> holders;
    std::string refusal;
    for (int i = 0; i < 2; ++i) {
        holders.push_back(std::make_unique<ClientConnection>("127.0.0.1", console.port, std::string(), 20000));
        try {
            KernelServicesClient(*holders.back()).ConnectPatch("demo.qevx", 0);
        } catch (const RemoteError& e) {
            refusal = e.what();
        }
    }
    EXPECT_THAT(refusal, HasSubstr("as many as the kernel property rcf_server_max_instances allows"));
    holders.clear();
    // After the grace the one left running is stopped and closed; the kept one runs on.
    std::set<std::uint64_t> expected = own;
    expected.insert(kept);
    EXPECT_TRUE(WaitForOpen(services, expected, 10s)) << console.Out();
    EXPECT_THAT(console.Out(), HasSubstr("[RCF] Stopped patch " + std::to_string(left) +
                                         ": no client has been connected to it for 1 s (kernel property "
                                         "rcf_server_orphan_grace)"));
    PatchControlChannelClient keptChannel(*observer, services.ConnectPatch("", kept));
    EXPECT_FALSE(keptChannel.IsStopped());
    keptChannel.StopPatch();
    services.DisconnectPatch(keptChannel.GetToken());
    EXPECT_TRUE(WaitForOpen(services, own, 10s));
    observer.reset();
    EXPECT_EQ(console.End(), 0) << console.Err();
}

// A console short of descriptors (as under `ulimit -n 400`): 60 clients each
// open and start an instance of the demo and go. The starts that cannot get
// their descriptors fail with why, the console serves on and its own run goes
// on; the instances that started run.
TEST(RemoteInstances, StartsBeyondTheDescriptorsOfTheProcessFailWithWhyAndTheServerServesOn)
{
    const TestFolder folder;
    const std::string properties = KernelPropertiesFile(
        folder, {{"rcf_server_orphan_grace", "600"}, {"rcf_server_max_instances", "100"}});
    ASSERT_FALSE(properties.empty());
    ServerConsole console({"--load-properties", properties, "--console-log"});
    auto observer = console.Connect();
    ASSERT_NE(RunningDemo(*observer), 0u);
    constexpr rlimit kLimit{400, 400};
    ASSERT_EQ(::prlimit(console.Pid(), RLIMIT_NOFILE, &kLimit, nullptr), 0) << std::strerror(errno);

    constexpr int kStarts = 60;
    int started = 0;
    std::vector<std::string> refusals;
    for (int i = 0; i < kStarts && console.Running(); ++i) {
        try {
            ClientConnection client("127.0.0.1", console.port, {}, 20000);
            KernelServicesClient services(client);
            PatchControlChannelClient channel(client, services.ConnectPatch("demo.qevx", 0));
            if (channel.StartPatch())
                ++started;
        } catch (const std::exception& e) {
            refusals.push_back(e.what());
        }
    }
    std::printf("%d of %d starts under a limit of 400 descriptors ran, %zu were refused\n", started, kStarts,
                refusals.size());
    ASSERT_TRUE(console.Running()) << console.Out() << console.Err();
    EXPECT_GT(started, 0);
    EXPECT_FALSE(refusals.empty()) << "the limit was never reached";
    for (const std::string& refusal : refusals)
        EXPECT_THAT(refusal, ::testing::AnyOf(HasSubstr("open files"), HasSubstr("descriptor")))
            << ::testing::PrintToString(refusals);
    // Served on: the console's own run reads as it did.
    KernelServicesClient services(*observer);
    EXPECT_NE(OpenDemo(services), 0u);
    EXPECT_NE(RunningDemo(*observer), 0u);
    observer.reset();
    EXPECT_EQ(console.End(), 0) << console.Err();
}

// Sixty runs of the client program, `connect --new demo.qevx start`, against a
// console under a limit of 400 descriptors, in waves at once (the aborting
// server reached its limit at the 39th start): the console serves on, each
// start that would leave it short is refused naming the descriptors, the
// program saying so; every client goes without a stop (some killed while
// connected), and once the grace has passed all their instances are stopped
// and closed and a start is served again. Twice: after the second round the
// console's connections, files, pipes, timers and threads are no more than
// after the first (a thread makes its timer on its first wait with a
// deadline, so a reading before the rounds may lack one). Its eventfds are
// not the measure: the process hub keeps those of the objects it waited on
// for reuse, so after a round they are as many as the most it held at once,
// which the limit and the timing of the waves decide, and a round that
// reaches a higher peak than the one before leaves more of them with all its
// instances closed. They stay within the pool's capacity; as they count
// toward the limit, the second round may start fewer than the first, but at
// least half as many.
TEST(RemoteInstances, SixtyClientProgramsStartingUnderALimitOfDescriptorsAreRefusedByNameAndClosedAfterTheGrace)
{
#if defined(__SANITIZE_THREAD__)
    constexpr int kGrace = 10;  // the waves take several times longer
#else
    constexpr int kGrace = 5;
#endif
    const TestFolder folder;
    const std::string properties = KernelPropertiesFile(
        folder, {{"rcf_server_orphan_grace", std::to_string(kGrace)}, {"rcf_server_max_instances", "100"}});
    ASSERT_FALSE(properties.empty());
    ServerConsole console({"--load-properties", properties, "--console-log"});
    auto observer = console.Connect();
    ASSERT_NE(RunningDemo(*observer), 0u);
    KernelServicesClient services(*observer);
    const std::set<std::uint64_t> own = services.GetOpenPatches();
    constexpr rlimit kLimit{400, 400};
    ASSERT_EQ(::prlimit(console.Pid(), RLIMIT_NOFILE, &kLimit, nullptr), 0) << std::strerror(errno);
    // What a round must give back: the descriptors but the eventfds.
    const auto grown = [](const std::map<std::string, long>& from, const std::map<std::string, long>& to) {
        return DescriptorKindsGrown(WithoutEventFds(from), WithoutEventFds(to));
    };
    const auto eventFds = EventFds;
    const auto total = TotalDescriptors;
    const std::map<std::string, long> before = DescriptorKinds(console.Pid());
    const long threadsBefore = ProcessStatus(console.Pid(), "Threads");

    const std::string port = std::to_string(console.port);
    constexpr int kClients = 60;
    constexpr int kWave = 15;  // within the server's cap of channels alive at once
    struct Round {
        int started = 0;
        int killed = 0;
        std::vector<std::string> refusals;
        std::vector<std::string> others;
        double seconds = 0;
        // Once its instances are closed.
        std::map<std::string, long> descriptors;
        long threads = 0;
    };
    int runs = 0;
    const auto round = [&](const Round* earlier) {
        Round r;
        const auto start = Clock::now();
        for (int wave = 0; wave < kClients / kWave && console.Running(); ++wave) {
            std::vector<std::unique_ptr<TestProcess>> clients;
            for (int i = 0; i < kWave; ++i) {
                const std::string name = std::to_string(runs++);
                // Every fifth stays connected after its start until it is killed.
                std::vector<std::string> command{QEV_REMOTE_CLIENT, "--port", port,    "connect",
                                                 "--new",           "demo.qevx", "start"};
                if (i % 5 == 4)
                    command.insert(command.end(), {"watch", "offset", "out", "60"});
                clients.push_back(
                    std::make_unique<TestProcess>(command, folder / (name + ".out"), folder / (name + ".err")));
            }
            for (int i = 0; i < kWave; ++i) {
                TestProcess& client = *clients[i];
                if (i % 5 == 4) {
                    // Killed once its start is answered (or it ended, refused).
                    const auto limit = Clock::now() + 60s;
                    while (!client.HasEnded() && client.Out().find("started") == std::string::npos &&
                           Clock::now() < limit)
                        std::this_thread::sleep_for(20ms);
                    if (!client.HasEnded()) {
                        client.Signal(SIGKILL);
                        ++r.killed;
                    }
                }
                const int status = client.Wait();
                const std::string out = client.Out();
                const std::string err = client.Err();
                if (out.find("\nstarted\n") != std::string::npos)
                    ++r.started;
                else if (status == 1 && err.find("the server answered: ") != std::string::npos)
                    r.refusals.push_back(err);
                else
                    r.others.push_back("status " + std::to_string(status) + ": " + out + err);
            }
        }
        r.seconds = SecondsSince(start);
        // Past the grace: the instances the clients left are stopped and closed.
        EXPECT_TRUE(WaitForOpen(services, own, std::chrono::seconds(kGrace + 30)))
            << services.GetOpenPatches().size() << " open\n"
            << console.Out();
        // The threads and connections of the closed instances end on their
        // own time.
        for (const auto limit = Clock::now() + 20s;; std::this_thread::sleep_for(50ms)) {
            r.descriptors = DescriptorKinds(console.Pid());
            r.threads = ProcessStatus(console.Pid(), "Threads");
            const bool settled = earlier ? grown(earlier->descriptors, r.descriptors).empty() &&
                                               r.threads <= earlier->threads
                                         : r.threads <= threadsBefore;
            if (settled || Clock::now() > limit)
                break;
        }
        std::printf("%d of %d client programs started the demo under a limit of 400 descriptors in %.1f s (%d "
                    "killed once started), %zu were refused; %ld descriptors open once they were closed, %ld of "
                    "them eventfds (before the rounds %ld, %ld)\n",
                    r.started, kClients, r.seconds, r.killed, r.refusals.size(), total(r.descriptors),
                    eventFds(r.descriptors), total(before), eventFds(before));
        return r;
    };
    const Round first = round(nullptr);
    const Round second = round(&first);
    ASSERT_TRUE(console.Running()) << console.Out() << console.Err();
    for (const Round* r : {&first, &second}) {
        EXPECT_TRUE(r->others.empty()) << ::testing::PrintToString(r->others);
        EXPECT_GT(r->started, 0);
        EXPECT_FALSE(r->refusals.empty()) << "the limit was never reached";
        EXPECT_LT(r->seconds, kGrace) << "instances may have closed before the limit was reached";
        for (const std::string& refusal : r->refusals)
            EXPECT_THAT(refusal, HasSubstr("descriptors its process may open in use")) << refusal;
        EXPECT_LE(eventFds(r->descriptors), eventFds(before) + static_cast<long>(qevhub::kPooledEventFds))
            << "beyond what the hub keeps for reuse: " << DescriptorKindsGrown(before, r->descriptors);
    }
    EXPECT_EQ(grown(first.descriptors, second.descriptors), "")
        << "kept by the instances the second round closed (eventfds " << eventFds(first.descriptors) << " -> "
        << eventFds(second.descriptors) << ")";
    EXPECT_LE(second.threads, first.threads) << "threads kept by the instances the second round closed";
    // Waves at once race for the last descriptors, and the eventfds kept for
    // reuse hold some of them.
    EXPECT_GE(second.started, first.started / 2);
    std::size_t stoppedLines = 0;
    const std::string log = console.Out();
    for (std::size_t at = 0; (at = log.find("s (kernel property rcf_server_orphan_grace)", at)) != std::string::npos;
         ++at)
        ++stoppedLines;
    EXPECT_EQ(stoppedLines, static_cast<std::size_t>(first.started + second.started));
    // Served again: a start is taken, and the console's own run goes on.
    {
        TestProcess client({QEV_REMOTE_CLIENT, "--port", port, "connect", "--new", "demo.qevx", "start", "stop",
                            "disconnect"},
                           folder / "last.out", folder / "last.err");
        EXPECT_EQ(client.Wait(), 0) << client.Err();
        EXPECT_THAT(client.Out(), HasSubstr("started\nstopped\n"));
    }
    PatchControlChannelClient run(*observer, services.ConnectPatch("demo.qevx", *own.begin()));
    EXPECT_FALSE(run.IsStopped());
    services.DisconnectPatch(run.GetToken());
    observer.reset();
    EXPECT_EQ(console.End(), 0) << console.Err();
}

// A console short of memory (its address space held to 40 MB past what it
// maps once its demo runs): fifteen client programs each open and start an
// instance. What cannot get its thread or its memory is refused with the
// system's reason, where a record of an instance that could not be made was
// left empty among the others and the next connect crashed the server; once
// the limit is lifted an instance is served again.
TEST(RemoteInstances, StartsBeyondTheMemoryOfTheProcessAreRefusedWithWhyAndTheServerServesOn)
{
#if QEV_ADDRESS_SANITIZER || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers map their shadow memory: a limit of the address space says nothing here";
#endif
    const TestFolder folder;
    const std::string properties = KernelPropertiesFile(folder, {{"rcf_server_max_instances", "100"}});
    ASSERT_FALSE(properties.empty());
    ServerConsole console({"--load-properties", properties, "--console-log"});
    ASSERT_NE(RunningDemo(*console.Connect()), 0u);
    const long mapped = ProcessStatus(console.Pid(), "VmSize");
    ASSERT_GT(mapped, 0);
    const rlimit limit{static_cast<rlim_t>(mapped + 40 * 1024) * 1024, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(console.Pid(), RLIMIT_AS, &limit, nullptr), 0) << std::strerror(errno);
    const std::string port = std::to_string(console.port);
    int started = 0;
    std::vector<std::string> refusals;
    std::vector<std::string> others;
    for (int i = 0; i < 15 && console.Running(); ++i) {
        const std::string name = "short" + std::to_string(i);
        TestProcess client({QEV_REMOTE_CLIENT, "--port", port, "connect", "--new", "demo.qevx", "start"},
                           folder / (name + ".out"), folder / (name + ".err"));
        const int status = client.Wait();
        if (status == 0 && client.Out().find("\nstarted\n") != std::string::npos)
            ++started;
        else if (status == 1 && client.Err().find("the server answered: ") != std::string::npos)
            refusals.push_back(client.Err());
        else
            others.push_back("status " + std::to_string(status) + ": " + client.Out() + client.Err());
    }
    std::printf("%d of 15 starts ran within 40 MB of address space more, %zu were refused\n", started,
                refusals.size());
    ASSERT_TRUE(console.Running()) << console.Out() << console.Err();
    EXPECT_TRUE(others.empty()) << ::testing::PrintToString(others);
    EXPECT_FALSE(refusals.empty()) << "the limit was never reached";
    const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(console.Pid(), RLIMIT_AS, &none, nullptr), 0) << std::strerror(errno);
    TestProcess client({QEV_REMOTE_CLIENT, "--port", port, "connect", "--new", "demo.qevx", "start", "stop",
                        "disconnect", "connect", "demo.qevx", "output", "offset", "out"},
                       folder / "last.out", folder / "last.err");
    const int status = client.Wait();
    EXPECT_THAT(client.Out(), HasSubstr("started\nstopped\n")) << client.Err();
    // The console's own run is served too: its output's value, or, where its
    // block has produced none since the patch was served (a pass that the
    // short memory cost), that answer.
    if (client.Out().find("offset.out = 11\n") != std::string::npos)
        EXPECT_EQ(status, 0) << client.Err();
    else
        EXPECT_THAT(client.Err(), HasSubstr("Output out of block offset has no value yet")) << client.Out();
    EXPECT_EQ(console.End(), 0) << console.Err();
}

// The inner patch of the demo's subpatch block is not listed, and a connect
// by its instance id is refused: a stop of it broke the console's run.
TEST(RemoteInstances, TheInnerPatchOfASubpatchIsNoInstanceThatAClientCanConnect)
{
    ServerConsole console;
    auto observer = console.Connect();
    ASSERT_NE(RunningDemo(*observer), 0u);
    KernelServicesClient services(*observer);
    const std::set<std::uint64_t> listed = services.GetOpenPatches();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(services.GetPatchName(*listed.begin()), "demo.qevx");
    std::uint64_t inner = 0;
    for (std::uint64_t id = 1; id < 400 && inner == 0; ++id) {
        if (listed.count(id))
            continue;
        try {
            services.ConnectPatch("", id);
            ADD_FAILURE() << "instance " << id << " connected";
        } catch (const RemoteError& e) {
            if (std::string(e.what()).find("is the inner patch of a subpatch block") != std::string::npos)
                inner = id;
        }
    }
    EXPECT_NE(inner, 0u) << "no id answered as the inner patch";
    PatchControlChannelClient run(*observer, services.ConnectPatch("demo.qevx", *listed.begin()));
    EXPECT_FALSE(run.IsStopped());
    observer.reset();
    EXPECT_EQ(console.End(), 0) << console.Err();
}

// Eighty connections that each keep a request half sent, renewed within the
// request time, hold no cap: a client with nothing special is served every
// time (before, 66 of 67 were refused).
TEST(RemoteInstances, HalfSentRequestsRenewedWithinTheirDeadlineHoldNoCapAndAClientIsServedEveryTime)
{
    ServerConsole console;
    ASSERT_NE(RunningDemo(*console.Connect()), 0u);
    std::vector<testing::RawConnection> half;
    const auto renew = [&] {
        half.clear();
        for (int i = 0; i < 80; ++i) {
            half.push_back(testing::RawFrom(console.port, "127.0.0.1", true));
            half.back().Send(testing::HalfFrame());
        }
    };
    renew();
    int served = 0;
    const auto start = Clock::now();
    for (int i = 0; i < 20; ++i) {
        if (i == 10)
            renew();  // within the request time of 5 s
        try {
            ClientConnection client("127.0.0.1", console.port, {}, 5000);
            KernelServicesClient clientServices(client);
            if (clientServices.GetOpenPatches().size() == 1)
                ++served;
        } catch (const std::exception& e) {
            ADD_FAILURE() << i << ": " << e.what();
        }
        std::this_thread::sleep_for(150ms);
    }
    EXPECT_EQ(served, 20) << "in " << SecondsSince(start) << " s";
    half.clear();
    EXPECT_EQ(console.End(), 0) << console.Err();
}

// Wrong keys are logged (a line a second, the others counted) and each is
// answered later than the one before, from one address, however they come;
// the right key is served at once meanwhile.
TEST(RemoteInstances, WrongKeysAreLoggedAndAnsweredEverMoreSlowlyWhileTheRightKeyIsServedAtOnce)
{
    const TestFolder folder;
    const std::string keyFile = remote::testing::WriteKeyFile(folder, "the key");
    ServerConsole console({"--server-key-file", keyFile, "--server-interface", "127.0.0.1", "--console-log"});
    console.Connect("the key");
    // 10, 20, 40 and 80 ms, then 100 ms each: 40 keys take at least 3.75 s.
    constexpr int kWrongKeys = 40;
    constexpr double kLeast = 0.010 + 0.020 + 0.040 + 0.080 + (kWrongKeys - 4) * 0.100;
    std::atomic<int> refused{0};
    const auto start = Clock::now();
    std::vector<std::thread> guessers;
    for (int t = 0; t < 4; ++t)
        guessers.emplace_back([&, t] {
            for (int i = 0; i < kWrongKeys / 4; ++i) {
                try {
                    ClientConnection("127.0.0.1", console.port, "guess " + std::to_string(t * 100 + i), 20000);
                } catch (const ConnectionError& e) {
                    if (std::string(e.what()).find("its access key was not accepted") != std::string::npos)
                        ++refused;
                }
            }
        });
    std::this_thread::sleep_for(500ms);
    const auto right = Clock::now();
    {
        ClientConnection client("127.0.0.1", console.port, "the key", 5000);
        EXPECT_EQ(KernelServicesClient(client).GetOpenPatches().size(), 1u);
    }
    const double rightSeconds = SecondsSince(right);
    for (std::thread& guesser : guessers)
        guesser.join();
    const double seconds = SecondsSince(start);
    EXPECT_EQ(refused.load(), kWrongKeys);
    EXPECT_GE(seconds, kLeast);
    EXPECT_LT(rightSeconds, 1.0);
    std::this_thread::sleep_for(1100ms);  // the last folded count is told
    const std::string log = console.Out() + console.Err();
    EXPECT_THAT(log, HasSubstr("[RCF] Refused the connection from 127.0.0.1:"));
    EXPECT_THAT(log, HasSubstr(": its access key was not accepted"));
    std::cout << kWrongKeys << " wrong keys answered in " << seconds << " s (at least " << kLeast
              << "), the right key served in " << rightSeconds << " s" << std::endl;
    EXPECT_EQ(console.End(), 0) << console.Err();
}

}  // namespace
}  // namespace remote_instances_test
}  // namespace Qev::remote
