#include "catalogs/cuda_computing_device/job_progress.h"

namespace Qev {

bool CCudaJobProgress::Leave(EJobState to)
{
    EJobState pending = JOB_PENDING;
    return m_state.compare_exchange_strong(pending, to, std::memory_order_acq_rel, std::memory_order_acquire);
}

void CCudaJobProgress::Execute(std::int32_t* launchSettings, std::int32_t)
{
    if (!Leave(JOB_RUNNING))
        return;
    m_job->Execute(launchSettings, m_jobNumber);
    m_job->Release(m_jobNumber);
    m_state.store(JOB_COMPLETED, std::memory_order_release);
}

void CCudaJobProgress::Release(std::int32_t)
{
    if (Leave(JOB_COMPLETED))
        m_job->Release(m_jobNumber);
}

void CCudaJobProgress::Abort()
{
    if (Leave(JOB_ABORTED))
        m_job->Release(m_jobNumber);
}

}  // namespace Qev
