#include "catalogs/cuda_computing_device/processor.h"

#include <iostream>
#include <stdexcept>

#include "catalogs/cuda_computing_device/job_progress.h"
#include "libs/cuda_runtime/cuda_runtime.h"

namespace Qev {

namespace rt = cuda_runtime;

namespace {

[[noreturn]] void ThrowCudaError(rt::cudaError_t error)
{
    throw std::runtime_error("CUDA ERROR " + std::to_string(error));
}

// Holds a reference on a counted object for as long as a queued call lives.
struct ProgressReference {
    explicit ProgressReference(CCudaJobProgress* progress) : object(progress) { object->AddRef(); }
    ProgressReference(const ProgressReference& other) : object(other.object) { object->AddRef(); }
    ProgressReference& operator=(const ProgressReference&) = delete;
    ~ProgressReference() { object->Release(); }
    CCudaJobProgress* object;
};

// Runs a job's Execute, then its Release, which runs even when Execute threw
// (the exception then goes on to the thread, which records it).
void RunThenRelease(IJob* job, std::int32_t* launchSettings, std::int32_t jobNumber)
{
    try {
        job->Execute(launchSettings, jobNumber);
    } catch (...) {
        job->Release(jobNumber);
        throw;
    }
    job->Release(jobNumber);
}

}  // namespace

void ClampBlockSize(std::int32_t& x, std::int32_t& y, std::int32_t& z, std::int32_t maxThreadsDim0,
                    std::int32_t maxThreadsPerBlock)
{
    if (maxThreadsDim0 < 1)
        maxThreadsDim0 = 1;
    if (x < 1 || x > maxThreadsDim0)
        x = maxThreadsDim0;
    std::int32_t q = maxThreadsPerBlock / x;
    if (q < 1)
        q = 1;
    if (y < 1 || y > q)
        y = q;
    std::int32_t q2 = q / y;
    if (q2 < 1)
        q2 = 1;
    if (z < 1 || z > q2)
        z = q2;
}

CProcessorImpl::CProcessorImpl(std::int32_t deviceOrdinal, std::int32_t blockX, std::int32_t blockY,
                               std::int32_t blockZ, std::int32_t glDevice)
    : m_deviceOrdinal(deviceOrdinal),
      m_contextName(kCudaContextNamePrefix + std::to_string(deviceOrdinal)),
      m_launchSettings{blockX, blockY, blockZ, glDevice},
      m_thread(std::make_unique<tqc::worker_thread>())
{
    try {
        m_thread->execute(boost::function<void()>([this] { InitThread(); }));
    } catch (const std::exception& e) {
        // Nothing of the start-up stays: the context (if it was made) is
        // released on the thread, which then ends.
        try {
            m_thread->execute(boost::function<void()>([this] {
                m_current.reset();
                m_context.reset();
            }));
        } catch (const std::exception&) {
        }
        Stop();
        throw std::runtime_error(e.what());
    }
}

CProcessorImpl::~CProcessorImpl()
{
    try {
        // The shut-down runs after what was queued before it; what comes
        // after it is refused.
        const auto shutDown = m_thread->async_execute(boost::function<void()>([this] { ExitThread(); }));
        m_thread->stop();
        shutDown->wait();
    } catch (const std::exception&) {
    }
    Stop();
}

void CProcessorImpl::Stop()
{
    try {
        m_thread->stop_and_wait();
    } catch (const std::exception&) {
    }
    m_thread.reset();  // joins the thread
}

void CProcessorImpl::InitThread()
{
    std::int32_t& x = m_launchSettings[0];
    std::int32_t& y = m_launchSettings[1];
    std::int32_t& z = m_launchSettings[2];
    const std::int32_t glDevice = m_launchSettings[3];
    if (glDevice >= 0) {
        rt::cudaError_t result = rt::cudaGLSetGLDevice(glDevice);
        if (result == rt::cudaErrorInvalidDevice && glDevice > 0)
            result = rt::cudaGLSetGLDevice(0);
        if (result != rt::cudaSuccess)
            ThrowCudaError(result);
    }
    if (const rt::cudaError_t result = rt::cudaSetDevice(m_deviceOrdinal); result != rt::cudaSuccess)
        ThrowCudaError(result);
    rt::cudaDeviceProp properties;
    rt::cudaGetDeviceProperties(&properties, m_deviceOrdinal);
    ClampBlockSize(x, y, z, properties.maxThreadsDim[0], properties.maxThreadsPerBlock);
    CreateGLContext();
}

void CProcessorImpl::CreateGLContext()
{
    // A small frame buffer: the jobs draw into buffers and windows of their own.
    constexpr std::int32_t kFrameSide = 10;
    try {
        m_context = std::make_unique<gl::COffscreenTarget>(kFrameSide, kFrameSide);
        m_current = std::make_unique<gl::COffscreenTarget::Current>(*m_context);
    } catch (const std::exception& e) {
        m_current.reset();
        m_context.reset();
        std::cerr << m_contextName << ": no OpenGL context (" << e.what() << ")\n";
    }
}

void CProcessorImpl::ExitThread()
{
    m_current.reset();
    m_context.reset();
    rt::cudaThreadExit();
}

void* CProcessorImpl::GetGLContext() { return m_context ? m_context->Context() : nullptr; }

void CProcessorImpl::Execute(IJob* job, std::int32_t jobNumber)
{
    m_thread->execute(boost::function<void()>([this, job, jobNumber] { job->Execute(m_launchSettings, jobNumber); }));
}

void CProcessorImpl::ExecuteAsync(IJob* job, std::int32_t jobNumber)
{
    // One queued call for the pair, so that a post is queued whole or refused
    // whole.
    m_thread->async_execute(
        boost::function<void()>([this, job, jobNumber] { RunThenRelease(job, m_launchSettings, jobNumber); }));
}

IJobProgress* CProcessorImpl::ExecuteAsyncWithProgress(IJob* job, std::int32_t jobNumber)
{
    auto* progress = new CCudaJobProgress(job, jobNumber);
    // The caller's reference, taken before the post: the queued call may have
    // run and dropped its own before this returns.
    progress->AddRef();
    try {
        const ProgressReference held(progress);
        m_thread->async_execute(boost::function<void()>(
            [this, held, jobNumber] { RunThenRelease(held.object, m_launchSettings, jobNumber); }));
    } catch (...) {
        progress->Release();  // a refused post: the object goes
        throw;
    }
    return progress;
}

}  // namespace Qev
