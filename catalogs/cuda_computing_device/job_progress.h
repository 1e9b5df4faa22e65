#pragma once
// The progress of a posted job: a job of its own that the processor queues in
// place of the caller's, and that runs or releases the caller's job only if it
// is still pending; Abort withdraws the caller's job as long as it is. The
// move out of JOB_PENDING is one atomic compare-and-set, so that Abort on the
// caller's thread and the queued calls on the processor's thread never both
// act: the side that loses does nothing.
//
// When the caller's Execute throws, the state stays JOB_RUNNING and the
// wrapper does not release the caller's job.
#include <atomic>

#include "catalogs/cuda_computing_device/cuda_processor.h"

namespace Qev {

class CCudaJobProgress final
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<IJobProgress>>>,
      public IJob {
    using Counted = tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<IJobProgress>>>;

public:
    // Both Releases: the reference count's and the job's.
    using Counted::Release;
    CCudaJobProgress(IJob* job, std::int32_t jobNumber) : m_job(job), m_jobNumber(jobNumber) {}

    // IJob: the wrapper as the processor runs it (the numbers passed are not used).
    void Execute(std::int32_t* launchSettings, std::int32_t jobNumber) override;
    void Release(std::int32_t jobNumber) override;

    // IJobProgress
    void Abort() override;
    EJobState GetState() override { return m_state.load(std::memory_order_acquire); }
    EJobState GetState() const override { return m_state.load(std::memory_order_acquire); }

private:
    bool Leave(EJobState to);

    IJob* m_job;  // the caller's, not counted
    std::int32_t m_jobNumber;
    std::atomic<EJobState> m_state{JOB_PENDING};
};

}  // namespace Qev
