#pragma once
// The processor of one CUDA device: a worker thread on which the device is
// selected, an OpenGL context (EGL without a window, with a frame buffer) is
// current, and the jobs run one at a time, in the order they were queued.
//
// Construction (device ordinal, block size x, y, z, OpenGL interoperability
// device) returns once the thread's start-up has run there:
// 1. an OpenGL interoperability device g >= 0 is bound (cudaGLSetGLDevice);
//    when it answers cudaErrorInvalidDevice and g > 0, device 0 is tried; a
//    failure throws "CUDA ERROR %d"; a negative g binds nothing;
// 2. the device is selected (cudaSetDevice); a failure throws "CUDA ERROR %d";
// 3. the block size is clamped to the device's properties: x to
//    [1, maxThreadsDim[0]] (maxThreadsDim[0] when out of it), y to
//    [1, maxThreadsPerBlock / x], z to [1, maxThreadsPerBlock / x / y] (the
//    largest when out of the range), so that x * y * z never exceeds
//    maxThreadsPerBlock;
// 4. the OpenGL context named "qev_cuda_display_wnd" + ordinal (in its logs)
//    is made and made current; a context that cannot be made is reported on
//    the standard error and the processor runs its jobs without one.
// A start-up that fails leaves nothing running and reaches the caller as a
// std::runtime_error with its text.
//
// Destruction (the last Release): the shut-down (the context released, then
// cudaThreadExit) is queued behind the calls queued before it, posts are
// refused from then on, and the thread ends once the queue has run.
#include <memory>
#include <string>

#include "catalogs/cuda_computing_device/cuda_processor.h"
#include "common/threads/worker_thread.h"
#include "libs/gl_offscreen/offscreen_target.h"

namespace Qev {

// The prefix of the processors' OpenGL context names.
inline constexpr char kCudaContextNamePrefix[] = "qev_cuda_display_wnd";

class CProcessorImpl final
    : public tqc::default_destroy<tqc::default_delete<tqc::reference_counted_class_impl<ICUDAProcessor>>> {
public:
    CProcessorImpl(std::int32_t deviceOrdinal, std::int32_t blockX, std::int32_t blockY, std::int32_t blockZ,
                   std::int32_t glDevice);
    ~CProcessorImpl() override;
    CProcessorImpl(const CProcessorImpl&) = delete;
    CProcessorImpl& operator=(const CProcessorImpl&) = delete;

    void Execute(IJob* job, std::int32_t jobNumber) override;
    void ExecuteAsync(IJob* job, std::int32_t jobNumber) override;
    IJobProgress* ExecuteAsyncWithProgress(IJob* job, std::int32_t jobNumber) override;
    std::int32_t* GetLaunchSettings() override { return m_launchSettings; }
    void* GetGLContext() override;

    std::int32_t DeviceOrdinal() const { return m_deviceOrdinal; }
    // "qev_cuda_display_wnd" followed by the ordinal in decimal.
    const std::string& ContextName() const { return m_contextName; }

private:
    void InitThread();
    void CreateGLContext();
    void ExitThread();
    void Stop();

    const std::int32_t m_deviceOrdinal;
    const std::string m_contextName;
    std::int32_t m_launchSettings[4];
    // Made, current and released on the processor's thread.
    std::unique_ptr<gl::COffscreenTarget> m_context;
    std::unique_ptr<gl::COffscreenTarget::Current> m_current;
    std::unique_ptr<tqc::worker_thread> m_thread;  // last: its thread uses the members above
};

// Clamps a requested thread-block size (x, y, z) to a device of those limits,
// as the processor's start-up does.
void ClampBlockSize(std::int32_t& x, std::int32_t& y, std::int32_t& z, std::int32_t maxThreadsDim0,
                    std::int32_t maxThreadsPerBlock);

}  // namespace Qev
