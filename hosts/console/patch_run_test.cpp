#include "hosts/console/patch_run.h"

#include "hosts/console/kernel_failure.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <pthread.h>
#include <signal.h>

#include <boost/filesystem/operations.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Qev::console {
namespace patch_run_test {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using Events = std::vector<std::string>;

// A kernel that records what the run asks of it; the calls named in
// `failing` ("<patch>.<engine number> <call>") answer false.
class FakeRunKernel final : public IRunKernel {
public:
    Events events;
    std::set<std::string> failing;
    std::map<std::string, std::string> properties;
    std::vector<std::string> loadedPaths;
    // Called with every engine call, on the thread of the phase.
    std::function<void(const std::string&)> onEngineCall;
    // The engines' stop requests, and what they say is in progress.
    int stopRequests = 0;
    std::string callInProgress;
    // What an engine says made its phase fail.
    std::string failure;
    // What the engines of a patch ("a") say its blocks reported while it ran.
    std::map<std::string, std::vector<std::string>> runErrors;
    // The engines ("a.1") whose patch says it has come to its end.
    std::set<std::string> ended;

    bool Happened(const std::string& event) const
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    void SetPropertyBool(const char* name, bool value) override { properties[name] = value ? "true" : "false"; }
    void SetPropertyInt(const char* name, std::int32_t value) override { properties[name] = std::to_string(value); }
    void SetPropertyString(const char* name, const std::string& value) override { properties[name] = value; }
    void Initialize() override { events.push_back("kernel Initialize"); }
    void Deinitialize() override
    {
        events.push_back("kernel Deinitialize");
        if (onEngineCall)
            onEngineCall("kernel Deinitialize");
    }
    void RequestStopOfEngines() override { ++stopRequests; }
    std::string EngineCallInProgress() override { return kernelCallInProgress; }
    // What the kernel's engines say they are in while it deinitialises.
    std::string kernelCallInProgress;
    std::unique_ptr<IRunPatch> LoadPatch(const std::string& path) override
    {
        loadedPaths.push_back(path);
        const std::string name = boost::filesystem::path(path).stem().string();
        events.push_back("load " + name);
        if (onLoad)
            onLoad(name);
        return std::make_unique<Patch>(*this, name, 100 + loadedPaths.size());
    }
    void CancelLoad() override
    {
        ++loadCancels;
        if (onCancel)
            onCancel();
    }
    std::function<void()> onCancel;
    // Called with every load, on the thread of the load.
    std::function<void(const std::string&)> onLoad;
    int loadCancels = 0;

private:
    class Engine final : public IRunEngine {
    public:
        Engine(FakeRunKernel& kernel, std::string name) : m_kernel(kernel), m_name(std::move(name)) {}
        bool Initialize() override { return Call("Initialize"); }
        bool Check() override { return Call("Check"); }
        bool Start() override { return Call("Start"); }
        void Stop() override { Call("Stop"); }
        void Deinitialize() override { Call("Deinitialize"); }
        void RequestStop() override { ++m_kernel.stopRequests; }
        std::string CallInProgress() override { return m_kernel.callInProgress; }
        std::string Failure() override { return m_kernel.failure; }
        std::vector<std::string> RunErrors() override
        {
            m_kernel.events.push_back(m_name + " RunErrors");
            const auto found = m_kernel.runErrors.find(m_name.substr(0, m_name.find('.')));
            return found == m_kernel.runErrors.end() ? std::vector<std::string>() : found->second;
        }
        bool PatchEnded() override { return m_kernel.ended.contains(m_name); }

    private:
        bool Call(const std::string& what)
        {
            const std::string event = m_name + " " + what;
            m_kernel.events.push_back(event);
            if (m_kernel.onEngineCall)
                m_kernel.onEngineCall(event);
            return !m_kernel.failing.contains(event);
        }
        FakeRunKernel& m_kernel;
        std::string m_name;
    };

    class Patch final : public IRunPatch {
    public:
        Patch(FakeRunKernel& kernel, std::string name, std::uint64_t id) : m_kernel(kernel), m_name(name), m_id(id) {}
        std::uint64_t InstanceId() const override { return m_id; }
        std::unique_ptr<IRunEngine> CreateEngine() override
        {
            return std::make_unique<Engine>(m_kernel, m_name + "." + std::to_string(++m_engines));
        }

