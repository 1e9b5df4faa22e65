#include "kernel/remote/remote_server.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include <boost/lexical_cast.hpp>

#include "kernel/core/block_access.h"
#include "kernel/core/counted_ref.h"
#include "kernel/core/kernel_properties.h"
#include "kernel/core/logger_impl.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/module_shutdown.h"
#include "kernel/patch/block_pins.h"
#include "kernel/patch/patch_impl.h"
#include "kernel/patch/pin_signature_impl.h"
#include "kernel/remote/allowed_folders.h"
#include "kernel/remote/remote_names.h"
#include "kernel/patch/opened_names.h"
#include "kernel/remote/datatype_conversion.h"
#include "kernel/remote/parameter_set_check.h"
#include "kernel/remote/set_answer.h"
#include "kernel/remote/wire_conversion.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/ICatalog.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IClock.h"
#include "qev/IEngine.h"
#include "qev/IEngineReports.h"
#include "qev/IEngineServices.h"
#include "qev/IEngineStop.h"
#include "qev/IException.h"
#include "qev/IKernel.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "qev/ISubpatchPinBlocks.h"
#include "qev/remote/RemoteTransport.h"
#include "common/threads/signal_stack.h"

namespace Qev::remote {

namespace {

constexpr const char* KERNEL_SET = "kernel";
// The largest number of control channels alive at once.
constexpr std::size_t MAX_CHANNELS = 50;
// The descriptors a load or a start of an instance leaves free at least: the
// server's own connections, files and threads take them, and a process out
// of descriptors can neither accept a client nor tell it why.
constexpr long kDescriptorReserve = 64;
std::optional<std::string> DescriptorShortage(const char* what);
// What the server's own log lines begin with.
constexpr const char* kServerLinePrefix = "[RCF]";
// How often collected notifications are sent in notification modes other than 0.
constexpr auto FLUSH_PERIOD = std::chrono::milliseconds(100);


// A kernel exception becomes a std::runtime_error with the kernel's message.
template <class F>
auto KernelCall(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const IException& e) {
        throw std::runtime_error(e.GetDescription());
    }
}

}  // namespace

namespace {

// Runs work items in posting order on one thread of its own, every one posted
// before it ends; a flush hook runs on it at a fixed period.
class WorkerThread {
public:
    explicit WorkerThread(std::function<void()> periodic = {}) : m_periodic(std::move(periodic))
    {
        m_thread = std::thread(tqc::WithSignalStack([this] { Run(); }));
    }
    ~WorkerThread()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            m_wake.notify_all();
        }
        m_thread.join();
    }
    void Post(std::function<void()> item)
    {
        std::lock_guard lock(m_mutex);
        m_items.push_back(std::move(item));
        m_wake.notify_one();
    }
    template <class F>
    auto Execute(F f) -> decltype(f())
    {
        return Run(std::move(f)).get();
    }
    // Posts f; its result (or exception) arrives in the future, which the
    // caller may stop waiting for: the task lives as long as the item.
    template <class F>
    auto Run(F f) -> std::shared_future<decltype(f())>
    {
        auto task = std::make_shared<std::packaged_task<decltype(f())()>>(std::move(f));
        std::shared_future<decltype(f())> result = task->get_future().share();
        Post([task] { (*task)(); });
        return result;
    }

private:
    void Run()
    {
        std::unique_lock lock(m_mutex);
        // What was posted before the stop still runs: no notification of a
        // text logged as the server stops is lost.
        for (;;) {
            if (m_items.empty()) {
                if (m_stop)
                    break;
                if (m_periodic) {
                    m_wake.wait_for(lock, FLUSH_PERIOD);
                    lock.unlock();
                    m_periodic();
                    lock.lock();
                } else {
                    m_wake.wait(lock);
                }
                continue;
            }
            auto item = std::move(m_items.front());
            m_items.pop_front();
            lock.unlock();
            item();
            lock.lock();
        }
    }
    std::function<void()> m_periodic;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_items;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace

// ---- The patches that channels are connected to -------------------------------------

// How long a remote stop waits for the engine before its client is answered:
// within the hosts' grace, so that a client whose time-out is the grace itself
// hears which block holds the stop up.
constexpr auto kStopAnswerWait = std::chrono::duration<double>(HOST_STOP_GRACE_SECONDS - 0.5);
// How long a remote start is waited for before it is answered as starting:
// half the clients' default time-out (10 s), so that a start whose blocks'
// Start or first pass takes long is answered, not timed out.
constexpr std::chrono::milliseconds kStartAnswerWait{5000};
// How long a set waits for a parameter change of the patch that another
// thread is making (the engine applying queued changes, a host's own set)
// before the patch is reported busy.
constexpr auto kBusyPatchWait = std::chrono::seconds(5);
// How long the first read of an output of a running patch waits for the
// engine to hand a value of it over: the clock's period and this, at most
// kLongestFirstOutputWait (a block that the clock runs writes once a period).
constexpr auto kFirstOutputMargin = std::chrono::milliseconds(50);
constexpr auto kLongestFirstOutputWait = std::chrono::milliseconds(500);

// What the server keeps of a patch that channels are connected to: the order
// of the calls that change it (every set of every channel of the patch takes
// it), the thread that starts and stops it, the engine the server started,
// and the copies of the outputs that clients read.
//
// A patch that the server loaded for a client's name is closed when no
// channel is connected to it any more, unless it runs under an engine the
// server started: it is closed at that engine's stop then.
class ServedPatch {
public:
    ServedPatch(IKernelServices& services, counted_ref<IPatch> patch, bool loadedByServer)
        : m_services(services), m_patch(std::move(patch)), m_loadedByServer(loadedByServer),
          m_instanceID(dynamic_cast<IObject&>(*m_patch.get()).GetInstanceID())
    {
    }
    ~ServedPatch()
    {
        // The engine's threads write the outputs whose copies go here.
        std::lock_guard lock(m_outputsMutex);
        for (auto& [signature, copy] : m_outputs)
            signature->RemoveValueListener(copy->handle);
    }
    ServedPatch(const ServedPatch&) = delete;
    ServedPatch& operator=(const ServedPatch&) = delete;

    IPatch* Patch() const { return m_patch.get(); }
    const counted_ref<IPatch>& PatchRef() const { return m_patch; }
    CPatchImpl& Kernel() const { return *GuardedCast<CPatchImpl>(m_patch.get()); }
    std::uint64_t InstanceID() const { return m_instanceID; }
    bool LoadedByServer() const { return m_loadedByServer; }
    std::mutex& Order() { return m_order; }
    // Channels connected to it (under the server's mutex).
    int channels = 0;
    // Since when no channel has been connected to it (under the server's
    // mutex; none while one is).
    std::optional<std::chrono::steady_clock::time_point> unattendedSince;
    // Whether it runs on once no client is connected (a client asked so).
    std::atomic<bool> outlivesClients{false};

