#include "kernel/engine/event_monitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "common/threads/platform/win32_api.h"
#include "kernel/engine/testing/test_block.h"
#include "kernel/objects/exception_impl.h"

namespace Qev {
namespace event_monitor_test {

using testing::IdentityBlock;

constexpr auto kPatience = std::chrono::seconds(20);

// Records requests and reports; a block named "failing" throws from its request.
class Recorder {
public:
    void Request(IBlock* block)
    {
        if (static_cast<IdentityBlock*>(block)->name == "failing")
            throw CLogicExceptionImpl("request refused\n");
        Note(m_requests, block);
    }
    void Report(IBlock* block, const std::string& text)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_reports.push_back(text);
        }
        Note(m_reported, block);
    }
    bool WaitRequested(IBlock* block) { return Wait(m_requests, block); }
    bool WaitReported(IBlock* block) { return Wait(m_reported, block); }
    bool WasRequested(IBlock* block)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_requests.count(block) != 0;
    }
    std::vector<std::string> Reports()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_reports;
    }

private:
    void Note(std::multiset<IBlock*>& set, IBlock* block)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            set.insert(block);
        }
        m_changed.notify_all();
    }
    bool Wait(std::multiset<IBlock*>& set, IBlock* block)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, kPatience, [&] { return set.count(block) != 0; });
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::multiset<IBlock*> m_requests;
    std::multiset<IBlock*> m_reported;
    std::vector<std::string> m_reports;
};

class EventMonitorTest : public ::testing::Test {
protected:
    ~EventMonitorTest() override
    {
        m_monitor.reset();
        for (HANDLE event : m_events)
            CloseHandle(event);
    }
    HANDLE NewEvent()
    {
        HANDLE event = CreateEventQ(FALSE, FALSE);
        m_events.push_back(event);
        return event;
    }
    IBlock* NewBlock(const std::string& name) { return &m_blocks.emplace_back(name); }

    Recorder m_recorder;
    std::vector<HANDLE> m_events;
    std::deque<IdentityBlock> m_blocks;
    std::unique_ptr<CEventMonitor> m_monitor = std::make_unique<CEventMonitor>(
        [this](IBlock* b) { m_recorder.Request(b); },
        [this](IBlock* b, const std::string& text) { m_recorder.Report(b, text); });
};

TEST_F(EventMonitorTest, SignalledHandlesRequestTheirBlocksWellBeyondSixtyFour)
{
    constexpr int count = 150;
    std::vector<std::pair<HANDLE, IBlock*>> registered;
    for (int i = 0; i < count; ++i) {
        registered.emplace_back(NewEvent(), NewBlock("block" + std::to_string(i)));
        m_monitor->AddEvent(registered.back().first, registered.back().second);
    }
    EXPECT_EQ(m_monitor->GetEventCount(), static_cast<std::size_t>(count));
    for (const auto& [event, block] : registered)
        SetEvent(event);
    for (const auto& [event, block] : registered)
        EXPECT_TRUE(m_recorder.WaitRequested(block)) << static_cast<IdentityBlock*>(block)->name;
}

TEST_F(EventMonitorTest, RemovedHandleIsNoLongerWatched)
{
    HANDLE removed = NewEvent();
    HANDLE kept = NewEvent();
    IBlock* removedBlock = NewBlock("removed");
    IBlock* keptBlock = NewBlock("kept");
    m_monitor->AddEvent(removed, removedBlock);
    m_monitor->AddEvent(kept, keptBlock);
    m_monitor->RemoveEvent(removed);
    SetEvent(removed);
    SetEvent(kept);
    ASSERT_TRUE(m_recorder.WaitRequested(keptBlock));
    EXPECT_FALSE(m_recorder.WasRequested(removedBlock));
    EXPECT_EQ(WaitForSingleObject(removed, 0), WAIT_OBJECT_0) << "nobody took the removed handle's signal";
}

TEST_F(EventMonitorTest, UnknownAndInvalidHandlesRaiseAndLeaveTheMonitorRunning)
{
    HANDLE event = NewEvent();
    IBlock* block = NewBlock("block");
    m_monitor->AddEvent(event, block);
    HANDLE never = NewEvent();
    for (auto attempt : {+[](CEventMonitor& m, HANDLE h) { m.RemoveEvent(h); },
                         +[](CEventMonitor& m, HANDLE) { m.AddEvent(reinterpret_cast<HANDLE>(0x7fff0000), nullptr); }}) {
        try {
            attempt(*m_monitor, never);
            ADD_FAILURE() << "no exception";
        } catch (const IException& e) {
            EXPECT_STREQ(e.GetDescription(), "Invalid Handle.\n");
        }
    }
    EXPECT_EQ(m_monitor->GetEventCount(), 1u);
    SetEvent(event);
    EXPECT_TRUE(m_recorder.WaitRequested(block));
}

TEST_F(EventMonitorTest, FailedRequestIsReportedAndOtherBlocksGoOn)
{
    HANDLE failingEvent = NewEvent();
    HANDLE event = NewEvent();
    IBlock* failing = NewBlock("failing");
    IBlock* block = NewBlock("block");
    m_monitor->AddEvent(failingEvent, failing);
    m_monitor->AddEvent(event, block);
    SetEvent(failingEvent);
    ASSERT_TRUE(m_recorder.WaitReported(failing));
    EXPECT_EQ(m_recorder.Reports().front(), "request refused\n");
    SetEvent(event);
    EXPECT_TRUE(m_recorder.WaitRequested(block));
}

TEST_F(EventMonitorTest, RegisteringAHandleAgainReplacesItsBlock)
{
    HANDLE event = NewEvent();
    IBlock* first = NewBlock("first");
    IBlock* second = NewBlock("second");
    m_monitor->AddEvent(event, first);
    m_monitor->AddEvent(event, second);
    EXPECT_EQ(m_monitor->GetEventCount(), 1u);
    SetEvent(event);
    ASSERT_TRUE(m_recorder.WaitRequested(second));
    EXPECT_FALSE(m_recorder.WasRequested(first));
    m_monitor->RemoveEvent(event);
    EXPECT_EQ(m_monitor->GetEventCount(), 0u);
}

}  // namespace event_monitor_test
}  // namespace Qev