    private:
        FakeRunKernel& m_kernel;
        std::string m_name;
        std::uint64_t m_id;
        int m_engines = 0;
    };
};

// Keys as a function of what the run did so far; none by default.
using KeyScript = std::function<std::optional<int>()>;

class ScriptedKeys final : public IKeySource {
public:
    explicit ScriptedKeys(KeyScript script) : m_script(std::move(script)) {}
    std::optional<int> ReadPendingKey() override { return m_script ? m_script() : std::nullopt; }

private:
    KeyScript m_script;
};

class PatchRun : public ::testing::Test {
protected:
    PatchRun()
    {
        settings.noWindows = true;
        settings.escDisabled = false;
    }

    std::vector<std::string> Run(KeyScript keys = {})
    {
        ScriptedKeys source(std::move(keys));
        std::ostringstream out;
        RunPatches(kernel, settings, stop, source, out, {[this] { kernel.events.push_back("ready"); }, {}, {}, {}, {}});
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The events of one repetition of engines that all initialise and start.
    static Events FullRepetition(const std::vector<std::string>& engines)
    {
        Events events;
        for (const std::string& engine : engines) {
            events.push_back(engine + " Initialize");
            events.push_back(engine + " Check");
        }
        for (const char* call : {" Start", " Stop", " Deinitialize"})
            for (const std::string& engine : engines)
                events.push_back(engine + call);
        return events;
    }

    static Events Join(std::initializer_list<Events> parts)
    {
        Events all;
        for (const Events& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    FakeRunKernel kernel;
    ConsoleSettings settings;
    StopRequest stop;
};

TEST_F(PatchRun, TwoPatchesThreeTimedRepetitionsGetFreshEnginesEachTime)
{
    settings.patches = {"a.qevx", "b.qevx"};
    settings.repetitions = 3;
    settings.runTime = 0.02;
    EXPECT_THAT(Run(), ElementsAre("Patch a.qevx loaded; assigned identifier 101",
                                   "Patch b.qevx loaded; assigned identifier 102",  //
                                   "Repetition 1 of 3", "Press <ESC> to quit",
                                   "Press <SPACE> to terminate this repetion", "Patch 101 initialized",
                                   "Patch 102 initialized",  //
                                   "Repetition 2 of 3", "Press <ESC> to quit",
                                   "Press <SPACE> to terminate this repetion", "Patch 101 initialized",
                                   "Patch 102 initialized",  //
                                   "Repetition 3 of 3", "Press <ESC> to quit",
                                   "Press <SPACE> to terminate this repetion", "Patch 101 initialized",
                                   "Patch 102 initialized"));
    EXPECT_THAT(kernel.events, ElementsAreArray(Join({{"kernel Initialize", "load a", "load b", "ready"},
                                                      FullRepetition({"a.1", "b.1"}),
                                                      FullRepetition({"a.2", "b.2"}),
                                                      FullRepetition({"a.3", "b.3"}),
                                                      {"kernel Deinitialize"}})));
    // Patches are loaded by their absolute paths.
    EXPECT_EQ(kernel.loadedPaths[0], (boost::filesystem::current_path() / "a.qevx").string());
}

TEST_F(PatchRun, HintsFollowTheKeySwitches)
{
    settings.patches = {"a.qevx"};
    settings.runTime = 0.01;
    struct Case {
        bool escDisabled;
        bool spaceHintDisabled;
        std::vector<std::string> hints;
    };
    const Case cases[] = {
        {false, true, {"Press <ESC> to quit"}},
        {true, false, {"Press <SPACE> to terminate this repetion"}},
        {true, true, {""}},
    };
    for (const Case& c : cases) {
        settings.escDisabled = c.escDisabled;
        settings.spaceHintDisabled = c.spaceHintDisabled;
        const std::vector<std::string> lines = Run();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1), c.hints);
    }
}

TEST_F(PatchRun, NoRepetitionsLoadsThePatchesAndRunsNothing)
{
    settings.patches = {"a.qevx"};
    settings.repetitions = 0;
    EXPECT_THAT(Run(), ElementsAre("Patch a.qevx loaded; assigned identifier 101"));
    EXPECT_THAT(kernel.events, ElementsAre("kernel Initialize", "load a", "ready", "kernel Deinitialize"));
}

TEST_F(PatchRun, NothingToRunTouchesNothing)
{
    EXPECT_THAT(Run(), ElementsAre());
    EXPECT_THAT(kernel.events, ElementsAre());
    EXPECT_TRUE(kernel.properties.empty());
}

TEST_F(PatchRun, KeysEndUntimedRepetitionsButOnlyEscEndsATimedOne)
{
    settings.patches = {"a.qevx"};
    settings.repetitions = 3;
    // Untimed: SPACE ends the first repetition, ESC the run in the second.
    std::deque<int> typed{KEY_SPACE, 'x', KEY_ESC};
    Run([&typed]() -> std::optional<int> {
        if (typed.empty())
            return std::nullopt;
        const int key = typed.front();
        typed.pop_front();
        return key;
    });
    EXPECT_THAT(kernel.events, ElementsAreArray(Join({{"kernel Initialize", "load a", "ready"},
                                                      FullRepetition({"a.1"}),
                                                      FullRepetition({"a.2"}),
                                                      {"kernel Deinitialize"}})));

    // Timed: SPACE is ignored; the repetitions end by time until ESC comes.
    FakeRunKernel timed;
    kernel = std::move(timed);
    settings.runTime = 0.25;
    Run([this]() -> std::optional<int> { return kernel.Happened("a.2 Start") ? KEY_ESC : KEY_SPACE; });
    EXPECT_THAT(kernel.events, ElementsAreArray(Join({{"kernel Initialize", "load a", "ready"},
                                                      FullRepetition({"a.1"}),
                                                      FullRepetition({"a.2"}),
                                                      {"kernel Deinitialize"}})));
}

// A repetition ends once every patch says it has come to its end (a movie
// played to its end with Stop), with or without a run time and ESC; while
// one patch still plays, it goes on.
TEST_F(PatchRun, ARepetitionEndsOnceEveryPatchHasEnded)
{
    settings.patches = {"a.qevx", "b.qevx"};
    settings.repetitions = 2;
    for (const bool escDisabled : {false, true}) {
        for (const double runTime : {0.0, 30.0}) {
            SCOPED_TRACE(std::string(escDisabled ? "ESC disabled" : "ESC read") + ", run time " +
                         std::to_string(runTime));
            settings.escDisabled = escDisabled;
            settings.runTime = runTime;
            FakeRunKernel fresh;
            kernel = std::move(fresh);
            kernel.ended = {"a.1", "b.1", "a.2", "b.2"};
            const auto began = std::chrono::steady_clock::now();
            Run();
            EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
            EXPECT_THAT(kernel.events, ElementsAreArray(Join({{"kernel Initialize", "load a", "load b", "ready"},
                                                              FullRepetition({"a.1", "b.1"}),
                                                              FullRepetition({"a.2", "b.2"}),
                                                              {"kernel Deinitialize"}})));
        }
    }
    // One of the two ended: the run time ends the repetition.
    settings.repetitions = 1;
    settings.runTime = 0.3;
    FakeRunKernel fresh;
    kernel = std::move(fresh);
    kernel.ended = {"a.1"};
    const auto began = std::chrono::steady_clock::now();
    Run();
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(300));
    EXPECT_TRUE(kernel.Happened("b.1 Stop"));
}

// A server serves on when its patches come to their end: each stops and
// lets its patch go (its clients see it stopped) once, said, and the run goes
// on to its own end.
TEST_F(PatchRun, AServersPatchThatEndedStopsAndTheRunGoesOn)
{
    settings.serverMode = true;
    settings.patches = {"a.qevx", "b.qevx"};
    settings.runTime = 0.4;
    kernel.ended = {"a.1"};
    const auto began = std::chrono::steady_clock::now();
    const std::vector<std::string> lines = Run();
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(400));
    EXPECT_THAT(lines, Contains("Patch 101 came to its end: stopped"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("102 came to its end"))));
    EXPECT_THAT(kernel.events, ElementsAreArray(Join({{"kernel Initialize", "load a", "load b", "ready"},
                                                      {"a.1 Initialize", "a.1 Check", "b.1 Initialize", "b.1 Check",
                                                       "a.1 Start", "b.1 Start", "a.1 Stop", "a.1 Deinitialize"},
                                                      // the run's end
                                                      {"a.1 Stop", "b.1 Stop", "a.1 Deinitialize",
                                                       "b.1 Deinitialize", "kernel Deinitialize"}})));
}

