// The simulated USB-6210 ("Dev1"), as a library with the thirteen functions
// of the data-acquisition driver that the block calls, and a few of its own
// (QevNidaqSim_*) that tests use to script it.
//
// Each task has a callback thread of its own: once started it calls the
// every-N-samples callback each time a buffer's worth of samples is due at
// the sampling rate (or, in manual mode, when a test asks for callbacks).
// Sample k of the task on analog input p reads 0.1 (p + 1) + 0.01 (k mod 10)
// volts. The device takes rates from 0.1 Hz up to 250 kHz for one channel.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/base/export.h"

namespace {

using TaskHandle = void*;
using EveryNSamplesCallback = std::int32_t (*)(TaskHandle, std::int32_t, std::uint32_t, void*);
using DoneCallback = std::int32_t (*)(TaskHandle, std::int32_t, void*);

constexpr double kMaxRate = 250000.0;
constexpr double kMinRate = 0.1;
constexpr std::int32_t kInvalidDevice = -200220;
constexpr std::int32_t kInvalidTask = -200088;
constexpr std::int32_t kBadValue = -200077;

double Wave(std::int32_t port, std::uint64_t k) { return 0.1 * (port + 1) + 0.01 * static_cast<double>(k % 10); }

struct Task {
    std::vector<std::int32_t> ports;
    double rate = 1000.0;
    std::uint32_t samples = 1000;
    EveryNSamplesCallback everyN = nullptr;
    void* everyNData = nullptr;
    DoneCallback done = nullptr;
    void* doneData = nullptr;
    bool running = false;
    bool cleared = false;
    std::uint64_t next = 0;  // the sample the next read starts with
    std::int32_t pending = 0;  // manual mode: callbacks asked for
    std::int32_t endStatus = 0;  // non-zero: the task ends with it
    std::int32_t doneCalls = 0;
    std::thread thread;
};

struct State {
    std::mutex lock;
    std::condition_variable changed;
    std::string device = "Dev1";
    std::string lastError;
    bool manual = false;
    std::int32_t nextReadCount = -1;  // -1: a full buffer
    std::int32_t nextReadError = 0;
    // The calls heard since the tests last took them: the first kMostCalls
    // (what a test reads is the sequence of a start, a stop or a change),
    // the later ones only counted, so that a long run keeps no more.
    std::vector<std::string> calls;
    std::int64_t callsNotKept = 0;
    std::map<std::uintptr_t, std::unique_ptr<Task>> tasks;
    std::uintptr_t lastHandle = 0;
    std::vector<std::thread> finished;  // threads of tasks cleared from their own callbacks

    ~State()
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> guard(lock);
            for (auto& [handle, task] : tasks) {
                task->cleared = true;
                if (task->thread.joinable())
                    threads.push_back(std::move(task->thread));
            }
            for (std::thread& t : finished)
                threads.push_back(std::move(t));
        }
        changed.notify_all();
        for (std::thread& t : threads)
            t.join();
    }
};

State& S()
{
    static State state;
    return state;
}

std::int32_t Fail(State& s, std::int32_t code, const std::string& text)
{
    s.lastError = text;
    return code;
}

Task* Find(State& s, TaskHandle handle)
{
    const auto found = s.tasks.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == s.tasks.end() || found->second->cleared ? nullptr : found->second.get();
}

void Run(TaskHandle handle, Task* task)
{
    State& s = S();
    std::unique_lock<std::mutex> lock(s.lock);
    auto due = std::chrono::steady_clock::now();
    while (!task->cleared) {
        if (!task->running) {
            s.changed.wait(lock);
            due = std::chrono::steady_clock::now();
            continue;
        }
        if (task->endStatus != 0) {
            const std::int32_t status = task->endStatus;
            task->endStatus = 0;
            task->running = false;
            DoneCallback done = task->done;
            void* data = task->doneData;
            lock.unlock();
            if (done)
                done(handle, status, data);
            lock.lock();
            ++task->doneCalls;
            s.changed.notify_all();
            continue;
        }
        if (s.manual) {
            if (task->pending == 0) {
                s.changed.wait(lock);
                continue;
            }
        } else {
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(task->samples / task->rate));
            if (s.changed.wait_until(lock, due, [&] { return task->cleared || !task->running || task->endStatus; }))
                continue;
        }
        EveryNSamplesCallback everyN = task->everyN;
        void* data = task->everyNData;
        const std::uint32_t samples = task->samples;
        lock.unlock();
        if (everyN)
            everyN(handle, 1, samples, data);
        lock.lock();
        if (s.manual && task->pending > 0)
            --task->pending;
        s.changed.notify_all();
    }
}

constexpr std::size_t kMostCalls = 256;

void Heard(State& s, const char* call)
{
    if (s.calls.size() < kMostCalls)
        s.calls.emplace_back(call);
    else
        ++s.callsNotKept;
}

// The task that runs (the last started), or null.
Task* RunningTask(State& s)
{
    Task* running = nullptr;
    for (auto& [handle, task] : s.tasks)
        if (!task->cleared && task->running)
            running = task.get();
    return running;
}