    // The engine the patch runs under, held (none while it does not run),
    // from any thread (CPatchImpl::WithEngine).
    counted_ref<IEngine> PatchEngine() const
    {
        return Kernel().WithEngine(
            [](IPatchEngine* engine) { return counted_ref<IEngine>(dynamic_cast<IEngine*>(engine)); });
    }
    bool IsStopped() const
    {
        return Kernel().WithEngine([](IPatchEngine* engine) { return engine == nullptr; });
    }
    // Whether it runs under an engine that the server started, or a stop of
    // it has not ended yet.
    bool HeldByServer() const
    {
        {
            std::lock_guard lock(m_stopMutex);
            if (m_stop.valid() && m_stop.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                return true;
        }
        std::lock_guard lock(m_engineMutex);
        auto* own = dynamic_cast<IPatchEngine*>(m_engine.get());
        return own && Kernel().WithEngine([own](IPatchEngine* engine) { return engine == own; });
    }

    // On the patch's own thread, so that its engine is made and ended on one
    // thread whichever call thread carries the request. Empty when it runs;
    // otherwise why it does not: the phase that failed and the reason the
    // engine gives (the block, its call and its own message).
    //
    // The answer waits for the start up to `wait`: none when it has not
    // ended by then (a block's long Start or first pass), and the start goes
    // on; `late` is then told its outcome on the patch's thread once it ends.
    std::optional<std::string> Start(std::chrono::milliseconds wait, std::function<void(const std::string&)> late)
    {
        ThrowWhileAStopWaits("StartPatch");
        std::shared_future<std::string> start = StartOnThread();
        if (start.wait_for(wait) == std::future_status::ready)
            return start.get();
        m_worker.Run([start, late = std::move(late)] { late(start.get()); });
        return std::nullopt;
    }
    std::shared_future<std::string> StartOnThread()
    {
        return m_worker.Run([this]() -> std::string {
            if (!IsStopped())
                return {};
            counted_ref<IEngine> engine(m_patch->GetKernel()->CreateEngine());
            if (!engine)
                return "the kernel made no engine";
            const auto why = [&engine](const char* phase) {
                std::string reason;
                if (const auto* reports = dynamic_cast<const IEngineReports*>(engine.get())) {
                    reason.assign(static_cast<std::size_t>(std::max(0, reports->GetFailure(nullptr, 0))), '\0');
                    reports->GetFailure(reason.data(), static_cast<std::int32_t>(reason.size()) + 1);
                }
                return std::string(phase) + " failed: " + (reason.empty() ? "the engine gave no reason" : reason);
            };
            if (!engine->Initialize(m_patch.get(), nullptr, RUN_LEVEL_PRODUCTION, 0))
                return why("Initialize");
            if (!engine->Check()) {
                engine->Deinitialize();
                return why("Check");
            }
            // Remote runs open no display windows: the kernel has no window
            // backend of its own, and a server often has no display.
            if (!engine->Start()) {
                const std::string text = why("Start");
                engine->Stop();
                engine->Deinitialize();
                return text;
            }
            std::lock_guard lock(m_engineMutex);
            m_engine = engine;
            return {};
        });
    }

    // Stops the engine the patch runs under, whoever started it (the host
    // that runs the patch, the server): it stops and lets the patch go. A
    // block that holds the stop up past kStopAnswerWait fails the call with
    // its name, and the stop is handed to the kernel's host, which stops its
    // run as for a stop signal; the stop itself goes on.
    void Stop(IKernel& kernel)
    {
        std::shared_future<void> stop;
        {
            std::lock_guard lock(m_stopMutex);
            if (!m_stop.valid() || m_stop.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                m_stop = m_worker.Run([this] { StopOnThread(); });
            stop = m_stop;
        }
        if (stop.wait_for(kStopAnswerWait) == std::future_status::ready)
            return stop.get();
        const std::string call = CallInProgress();
        const bool handed = !m_hostTold.exchange(true) && dynamic_cast<IKernelHostStop*>(&kernel) &&
                            dynamic_cast<IKernelHostStop&>(kernel).RequestHostStop();
        throw std::runtime_error("CPatchControlChannel::StopPatch -- " + call + " has not returned " +
                                 SecondsText(kStopAnswerWait.count()) + " s after the stop; " +
                                 (handed ? "the server's host stops its run as for a stop signal"
                                         : "the stop goes on without this call"));
    }

    // The server stops: an engine it started that the patch still runs
    // under is stopped (a patch the host runs is the host's).
    void StopServerEngine()
    {
        m_worker.Execute([this] {
            counted_ref<IEngine> engine;
            {
                std::lock_guard lock(m_engineMutex);
                engine = std::exchange(m_engine, counted_ref<IEngine>());
            }
            if (!engine || PatchEngine().get() != engine.get())
                return;
            engine->Stop();
            engine->Deinitialize();
        });
    }

    // From the server's periodic work, never waiting: an engine the server
    // started that the patch still runs under and whose patch came to its
    // end (a reader at the end of its file whose action is Stop) stops as a
    // client's stop does, on the patch's own thread. True when the stop was
    // asked now.
    bool StopIfEnded()
    {
        return StopOwnEngineIf([](const IEngine& own) {
            const auto* stop = dynamic_cast<const IEngineStop*>(&own);
            return stop && stop->HasPatchEnded();
        });
    }

    // The same for an engine the server started, whatever it does: no client
    // is left to stop it.
    bool StopUnattended()
    {
        return StopOwnEngineIf([](const IEngine&) { return true; });
    }

    // The value of an output as the engine handed it over since the patch
    // was served (a copy taken when its block had written it, before any
    // block after it works on the same buffer in place): the value its block
    // produced, the last one, also once the patch has stopped. The first read
    // of a running patch's output waits for a hand-over (a block that the
    // clock runs writes once a period). None: no value has been handed over
    // (the buffer as it rests may hold another block's in-place result, or
    // the type's empty value). With `atOnce`, a read that would wait (the
    // first of a running patch's output) or take long (an image) is not made:
    // `declined` turns true instead.
    std::optional<output_value> ReadOutput(COutputPinSignatureImpl& output, double jpegQuality, bool atOnce,
                                           bool* declined)
    {
        const bool running = !IsStopped();
        std::shared_ptr<OutputCopy> copy;
        {
            std::lock_guard lock(m_outputsMutex);
            auto found = m_outputs.find(&output);
            if (found != m_outputs.end())
                copy = found->second;
            else if (running)
                copy = Watch(output);
        }
        if (!copy)
            return RestingValue(output, running, jpegQuality, atOnce, declined);
        counted_ref<IDatatype> held;
        {
            std::unique_lock lock(copy->mutex);
            // Waited for once: an output that the engine does not write
            // meanwhile has no value until it is written.
            if (!copy->has && running && !copy->waited) {
                if (atOnce) {
                    *declined = true;
                    return std::nullopt;
                }
                copy->written.wait_for(lock, FirstOutputWait(), [&] { return copy->has; });
                copy->waited = true;
            }
            if (!copy->has) {
                // Read without the copy's lock: the engine's hand-over takes
                // it on the engine's thread, which the read of the resting
                // value waits for (held, a write of this output in that pass
                // stalled the engine until the read gave up, answered as no
                // value).
                lock.unlock();
                std::optional<output_value> resting =
                    RestingValue(output, running, jpegQuality, atOnce, declined, copy);
                lock.lock();
                // A hand-over that came meanwhile answers when nothing rests.
                if (resting || !copy->has || (atOnce && *declined))
                    return resting;
            }
            if (!copy->copy)
                return copy->scalar;
            if (atOnce) {
                *declined = true;
                return std::nullopt;
            }
            held = copy->copy;
        }
        return ToOutputValue(held.get(), jpegQuality);
    }

private:
    // Asks the patch's thread to stop the engine the server started, when
    // the patch still runs under it, `stops` says so and no stop is under way.
    template <class Stops>
    bool StopOwnEngineIf(const Stops& stops)
    {
        counted_ref<IEngine> own;
        {
            std::lock_guard lock(m_engineMutex);
            own = m_engine;
        }
        if (!own || !stops(*own.get()) || PatchEngine().get() != own.get())
            return false;
        std::lock_guard lock(m_stopMutex);
        if (m_stop.valid() && m_stop.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
        // Only compared: the engine is held by the record until its stop.
        const IEngine* running = own.get();
        m_stop = m_worker.Run([this, running] {
            if (PatchEngine().get() == running)
                StopOnThread();
        });
        return true;
    }

    struct OutputCopy;

    // The value an output rests with, when that is the one its block
    // produced: the engine handed one over since its run began, the datatype
    // still has that value's creation time (a block it feeds may have
    // swapped the value away), and no block that the output feeds works on
    // its buffer in place. While the patch runs it is copied on the engine's
    // own thread, between its passes (a wait as long as a busy patch's); a
    // scalar is kept in the output's copy, unless a value was handed over
    // first, so that the next reads are answered from there and not by the
    // engine's thread again. None otherwise.
    std::optional<output_value> RestingValue(COutputPinSignatureImpl& output, bool running, double jpegQuality,
                                             bool atOnce, bool* declined,
                                             const std::shared_ptr<OutputCopy>& kept = nullptr)
    {
        const TIME produced = output.ProducedAt();
        if (produced == TIME_UNKNOWN || WorkedOnInPlace(output))
            return std::nullopt;
        if (atOnce) {
            *declined = true;
            return std::nullopt;
        }
        // Converted where it is read: a class that cannot be copied (a date)
        // is converted all the same. On the engine's thread the value is the
        // one last produced when it is converted (a pass may have written it
        // again since the read began, and the buffer holds that one).
        const auto convert = [jpegQuality](IDatatype* value, TIME produced) -> std::optional<output_value> {
            if (!value || produced == TIME_UNKNOWN || value->GetCreationTime() != produced)
                return std::nullopt;
            return ToOutputValue(value, jpegQuality);
        };
        if (!running)
            return convert(output.GetDatatype(), produced);
        auto converted = std::make_shared<std::promise<std::optional<output_value>>>();
        std::future<std::optional<output_value>> result = converted->get_future();
        counted_ref<IOutputPinSignature> signature(&output);
        COutputPinSignatureImpl* pin = &output;  // held by `signature`
        Kernel().AfterParameterChanges(output.GetOwnerBlock(), [converted, signature, pin, convert, kept] {
            try {
                std::optional<output_value> value = convert(pin->GetDatatype(), pin->ProducedAt());
                // On the engine's thread, as the hand-overs are: one that
                // came first is the newer value.
                if (value && kept)
                    if (const std::optional<output_value> scalar = ToScalarOutputValue(pin->GetDatatype())) {
                        std::lock_guard lock(kept->mutex);
                        if (!kept->has) {
                            kept->has = true;
                            kept->scalar = *scalar;
                            kept->copy = counted_ref<IDatatype>();
                            kept->written.notify_all();
                        }
                    }
                converted->set_value(std::move(value));
            } catch (...) {
                converted->set_value(std::nullopt);
            }
        });
        if (result.wait_for(kBusyPatchWait) != std::future_status::ready)
            return std::nullopt;
        return result.get();
    }

    // Whether a block that the output feeds has an output in place on the
    // input it feeds: the buffer then holds that block's result.
    bool WorkedOnInPlace(COutputPinSignatureImpl& output)
    {
        IBlockPin* pin = output.GetPin();
        if (!pin)
            return false;
        for (IPin* fed : Kernel().GetLinkedPins(pin, true)) {
            auto* input = dynamic_cast<IBlockPin*>(fed);
            auto* signature = input ? dynamic_cast<CInputPinSignatureImpl*>(input->GetPinSignature()) : nullptr;
            IBlock* block = signature ? signature->GetOwnerBlock() : nullptr;
            if (!block)
                continue;
            counted_ref<IPinSignatureCollection<IOutputPinSignature>> outputs = GetBlockOutputs(block);
            for (std::int32_t i = 0; i < outputs->GetSize(); ++i) {
                IOutputPinSignature* candidate = outputs->GetAt(i);
                if (candidate->HasInPlaceId() && candidate->GetInPlaceInput() == signature)
                    return true;
            }
        }
        return false;
    }

    std::chrono::milliseconds FirstOutputWait() const
    {
        std::chrono::milliseconds period{100};
        try {
            if (m_services.HasProperty(KERNEL_SET, "clock_period"))
                period = std::chrono::milliseconds(m_services.GetPropertyTime(KERNEL_SET, "clock_period") / 10000);
        } catch (const IException&) {
        }
        return std::min(period + kFirstOutputMargin, kLongestFirstOutputWait);
    }

    struct OutputCopy {
        std::mutex mutex;
        std::condition_variable written;
        bool has = false;
        bool waited = false;  // a first read waited for the engine's hand-over
        output_value scalar;            // the value of a scalar output
        counted_ref<IDatatype> copy;    // a copy of any other (an image is encoded when read)
        COutputPinSignatureImpl::ListenerHandle handle;
    };

    // Under the outputs' mutex: a copy of every value the output is written with.
    std::shared_ptr<OutputCopy> Watch(COutputPinSignatureImpl& output)
    {
        auto copy = std::make_shared<OutputCopy>();
        IKernelServices* services = &m_services;
        // The listener holds the copy weakly: the copy holds the listener.
        copy->handle = output.AddValueListener([weak = std::weak_ptr<OutputCopy>(copy), services](IDatatype* value,
                                                                                                 TIME) {
            const std::shared_ptr<OutputCopy> copy = weak.lock();
            if (!value || !copy)
                return;
            std::optional<output_value> scalar;
            counted_ref<IDatatype> cloned;
            try {
                scalar = ToScalarOutputValue(value);
                if (!scalar)
                    cloned = counted_ref<IDatatype>(CloneDatatype(services, value));
            } catch (const std::exception&) {
            } catch (const IException&) {
            }
            // A class that cannot be copied is converted here.
            try {
                if (!scalar && !cloned)
                    scalar = ToOutputValue(value);
            } catch (const std::exception&) {
                return;
            } catch (const IException&) {
                return;
            }
            std::lock_guard lock(copy->mutex);
            copy->has = true;
            if (scalar)
                copy->scalar = std::move(*scalar);
            copy->copy = std::move(cloned);
            copy->written.notify_all();
        });
        m_outputs[&output] = copy;
        return copy;
    }

    // The engine is held here while it stops: its last reference may not go
    // before it lets the patch go (an engine ended by its destructor would be
    // found by PatchEngine meanwhile).
    void StopOnThread()
    {
        counted_ref<IEngine> engine(PatchEngine());
        {
            std::lock_guard lock(m_engineMutex);
            m_engine = counted_ref<IEngine>();
        }
        if (!engine)
            return;
        engine->Stop();
        engine->Deinitialize();
    }

    void ThrowWhileAStopWaits(const char* method)
    {
        std::lock_guard lock(m_stopMutex);
        if (m_stop.valid() && m_stop.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            throw std::runtime_error(std::string("CPatchControlChannel::") + method + " -- the stop of the patch "
                                     "still waits for " + CallInProgress());
    }

    // The block call the patch's engine is in, named as the hosts name it.
    std::string CallInProgress() const
    {
        counted_ref<IEngine> engine = PatchEngine();
        auto* stop = dynamic_cast<IEngineStop*>(engine.get());
        SEngineCallInProgress call{};
        if (stop && stop->GetCallInProgress(&call))
            return "the block " + EngineCallText(call);
        return "the engine";
    }

    static std::string SecondsText(double seconds)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", seconds);
        return text;
    }

    IKernelServices& m_services;
    counted_ref<IPatch> m_patch;
    const bool m_loadedByServer;
    const std::uint64_t m_instanceID;
    std::mutex m_order;
    mutable std::mutex m_engineMutex;
    counted_ref<IEngine> m_engine;  // the engine the server started
    mutable std::mutex m_stopMutex;
    std::shared_future<void> m_stop;  // the last stop
    std::atomic<bool> m_hostTold{false};
    std::mutex m_outputsMutex;
    std::map<COutputPinSignatureImpl*, std::shared_ptr<OutputCopy>> m_outputs;
    // Last: its thread ends before the rest goes.
    WorkerThread m_worker;
};

class Channel;

struct RemoteControlServer::Impl : IServerHandler {
    explicit Impl(IKernel& kernel) : kernel(kernel) {}

    IKernelServices* Services() { return kernel.GetKernelServices(); }
    CLoggerImpl* Logger()
    {
        auto* services = dynamic_cast<IPatchModelServices*>(Services());
        return services ? dynamic_cast<CLoggerImpl*>(services->GetLogger()) : nullptr;
    }
    void Log(std::int32_t level, const std::string& text)
    {
        IKernelServices* services = Services();
        if (level >= 3)
            LogErrorText(services, text);
        else if (level == 2)
            LogWarning(services, text);
        else
            LogInfo(services, text);
    }

    void Call(ConnectionID connection, const RequestHeader& header, WireIArchive& in, WireOArchive& out) override;
    bool CallAtOnce(ConnectionID connection, const RequestHeader& header, WireIArchive& in,
                    WireOArchive& out) override;
    void ConnectionClosed(ConnectionID connection) override;
    // With `atOnce`, only the calls that never wait long are made; false for
    // another, with nothing of it done.
    bool Dispatch(ConnectionID connection, const RequestHeader& header, WireIArchive& in, WireOArchive& out,
                  bool atOnce);

    Token ConnectPatch(ConnectionID connection, const std::string& name, std::uint64_t instanceID);
    counted_ref<IPatch> LoadPatch(const std::string& name);
    void DisconnectPatch(Token token);
    // The server's record of the patch, made when the first channel comes.
    std::shared_ptr<ServedPatch> Record(counted_ref<IPatch> patch, bool loadedByServer);
    void HoldNames(CPatchImpl& patch);
    // Forgets (and so closes, when the server loaded them) the patches that no
    // channel is connected to and that no engine of the server holds.
    void ReleaseIdlePatches();
    // The patches that came to their end under an engine the server started
    // stop; their clients see them stopped.
    void StopEndedPatches();
    // The running instances that the server opened for clients, that no
    // client has been connected to for the grace and that no client asked
    // to outlive them, stop (and so close).
    void StopUnattendedPatches();
    void BeginPublish(const std::string& name);
    void EndPublish(const std::string& name);
    void RemoveLogSink(const std::string& name);
    // What clients are told of the server's files: a patch by its path in the
    // patches folder (its file name when it lies elsewhere), and a text with
    // the patches folder said as "<patches folder>".
    std::string ClientPatchName(const std::string& path) const;
    std::string ClientText(const std::string& text) const;

    IKernel& kernel;
    RemoteServerSettings settings;
    std::unique_ptr<Server> server;
    std::unique_ptr<WorkerThread> notifications;

    struct ChannelEntry {
        std::shared_ptr<Channel> channel;
        std::shared_ptr<ServedPatch> patch;
        std::set<ConnectionID> connections;
    };
    std::mutex mutex;
    std::map<std::uint64_t, ChannelEntry> channels;
    std::map<std::uint64_t, std::shared_ptr<ServedPatch>> served;  // by instance id
    int loading = 0;  // instances being opened for clients (under the mutex)
    std::map<std::string, int> publishers;
    std::map<std::string, std::int32_t> logSinks;  // publisher name -> logger output id
    std::uint64_t nextToken = 1;
};

// ---- Patch control channel ---------------------------------------------------------

class Channel : public std::enable_shared_from_this<Channel> {
public:
    Channel(RemoteControlServer::Impl& server, std::shared_ptr<ServedPatch> served)
        : m_server(server), m_served(std::move(served)), m_patch(m_served->PatchRef()),
          m_publisher(std::to_string(m_served->InstanceID()))
    {
        try {
            IKernelServices& services = *m_server.Services();
            if (services.HasProperty(KERNEL_SET, "jpeg_quality"))
                m_jpegQuality = services.GetPropertyDouble(KERNEL_SET, "jpeg_quality");
        } catch (const IException&) {
        }
    }
    // The patch runs on as it ran when the channel goes (the server's record
    // of it holds an engine it started).
    ~Channel() { RemoveAllListeners(); }

    const std::string& PublisherName() const { return m_publisher; }
    std::uint64_t InstanceID() const { return m_served->InstanceID(); }
    const std::shared_ptr<ServedPatch>& Served() const { return m_served; }

    bool IsStopped() const { return m_served->IsStopped(); }
    counted_ref<IEngine> PatchEngine() const { return m_served->PatchEngine(); }

    // A patch that does not start is refused to the client with the reason
    // the engine gives (the block, its call and its own message), and the
    // server's log says it too.
    bool StartPatch()
    {
        if (m_served->IsStopped())
            if (const std::optional<std::string> shortage = DescriptorShortage("The start"))
                throw std::runtime_error(*shortage);
        std::optional<std::string> failure;
        {
            std::lock_guard order(m_served->Order());
            failure = m_served->Start(kStartAnswerWait, [server = &m_server, path = PatchPath()](const std::string& why) {
                if (why.empty())
                    server->Log(1, "[RCF] The patch " + path + " has started");
                else
                    server->Log(3, "[RCF] The patch " + path + " did not start: " + why);
            });
        }
        if (!failure) {
            // Its blocks' start or its first pass takes long: the client is
            // answered before its time-out, and the start goes on.
            m_server.Log(1, "[RCF] The patch " + PatchPath() + " is starting: its start has not ended within " +
                                std::to_string(kStartAnswerWait.count() / 1000) + " s and goes on");
            return true;
        }
        if (failure->empty())
            return true;
        const std::string text = "The patch " + PatchPath() + " did not start: " + *failure;
        m_server.Log(3, "[RCF] " + text);
        throw std::runtime_error(m_server.ClientText("The patch " + m_server.ClientPatchName(PatchPath()) +
                                                     " did not start: " + *failure));
    }
    std::string PatchPath() const
    {
        const auto* patch = dynamic_cast<const CPatchImpl*>(m_patch.get());
        const std::string path = patch ? patch->GetPathnameString() : std::string();
        return path.empty() ? "(unnamed)" : path;
    }

    // Stops the engine the patch runs under, whoever started it (the host
    // that runs the patch, this channel or another); bounded (ServedPatch).
    void StopPatch()
    {
        m_served->Stop(m_server.kernel);
        m_server.ReleaseIdlePatches();
    }

    // The time of the clock of the engine the patch runs under, in
    // microseconds (its ticks are 100 ns); zero while it does not run.
    time_duration GetPatchTime() const
    {
        counted_ref<IEngine> engine(PatchEngine());
        auto* services = dynamic_cast<IEngineServices*>(engine.get());
        IClock* clock = services ? services->GetClock() : nullptr;
        if (!clock)
            return time_duration(0, 0, 0);
        return boost::posix_time::microseconds(clock->GetTime() / 10);
    }

    IBlock* Block(const std::string& label) { return KernelCall([&] { return m_patch->GetBlock(label.c_str()); }); }

    parameter_value GetBlockParameter(const std::string& label, const std::string& id)
    {
        return KernelCall([&] {
            IBlock* block = Block(label);
            if (!block)
                throw std::runtime_error("CPatchControlChannel::get_block_parameter_value -- block " + label +
                                         " not found");
            return ToParameterValue(GetBlockParameterSignature(block, id)->GetDatatype());
        });
    }

    void SetBlockParameter(const std::string& label, const std::string& id, const parameter_value& value)
    {
        KernelCall([&] {
            IBlock* block = Block(label);
            if (!block)
                throw std::runtime_error("CPatchControlChannel::set_block_parameter_value -- block not found");
            counted_ref<IParameterPinSignature> parameter = GetBlockParameterSignature(block, id);
            counted_ref<IDatatype> datatype = CreateWireDatatype(*m_server.Services(), *parameter.get(), value);
            // Confined first: nothing of a name outside the allowed folders
            // is looked at, not even whether it is there.
            CheckName(block, parameter.get(), datatype.get(), "set_block_parameter_value");
            RefuseSet(block, *parameter.get(), datatype.get(), value, label);
            SetAnswered(block, parameter.get(), datatype.get(), SetValueText(value, *parameter.get(), label),
                        "set_block_parameter_value");
        });
    }

    // A set that the block would refuse is refused to the client now, with
    // why, before anything is applied (while the patch runs, the block would
    // refuse it later on the engine's thread, the client told it was set).
    static void RefuseSet(IBlock* block, IParameterPinSignature& parameter, IDatatype* datatype,
                          const parameter_value& value, const std::string& label)
    {
        const std::string refusal = ParameterSetRefusal(block, parameter, datatype);
        if (!refusal.empty())
            throw std::runtime_error(SetValueText(value, parameter, label) + " is refused: " + refusal);
    }

    // The set made in the patch's order (the order of the server's calls
    // held meanwhile), answered once the block has taken it: while the patch
    // runs, the engine makes it at its next pass and the client waits for
    // that (up to the time a change waits for the order).
    void SetAnswered(IBlock* block, IParameterPinSignature* parameter, IDatatype* value, const std::string& what,
                     const char* method)
    {
        const SetAnswer answer(block, parameter, value, what);
        CPatchImpl::OrderedChange result;
        {
            std::lock_guard order(m_served->Order());
            result = SetInOrder(block, parameter, value, method, answer.Frame());
        }
        answer.Answer(result, kBusyPatchWait);
    }

    // In the patch's order (the caller holds the order of the server's
    // calls): a change that another thread makes meanwhile is waited for, not
    // reported as a failure.
    CPatchImpl::OrderedChange SetInOrder(IBlock* block, IParameterPinSignature* parameter, IDatatype* value,
                                         const char* method, const ChangeFrame& frame = {})
    {
        const CPatchImpl::OrderedChange result =
            m_served->Kernel().SetBlockParameterValueInOrder(block, parameter, value, kBusyPatchWait, frame);
        if (result != CPatchImpl::OrderedChange::kBusy)
            return result;
        throw std::runtime_error(std::string("CPatchControlChannel::") + method +
                                 " -- another change of the patch's parameters did not end within " +
                                 std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kBusyPatchWait).count()) +
                                 " s");
    }

    // ---- Confinement of the names that remote clients set ----
    // A set of a parameter that opens something (or of a parameter pin that
    // feeds one) is refused at once, with the rule named, when the rule that
    // the patch is held to (RemoteControlServer::HoldNames) refuses the name;
    // its block asks the same rule again where it opens the name.
    void CheckName(IBlock* block, IParameterPinSignature* parameter, IDatatype* value, const char* method)
    {
        auto* text = dynamic_cast<IString*>(value);
        if (!text)
            return;
        const std::string name = text->GetValue() ? text->GetValue() : "";
        const std::string refusal =
            m_served->Kernel().OpenedNameRefusal(block, parameter->GetID(), OpenedNamesOf(block, parameter->GetID()), name);
        if (!refusal.empty())
            throw std::runtime_error(std::string("CPatchControlChannel::") + method + " -- " + refusal);
    }

    IBlock* PinBlock(const std::string& pinID, const char* method)
    {
        IBlock* block = m_patch->HasBlock(pinID.c_str()) ? Block(pinID) : nullptr;
        if (!dynamic_cast<ISubpatchParameterPinBlock*>(block))
            throw std::runtime_error(std::string("CPatchControlChannel::") + method + " -- pin not found");
        return block;
    }

    parameter_value GetPinParameter(const std::string& pinID)
    {
        return KernelCall([&] {
            IBlock* block = PinBlock(pinID, "get_subpatch_parameter_pin_value");
            return ToParameterValue(GetBlockParameterSignature(block, "parameter")->GetDatatype());
        });
    }

    void SetPinParameter(const std::string& pinID, const parameter_value& value)
    {
        KernelCall([&] {
            IBlock* block = PinBlock(pinID, "set_subpatch_parameter_pin_value");
            counted_ref<IParameterPinSignature> parameter = GetBlockParameterSignature(block, "parameter");
            counted_ref<IDatatype> datatype = CreateWireDatatype(*m_server.Services(), *parameter.get(), value);
            CheckName(block, parameter.get(), datatype.get(), "set_subpatch_parameter_pin_value");
            RefuseSet(block, *parameter.get(), datatype.get(), value, pinID);
            SetAnswered(block, parameter.get(), datatype.get(), SetValueText(value, *parameter.get(), pinID),
                        "set_subpatch_parameter_pin_value");
        });
    }

    // Every value is made (and every path checked) before any is applied;
    // while the patch runs, its engine takes the list as one request.
    void SetParameterValues(const std::vector<parameter_info>& values)
    {
        if (values.empty())
            return;
        KernelCall([&] {
            std::vector<counted_ref<IParameterPinSignature>> parameters;
            std::vector<counted_ref<IDatatype>> datatypes;
            std::vector<IPatchEngine::ParameterChange> changes;
            std::vector<SetAnswer> answers;
            for (const parameter_info& item : values) {
                IBlock* block = nullptr;
                std::string id = "parameter";
                if (const auto* named = boost::get<block_parameter_identifier>(&item.identifier)) {
                    block = Block(named->block_id);
                    if (!block)
                        throw std::runtime_error("CPatchControlChannel::set_block_parameter_value -- block not found");
                    id = named->parameter_id;
                } else {
                    block = PinBlock(boost::get<pin_parameter_identifier>(item.identifier).pin_id,
                                     "set_subpatch_parameter_pin_value");
                }
                counted_ref<IParameterPinSignature> parameter = FindBlockParameterSignature(block, id);
                if (!parameter)
                    continue;
                counted_ref<IDatatype> datatype = CreateWireDatatype(*m_server.Services(), *parameter.get(), item.value);
                const std::string label = GetBlockLabel(block);
                CheckName(block, parameter.get(), datatype.get(), "set_parameter_values");
                RefuseSet(block, *parameter.get(), datatype.get(), item.value, label);
                answers.emplace_back(block, parameter.get(), datatype.get(),
                                     SetValueText(item.value, *parameter.get(), label));
                changes.push_back({block, parameter.get(), datatype.get(), answers.back().Frame()});
                parameters.push_back(std::move(parameter));
                datatypes.push_back(std::move(datatype));
            }
            if (changes.empty())
                throw std::runtime_error("CPatchControlChannel::set_parameter_values -- failed");
            std::vector<CPatchImpl::OrderedChange> results;
            {
                std::lock_guard order(m_served->Order());
                if (m_served->Kernel().GetEngine()) {
                    m_served->Kernel().ApplyParameterChanges(changes);
                    results.assign(changes.size(), CPatchImpl::OrderedChange::kQueued);
                } else {
                    for (const IPatchEngine::ParameterChange& change : changes)
                        results.push_back(SetInOrder(change.block, change.parameter, change.value,
                                                     "set_parameter_values", change.frame));
                }
            }
            // Every change answered, the refusals and replacements together.
            std::string refusals;
            for (std::size_t i = 0; i < answers.size(); ++i) {
                try {
                    answers[i].Answer(results[i], kBusyPatchWait);
                } catch (const std::runtime_error& e) {
                    refusals += (refusals.empty() ? "" : "; ") + std::string(e.what());
                }
            }
            if (!refusals.empty())
                throw std::runtime_error(refusals);
        });
    }

    // A kernel exception (unknown label or output id, a failed conversion)
    // answers a trigger; an output that has no value yet fails the call. The
    // value is the one the engine handed over (ServedPatch::ReadOutput).
    // With `declined`, a read that would wait or take long (an image, which
    // is encoded) is not made: `declined` turns true instead.
    output_value GetBlockOutput(const std::string& label, const std::string& id, bool* declined = nullptr)
    {
        std::string failure;
        try {
            IBlock* block = Block(label);
            if (!block)
                return trigger{};
            counted_ref<IOutputPinSignature> output = GetBlockOutputSignature(block, id);
            auto* signature = GuardedCast<COutputPinSignatureImpl>(output.get());
            bool unused = false;
            std::optional<output_value> value =
                m_served->ReadOutput(*signature, m_jpegQuality, declined != nullptr, declined ? declined : &unused);
            if (value)
                return std::move(*value);
            if (declined && *declined)
                return trigger{};
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (const IException& e) {
            failure = e.GetDescription();
        }
        if (failure.empty())
            throw std::runtime_error("Output " + id + " of block " + label + " " + OUTPUT_HAS_NO_VALUE_YET +
                                     ": its block has not produced one since the patch was served");
        m_server.Log(2, std::string("[RCF] GetBlockOutputValue( ") + label + ", " + id + " ): " + failure);
        return trigger{};
    }

    // ---- Output listeners: one coalescing slot per watched output ----
    // A block output (label, output id) or the output behind a subpatch
    // output pin (pin id in label, no output id).
    struct OutputSlot {
        std::string label;
        std::string id;
        bool pin = false;
        std::mutex mutex;
        // The newest value: converted already (scalars), or a copy that the
        // worker converts (images are encoded there, never on the engine's
        // threads).
        output_value latest;
        counted_ref<IDatatype> copy;
        datatype_info info;
        bool pending = false;
        bool heard = false;  // a value written since the listener came
    };

    bool AddBlockOutputListener(const std::string& label, const std::string& id)
    {
        try {
            IBlock* block = Block(label);
            if (!block)
                return false;
            counted_ref<IOutputPinSignature> output = GetBlockOutputSignature(block, id);
            return AddOutputListener(m_outputs, output.get(), label, id, false);
        } catch (const std::exception&) {
            return false;
        } catch (const IException&) {
            return false;
        }
    }

    bool AddSubpatchOutputPinListener(const std::string& pinID)
    {
        try {
            IOutputPinSignature* output = PinOutput(pinID);
            return output && AddOutputListener(m_pinOutputs, output, pinID, "", true);
        } catch (const std::exception&) {
            return false;
        } catch (const IException&) {
            return false;
        }
    }

    void RemoveBlockOutputListener(const std::string& label, const std::string& id)
    {
        try {
            IBlock* block = Block(label);
            if (!block)
                return;
            counted_ref<IOutputPinSignature> output = GetBlockOutputSignature(block, id);
            RemoveOutputListener(m_outputs, output.get());
        } catch (...) {
        }
    }

    void RemoveSubpatchOutputPinListener(const std::string& pinID)
    {
        try {
            if (IOutputPinSignature* output = PinOutput(pinID))
                RemoveOutputListener(m_pinOutputs, output);
        } catch (...) {
        }
    }

    // ---- Subpatch output pins: the block output linked to the pin block's input ----
    // The output signature behind an output pin block, or null (no such
    // block, or its input is not fed by a block output).
    IOutputPinSignature* PinOutput(const std::string& pinID)
    {
        IBlock* block = m_patch->HasBlock(pinID.c_str()) ? Block(pinID) : nullptr;
        if (!dynamic_cast<ISubpatchOutputPinBlock*>(block))
            return nullptr;
        counted_ref<IBlockPin> input = GetBlockInputPin(block, "input");
        auto* patch = dynamic_cast<CPatchImpl*>(m_patch.get());
        const CPatchImpl::PinSet feeding = patch ? patch->GetConnectedPins(input.get(), true) : CPatchImpl::PinSet{};
        if (feeding.empty())
            return nullptr;
        auto* output = GuardedCast<CBlockOutputPinImpl>(*feeding.begin());
        return GuardedCast<COutputPinSignatureImpl>(dynamic_cast<IOutputPinSignature*>(output->GetPinSignature()));
    }

    output_value GetSubpatchOutputPin(const std::string& pinID, bool* declined = nullptr)
    {
        try {
            IOutputPinSignature* output = PinOutput(pinID);
            if (!output)
                return trigger{};
            bool unused = false;
            std::optional<output_value> value =
                m_served->ReadOutput(*GuardedCast<COutputPinSignatureImpl>(output), m_jpegQuality, declined != nullptr,
                                     declined ? declined : &unused);
            // Nothing produced yet answers a trigger, as a pin that nothing
            // feeds does.
            return value ? std::move(*value) : output_value(trigger{});
        } catch (const std::exception& e) {
            m_server.Log(2, std::string("[RCF] GetSubpatchOutputPinValue( ") + pinID + " ): " + e.what());
        } catch (const IException& e) {
            m_server.Log(2, std::string("[RCF] GetSubpatchOutputPinValue( ") + pinID + " ): " + e.GetDescription());
        }
        return trigger{};
    }

    // ---- Parameter listeners: one event-dispatcher callback per watched parameter ----
    // For a block parameter: its label and id. For a subpatch parameter pin:
    // one watch per inner parameter that the pin feeds, each with the pin id.
    class ParameterWatch final : public IKernelEventDispatcher::IParameterValueChangedCallback {
    public:
        ParameterWatch(Channel& channel, IBlock* block, const IParameterPinSignature* parameter, std::string label,
                       std::string id, bool pin)
            : block(block), label(std::move(label)), m_channel(channel), m_parameter(parameter), m_id(std::move(id)),
              m_pin(pin)
        {
        }
        // On the thread that delivers the block's events; another parameter of
        // the same block is not this one's.
        void OnParameterValueChanged(const IObject*, const IParameterPinSignature* parameter,
                                     const IDatatype* value) override
        {
            if (parameter != m_parameter)
                return;
            m_channel.OnParameterChanged(label, m_id, m_pin, ToParameterValue(const_cast<IDatatype*>(value)));
        }
        IBlock* const block;
        const std::string label;

    private:
        Channel& m_channel;
        const IParameterPinSignature* m_parameter;
        std::string m_id;
        bool m_pin;
    };

    IKernelEventDispatcher* Dispatcher()
    {
        auto* services = dynamic_cast<IPatchModelServices*>(m_server.Services());
        return services ? dynamic_cast<IKernelEventDispatcher*>(services->GetEventDispatcher()) : nullptr;
    }

    bool AddBlockParameterListener(const std::string& label, const std::string& id)
    {
        try {
            IKernelEventDispatcher* dispatcher = Dispatcher();
            IBlock* block = dispatcher ? Block(label) : nullptr;
            if (!block)
                return false;
            counted_ref<IParameterPinSignature> parameter = GetBlockParameterSignature(block, id);
            std::lock_guard lock(m_listenerMutex);
            Watch(*dispatcher, m_parameters, block, parameter.get(), label, id, false);
            return true;
        } catch (const std::exception&) {
            return false;
        } catch (const IException&) {
            return false;
        }
    }

    // The inner parameters that the parameter pin block's output feeds.
    std::vector<IParameterPinSignature*> PinParameters(const std::string& pinID)
    {
        IBlock* block = PinBlock(pinID, "AddSubpatchParameterPinListener");
        counted_ref<IBlockPin> output = GetBlockOutputPin(block, "output");
        std::vector<IParameterPinSignature*> parameters;
        for (IPin* pin : GuardedCast<CPatchImpl>(m_patch.get())->GetLinkedPins(output.get(), true)) {
            auto* parameter = GuardedCast<IParameterPin>(pin);
            parameters.push_back(GuardedCast<IParameterPinSignature>(parameter->GetPinSignature()));
        }
        return parameters;
    }

    bool AddSubpatchParameterPinListener(const std::string& pinID)
    {
        try {
            IKernelEventDispatcher* dispatcher = Dispatcher();
            if (!dispatcher)
                return false;
            const std::vector<IParameterPinSignature*> parameters = PinParameters(pinID);
            std::lock_guard lock(m_listenerMutex);
            for (IParameterPinSignature* parameter : parameters) {
                auto* owned = dynamic_cast<CParameterPinSignatureImpl*>(parameter);
                if (IBlock* block = owned ? owned->GetOwnerBlock() : nullptr)
                    Watch(*dispatcher, m_pinParameters, block, parameter, pinID, "", true);
            }
            return true;
        } catch (const std::exception&) {
            return false;
        } catch (const IException&) {
            return false;
        }
    }

    void RemoveBlockParameterListener(const std::string& label, const std::string& id)
    {
        try {
            IBlock* block = Block(label);
            if (!block)
                return;
            counted_ref<IParameterPinSignature> parameter = GetBlockParameterSignature(block, id);
            std::lock_guard lock(m_listenerMutex);
            auto it = m_parameters.find(parameter.get());
            if (it == m_parameters.end())
                return;
            UnregisterParameter(*it->second.watch);
            m_parameters.erase(it);
        } catch (...) {
        }
    }

    void RemoveSubpatchParameterPinListener(const std::string& pinID)
    {
        try {
            PinBlock(pinID, "RemoveSubpatchParameterPinListener");
            std::lock_guard lock(m_listenerMutex);
            for (auto it = m_pinParameters.begin(); it != m_pinParameters.end();) {
                if (it->second.watch->label != pinID) {
                    ++it;
                    continue;
                }
                UnregisterParameter(*it->second.watch);
                it = m_pinParameters.erase(it);
            }
        } catch (...) {
        }
    }

    void RemoveAllListeners()
    {
        std::lock_guard lock(m_listenerMutex);
        for (auto* outputs : {&m_outputs, &m_pinOutputs}) {
            for (auto& [signature, listener] : *outputs)
                dynamic_cast<COutputPinSignatureImpl*>(signature)->RemoveValueListener(listener.handle);
            outputs->clear();
        }
        for (auto* parameters : {&m_parameters, &m_pinParameters}) {
            for (auto& [signature, listener] : *parameters)
                UnregisterParameter(*listener.watch);
            parameters->clear();
        }
    }

    void OnParameterChanged(const std::string& label, const std::string& id, bool pin, parameter_value value)
    {
        m_server.notifications->Post([channel = weak_from_this(), label, id, pin, value = std::move(value)] {
            const std::shared_ptr<Channel> self = channel.lock();
            if (!self)
                return;
            if (self->m_mode != 0) {
                std::lock_guard lock(self->m_pendingMutex);
                self->m_pendingParameters.push_back(
                    {pin ? parameter_identifier(pin_parameter_identifier{label})
                         : parameter_identifier(block_parameter_identifier{label, id}),
                     value});
            } else if (!self->m_server.server) {
                return;
            } else if (pin) {
                self->m_server.server->Publish<PatchNotification::OnSubpatchParameterPinChanged>(self->m_publisher,
                                                                                               label, value);
            } else {
                self->m_server.server->Publish<PatchNotification::OnBlockParameterChanged>(self->m_publisher, label,
                                                                                         id, value);
            }
        });
    }

    void SetNotificationMode(notification_mode mode) { m_mode = mode; }

    // On the notification worker, in modes other than 0.
    void Flush()
    {
        std::list<output_info> outputs;
        std::list<parameter_info> parameters;
        {
            std::lock_guard lock(m_pendingMutex);
            outputs.swap(m_pendingOutputs);
            parameters.swap(m_pendingParameters);
        }
        if (!m_server.server)
            return;
        if (!outputs.empty())
            m_server.server->Publish<PatchNotification::OnOutputsChanged>(m_publisher, outputs);
        if (!parameters.empty())
            m_server.server->Publish<PatchNotification::OnParametersChanged>(m_publisher, parameters);
    }

private:
    // On the thread that wrote the output: keep the newest value, post once.
    void OnOutputWritten(const std::shared_ptr<OutputSlot>& slot, IDatatype* value, TIME time)
    {
        output_value converted;
        counted_ref<IDatatype> copy;
        try {
            if (!value)
                return;
            if (IsScalarDatatype(value))
                converted = ToOutputValue(value);
            else
                copy = counted_ref<IDatatype>(CloneDatatype(m_server.Services(), value));
        } catch (const std::exception&) {
            return;
        } catch (const IException&) {
            return;
        }
        const datatype_info info = DatatypeInfo(*value, time);
        std::lock_guard lock(slot->mutex);
        slot->heard = true;
        slot->latest = std::move(converted);
        slot->copy = std::move(copy);
        slot->info = info;
        if (slot->pending)
            return;
        slot->pending = true;
        // The item holds the channel only while it runs: a channel that went
        // meanwhile sends nothing.
        m_server.notifications->Post([channel = weak_from_this(), slot] {
            if (const std::shared_ptr<Channel> self = channel.lock())
                self->SendOutput(*slot);
        });
    }

    void SendOutput(OutputSlot& slot)
    {
        output_value value;
        counted_ref<IDatatype> copy;
        datatype_info info;
        {
            std::lock_guard lock(slot.mutex);
            value = std::move(slot.latest);
            copy = std::move(slot.copy);
            info = slot.info;
            slot.pending = false;
        }
        if (copy) {
            try {
                value = ToOutputValue(copy.get(), m_jpegQuality);
            } catch (const std::exception& e) {
                m_server.Log(3, std::string("[RCF] ") + e.what());
                return;
            } catch (const IException& e) {
                m_server.Log(3, std::string("[RCF] ") + e.GetDescription());
                return;
            }
        }
        if (m_mode != 0) {
            std::lock_guard lock(m_pendingMutex);
            m_pendingOutputs.push_back({slot.pin ? output_identifier(pin_output_identifier{slot.label})
                                                 : output_identifier(block_output_identifier{slot.label, slot.id}),
                                        value, info});
            return;
        }
        if (!m_server.server)
            return;
        if (slot.pin)
            m_server.server->Publish<PatchNotification::OnSubpatchOutputPinChanged>(m_publisher, slot.label, value,
                                                                                    info);
        else
            m_server.server->Publish<PatchNotification::OnBlockOutputChanged>(m_publisher, slot.label, slot.id,
                                                                              value, info);
    }

    void UnregisterParameter(ParameterWatch& watch)
    {
        if (IKernelEventDispatcher* dispatcher = Dispatcher())
            dispatcher->UnregisterParameterValueChangedCallback(dynamic_cast<IObject*>(watch.block), &watch);
    }

    struct ParameterListener {
        counted_ref<IParameterPinSignature> signature;
        std::unique_ptr<ParameterWatch> watch;
    };
    struct OutputListener {
        counted_ref<IOutputPinSignature> signature;
        COutputPinSignatureImpl::ListenerHandle handle;
        std::shared_ptr<OutputSlot> slot;
    };

    // One value callback per output signature.
    bool AddOutputListener(std::map<IOutputPinSignature*, OutputListener>& listeners, IOutputPinSignature* output,
                           const std::string& label, const std::string& id, bool pin)
    {
        auto* signature = dynamic_cast<COutputPinSignatureImpl*>(output);
        if (!signature)
            return false;
        std::shared_ptr<OutputSlot> slot;
        {
            std::lock_guard lock(m_listenerMutex);
            if (listeners.count(signature))
                return true;
            slot = std::make_shared<OutputSlot>();
            slot->label = label;
            slot->id = id;
            slot->pin = pin;
            auto handle = signature->AddValueListener(
                [this, slot](IDatatype* value, TIME time) { OnOutputWritten(slot, value, time); });
            listeners[signature] = {counted_ref<IOutputPinSignature>(output), handle, slot};
        }
        TellProducedValue(*signature, slot);
        return true;
    }

    // A listener added while the patch runs hears the value the output's
    // block produced before it came (a block that wrote once, in the run's
    // first pass, is heard so), unless a newer one was heard meanwhile.
    void TellProducedValue(COutputPinSignatureImpl& signature, const std::shared_ptr<OutputSlot>& slot)
    {
        if (IsStopped())
            return;
        std::optional<output_value> value;
        try {
            bool declined = false;
            value = m_served->ReadOutput(signature, m_jpegQuality, false, &declined);
        } catch (const std::exception&) {
        } catch (const IException&) {
        }
        const TIME produced = signature.ProducedAt();
        if (!value || produced == TIME_UNKNOWN)
            return;
        const auto micro = boost::posix_time::microseconds(produced / 10);
        std::lock_guard lock(slot->mutex);
        if (slot->pending || slot->heard)
            return;
        slot->latest = std::move(*value);
        slot->copy = counted_ref<IDatatype>();
        slot->info = datatype_info{micro, micro, micro, micro, time_duration(0, 0, 0)};
        slot->pending = true;
        m_server.notifications->Post([channel = weak_from_this(), slot] {
            if (const std::shared_ptr<Channel> self = channel.lock())
                self->SendOutput(*slot);
        });
    }

    void RemoveOutputListener(std::map<IOutputPinSignature*, OutputListener>& listeners, IOutputPinSignature* output)
    {
        std::lock_guard lock(m_listenerMutex);
        auto it = listeners.find(output);
        if (it == listeners.end())
            return;
        dynamic_cast<COutputPinSignatureImpl*>(it->first)->RemoveValueListener(it->second.handle);
        listeners.erase(it);
    }

    // Under the listener mutex: one event-dispatcher callback per parameter.
    void Watch(IKernelEventDispatcher& dispatcher, std::map<IParameterPinSignature*, ParameterListener>& listeners,
               IBlock* block, IParameterPinSignature* parameter, const std::string& label, const std::string& id,
               bool pin)
    {
        if (listeners.count(parameter))
            return;
        auto watch = std::make_unique<ParameterWatch>(*this, block, parameter, label, id, pin);
        dispatcher.RegisterParameterValueChangedCallback(dynamic_cast<IObject*>(block), watch.get());
        listeners[parameter] = {counted_ref<IParameterPinSignature>(parameter), std::move(watch)};
    }


    RemoteControlServer::Impl& m_server;
    const std::shared_ptr<ServedPatch> m_served;
    const counted_ref<IPatch> m_patch;
    double m_jpegQuality = DEFAULT_JPEG_QUALITY;
    const std::string m_publisher;
    std::atomic<notification_mode> m_mode{0};
    std::mutex m_listenerMutex;
    std::map<IOutputPinSignature*, OutputListener> m_outputs;
    std::map<IOutputPinSignature*, OutputListener> m_pinOutputs;
    std::map<IParameterPinSignature*, ParameterListener> m_parameters;
    std::map<IParameterPinSignature*, ParameterListener> m_pinParameters;
    std::mutex m_pendingMutex;
    std::list<output_info> m_pendingOutputs;
    std::list<parameter_info> m_pendingParameters;
};

// ---- Dispatch ----------------------------------------------------------------------

namespace {

// Reads the arguments of M, calls f with them and writes its result.
template <class M, class F>
void Serve(WireIArchive& in, WireOArchive& out, F&& f)
{
    auto arguments = ReadArguments<typename M::arguments>(in);
    if constexpr (std::is_same_v<typename M::result, none>) {
        std::apply(f, arguments);
    } else {
        typename M::result result = std::apply(f, arguments);
        out << result;
    }
}

}  // namespace

// A kernel exception that a servant lets through fails only its call. What
// a failed call answers names no folder of the server's (ClientText).
void RemoteControlServer::Impl::Call(ConnectionID connection, const RequestHeader& header, WireIArchive& in,
                                     WireOArchive& out)
{
    try {
        KernelCall([&] { return Dispatch(connection, header, in, out, false); });
    } catch (const std::exception& e) {
        throw std::runtime_error(ClientText(e.what()));
    }
}

// Reads of a value are made on the thread that read the request; the calls
// that start, stop, load, set or convert an image go to the call threads.
bool RemoteControlServer::Impl::CallAtOnce(ConnectionID connection, const RequestHeader& header, WireIArchive& in,
                                           WireOArchive& out)
{
    try {
        return KernelCall([&] { return Dispatch(connection, header, in, out, true); });
    } catch (const std::exception& e) {
        throw std::runtime_error(ClientText(e.what()));
    }
}

bool RemoteControlServer::Impl::Dispatch(ConnectionID connection, const RequestHeader& header, WireIArchive& in,
                                         WireOArchive& out, bool atOnce)
{
    namespace ks = KernelServices;
    namespace pc = PatchControl;
    if (header.token == 0) {
        if (header.target != KERNEL_SERVICES_INTERFACE)
            throw std::runtime_error("unknown interface \"" + header.target + "\"");
        CheckFunctionID(ks::METHOD_COUNT, header.function);
        switch (header.function) {
        case ks::ConnectPatch::id:
            if (atOnce)
                return false;
            Serve<ks::ConnectPatch>(in, out, [&](const std::string& name, std::uint64_t id) {
                return ConnectPatch(connection, name, id);
            });
            return true;
        case ks::DisconnectPatch::id:
            if (atOnce)
                return false;
            Serve<ks::DisconnectPatch>(in, out, [&](Token token) { DisconnectPatch(token); });
            return true;
        case ks::GetOpenPatches::id:
            // The instances a client may connect: a subpatch's inner patch is
            // its outer patch's part, not an instance of its own.
            Serve<ks::GetOpenPatches>(in, out, [] { return CPatchImpl::GetOpenPatchIds(true); });
            return true;
        case ks::GetPatchName::id:
            Serve<ks::GetPatchName>(in, out, [&](std::uint64_t id) {
                counted_ref<IPatch> patch(CPatchImpl::get_open_patch(id));
                patch->Release();
                return ClientPatchName(dynamic_cast<CPatchImpl&>(*patch.get()).GetPathnameString());
            });
            return true;
        default:
            Serve<ks::GetMaxMessageSize>(in, out, [&] {
                return static_cast<std::uint32_t>(kernel.GetKernelServices()->GetPropertyInt(
                    KERNEL_SET, "rcf_server_message_size"));
            });
            return true;
        }
    }
    if (header.target != PATCH_CONTROL_CHANNEL_INTERFACE)
        throw std::runtime_error("unknown interface \"" + header.target + "\"");
    CheckFunctionID(pc::METHOD_COUNT, header.function);
    std::shared_ptr<Channel> channel;
    {
        std::lock_guard lock(mutex);
        auto it = channels.find(header.token);
        if (it == channels.end())
            throw std::runtime_error("No control channel answers to this token");
        it->second.connections.insert(connection);
        channel = it->second.channel;
    }
    Channel& c = *channel;
    using label = const std::string&;
    switch (header.function) {
    case pc::GetPublisherName::id:
        Serve<pc::GetPublisherName>(in, out, [&] { return c.PublisherName(); });
        return true;
    case pc::IsStopped::id:
        Serve<pc::IsStopped>(in, out, [&] { return c.IsStopped(); });
        return true;
    case pc::GetPatchTime::id:
        Serve<pc::GetPatchTime>(in, out, [&] { return c.GetPatchTime(); });
        return true;
    case pc::GetInstanceID::id:
        Serve<pc::GetInstanceID>(in, out, [&] { return c.InstanceID(); });
        return true;
    case pc::get_block_parameter_value::id:
        Serve<pc::get_block_parameter_value>(in, out, [&](label block, label id) {
            return c.GetBlockParameter(block, id);
        });
        return true;
    case pc::get_subpatch_parameter_pin_value::id:
        Serve<pc::get_subpatch_parameter_pin_value>(in, out, [&](label pin) { return c.GetPinParameter(pin); });
        return true;
    case pc::SetNotificationMode::id:
        Serve<pc::SetNotificationMode>(in, out, [&](notification_mode mode) { c.SetNotificationMode(mode); });
        return true;
    // An output's value at once unless it is an image (encoded on a call thread).
    case pc::GetBlockOutputValue::id: {
        auto arguments = ReadArguments<pc::GetBlockOutputValue::arguments>(in);
        bool declined = false;
        const output_value value =
            c.GetBlockOutput(std::get<0>(arguments), std::get<1>(arguments), atOnce ? &declined : nullptr);
        if (declined)
            return false;
        out << value;
        return true;
    }
    case pc::GetSubpatchOutputPinValue::id: {
        auto arguments = ReadArguments<pc::GetSubpatchOutputPinValue::arguments>(in);
        bool declined = false;
        const output_value value = c.GetSubpatchOutputPin(std::get<0>(arguments), atOnce ? &declined : nullptr);
        if (declined)
            return false;
        out << value;
        return true;
    }
    case pc::set_block_input_init_info::id:
    case pc::set_block_input_value::id:
        throw std::runtime_error("CPatchControlChannel: setting block inputs remotely is not supported");
    default:
        break;
    }
    // The calls for the call threads: nothing of them is done at once.
    if (atOnce)
        return false;
    switch (header.function) {
    case pc::StartPatch::id:
        Serve<pc::StartPatch>(in, out, [&] { return c.StartPatch(); });
        return true;
    case pc::StopPatch::id:
        Serve<pc::StopPatch>(in, out, [&] { c.StopPatch(); });
        return true;
    case pc::set_block_parameter_value::id:
        Serve<pc::set_block_parameter_value>(in, out, [&](label block, label id, const parameter_value& value) {
            c.SetBlockParameter(block, id, value);
        });
        return true;
    case pc::set_subpatch_parameter_pin_value::id:
        Serve<pc::set_subpatch_parameter_pin_value>(
            in, out, [&](label pin, const parameter_value& value) { c.SetPinParameter(pin, value); });
        return true;
    case pc::set_parameter_values::id:
        Serve<pc::set_parameter_values>(
            in, out, [&](const std::vector<parameter_info>& values) { c.SetParameterValues(values); });
        return true;
    case pc::AddBlockParameterListener::id:
        Serve<pc::AddBlockParameterListener>(
            in, out, [&](label block, label id) { return c.AddBlockParameterListener(block, id); });
        return true;
    case pc::RemoveBlockParameterListener::id:
        Serve<pc::RemoveBlockParameterListener>(
            in, out, [&](label block, label id) { c.RemoveBlockParameterListener(block, id); });
        return true;
    case pc::AddBlockOutputListener::id:
        Serve<pc::AddBlockOutputListener>(
            in, out, [&](label block, label id) { return c.AddBlockOutputListener(block, id); });
        return true;
    case pc::RemoveBlockOutputListener::id:
        Serve<pc::RemoveBlockOutputListener>(
            in, out, [&](label block, label id) { c.RemoveBlockOutputListener(block, id); });
        return true;
    case pc::AddSubpatchParameterPinListener::id:
        Serve<pc::AddSubpatchParameterPinListener>(
            in, out, [&](label pin) { return c.AddSubpatchParameterPinListener(pin); });
        return true;
    case pc::RemoveSubpatchParameterPinListener::id:
        Serve<pc::RemoveSubpatchParameterPinListener>(
            in, out, [&](label pin) { c.RemoveSubpatchParameterPinListener(pin); });
        return true;
    case pc::AddSubpatchOutputPinListener::id:
        Serve<pc::AddSubpatchOutputPinListener>(
            in, out, [&](label pin) { return c.AddSubpatchOutputPinListener(pin); });
        return true;
    case pc::RemoveSubpatchOutputPinListener::id:
        Serve<pc::RemoveSubpatchOutputPinListener>(
            in, out, [&](label pin) { c.RemoveSubpatchOutputPinListener(pin); });
        return true;
    case pc::RemoveAllListeners::id:
        Serve<pc::RemoveAllListeners>(in, out, [&] { c.RemoveAllListeners(); });
        return true;
    case pc::SetOutlivesClients::id:
        Serve<pc::SetOutlivesClients>(in, out, [&](bool outlives) { c.Served()->outlivesClients = outlives; });
        return true;
    default:
        throw std::runtime_error("CPatchControlChannel: this method is not supported by this server");
    }
}

namespace {

// The text with every occurrence of `what` replaced by `with`.
std::string Replaced(std::string text, const std::string& what, const std::string& with)
{
    if (what.empty())
        return text;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// A folder's name in the text replaced where it names that folder (or what
// lies in it), not where it begins a longer name ("/srv/patchesX").
std::string ReplacedFolder(std::string text, const std::string& folder, const std::string& with)
{
    if (folder.empty())
        return text;
    const auto nameGoesOn = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '~';
    };
    for (std::size_t at = text.find(folder); at != std::string::npos;) {
        const std::size_t end = at + folder.size();
        if (end < text.size() && nameGoesOn(text[end])) {
            at = text.find(folder, at + 1);
            continue;
        }
        text.replace(at, folder.size(), with);
        at = text.find(folder, at + with.size());
    }
    return text;
}

// The folder of the kernel's library (where its parts and programs lie), as
// found and as resolved; empty when it cannot be told.
const std::vector<std::string>& KernelFolders()
{
    static const std::vector<std::string> folders = [] {
        std::vector<std::string> found;
        Dl_info info{};
        if (::dladdr(reinterpret_cast<const void*>(&KernelFolders), &info) == 0 || !info.dli_fname)
            return found;
        const std::filesystem::path folder = std::filesystem::path(info.dli_fname).parent_path();
        std::error_code error;
        const std::string canonical = std::filesystem::weakly_canonical(folder, error).string();
        for (const std::string& where : {canonical, folder.string()})
            if (where.size() > 1)
                found.push_back(where);
        return found;
    }();
    return folders;
}

// Why a new instance, or a start of one, is refused for want of descriptors
// (fewer than kDescriptorReserve left under the process's limit); none when
// there are enough or the count cannot be made.
std::optional<std::string> DescriptorShortage(const char* what)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    std::error_code error;
    long open = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error))
        ++open;
    if (error || open == 0)
        return std::nullopt;
    const long most = static_cast<long>(limit.rlim_cur);
    if (most - open >= kDescriptorReserve)
        return std::nullopt;
    return std::string(what) + " is refused: the server has " + std::to_string(open) + " of the " +
           std::to_string(most) + " descriptors its process may open in use, and keeps " +
           std::to_string(kDescriptorReserve) + " for its connections; stop or leave an instance first";
}

}  // namespace