TEST_F(PatchRun, TheLastRepetitionMayBeUnlimited)
{
    settings.patches = {"a.qevx"};
    settings.repetitions = 2;
    settings.runTime = 0.01;
    settings.lastRepetitionUnlimited = true;
    // SPACE is pending all the time: the first repetition ends by time, the
    // unlimited second one on the key.
    Run([]() -> std::optional<int> { return KEY_SPACE; });
    EXPECT_THAT(kernel.events, ElementsAreArray(Join({{"kernel Initialize", "load a", "ready"},
                                                      FullRepetition({"a.1"}),
                                                      FullRepetition({"a.2"}),
                                                      {"kernel Deinitialize"}})));
}

TEST_F(PatchRun, AStopRequestStillStopsAndDeinitialisesTheEngines)
{
    settings.patches = {"a.qevx"};
    settings.repetitions = 3;
    for (const bool escDisabled : {false, true}) {
        settings.escDisabled = escDisabled;
        for (const double runTime : {0.0, 30.0}) {
            settings.runTime = runTime;
            FakeRunKernel fresh;
            kernel = std::move(fresh);
            stop.Request();
            Run();
            EXPECT_THAT(kernel.events, ElementsAreArray(Join({{"kernel Initialize", "load a", "ready"},
                                                              FullRepetition({"a.1"}),
                                                              {"kernel Deinitialize"}})))
                << escDisabled << " " << runTime;
        }
    }
}

