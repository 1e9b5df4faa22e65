#include "catalogs/legacy/legacy_thread_context.h"

#include <new>

#include "catalogs/legacy/legacy_messages.h"
#include "common/base/exceptions.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IException.h"

namespace Qev {

using namespace legacy;

void CLegacyThreadContext::Acquire(TIME guiTimeout)
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_useCount++ != 0)
        return;
    try {
        m_guiThread = std::make_unique<CLegacyGUIThread>(guiTimeout);
        m_guiThread->Start();
        if (!m_guiThread->JoinInit(INFINITE) || m_guiThread->InitFailed())
            throw CLogicExceptionImpl(LegacyMessage(IDS_GUI_THREAD_FAILED));
    } catch (const IException&) {
        m_guiThread.reset();
        --m_useCount;
        throw;
    } catch (const std::bad_alloc&) {
        m_guiThread.reset();
        --m_useCount;
        throw CMemoryExceptionImpl(LegacyMessage(IDS_GUI_THREAD_NO_MEMORY));
    } catch (const CTQException&) {
        m_guiThread.reset();
        --m_useCount;
        throw CLogicExceptionImpl(LegacyMessage(IDS_GUI_THREAD_FAILED));
    }
}

void CLegacyThreadContext::Release()
{
    const std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_useCount == 0)
        return;
    if (--m_useCount == 0 && m_guiThread) {
        m_guiThread->Stop(INFINITE);
        m_guiThread.reset();
    }
}

}  // namespace Qev