std::string RemoteControlServer::Impl::ClientPatchName(const std::string& path) const
{
    if (path.empty())
        return path;
    std::error_code error;
    const std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
    const std::filesystem::path folder = std::filesystem::weakly_canonical(settings.patchesFolder, error);
    if (!error && !folder.empty()) {
        const std::filesystem::path inside = file.lexically_relative(folder);
        if (!inside.empty() && *inside.begin() != ".." && !inside.is_absolute())
            return inside.generic_string();
    }
    return std::filesystem::path(path).filename().string();
}

std::string RemoteControlServer::Impl::ClientText(const std::string& text) const
{
    std::error_code error;
    const std::string folder = settings.patchesFolder;
    const std::string canonical = std::filesystem::weakly_canonical(folder, error).string();
    std::string told = text;
    for (const std::string& where : {canonical, folder})
        if (where.size() > 1)
            told = ReplacedFolder(told, where, "<patches folder>");
    // The kernel's own parts (the XML part, say) are named by their folder.
    for (const std::string& where : KernelFolders())
        told = ReplacedFolder(told, where, "<kernel folder>");
    return told;
}

// A patch of the patches folder by its name, as a new instance. A failure
// says what the client named, not where the server keeps it.
counted_ref<IPatch> RemoteControlServer::Impl::LoadPatch(const std::string& name)
{
    const std::filesystem::path relative(name);
    bool parent = false;
    for (const auto& element : relative)
        parent = parent || element == "..";
    if (name.empty() || relative.is_absolute() || parent)
        throw std::runtime_error("The patch name \"" + name +
                                 "\" is refused: it must name a file inside the patches folder");
    const std::string path = (std::filesystem::path(settings.patchesFolder) / relative).string();
    // Said as such, not as the storages' "no suitable patchstorage found".
    std::error_code missing;
    if (!std::filesystem::is_regular_file(path, missing))
        throw std::runtime_error("There is no patch \"" + name + "\" in the patches folder");
    counted_ref<IPatch> patch(kernel.CreatePatch());
    if (!patch || !dynamic_cast<CPatchImpl*>(patch.get()))
        throw std::runtime_error("Failed to create patch\n");
    try {
        KernelCall([&] { patch->LoadPatch(path.c_str(), nullptr, nullptr); });
    } catch (const std::exception& e) {
        // The patch as the client named it, also where the storage's text
        // names no file ("The patch file has syntax errors: line 1, ...").
        std::string told = Replaced(e.what(), path, name);
        if (told.find(name) == std::string::npos)
            told = "The patch \"" + name + "\" cannot be loaded: " + told;
        throw std::runtime_error(ClientText(told));
    }
    return patch;
}