TEST_F(PatchRun, AStopRequestDuringTheDelayEndsTheRun)
{
    settings.patches = {"a.qevx"};
    settings.repetitions = 2;
    settings.runTime = 0.01;
    settings.repetitionDelay = 30.0;
    kernel.onEngineCall = [this](const std::string& event) {
        if (event == "a.1 Deinitialize")
            stop.Request();
    };
    const std::vector<std::string> lines = Run();
    EXPECT_EQ(lines.back(), "Press <SPACE> to terminate this repetion");
    EXPECT_THAT(kernel.events, ElementsAreArray(Join({{"kernel Initialize", "load a", "ready"},
                                                      FullRepetition({"a.1"}),
                                                      {"kernel Deinitialize"}})));
}

// A gate that nothing opens: a call that waits at it never returns. It is
// never destroyed, so that the threads left waiting at it outlive the test.
void NeverReturn()
{
    static auto* const gate = new std::pair<std::mutex, std::condition_variable>;
    std::unique_lock lock(gate->first);
    gate->second.wait(lock, [] { return false; });
}

// A call of an engine that has not returned STOP_GRACE_SECONDS after the stop
// is named to the hook, and the run fails without waiting for it: a stop
// after the run time that never returns, a start that has not returned when
// the run time is over, an initialisation that never returns once a stop
// was requested (the engine asked to stop meanwhile), and the kernel's
// deinitialisation waiting for a block of an engine of its own (a remote
// client's).
TEST_F(PatchRun, ACallThatDoesNotReturnAfterTheStopIsNamedAndLeftBehind)
{
    struct Case {
        const char* stuck;
        double runTime;
        bool stopDuringTheCall;
    };
    for (const Case& c : {Case{"a.1 Stop", 0.01, false}, Case{"a.1 Start", 0.5, false},
                          Case{"a.1 Initialize", 0.0, true}, Case{"kernel Deinitialize", 0.01, false}}) {
        SCOPED_TRACE(c.stuck);
        FakeRunKernel fresh;
        kernel = std::move(fresh);
        StopRequest caseStop;
        settings.patches = {"a.qevx"};
        settings.runTime = c.runTime;
        kernel.callInProgress = "\"busy\" (test, busy) in Execute";
        kernel.kernelCallInProgress = "\"busy\" (test, busy) in Execute";
        std::atomic<bool> entered{false};
        kernel.onEngineCall = [&](const std::string& event) {
            if (event != c.stuck)
                return;
            entered = true;
            NeverReturn();
        };
        std::thread requester;
        if (c.stopDuringTheCall)
            requester = std::thread([&] {
                while (!entered)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                caseStop.Request();
            });
        std::string named;
        const RunHooks hooks{{}, [&](const std::string& call) { named = call; }, {}, {}, {}};
        ScriptedKeys keys({});
        std::ostringstream out;
        // The calls left behind keep their threads to the end of the test
        // program: they take none of the stop signals that other tests send
        // to the process.
        sigset_t signals, previous;
        sigfillset(&signals);
        pthread_sigmask(SIG_BLOCK, &signals, &previous);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(RunPatches(kernel, settings, caseStop, keys, out, hooks), NotReturned);
        const auto took = std::chrono::steady_clock::now() - start;
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (requester.joinable())
            requester.join();
        EXPECT_EQ(named, "\"busy\" (test, busy) in Execute");
        EXPECT_GE(took, std::chrono::duration<double>(c.runTime + STOP_GRACE_SECONDS));
        EXPECT_LT(took, std::chrono::duration<double>(c.runTime + STOP_GRACE_SECONDS + 1.0));
        EXPECT_EQ(kernel.events.back(), c.stuck);
        if (c.stopDuringTheCall) {
            EXPECT_GT(kernel.stopRequests, 0);
        }
    }
}

