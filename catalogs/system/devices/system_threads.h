#pragma once
// Threads with a two-phase start. The thread exists from construction but
// runs nothing until Start; it then runs Init, publishes its result (the
// starter waits for it with JoinInit) and runs Run only when Init succeeded,
// then Exit. The abortable kind adds a manual-reset abort event that Run waits
// on, alone or, through its file descriptor, in a poll together with the
// thread's own descriptors.
//
// Thread names are cut to the 15 bytes the system keeps, at a character
// boundary of the UTF-8 text: "AudioFileReaderImpl" becomes "AudioFileReader".
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace Qev::system {

// A manual-reset event over an eventfd: set, it stays set (and its descriptor
// readable) until reset.
class CManualResetEvent {
public:
    CManualResetEvent();
    ~CManualResetEvent();
    CManualResetEvent(const CManualResetEvent&) = delete;
    CManualResetEvent& operator=(const CManualResetEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // Waits up to timeoutMs (-1: no limit); true when the event is set.
    bool Wait(std::int32_t timeoutMs) const;
    // Readable while the event is set.
    int FileDescriptor() const { return m_fd; }

private:
    int m_fd;
};

// An auto-reset event: a set wakes one wait, which resets it; sets that come
// before the wait count as one.
class CAutoResetEvent {
public:
    void Set() { m_event.Set(); }
    void Reset() { m_event.Reset(); }
    // Waits up to timeoutMs (-1: no limit); true when the event was set.
    bool Wait(std::int32_t timeoutMs);
    // Waits for this event or the abort event: 1 this event (reset), 0 the
    // abort event (left set), -1 when the time ran out.
    int WaitOr(const CManualResetEvent& abort, std::int32_t timeoutMs);

private:
    bool Take();

    CManualResetEvent m_event;
};

// The name the thread gets: at most 15 bytes, never a character cut in two.
std::string ThreadNameFor(const std::string& name);
// Names the calling thread.
void SetThreadName(const std::string& name);

class CWin32Thread {
public:
    // Makes the thread, which waits for Start; a standard exception when it
    // cannot be made.
    CWin32Thread();
    // A thread never started ends without running Init; a started one is
    // waited for to its end (an abortable one is aborted by its owner first).
    // Called on the thread itself, the thread is let go and ends on its own.
    virtual ~CWin32Thread();
    CWin32Thread(const CWin32Thread&) = delete;
    CWin32Thread& operator=(const CWin32Thread&) = delete;

    // Lets the thread run Init (a standard exception when it was started already).
    void Start();
    // Waits up to timeoutMs (-1: no limit) for Init to end; false when the
    // time runs out first. After a failed Init it waits for the thread to end
    // and returns true: InitFailed tells the outcome. A standard exception on
    // the thread itself with a non-zero time-out.
    bool JoinInit(std::int32_t timeoutMs);
    // Whether Init returned false; a standard exception while Init has not ended.
    bool InitFailed() const;
    // Whether the thread has ended, waiting up to timeoutMs (-1: no limit); a
    // thread never started runs nothing and counts as ended.
    bool WaitForEnd(std::int32_t timeoutMs);
    bool IsCurrentThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

protected:
    virtual bool Init() { return true; }
    virtual std::uint32_t Run() = 0;
    virtual void Exit() {}

private:
    void Routine();

    std::thread m_thread;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_started = false;
    bool m_stopping = false;
    bool m_initEnded = false;
    bool m_initialised = false;
    bool m_ended = false;
};

class CWin32AbortableThread : public CWin32Thread {
public:
    CWin32AbortableThread() = default;

    // Sets the abort event and waits up to timeoutMs for the thread to end;
    // whether it ended. On the thread itself only a time-out of 0 is allowed
    // (it sets the event and returns false).
    bool Abort(std::int32_t timeoutMs);
    const CManualResetEvent& AbortEvent() const { return m_abort; }

protected:
    // Clears the abort event of an earlier run.
    bool Init() override
    {
        m_abort.Reset();
        return true;
    }

private:
    CManualResetEvent m_abort;
};

}  // namespace Qev::system