std::shared_ptr<ServedPatch> RemoteControlServer::Impl::Record(counted_ref<IPatch> patch, bool loadedByServer)
{
    const std::uint64_t id = dynamic_cast<IObject&>(*patch.get()).GetInstanceID();
    if (auto found = served.find(id); found != served.end())
        return found->second;
    // Entered once made: a record that cannot be made (its thread, its
    // memory) leaves no empty entry behind for the walks of the records.
    HoldNames(*GuardedCast<CPatchImpl>(patch.get()));
    auto record = std::make_shared<ServedPatch>(*Services(), std::move(patch), loadedByServer);
    served.emplace(id, record);
    return record;
}

namespace {

// Subpatches nest no deeper than this in any patch the server walks.
constexpr int kDeepestSubpatch = 64;

// The text values of the parameters that open something, of the patch's
// blocks and of those of its inner patches, as the block's own originals.
void KeepOriginals(RemoteNameRule& rule, IPatch& patch, int depth)
{
    IObjectCollection<IBlock>* blocks = patch.GetBlocks();
    for (std::int32_t b = 0; blocks && b < blocks->GetSize(); ++b) {
        IBlock* block = blocks->GetAt(b);
        counted_ref<IPinSignatureCollection<IParameterPinSignature>> parameters = GetBlockParameters(block);
        for (std::int32_t p = 0; p < parameters->GetSize(); ++p) {
            IParameterPinSignature* parameter = parameters->GetAt(p);
            auto* text = dynamic_cast<IString*>(parameter->GetDatatype());
            if (text && text->GetValue() && *text->GetValue() && OpenedNamesOf(block, parameter->GetID()))
                rule.KeepOriginal(block, parameter->GetID(), text->GetValue());
        }
        auto* subpatch = dynamic_cast<ISubpatchBlockOperations*>(block);
        if (subpatch && subpatch->HasPatch() && depth < kDeepestSubpatch)
            KeepOriginals(rule, *subpatch->GetPatch(), depth + 1);
    }
}

}  // namespace