// A stop while the patches are loaded again before a repetition cancels the
// load in progress (the kernel is asked to) and ends the run as the stop
// does, without the load's failure.
TEST_F(PatchRun, AStopDuringAReloadCancelsItAndEndsTheRun)
{
    settings.patches = {"a.qevx"};
    settings.repetitions = 2;
    settings.runTime = 0.01;
    settings.reloadPatches = true;
    std::mutex gateLock;
    std::condition_variable gate;
    bool cancelled = false;
    int loads = 0;
    kernel.onLoad = [&](const std::string&) {
        if (++loads < 2)
            return;
        stop.Request();
        // The second load waits for its cancellation, then fails as the kernel's does.
        std::unique_lock lock(gateLock);
        gate.wait_for(lock, std::chrono::seconds(20), [&] { return cancelled; });
        throw KernelFailure("Cannot load the patch: The load of the patch was cancelled.");
    };
    kernel.onCancel = [&] {
        const std::lock_guard lock(gateLock);
        cancelled = true;
        gate.notify_all();
    };
    EXPECT_NO_THROW(Run());
    EXPECT_GT(kernel.loadCancels, 0);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(kernel.events.back(), "kernel Deinitialize");
}

TEST_F(PatchRun, ReloadingUsesTheAbsolutePathsOfTheFirstLoad)
{
    settings.patches = {"a.qevx"};
    settings.repetitions = 2;
    settings.runTime = 0.01;
    settings.reloadPatches = true;
    const std::vector<std::string> lines = Run();
    EXPECT_THAT(lines, ::testing::Contains("Patch a.qevx loaded; assigned identifier 102"));
    EXPECT_THAT(lines, ::testing::Contains("Patch 102 initialized"));
    ASSERT_EQ(kernel.loadedPaths.size(), 2u);
    EXPECT_EQ(kernel.loadedPaths[1], kernel.loadedPaths[0]);
    EXPECT_TRUE(boost::filesystem::path(kernel.loadedPaths[1]).is_absolute());
}

TEST_F(PatchRun, FailedEnginesCutTheRepetitionShortAndTheNextOneTriesAgain)
{
    settings.patches = {"a.qevx", "b.qevx", "c.qevx"};
    settings.repetitions = 2;
    settings.runTime = 0.01;
    struct Case {
        const char* failing;
        Events firstRepetition;
    };
    const Case cases[] = {
        {"a.1 Initialize", {"a.1 Initialize", "a.1 Deinitialize"}},
        {"b.1 Check",
         {"a.1 Initialize", "a.1 Check", "b.1 Initialize", "b.1 Check", "a.1 Deinitialize", "b.1 Deinitialize"}},
        {"b.1 Start",
         {"a.1 Initialize", "a.1 Check", "b.1 Initialize", "b.1 Check", "c.1 Initialize", "c.1 Check", "a.1 Start",
          "b.1 Start", "a.1 Stop", "b.1 Stop", "a.1 Deinitialize", "b.1 Deinitialize", "c.1 Deinitialize"}},
    };
    for (const Case& c : cases) {
        FakeRunKernel fresh;
        kernel = std::move(fresh);
        kernel.failing = {c.failing};
        Run();
        EXPECT_THAT(kernel.events, ElementsAreArray(Join({{"kernel Initialize", "load a", "load b", "load c", "ready"},
                                                          c.firstRepetition,
                                                          FullRepetition({"a.2", "b.2", "c.2"}),
                                                          {"kernel Deinitialize"}})))
            << c.failing;
    }
}

