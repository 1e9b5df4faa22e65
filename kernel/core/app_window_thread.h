#pragma once
// The kernel's own application window for hosts that give none: a hidden
// window made, pumped and destroyed by a message thread of the kernel. Other
// threads post messages to it; the thread's message loop dispatches them.
#include <memory>
#include <string>

#include "common/threads/threads.h"
#include "qev/types.h"

namespace Qev {

class CAppWndThread : public CTQMsgThread {
public:
    // Created suspended; its exit wait is the abort time-out in milliseconds.
    explicit CAppWndThread(TIME abortTimeout);
    // Stops the thread (within the exit wait) before the object goes.
    ~CAppWndThread() override;

    // The hidden window: null until created and after destruction. Written
    // before the initialisation event, so it can be read after JoinInit.
    HWND GetWindow() const { return m_window; }
    const std::string& GetClassName() const { return m_className; }

    // Milliseconds of a kernel time-out (100-ns ticks).
    static DWORD ToMilliseconds(TIME timeout);

protected:
    bool InitInstance() override;
    void ExitInstance() override;

private:
    HWND m_window = nullptr;
    std::string m_className;
};

// Starts the thread and waits up to the abort time-out for its window. Throws
// the logic exception "Timeout expired while creating application window.\n"
// on time-out, "Error creating application window.\n" when the window could not
// be made and "Invalid window handle.\n" for a failure of the thread layer.
std::unique_ptr<CAppWndThread> StartAppWndThread(TIME abortTimeout);

}  // namespace Qev