// A device query: the answer of `answer` for "Dev1", the invalid-device error
// for any other name.
template <class F>
std::int32_t DeviceQuery(const char* call, const char* device, F&& answer)
{
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    Heard(s, call);
    if (!device || s.device != device)
        return Fail(s, kInvalidDevice,
                    std::string("Device identifier is invalid.\nDevice Specified: ") + (device ? device : ""));
    answer();
    return 0;
}

// A call on a task: the answer of `call` for a task not cleared, the
// invalid-task error otherwise. `call` runs under the lock.
template <class F>
std::int32_t TaskCall(const char* name, TaskHandle handle, F&& call)
{
    State& s = S();
    std::int32_t status = 0;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Heard(s, name);
        Task* task = Find(s, handle);
        if (!task)
            return Fail(s, kInvalidTask, "Task specified is invalid or does not exist.");
        status = call(s, *task);
    }
    s.changed.notify_all();
    return status;
}

}  // namespace

extern "C" {

QEV_EXPORT std::int32_t DAQmxGetDevProductType(const char* device, char* text, std::uint32_t size)
{
    return DeviceQuery("DAQmxGetDevProductType", device, [&] {
        if (text && size > 0)
            std::snprintf(text, size, "%s", "USB-6210");
    });
}

QEV_EXPORT std::int32_t DAQmxGetDevAIMaxSingleChanRate(const char* device, double* rate)
{
    return DeviceQuery("DAQmxGetDevAIMaxSingleChanRate", device, [&] { *rate = kMaxRate; });
}

QEV_EXPORT std::int32_t DAQmxGetDevAIMinRate(const char* device, double* rate)
{
    return DeviceQuery("DAQmxGetDevAIMinRate", device, [&] { *rate = kMinRate; });
}

QEV_EXPORT std::int32_t DAQmxCreateTask(const char*, TaskHandle* handle)
{
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    Heard(s, "DAQmxCreateTask");
    const std::uintptr_t id = ++s.lastHandle;
    auto task = std::make_unique<Task>();
    Task* raw = task.get();
    s.tasks[id] = std::move(task);
    *handle = reinterpret_cast<TaskHandle>(id);
    raw->thread = std::thread(Run, *handle, raw);
    return 0;
}

QEV_EXPORT std::int32_t DAQmxCreateAIVoltageChan(TaskHandle handle, const char* physical, const char*,
                                                 std::int32_t terminal, double minimum, double maximum,
                                                 std::int32_t units, const char*)
{
    return TaskCall("DAQmxCreateAIVoltageChan", handle, [&](State& s, Task& task) -> std::int32_t {
        int port = -1;
        char rest = 0;
        const std::string format = s.device + "/ai%d%c";
        if (!physical || std::sscanf(physical, format.c_str(), &port, &rest) != 1 || port < 0 ||
            port >= (terminal == 10106 ? 8 : 16))
            return Fail(s, kInvalidDevice,
                        std::string("Physical channel specified does not exist on this device.\n"
                                    "Physical Channel Name: ") +
                            (physical ? physical : ""));
        if (units != 10348 || !(minimum < maximum) || minimum < -10.0 || maximum > 10.0)
            return Fail(s, kBadValue, "Requested value is not a supported value for this property.");
        task.ports.push_back(port);
        return 0;
    });
}

QEV_EXPORT std::int32_t DAQmxCfgSampClkTiming(TaskHandle handle, const char*, double rate, std::int32_t edge,
                                              std::int32_t mode, std::uint64_t samples)
{
    return TaskCall("DAQmxCfgSampClkTiming", handle, [&](State& s, Task& task) -> std::int32_t {
        if (!(rate >= kMinRate && rate <= kMaxRate) || edge != 10280 || mode != 10123 || samples == 0 ||
            samples > 0x7FFFFFFFu)
            return Fail(s, kBadValue,
                        "Requested value is not a supported value for this property.\nProperty: SampClk.Rate");
        task.rate = rate;
        task.samples = static_cast<std::uint32_t>(samples);
        return 0;
    });
}

QEV_EXPORT std::int32_t DAQmxRegisterEveryNSamplesEvent(TaskHandle handle, std::int32_t, std::uint32_t,
                                                        std::uint32_t, EveryNSamplesCallback callback, void* data)
{
    return TaskCall("DAQmxRegisterEveryNSamplesEvent", handle, [&](State& s, Task& task) -> std::int32_t {
        task.everyN = callback;
        task.everyNData = data;
        return 0;
    });
}

QEV_EXPORT std::int32_t DAQmxRegisterDoneEvent(TaskHandle handle, std::uint32_t, DoneCallback callback, void* data)
{
    return TaskCall("DAQmxRegisterDoneEvent", handle, [&](State& s, Task& task) -> std::int32_t {
        task.done = callback;
        task.doneData = data;
        return 0;
    });
}

QEV_EXPORT std::int32_t DAQmxStartTask(TaskHandle handle)
{
    return TaskCall("DAQmxStartTask", handle, [&](State& s, Task& task) -> std::int32_t {
        task.running = true;
        return 0;
    });
}

QEV_EXPORT std::int32_t DAQmxStopTask(TaskHandle handle)
{
    return TaskCall("DAQmxStopTask", handle, [&](State& s, Task& task) -> std::int32_t {
        task.running = false;
        task.pending = 0;
        return 0;
    });
}

QEV_EXPORT std::int32_t DAQmxClearTask(TaskHandle handle)
{
    State& s = S();
    std::thread thread;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        Heard(s, "DAQmxClearTask");
        Task* task = Find(s, handle);
        if (!task)
            return Fail(s, kInvalidTask, "Task specified is invalid or does not exist.");
        task->cleared = true;
        task->running = false;
        if (task->thread.get_id() == std::this_thread::get_id())
            s.finished.push_back(std::move(task->thread));  // cleared from its own callback
        else
            thread = std::move(task->thread);
    }
    s.changed.notify_all();
    // No callback comes once the task is cleared.
    if (thread.joinable())
        thread.join();
    return 0;
}