TEST_F(PatchRun, TheCommandLineSetsTheKernelProperties)
{
    settings.serverMode = true;
    settings.serverPort = 7834;
    settings.consoleLog = true;
    settings.serverInterface = "127.0.0.1";
    settings.serverPatchFolder = "/srv/patches";
    settings.serverMessageSize = 4096;
    settings.serverKeyFile = "/etc/qev/key";
    // Server mode without patches still waits: ESC ends it.
    const std::vector<std::string> lines = Run([]() -> std::optional<int> { return KEY_ESC; });
    EXPECT_THAT(kernel.properties, ElementsAre(::testing::Pair("log_console", "true"),
                                               ::testing::Pair("rcf_server", "true"),
                                               ::testing::Pair("rcf_server_interface", "127.0.0.1"),
                                               ::testing::Pair("rcf_server_key_file", "/etc/qev/key"),
                                               ::testing::Pair("rcf_server_message_size", "4096"),
                                               ::testing::Pair("rcf_server_patches_folder", "/srv/patches"),
                                               ::testing::Pair("rcf_server_port", "7834")));
    EXPECT_THAT(kernel.events, ElementsAre("kernel Initialize", "ready", "kernel Deinitialize"));
    EXPECT_THAT(lines, ::testing::Not(::testing::Contains(::testing::HasSubstr("not available"))));

    FakeRunKernel fresh;
    kernel = std::move(fresh);
    settings = ConsoleSettings{};
    settings.patches = {"a.qevx"};
    settings.runTime = 0.01;
    Run();
    EXPECT_TRUE(kernel.properties.empty());
}

}  // namespace patch_run_test
}  // namespace Qev::console

