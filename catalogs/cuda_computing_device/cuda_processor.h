#pragma once
// The CUDA processor and the jobs it runs, as the modules that compute on a
// CUDA device see them. A processor owns one CUDA device and one thread: the
// device is selected there and an OpenGL context is current there, and every
// piece of GPU work for that device runs there, as a job. A job is an object
// of the caller's (IJob) with a job number that means something to it; the
// processor runs it and waits (Execute), posts it (ExecuteAsync), or posts it
// with a progress object through which the caller watches it and may withdraw
// it before it starts (ExecuteAsyncWithProgress).
//
// Jobs and processors cross module boundaries as these interfaces. A job
// belongs to the module that made it and lives until its Release has run on
// the processor's thread.
#include <cstdint>

#include "qev/reference_counted.h"

namespace Qev {

// The state of a posted job, as its progress object reports it.
enum EJobState : std::int32_t {
    JOB_PENDING = 0,    // queued, not started
    JOB_RUNNING = 1,    // the job's Execute has been entered
    JOB_COMPLETED = 2,  // run and released, or released by the queue without having run
    JOB_ABORTED = 3,    // released by Abort before it started
};

// A unit of GPU work, implemented by the caller; not reference counted. Both
// operations run on the processor's thread.
class IJob {
public:
    // Does the work of that job number; launchSettings is the processor's
    // array (GetLaunchSettings).
    virtual void Execute(std::int32_t* launchSettings, std::int32_t jobNumber) = 0;
    // Ends the life of whatever the job number stands for, whether it ran or not.
    virtual void Release(std::int32_t jobNumber) = 0;

protected:
    ~IJob() = default;
};

// The progress of a job posted with ExecuteAsyncWithProgress.
class IJobProgress : public tqc::I_ReferenceCountedClass {
public:
    // Withdraws the job if it has not started: releases it and the state
    // becomes JOB_ABORTED; otherwise nothing.
    virtual void Abort() = 0;
    virtual EJobState GetState() = 0;
    virtual EJobState GetState() const = 0;
    virtual ~IJobProgress() = default;
};

class IProcessor : public tqc::I_ReferenceCountedClass {
public:
    // Runs job->Execute(launch settings, jobNumber) on the processor's thread
    // and returns when it has run; a std::exception it threw comes back as a
    // std::exception with the same text. Release is not called.
    virtual void Execute(IJob* job, std::int32_t jobNumber) = 0;
    // Queues job->Execute then job->Release (which runs even when Execute
    // threw) and returns at once; errors of the job are not reported. A
    // processor that is stopping refuses the post (std::runtime_error) and
    // queues nothing.
    virtual void ExecuteAsync(IJob* job, std::int32_t jobNumber) = 0;
    // Posts the job as ExecuteAsync does, through a progress object in state
    // JOB_PENDING, which is returned with one reference that the caller owns
    // (and releases); the queued calls hold their own until they have run.
    virtual IJobProgress* ExecuteAsyncWithProgress(IJob* job, std::int32_t jobNumber) = 0;
};

class ICUDAProcessor : public IProcessor {
public:
    // The launch settings: the thread-block size x, y, z as clamped to the
    // device, then the OpenGL interoperability device. The same address is
    // given to every job's Execute; written only before the first job runs.
    virtual std::int32_t* GetLaunchSettings() = 0;
    // The OpenGL context current on the processor's thread (an EGLContext),
    // null when none could be made.
    virtual void* GetGLContext() = 0;
    virtual ~ICUDAProcessor() = default;
};

}  // namespace Qev
