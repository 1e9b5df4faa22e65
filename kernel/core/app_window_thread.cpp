#include "kernel/core/app_window_thread.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <limits>

#include "kernel/core/core_messages.h"
#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

// Every window made by this library gets a class name of its own.
std::atomic<unsigned> g_windowCounter{0};

LRESULT HiddenWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

}  // namespace

DWORD CAppWndThread::ToMilliseconds(TIME timeout)
{
    if (timeout <= 0)
        return 0;
    const TIME ms = timeout / 10000;
    return ms >= static_cast<TIME>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(ms);
}

CAppWndThread::CAppWndThread(TIME abortTimeout) { SetExitTimeout(ToMilliseconds(abortTimeout)); }

CAppWndThread::~CAppWndThread()
{
    if (IsRunning())
        Stop(GetExitTimeout());
}

bool CAppWndThread::InitInstance()
{
    if (!CTQMsgThread::InitInstance())
        return false;
    tqc::SetThreadName("KernelImpl::AppWndThread");
    char name[64];
    std::snprintf(name, sizeof name, "Norvak_%u_%u", static_cast<unsigned>(::getpid()), ++g_windowCounter);
    m_className = name;
    m_window = QevCreateWindow(HiddenWindowProc, nullptr, nullptr);
    return m_window != nullptr;
}

void CAppWndThread::ExitInstance()
{
    if (m_window) {
        DestroyWindow(m_window);
        m_window = nullptr;
        m_className.clear();
    }
    CTQMsgThread::ExitInstance();
}

std::unique_ptr<CAppWndThread> StartAppWndThread(TIME abortTimeout)
{
    try {
        auto thread = std::make_unique<CAppWndThread>(abortTimeout);
        thread->Start();
        if (!thread->JoinInit(CAppWndThread::ToMilliseconds(abortTimeout)))
            throw CLogicExceptionImpl("%s", MESSAGE_APP_WINDOW_TIMEOUT);
        if (thread->InitFailed())
            throw CLogicExceptionImpl("%s", MESSAGE_APP_WINDOW_FAILED);
        return thread;
    } catch (const CTQException&) {
        throw CLogicExceptionImpl("%s", MESSAGE_INVALID_WINDOW_HANDLE);
    }
}

}  // namespace Qev