namespace Qev::console {
namespace patch_run_test {

// A patch that fails to initialise, pass its check or start is named to the
// hook once its repetition is stopped and deinitialised, with the engine's
// reason, in every repetition in which it fails; one whose phase a stop or
// the run's end cut short is not.
TEST_F(PatchRun, APatchThatFailsIsNamedWithItsReason)
{
    struct Case {
        const char* failing;
        const char* phase;
        bool stopFirst;
    };
    for (const Case& c : {Case{"b.1 Initialize", "Initialize", false}, Case{"b.1 Check", "Check", false},
                          Case{"a.1 Start", "Start", false}, Case{"b.1 Initialize", "", true}}) {
        SCOPED_TRACE(c.failing);
        FakeRunKernel fresh;
        kernel = std::move(fresh);
        StopRequest caseStop;
        if (c.stopFirst)
            caseStop.Request();
        settings.patches = {"a.qevx", "b.qevx"};
        settings.repetitions = 2;
        // Long enough that no phase meets the run's end (a failed repetition
        // does not wait for it).
        settings.runTime = 30.0;
        kernel.failing = {c.failing, std::string(c.failing).replace(2, 1, "2")};
        kernel.failure = "the block \"speaker\" (test, speaker) failed in Init: no sound server";
        std::vector<std::string> failures;
        std::vector<Events> eventsAtFailure;
        const RunHooks hooks{{},
                             {},
                             [&](const std::string& failure) {
                                 failures.push_back(failure);
                                 eventsAtFailure.push_back(kernel.events);
                             },
                             {},
                             {}};
        ScriptedKeys keys({});
        std::ostringstream out;
        RunPatches(kernel, settings, caseStop, keys, out, hooks);
        if (c.stopFirst) {
            EXPECT_THAT(failures, ElementsAre());
            continue;
        }
        const std::string patch = c.failing[0] == 'a' ? "a.qevx" : "b.qevx";
        const std::string text = "The patch " + patch + " did not run: " + c.phase + " failed: " + kernel.failure;
        EXPECT_THAT(failures, ElementsAre(text, text));
        ASSERT_EQ(eventsAtFailure.size(), 2u);
        // Reported once the repetition's engines are deinitialised.
        EXPECT_EQ(eventsAtFailure[0].back(), "b.1 Deinitialize");
    }
}

// The errors that the blocks of a patch that ran reported are handed on once
// its repetition is deinitialised, with the patch as it was given, in every
// repetition; a patch whose Start failed did not run (its failure says why),
// and a clean patch has nothing to hand on.
TEST_F(PatchRun, TheErrorsOfAPatchThatRanAreHandedOnAfterItsRepetition)
{
    for (const bool startFails : {false, true}) {
        SCOPED_TRACE(startFails);
        FakeRunKernel fresh;
        kernel = std::move(fresh);
        settings.patches = {"a.qevx", "b.qevx"};
        settings.repetitions = 2;
        settings.runTime = 0.05;
        const std::vector<std::string> errors = {"the block \"r\" (t, reader) reported an error in Execute: gone",
                                                 "the block \"w\" (t, writer) reported an error in Stop: full"};
        kernel.runErrors["b"] = errors;
        if (startFails)
            kernel.failing = {"b.1 Start", "b.2 Start"};
        std::vector<std::pair<std::string, std::vector<std::string>>> handed;
        std::vector<std::string> lastEvents;
        const RunHooks hooks{{},
                             {},
                             {},
                             [&](const std::string& patch, const std::vector<std::string>& texts) {
                                 handed.emplace_back(patch, texts);
                                 lastEvents.push_back(kernel.events.back());
                             },
                             {}};
        ScriptedKeys keys({});
        std::ostringstream out;
        RunPatches(kernel, settings, stop, keys, out, hooks);
        if (startFails) {
            EXPECT_TRUE(handed.empty());
            continue;
        }
        ASSERT_EQ(handed.size(), 2u);
        for (const auto& [patch, texts] : handed) {
            EXPECT_EQ(patch, "b.qevx");
            EXPECT_EQ(texts, errors);
        }
        // Asked once both engines of the repetition are deinitialised.
        EXPECT_THAT(lastEvents, ElementsAre("b.1 RunErrors", "b.2 RunErrors"));
        EXPECT_TRUE(kernel.Happened("b.1 Deinitialize"));
        const auto deinitialized = std::find(kernel.events.begin(), kernel.events.end(), "b.1 Deinitialize");
        const auto asked = std::find(kernel.events.begin(), kernel.events.end(), "b.1 RunErrors");
        EXPECT_LT(deinitialized, asked);
    }
}

// The run time counts from the start pass's beginning: a start pass that
// takes most of it leaves the wait phase only what is left, and after one
// that outlasts it the repetition ends at once; an Init before it (under its
// own bound of the run time) takes nothing of the run.
TEST_F(PatchRun, TheRunTimeCountsFromTheStartPasssBeginning)
{
    settings.patches = {"a.qevx"};
    for (const bool escDisabled : {false, true}) {
        for (const double startTakes : {0.4, 0.8}) {
            SCOPED_TRACE(std::to_string(escDisabled) + " " + std::to_string(startTakes));
            FakeRunKernel fresh;
            kernel = std::move(fresh);
            settings.escDisabled = escDisabled;
            settings.runTime = 0.5;
            kernel.onEngineCall = [&](const std::string& event) {
                if (event != "a.1 Start")
                    return;
                std::this_thread::sleep_for(std::chrono::duration<double>(startTakes));
            };
            const auto start = std::chrono::steady_clock::now();
            Run();
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            EXPECT_GE(took, std::max(startTakes, 0.5) - 0.05);
            EXPECT_LT(took, std::max(startTakes, 0.5) + 0.2);
        }
    }
    FakeRunKernel fresh;
    kernel = std::move(fresh);
    settings.runTime = 0.5;
    kernel.onEngineCall = [&](const std::string& event) {
        if (event == "a.1 Initialize")
            std::this_thread::sleep_for(std::chrono::duration<double>(0.3));
    };
    const auto start = std::chrono::steady_clock::now();
    Run();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, 0.3 + 0.5 - 0.05);
    EXPECT_LT(took, 0.3 + 0.5 + 0.2);
}

// The kernel's deinitialisation busy elsewhere than in a block's call (its
// catalogs unloading) is waited for past the grace, its engines asked to
// stop.
TEST_F(PatchRun, ASlowKernelDeinitialisationOutsideABlockIsWaitedFor)
{
    settings.patches = {"a.qevx"};
    settings.runTime = 0.01;
    kernel.onEngineCall = [](const std::string& event) {
        if (event == "kernel Deinitialize")
            std::this_thread::sleep_for(std::chrono::duration<double>(STOP_GRACE_SECONDS + 0.3));
    };
    EXPECT_NO_THROW(Run());
    EXPECT_EQ(kernel.events.back(), "kernel Deinitialize");
    EXPECT_GT(kernel.stopRequests, 0);
}

}  // namespace patch_run_test
}  // namespace Qev::console