// From now on the names that the patch's blocks open are those the server's
// rule allows: paths in the listed folders (without a list, the patches
// folder alone), URLs, devices and hosts by the server's patterns, and each
// parameter's own value as the patch holds it now. A patch served before keeps
// the rule it was given then.
void RemoteControlServer::Impl::HoldNames(CPatchImpl& patch)
{
    if (patch.NamesHeld())
        return;
    auto rule = std::make_shared<RemoteNameRule>(AllowedFolders{},
                                                 RemoteNameRule::SplitPatterns(settings.allowedNames));
    const std::vector<std::string> listed = AllowedFolders::SplitList(settings.allowedFolders);
    for (const std::string& folder : listed)
        rule->Folders().Add(folder);
    if (listed.empty())
        rule->Folders().Add(settings.patchesFolder);
    KernelCall([&] { KeepOriginals(*rule, patch, 0); });
    patch.HoldNamesTo(std::move(rule));
}

Token RemoteControlServer::Impl::ConnectPatch(ConnectionID connection, const std::string& name,
                                              std::uint64_t instanceID)
{
    counted_ref<IPatch> patch;
    if (instanceID != 0) {
        Log(1, "[RCF] Received request to connect to connect to already loaded patch " + name +
                   " [instance: " + std::to_string(instanceID) + "]");
        patch = counted_ref<IPatch>(CPatchImpl::get_open_patch(instanceID));
        patch->Release();
        if (GuardedCast<CPatchImpl>(patch.get())->IsInnerPatch())
            throw std::runtime_error("The instance " + std::to_string(instanceID) +
                                     " is the inner patch of a subpatch block: it runs, starts and stops with the "
                                     "patch that holds it; connect that patch");
    } else {
        Log(1, "[RCF] Received request to connect patch " + name);
        {
            std::lock_guard lock(mutex);
            const auto open = static_cast<std::int32_t>(std::count_if(
                served.begin(), served.end(), [](const auto& entry) { return entry.second->LoadedByServer(); }));
            if (open + loading >= settings.maxInstances)
                throw std::runtime_error("The server has " + std::to_string(open + loading) +
                                         " instances open for clients, as many as the kernel property "
                                         "rcf_server_max_instances allows: stop or leave one first");
            if (const std::optional<std::string> shortage = DescriptorShortage("A new instance"))
                throw std::runtime_error(*shortage);
            ++loading;
        }
        try {
            patch = LoadPatch(name);
        } catch (...) {
            std::lock_guard lock(mutex);
            --loading;
            throw;
        }
        std::lock_guard lock(mutex);
        --loading;
    }
    // A patch loaded for nothing goes with `patch`, after the lock.
    std::lock_guard lock(mutex);
    if (channels.size() >= MAX_CHANNELS)
        throw std::runtime_error("Failed to create \"I_PatchControlChannel\" RCF object\n");
    std::shared_ptr<ServedPatch> record = Record(patch, instanceID == 0);
    auto channel = std::make_shared<Channel>(*this, record);
    ++record->channels;
    record->unattendedSince.reset();
    const Token token{nextToken++};
    channels[token.id] = {channel, record, {connection}};
    BeginPublish(channel->PublisherName());
    return token;
}