QEV_EXPORT std::int32_t DAQmxReadAnalogF64(TaskHandle handle, std::int32_t, double, std::uint32_t fillMode,
                                           double* data, std::uint32_t size, std::int32_t* read, std::uint32_t*)
{
    return TaskCall("DAQmxReadAnalogF64", handle, [&](State& s, Task& task) -> std::int32_t {
        if (s.nextReadError != 0) {
            const std::int32_t code = s.nextReadError;
            s.nextReadError = 0;
            *read = 0;
            return Fail(s, code, "Attempted to read samples that are no longer available.");
        }
        std::uint32_t count = task.samples;
        if (s.nextReadCount >= 0) {
            count = static_cast<std::uint32_t>(s.nextReadCount);
            s.nextReadCount = -1;
        }
        const std::size_t channels = task.ports.size();
        if (fillMode != 0 || static_cast<std::uint64_t>(count) * channels > size)
            return Fail(s, kBadValue, "Buffer is too small to fit read data.");
        for (std::size_t c = 0; c < channels; ++c)
            for (std::uint32_t i = 0; i < count; ++i)
                data[c * count + i] = Wave(task.ports[c], task.next + i);
        task.next += count;
        *read = static_cast<std::int32_t>(count);
        return 0;
    });
}

QEV_EXPORT std::int32_t DAQmxGetExtendedErrorInfo(char* text, std::uint32_t size)
{
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    if (text && size > 0)
        std::snprintf(text, size, "%s", s.lastError.c_str());
    return 0;
}

// ---- Script -----------------------------------------------------------------------

// The device's name ("" for none).
QEV_EXPORT void QevNidaqSim_SetDevice(const char* name)
{
    std::lock_guard<std::mutex> guard(S().lock);
    S().device = name ? name : "";
}

// Manual mode: callbacks only when asked for.
QEV_EXPORT void QevNidaqSim_SetManual(bool manual)
{
    {
        std::lock_guard<std::mutex> guard(S().lock);
        S().manual = manual;
    }
    S().changed.notify_all();
}

// The next read gives that many samples a channel; or fails with the code.
QEV_EXPORT void QevNidaqSim_NextRead(std::int32_t count, std::int32_t error)
{
    std::lock_guard<std::mutex> guard(S().lock);
    S().nextReadCount = count;
    S().nextReadError = error;
}

// Manual mode: the running task's thread makes `count` callbacks; returns
// once they have returned (false: no running task, or not within 20 s).
QEV_EXPORT bool QevNidaqSim_Deliver(std::int32_t count)
{
    State& s = S();
    std::unique_lock<std::mutex> lock(s.lock);
    Task* running = RunningTask(s);
    if (!running)
        return false;
    running->pending += count;
    s.changed.notify_all();
    return s.changed.wait_for(lock, std::chrono::seconds(20), [&] { return running->pending == 0; });
}

// The running task ends by itself with the status (its done callback is
// called); returns once the callback has returned.
QEV_EXPORT bool QevNidaqSim_EndTask(std::int32_t status, const char* text)
{
    State& s = S();
    std::unique_lock<std::mutex> lock(s.lock);
    Task* running = RunningTask(s);
    if (!running)
        return false;
    s.lastError = text ? text : "";
    running->endStatus = status;
    const std::int32_t before = running->doneCalls;
    s.changed.notify_all();
    return s.changed.wait_for(lock, std::chrono::seconds(20), [&] { return running->doneCalls > before; });
}

// The calls heard so far, each followed by ';' (at most size - 1 characters),
// and "(N more);" for those past the first kMostCalls; they are forgotten.
QEV_EXPORT void QevNidaqSim_TakeCalls(char* text, std::uint32_t size)
{
    std::lock_guard<std::mutex> guard(S().lock);
    std::string joined;
    for (const std::string& call : S().calls)
        joined += call + ";";
    if (S().callsNotKept > 0)
        joined += "(" + std::to_string(S().callsNotKept) + " more);";
    S().calls.clear();
    S().callsNotKept = 0;
    if (text && size > 0)
        std::snprintf(text, size, "%s", joined.c_str());
}

}  // extern "C"
