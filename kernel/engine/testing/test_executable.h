#pragma once
// An executable of the engine's tests and benchmarks: activated by the pass
// kinds it lists (a request pass only when it was requested), it records its
// phases and executions; as a pass-through it copies its upstream's counter.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/engine/executable_object.h"
#include "kernel/engine/testing/test_block.h"
#include "kernel/objects/exception_impl.h"

namespace Qev::testing {

// Phase and execution records shared by the executables of one test.
class ExecutionLog {
public:
    void Note(const std::string& entry)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_entries.push_back(entry);
        }
        m_changed.notify_all();
    }
    std::vector<std::string> Entries()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_entries;
    }
    // Waits until the predicate holds (a patience of 20 s for a loaded machine).
    bool WaitUntil(const std::function<bool()>& done)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(20), done);
    }
    void Changed() { m_changed.notify_all(); }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_entries;
};

class TestExecutable final : public CExecutableObject {
public:
    static constexpr unsigned Kind(std::int32_t kind) { return 1u << kind; }

    TestExecutable(std::string name, unsigned kinds, ExecutionLog* log = nullptr)
        : m_block(std::move(name)), m_kinds(kinds), m_log(log)
    {
    }

    // Phases that fail (return false) or throw.
    std::string failIn;
    std::string throwIn;
    // Runs inside Execute and inside Init.
    std::function<void(TIME time, std::int32_t kind)> onExecute;
    std::function<void()> onInit;
    // Pass-through: the counter of the block upstream.
    const TestExecutable* upstream = nullptr;
    std::uint64_t value = 0;

    void Request() { m_requested.store(true, std::memory_order_release); }
    bool IsRequested() const { return m_requested.load(std::memory_order_acquire); }
    std::uint64_t Executions(std::int32_t kind) const { return m_executions[kind].load(std::memory_order_acquire); }
    const std::string& Name() const { return m_block.name; }

    void RefreshLatency() override {}
    bool IsActivatedByAlarm(std::int32_t kind, TIME) override { return kind == 5 && (m_kinds & Kind(5)); }
    IBlock* GetBlock() override { return &m_block; }
    void Attach() override { Phase("Attach"); }
    bool Init(std::int32_t, std::int32_t) override
    {
        if (onInit)
            onInit();
        return Phase("Init");
    }
    bool Check() override { return Phase("Check"); }
    bool Start() override { return Phase("Start"); }
    bool Execute(TIME time, std::int32_t kind, bool* executed, std::int64_t& lastCount) override
    {
        lastCount = kNoCount;
        *executed = (m_kinds & Kind(kind)) && (kind != 2 || m_requested.exchange(false, std::memory_order_acq_rel));
        if (!*executed)
            return true;
        value = upstream ? upstream->value : value + 1;
        if (onExecute)
            onExecute(time, kind);
        m_executions[kind].fetch_add(1, std::memory_order_release);
        if (m_log)
            m_log->Changed();
        return true;
    }
    void Stop() override { Phase("Stop"); }
    void Done() override { Phase("Done"); }
    void Detach() override { Phase("Detach"); }

private:
    bool Phase(const std::string& phase)
    {
        if (m_log)
            m_log->Note(m_block.name + "." + phase);
        if (throwIn == phase)
            throw CLogicExceptionImpl("%s failed in %s\n", m_block.name.c_str(), phase.c_str());
        return failIn != phase;
    }

    IdentityBlock m_block;
    unsigned m_kinds;
    ExecutionLog* m_log;
    std::atomic<bool> m_requested{false};
    std::atomic<std::uint64_t> m_executions[6]{};
};

}  // namespace Qev::testing