void RemoteControlServer::Impl::DisconnectPatch(Token token)
{
    Log(1, "[RCF] Received disconnection request");
    std::shared_ptr<Channel> channel;
    {
        std::lock_guard lock(mutex);
        auto it = channels.find(token.id);
        if (it == channels.end())
            return;
        channel = std::move(it->second.channel);
        if (--it->second.patch->channels == 0)
            it->second.patch->unattendedSince = std::chrono::steady_clock::now();
        channels.erase(it);
        EndPublish(channel->PublisherName());
    }
    channel->RemoveAllListeners();
    // The channel goes with its last reference (a call running on it holds
    // one); the patch with the server's record once nothing holds it.
    channel.reset();
    ReleaseIdlePatches();
}

void RemoteControlServer::Impl::StopEndedPatches()
{
    std::vector<std::shared_ptr<ServedPatch>> patches;
    {
        std::lock_guard lock(mutex);
        for (auto& [id, patch] : served)
            patches.push_back(patch);
    }
    for (const auto& patch : patches)
        if (patch->StopIfEnded())
            Log(1, "[RCF] The patch " + std::to_string(patch->InstanceID()) + " came to its end: it stops");
}

void RemoteControlServer::Impl::StopUnattendedPatches()
{
    const auto now = std::chrono::steady_clock::now();
    const auto grace = std::chrono::seconds(settings.orphanGrace);
    std::vector<std::shared_ptr<ServedPatch>> unattended;
    {
        std::lock_guard lock(mutex);
        for (auto& [id, patch] : served)
            if (patch->LoadedByServer() && patch->channels == 0 && patch->unattendedSince &&
                now - *patch->unattendedSince >= grace && !patch->outlivesClients)
                unattended.push_back(patch);
    }
    for (const auto& patch : unattended) {
        if (!patch->StopUnattended())
            continue;
        Log(1, "[RCF] Stopped patch " + std::to_string(patch->InstanceID()) + ": no client has been connected to it "
               "for " + std::to_string(settings.orphanGrace) + " s (kernel property rcf_server_orphan_grace)");
    }
}

