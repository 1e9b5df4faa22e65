#include "hosts/editor/core/gui_lock.h"

#include <utility>

namespace qev::editor {

CGuiLock::CGuiLock(IGuiLockHost& host, Clock clock) : m_host(host), m_clock(std::move(clock)) {}

void CGuiLock::Lock()
{
    if (m_count++ > 0)
        return;
    m_host.BeginLock();
    m_lockedAt = m_clock();
    // Unsigned difference: a tick count that wrapped round still compares.
    m_waitFirst = m_lockedAt - m_lastDialogDown > kWaitDialogBlinkGapMs;
    Poll();
}

bool CGuiLock::Unlock()
{
    if (m_count == 0 || --m_count > 0)
        return false;
    m_host.EndLock();
    if (m_dialogShown) {
        m_host.HideWaitDialog();
        m_dialogShown = false;
        m_lastDialogDown = m_clock();
    }
    return false;
}

void CGuiLock::Poll()
{
    if (m_count > 0 && !m_dialogShown && TimeUntilDialog() == 0) {
        m_dialogShown = true;
        m_host.ShowWaitDialog();
    }
    if (m_count > 0 && m_watch)
        m_watch();
}

std::uint32_t CGuiLock::TimeUntilDialog() const
{
    if (m_count == 0 || m_dialogShown || !m_waitFirst)
        return 0;
    const std::uint32_t elapsed = m_clock() - m_lockedAt;
    return elapsed >= kWaitDialogDelayMs ? 0 : kWaitDialogDelayMs - elapsed;
}

}  // namespace qev::editor
