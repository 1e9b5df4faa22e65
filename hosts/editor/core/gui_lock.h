#pragma once
// The lock of the user interface around an operation that keeps the GUI thread
// busy (the kernel's start-up, loading and saving a patch, the run steps).
//
// While the lock holds, the main frame is disabled and the wait cursor shown;
// a wait dialog comes up over the frame only when the operation lasts: after
// 500 ms, or at once when the last dialog went away 50 ms ago or less, so that
// a lock that follows closely on another does not make the dialog blink. Locks
// nest; only the outermost lock and unlock act.
//
// The policy here knows no toolkit: the host does the showing, and a clock in
// milliseconds (a 32-bit tick count, compared by unsigned difference) is
// injected.
#include <cstdint>
#include <functional>

namespace qev::editor {

inline constexpr std::uint32_t kWaitDialogDelayMs = 500;
inline constexpr std::uint32_t kWaitDialogBlinkGapMs = 50;

class IGuiLockHost {
 public:
    virtual ~IGuiLockHost() = default;
    // The outermost lock: wait cursor on, main frame disabled, and the queues
    // that must follow the operation (kernel sink calls, posted commands,
    // timers, second-instance requests) held back.
    virtual void BeginLock() = 0;
    // The outermost unlock: main frame enabled, cursor restored, the queues
    // released.
    virtual void EndLock() = 0;
    virtual void ShowWaitDialog() = 0;
    virtual void HideWaitDialog() = 0;
};

class CGuiLock {
 public:
    using Clock = std::function<std::uint32_t()>;

    CGuiLock(IGuiLockHost& host, Clock clock);
    CGuiLock(const CGuiLock&) = delete;
    CGuiLock& operator=(const CGuiLock&) = delete;

    void Lock();
    // Always false, as callers chain it into their own result.
    bool Unlock();

    // Called while the lock holds (by the host's waiting loop or a timer):
    // shows the wait dialog once it is due, and runs the watch of the
    // operation in progress (see SetWatch).
    void Poll();
    // A function that Poll runs while the operation in progress lasts (a
    // stop that says which block has not returned); empty: none.
    void SetWatch(std::function<void()> watch) { m_watch = std::move(watch); }
    // Milliseconds until the wait dialog is due; 0 when it is due or shown, or
    // when nothing is locked.
    std::uint32_t TimeUntilDialog() const;

    int GetLockCount() const noexcept { return m_count; }
    bool IsLocked() const noexcept { return m_count > 0; }
    bool IsDialogShown() const noexcept { return m_dialogShown; }

 private:
    IGuiLockHost& m_host;
    Clock m_clock;
    int m_count = 0;
    bool m_dialogShown = false;
    bool m_waitFirst = true;
    std::uint32_t m_lockedAt = 0;
    // The tick of the last time a wait dialog was taken down (0 at start).
    std::uint32_t m_lastDialogDown = 0;
    std::function<void()> m_watch;
};

// The wait dialog's moving band: every 50 ms its offset grows by 4 pixels and
// starts again at 0 when it reaches the band's width.
inline constexpr int kWaitBandTickMs = 50;
inline constexpr int kWaitBandStep = 4;
constexpr int NextBandOffset(int offset, int width) noexcept
{
    const int next = offset + kWaitBandStep;
    return next >= width ? 0 : next;
}

// Locks for a scope; unlocks also when an exception leaves it.
class CAutoLockGUI {
 public:
    explicit CAutoLockGUI(CGuiLock& lock) : m_lock(lock) { m_lock.Lock(); }
    CAutoLockGUI(const CAutoLockGUI&) = delete;
    CAutoLockGUI& operator=(const CAutoLockGUI&) = delete;
    virtual ~CAutoLockGUI() { m_lock.Unlock(); }

 private:
    CGuiLock& m_lock;
};

}  // namespace qev::editor