void RemoteControlServer::Impl::ReleaseIdlePatches()
{
    // Asked outside the lock: whether an engine holds a patch takes the
    // patch's own lock.
    std::vector<std::shared_ptr<ServedPatch>> idle;
    {
        std::lock_guard lock(mutex);
        for (auto& [id, patch] : served)
            if (patch->channels == 0)
                idle.push_back(patch);
    }
    std::erase_if(idle, [](const std::shared_ptr<ServedPatch>& patch) { return patch->HeldByServer(); });
    std::vector<std::shared_ptr<ServedPatch>> released;
    {
        std::lock_guard lock(mutex);
        for (const auto& patch : idle) {
            auto it = served.find(patch->InstanceID());
            if (it != served.end() && it->second == patch && patch->channels == 0) {
                released.push_back(patch);
                served.erase(it);
            }
        }
    }
    idle.clear();
    for (const auto& patch : released)
        if (patch->LoadedByServer())
            Log(1, "[RCF] Closed patch " + std::to_string(patch->InstanceID()) +
                       ": no client is connected to it, and it does not run");
}

// A publisher's subscribers receive the texts the kernel logs (its blocks'
// messages, its loads), as OnMessage, while it publishes: not the server's
// own lines ("[RCF] ..."), which tell of every client's requests, and with no
// folder of the server's named (ClientText). The logger calls its outputs
// under its own lock: the output only posts.
void RemoteControlServer::Impl::BeginPublish(const std::string& name)
{
    if (publishers[name]++ > 0)
        return;
    if (auto* logger = Logger()) {
        const std::int32_t sink = logger->AddSink([this, name](std::int32_t, std::int32_t, const std::string& logged) {
            if (logged.rfind(kServerLinePrefix, 0) == 0)
                return;
            notifications->Post([this, name, text = ClientText(logged)] {
                if (server)
                    server->Publish<PatchNotification::OnMessage>(name, text);
            });
        });
        if (sink != 0)
            logSinks[name] = sink;
    }
}

void RemoteControlServer::Impl::EndPublish(const std::string& name)
{
    if (--publishers[name] > 0)
        return;
    publishers.erase(name);
    RemoveLogSink(name);
}

void RemoteControlServer::Impl::RemoveLogSink(const std::string& name)
{
    auto it = logSinks.find(name);
    if (it == logSinks.end())
        return;
    if (auto* logger = Logger())
        logger->RemoveSink(it->second);
    logSinks.erase(it);
}

void RemoteControlServer::Impl::ConnectionClosed(ConnectionID connection)
{
    std::vector<Token> orphans;
    {
        std::lock_guard lock(mutex);
        for (auto& [token, entry] : channels) {
            entry.connections.erase(connection);
            if (entry.connections.empty())
                orphans.push_back(Token{token});
        }
    }
    for (Token token : orphans)
        DisconnectPatch(token);
}

// ---- Server --------------------------------------------------------------------------

RemoteServerSettings ReadRemoteServerSettings(IKernel& kernel, const std::string& resolvedPatchesFolder)
{
    IKernelServices& services = *kernel.GetKernelServices();
    RemoteServerSettings settings;
    settings.enabled = services.HasProperty(KERNEL_SET, "rcf_server") && services.GetPropertyBool(KERNEL_SET, "rcf_server");
    settings.interfaceAddress = GetPropertyText(services, KERNEL_SET, "rcf_server_interface");
    settings.port = services.GetPropertyInt(KERNEL_SET, "rcf_server_port");
    settings.maxMessageSize = services.GetPropertyInt(KERNEL_SET, "rcf_server_message_size");
    settings.patchesFolder = resolvedPatchesFolder;
    settings.keyFile = GetPropertyText(services, KERNEL_SET, "rcf_server_key_file");
    settings.allowedFolders = GetPropertyText(services, KERNEL_SET, "rcf_server_allowed_folders");
    settings.allowedNames = GetPropertyText(services, KERNEL_SET, "rcf_server_allowed_names");
    const auto seconds = [&](const char* name, std::int32_t fallback) {
        return services.HasProperty(KERNEL_SET, name) ? services.GetPropertyInt(KERNEL_SET, name) : fallback;
    };
    settings.idleTimeout = seconds("rcf_server_idle_timeout", settings.idleTimeout);
    settings.requestTimeout = seconds("rcf_server_request_timeout", settings.requestTimeout);
    settings.orphanGrace = seconds("rcf_server_orphan_grace", settings.orphanGrace);
    settings.maxInstances = seconds("rcf_server_max_instances", settings.maxInstances);
    return settings;
}

RemoteControlServer::RemoteControlServer(IKernel& kernel) : m_impl(std::make_unique<Impl>(kernel)) {}

RemoteControlServer::~RemoteControlServer() { Stop(); }

bool RemoteControlServer::Start(const RemoteServerSettings& settings)
{
    Stop();
    m_startFailure.clear();
    if (!settings.enabled)
        return false;
    Impl& impl = *m_impl;
    impl.settings = settings;
    try {
        ServerConfig config;
        if (!settings.keyFile.empty())
            config.key = ReadKeyFile(settings.keyFile);
        // The folder clients open patches in by name: a server of none would
        // refuse every connect.
        const std::string folderSaid = "The patches folder \"" + settings.patchesFolder +
                                       "\" (--server-path, kernel property rcf_server_patches_folder) ";
        struct stat folder {};
        if (::stat(settings.patchesFolder.c_str(), &folder) != 0)
            throw std::runtime_error(folderSaid + "cannot be opened: " + std::strerror(errno));
        if (!S_ISDIR(folder.st_mode))
            throw std::runtime_error(folderSaid + "is not a folder");
        config.interfaceAddress = !settings.interfaceAddress.empty() ? settings.interfaceAddress
                                  : config.key.empty()               ? "127.0.0.1"
                                                                     : "0.0.0.0";
        if (settings.port < 0 || settings.port > 65535)
            throw std::runtime_error("The port " + std::to_string(settings.port) + " is no TCP port");
        if (settings.maxMessageSize <= 0)
            throw std::runtime_error("The maximum message size must be positive");
        config.port = static_cast<std::uint16_t>(settings.port);
        config.maxMessageSize = static_cast<std::uint32_t>(settings.maxMessageSize);
        // The longest deadline a timer takes is some 24 days.
        constexpr std::int32_t kLongestTimeout = 2'000'000;
        for (const auto& [name, value] : {std::pair{"rcf_server_idle_timeout", settings.idleTimeout},
                                          std::pair{"rcf_server_request_timeout", settings.requestTimeout},
                                          std::pair{"rcf_server_orphan_grace", settings.orphanGrace}})
            if (value < 0 || value > kLongestTimeout)
                throw std::runtime_error(std::string("The kernel property ") + name + " (" + std::to_string(value) +
                                         ") must be a number of seconds from 0 to " +
                                         std::to_string(kLongestTimeout));
        if (settings.maxInstances < 0)
            throw std::runtime_error("The kernel property rcf_server_max_instances (" +
                                     std::to_string(settings.maxInstances) + ") must be 0 or more");
        config.idleMilliseconds = static_cast<std::uint32_t>(settings.idleTimeout) * 1000u;
        config.requestMilliseconds = static_cast<std::uint32_t>(settings.requestTimeout) * 1000u;
        impl.notifications = std::make_unique<WorkerThread>([&impl] {
            std::vector<std::shared_ptr<Channel>> live;
            {
                std::lock_guard lock(impl.mutex);
                for (auto& [token, entry] : impl.channels)
                    live.push_back(entry.channel);
            }
            for (auto& channel : live)
                channel->Flush();
            impl.StopEndedPatches();
            impl.StopUnattendedPatches();
            // A patch left running closes once it no longer runs, whoever
            // stopped it.
            impl.ReleaseIdlePatches();
        });
        config.log = [&impl](const std::string& line) { impl.Log(2, line); };
        impl.server = std::make_unique<Server>(config, impl);
        if (settings.idleTimeout > 0 && settings.idleTimeout * 1000 < 2 * static_cast<std::int32_t>(KEEP_ALIVE_MILLISECONDS))
            impl.Log(2, "[RCF] The idle time-out of " + std::to_string(settings.idleTimeout) +
                            " s (kernel property rcf_server_idle_timeout) is shorter than twice the " +
                            std::to_string(KEEP_ALIVE_MILLISECONDS / 1000) +
                            " s after which clients keep their connections alive: idle clients lose theirs");
        // Said once it serves, with the port it got.
        impl.Log(1, "[RCF] Listening on interface " + config.interfaceAddress + ", port " +
                        std::to_string(impl.server->Port()));
        if (!IsLoopbackAddress(config.interfaceAddress))
            impl.Log(1, "[RCF] Serving on " +
                            (IsAllInterfacesAddress(config.interfaceAddress) ? std::string("all interfaces")
                                                                        : "interface " + config.interfaceAddress) +
                            ": every connection must present the access key");
        return true;
    } catch (const std::exception& e) {
        m_startFailure = e.what();
        impl.Log(3, std::string("[RCF] The remote-control server does not serve: ") + e.what());
        impl.server.reset();
        impl.notifications.reset();
        return false;
    }
}

void RemoteControlServer::Stop()
{
    Impl& impl = *m_impl;
    if (!impl.server)
        return;
    impl.server->Stop();
    std::map<std::uint64_t, Impl::ChannelEntry> channels;
    std::map<std::uint64_t, std::shared_ptr<ServedPatch>> served;
    {
        std::lock_guard lock(impl.mutex);
        channels.swap(impl.channels);
        served.swap(impl.served);
        impl.publishers.clear();
        while (!impl.logSinks.empty())
            impl.RemoveLogSink(impl.logSinks.begin()->first);
    }
    channels.clear();
    // The engines the server started end with it; the patches it loaded then.
    for (auto& [id, patch] : served)
        patch->StopServerEngine();
    served.clear();
    impl.notifications.reset();
    impl.server.reset();
    impl.Log(1, "[RCF] Not listening anymore");
}

std::uint16_t RemoteControlServer::Port() const { return m_impl->server ? m_impl->server->Port() : 0; }

}  // namespace Qev::remote
